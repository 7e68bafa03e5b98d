// A clip dragged through the real Qt widgets: out of the drawer's clip list into a page editor, and
// back onto the list. Text travels between Qt widgets with LF line ends; the editor and the clip
// keep CR.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/AskDialog.h"
#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "desktop/QtDriver.h"
#include "desktop/QtDrags.h"
#include "desktop/QtWindowPeer.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/FolderItem.h"
#include "support/TempFolder.h"

using namespace tessary;

namespace {

QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "parts_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

void settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

template <class T>
T* widgetOf(fw::Window& w, const std::string& name) {
  auto* peer = dynamic_cast<desktop::QtWindowPeer*>(w.peer());
  return peer ? peer->content()->findChild<T*>(QString::fromStdString(name)) : nullptr;
}

}  // namespace

TEST(ClipDragInQt, AMultiLineClipKeepsItsCRLineEndsAndDroppedBackAsksNothing) {
  qtApplication();
  testsupport::TempFolder temp;
  const std::filesystem::path page = temp.write("site/index.html", "<html><head></head>\r<body>\r</body></html>");
  const std::string clip = "<ul>\r<li></li>\r</ul>";
  temp.write("app/Tessary Clips/list", clip);
  temp.write("app/Tessary Library",
             "Shop\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r"
             "index.html\tShop\ttext/html\t" + page.string() + "\t\r");
  fw::setApplicationFolder(temp.path() / "app");

  desktop::QtDriver driver;
  driver.setQuitWhenLastDocumentCloses(false);
  std::unique_ptr<TessaryApplication> app = startUp(driver);
  ASSERT_TRUE(app);
  app->runOpenSteps();
  settle();
  app->boundary([&] {
    app->openFile(fw::GetFolderItem(page.string()));
    PartsDrawer::get().Show();
  });
  settle();
  MainWindow& main = MainWindow::get();
  PartsDrawer& drawer = PartsDrawer::get();
  ASSERT_EQ(drawer.Clips.ListCount(), 1);
  auto* clips = widgetOf<QTreeView>(drawer, "Clips");
  auto* head = widgetOf<QPlainTextEdit>(main, "Head");
  ASSERT_TRUE(clips && head);

  std::unique_ptr<QMimeData> mime = desktoptest::dragListRow(clips, 0);
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text(), "<ul>\n<li></li>\n</ul>");  // as Qt widgets carry text
  QTextCursor start(head->document());
  desktoptest::dropOn(head->viewport(), *mime, head->cursorRect(start).center());
  EXPECT_EQ(main.Head.Text(), clip + "<html><head></head>");
  EXPECT_TRUE(main.DataHasChanged);

  // Dropped back onto the list it is the clip it came from: no name is asked, nothing is written.
  // Were the prompt to show, it is answered so that the test ends rather than waits.
  bool asked = false;
  QTimer::singleShot(0, [&] {
    if (AskDialog* ask = fw::liveWindow<AskDialog>(); ask && ask->Visible()) {
      asked = true;
      ask->CancelButton.userPush();
    }
  });
  main.Head.userFocus();
  desktoptest::dropOn(clips->viewport(), *mime, clips->visualRect(clips->model()->index(0, 0)).center());
  settle();
  EXPECT_FALSE(asked);
  EXPECT_EQ(drawer.Clips.ListCount(), 1);
  EXPECT_EQ(testsupport::readFile(temp.path() / "app/Tessary Clips/list"), clip);

  app->boundary([&] { main.DataHasChanged = false; });
  app.reset();
  shutDown();
}

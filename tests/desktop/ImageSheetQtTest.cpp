// The image sheet through the Qt binding with the person's own keys: a size typed and left by Tab or
// confirmed by Return rescales the other; Tab never lands on the link pop-up, whose focus would put
// "http://" back over the typed link; and while the sheet is up, the viewer its "View Image" opens
// cannot start anything under it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "ProgramOnQt.h"
#include "library/Records.h"
#include "markup/ImageDialog.h"
#include "page/ImageView.h"
#include "page/PageFixtures.h"
#include "parts/PartsDrawer.h"

namespace desktoptest {
namespace {

using tessary::ImageDialog;
using tessary::MainWindow;

class ImageSheetOnQt : public ProgramOnQt {
protected:
  // about.html of project Shop open in the body view, the body editor focused by a click, and
  // pic.gif (120 by 80) beside it, recorded: inserting it asks nothing but the sheet.
  ImageSheetOnQt() {
    const std::filesystem::path page = temp.write("site/about.html", "<title>About</title>\r<body></body>");
    picture = temp.write("site/pic.gif", testsupport::picture(120, 80)).string();
    MainWindow& main = MainWindow::get();
    app->boundary([&] {
      main.Library.AddRow("Shop");
      for (const std::string& path : {page.string(), picture})
        main.LibraryItems.AddRow(std::vector<std::string>{std::filesystem::path(path).filename().string(), "Shop",
                                                          fw::GetFolderItem(path)->Type(), path, ""});
      app->openFile(fw::GetFolderItem(page.string()));
    });
    settle();
    QTest::mouseClick(widget<QRadioButton>(main, "BodyButton"), Qt::LeftButton);
    QTest::mouseClick(widget<QPlainTextEdit>(main, "Body")->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    settle();
  }

  // Inserts the picture; `act` is what the person does in the sheet, which must end it.
  void insertActing(const std::function<void(ImageDialog&)>& act) {
    ASSERT_EQ(MainWindow::get().theFocus, "Body");
    thenInTheLoop([act] {
      settle();
      act(ImageDialog::get());
    });
    app->boundary([&] { tessary::PartsDrawer::get().makeImage(fw::GetFolderItem(picture)); });
    settle();
  }

  // Replaces a field's text as a person does: a click into it, select all, type.
  static void retype(QLineEdit* field, const char* text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
  }

  std::string picture;
};

TEST_F(ImageSheetOnQt, ASizeLeftByTabOrConfirmedByReturnRescalesTheOther) {
  QString heightAfterTab;
  insertActing([&](ImageDialog& sheet) {
    retype(widget<QLineEdit>(sheet, "widthCoord"), "60");
    QTest::keyClick(widget<QLineEdit>(sheet, "widthCoord"), Qt::Key_Tab);
    heightAfterTab = widget<QLineEdit>(sheet, "heightCoord")->text();
    // Return in the field presses OK while the field still has the focus.
    retype(widget<QLineEdit>(sheet, "heightCoord"), "20");
    QTest::keyClick(widget<QLineEdit>(sheet, "heightCoord"), Qt::Key_Return);
  });
  EXPECT_EQ(heightAfterTab, "40");
  EXPECT_NE(MainWindow::get().Body.Text().find("<img src=\"pic.gif\" width=30 height=20 border=0 align=left>"),
            std::string::npos)
      << MainWindow::get().Body.Text();
  EXPECT_EQ(fw::liveWindow<ImageDialog>(), nullptr);
}

TEST_F(ImageSheetOnQt, TabbingRoundTheSheetPassesTheLinkPopupByAndKeepsTheTypedLink) {
  bool popupHadFocus = false;
  QString linkAfterTabs;
  insertActing([&](ImageDialog& sheet) {
    QTest::mouseClick(widget<QCheckBox>(sheet, "isLink"), Qt::LeftButton);
    auto* link = widget<QLineEdit>(sheet, "theAction");
    retype(link, "next.html");
    // Twice round the sheet each way.
    for (Qt::KeyboardModifier way : {Qt::NoModifier, Qt::ShiftModifier})
      for (int i = 0; i < 30; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, way);
        popupHadFocus = popupHadFocus || widget<QComboBox>(sheet, "PopupMenu1")->hasFocus();
      }
    linkAfterTabs = link->text();
    QTest::mouseClick(widget<QPushButton>(sheet, "okButton"), Qt::LeftButton);
  });
  EXPECT_FALSE(popupHadFocus);
  EXPECT_EQ(linkAfterTabs, "next.html");
  EXPECT_NE(MainWindow::get().Body.Text().find("<a href=\"next.html\"><img src=\"pic.gif\""), std::string::npos)
      << MainWindow::get().Body.Text();
}

TEST_F(ImageSheetOnQt, TheViewerOpenedFromTheSheetStartsNothingUnderIt) {
  MainWindow& main = MainWindow::get();
  QPointer<QWidget> viewerFrame;
  bool viewerAlive = false, pageKept = false;
  std::vector<std::string> itemsOn;
  insertActing([&](ImageDialog& sheet) {
    QTest::mouseClick(widget<QPushButton>(sheet, "PushButton1"), Qt::LeftButton);  // View Image
    settle();
    tessary::ImageView* viewer = fw::liveWindow<tessary::ImageView>();
    if (!viewer) return QTest::mouseClick(widget<QPushButton>(sheet, "cancelButton"), Qt::LeftButton);
    viewerFrame = peerOf(*viewer).frame();
    // File > New and File > Close typed in the viewer, in front of the sheet.
    for (Qt::Key k : {Qt::Key_N, Qt::Key_W}) key(viewerFrame, k);
    settle();
    viewerAlive = viewerFrame && fw::liveWindow<tessary::ImageView>() == viewer;
    // Every menu of the viewer, as the person opens it.
    for (QAction* title : peerOf(*viewer).menuBar()->actions()) {
      QMenu* menu = title->menu();
      if (!menu) continue;
      menu->popup(QPoint(0, 0));
      settle();
      for (QAction* item : menu->actions())
        if (!item->isSeparator() && !item->menu() && item->isEnabled()) itemsOn.push_back(item->text().toStdString());
      menu->hide();
      settle();
    }
    pageKept = main.Filename.Text() == "about.html" && !main.currentFile.isNil();
    QTest::mouseClick(widget<QPushButton>(sheet, "okButton"), Qt::LeftButton);
  });
  ASSERT_TRUE(viewerFrame);
  EXPECT_TRUE(viewerAlive);
  // Only the sheet's own: the edits of its focused field.
  EXPECT_EQ(itemsOn, (std::vector<std::string>{"Undo", "Cut", "Copy", "Paste", "Select All"}));
  EXPECT_TRUE(pageKept);
  // The picture went into the page the sheet was opened for.
  EXPECT_NE(main.Body.Text().find("<img src=\"pic.gif\""), std::string::npos);
  EXPECT_EQ(main.Filename.Text(), "about.html");
  // With the sheet gone the viewer's keys work again.
  key(viewerFrame, Qt::Key_W);
  settle();
  EXPECT_EQ(fw::liveWindow<tessary::ImageView>(), nullptr);
}

}  // namespace
}  // namespace desktoptest

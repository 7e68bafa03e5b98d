// Every window of the program where it opens and at the size it opens: inside the screen's free
// area, wide enough for its title beside the window manager's buttons, titled with the program's
// name rather than "Untitled", and the size the program believes it has. The image viewer shows its
// whole menu bar, its way back to the main window; the About window shows none.
// Every notice fits the screen with its title and OK, whatever text it echoes or is given.
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "ProgramOnQt.h"
#include "app/AboutBox.h"
#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "library/FileInfo.h"
#include "library/NameCheck.h"
#include "mainwindow/FontSizeDialog.h"
#include "markup/FormDialogs.h"
#include "markup/ImageDialog.h"
#include "markup/StyleDialog.h"
#include "markup/TableDialog.h"
#include "page/FindDialog.h"
#include "page/ImageView.h"
#include "page/PageFixtures.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"
#include "publish/FolderDialog.h"
#include "publish/UploadDialog.h"

namespace desktoptest {
namespace {

using namespace tessary;

class WindowsFit : public ProgramOnQt {
protected:
  static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

  // What is wrong with the window as it stands, or empty.
  static std::string misfit(fw::Window& w) {
    QWidget* frame = peerOf(w).frame();
    QWidget* content = peerOf(w).content();
    std::string wrong;
    if (!frame->isVisible()) return "not shown";
    if (!screenArea().contains(frame->frameGeometry())) wrong += " outside the screen;";
    if (frame->width() < desktop::titledWidth(frame->windowTitle())) wrong += " narrower than its title;";
    if (frame->windowTitle() == "Untitled") wrong += " titled Untitled;";
    if (content->size() != QSize(w.Width(), w.Height())) wrong += " not the size the program believes;";
    return wrong;
  }

  fw::Window& viewer(int width, int height) {
    const std::string file = temp.write("pictures of the corner shop/p" + std::to_string(width) + "x" + std::to_string(height) + ".gif",
                                        testsupport::picture(width, height))
                                 .string();
    app->boundary([&] { ImageView::openViewer(fw::GetFolderItem(file)); });
    settle();
    ImageView* shown = fw::liveWindow<ImageView>();
    if (!shown) throw std::runtime_error("no viewer for " + file);
    return *shown;
  }
};

// What is wrong with a notice of Qt's as it stands, or empty.
std::string boxMisfit(QMessageBox* box) {
  if (!box || !box->isVisible()) return "not shown";
  std::string wrong;
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  if (!area.contains(box->frameGeometry())) wrong += " outside the screen;";
  QAbstractButton* ok = box->button(QMessageBox::Ok);
  if (!ok || !ok->isVisible() || !area.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()))) wrong += " its OK off the screen;";
  return wrong;
}

// A text of words, as a person types it or pastes it.
std::string words(int characters) {
  std::string text;
  while (static_cast<int>(text.size()) < characters) text += "paragraph ";
  text.resize(characters);
  return text;
}


struct Opening {
  const char* window;
  std::function<fw::Window&()> open;
};

TEST_F(WindowsFit, EveryWindowOpensInsideTheScreenWideEnoughForItsTitle) {
  ASSERT_LT(screenArea().height(), 1400);  // the tall picture's viewer would not fit
  const auto shown = [this](auto& window) -> fw::Window& {
    app->boundary([&] { window.Show(); });
    settle();
    return window;
  };
  const std::vector<Opening> openings = {
      {"main", [&]() -> fw::Window& { return MainWindow::get(); }},
      {"About", [&]() -> fw::Window& { return shown(AboutBox::get()); }},
      {"find", [&]() -> fw::Window& { return shown(FindDialog::get()); }},
      {"viewer, small picture", [&]() -> fw::Window& { return viewer(16, 16); }},
      {"viewer, tall picture", [&]() -> fw::Window& { return viewer(300, 1400); }},
      {"viewer, wide picture", [&]() -> fw::Window& { return viewer(2400, 80); }},
      {"notice", [&]() -> fw::Window& { return shown(HelpMessage::get()); }},
      {"prompt", [&]() -> fw::Window& { return shown(AskDialog::get()); }},
      {"preferences", [&]() -> fw::Window& { return shown(FontSizeDialog::get()); }},
      {"Get Info", [&]() -> fw::Window& { return shown(FileInfo::get()); }},
      {"style", [&]() -> fw::Window& { return shown(StyleDialog::get()); }},
      {"image", [&]() -> fw::Window& { return shown(ImageDialog::get()); }},
      {"table", [&]() -> fw::Window& { return shown(TableDialog::get()); }},
      {"field", [&]() -> fw::Window& { return shown(FieldDialog::get()); }},
      {"button", [&]() -> fw::Window& { return shown(ButtonDialog::get()); }},
      {"upload", [&]() -> fw::Window& { return shown(UploadDialog::get()); }},
      {"new folder", [&]() -> fw::Window& { return shown(FolderDialog::get()); }},
  };
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.window);
    fw::Window& w = o.open();
    EXPECT_EQ(misfit(w), "");
    if (&w != &MainWindow::get()) app->boundary([&] { w.Close(); });
    settle();
  }
}

TEST_F(WindowsFit, TheNotFoundNoticeIsWideEnoughForItsTitle) {
  typedPage();
  QString title;
  int width = 0;
  thenInTheLoop([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    title = box->windowTitle();
    width = box->width();
    box->button(QMessageBox::Ok)->click();
  });
  app->boundary([&] {
    FindDialog& find = FindDialog::get();
    find.EditField1.SetText("zz");
    find.OKButton.userPush();
  });
  EXPECT_EQ(title, QCoreApplication::applicationName());
  EXPECT_GE(width, desktop::titledWidth(title));
}

// Regression: Find's notice and the refusal of a clip name held the whole text typed. 5,000
// characters made a notice taller than the screen with its OK off it; 100,000 put its title off
// it too.
TEST_F(WindowsFit, NoticesThatEchoAPersonsTextFitTheScreenWithTheTextCut) {
  typedPage();
  for (const int length : {5000, 100000}) {
    SCOPED_TRACE(std::to_string(length) + " characters");
    const std::string text = words(length);

    std::string findNotice = "not shown";
    QString shown;
    thenInTheLoop([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      findNotice = boxMisfit(box);
      if (!box) return;
      shown = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    app->boundary([&] {
      FindDialog& find = FindDialog::get();
      find.EditField1.SetText(text + "zz");
      find.OKButton.userPush();
    });
    EXPECT_EQ(findNotice, "") << "Find's notice";
    EXPECT_TRUE(shown.startsWith("\"paragraph paragraph ")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026)) && shown.endsWith(" paragraph zz\" not found.")) << shown.toStdString();

    // The clip's name is refused, and asked again with the name as it was typed.
    std::string clipNotice = "not shown", asked;
    thenInTheLoop([&] {
      AskDialog* ask = fw::liveWindow<AskDialog>();
      if (!ask) return;
      thenInTheLoop([&] {
        HelpMessage* notice = fw::liveWindow<HelpMessage>();
        if (!notice) return;
        clipNotice = misfit(*notice);
        if (!QRect(QPoint(0, 0), peerOf(*notice).content()->size()).contains(widget<QWidget>(*notice, "OKButton")->geometry()))
          clipNotice += " its OK outside it;";
        asked = notice->StaticText1.Text();
        thenInTheLoop([] {
          if (AskDialog* again = fw::liveWindow<AskDialog>()) again->CancelButton.userPush();
        });
        notice->OKButton.userPush();
      });
      ask->EditField1.SetText("a/" + text);
      ask->OKButton.userPush();
    });
    app->boundary([&] { PartsDrawer::get().saveClip("the clip's text"); });
    EXPECT_EQ(clipNotice, "") << "the refusal of the clip's name";
    EXPECT_LT(fw::Len(asked), 200) << asked;
    EXPECT_NE(asked.find("…"), std::string::npos) << asked;
  }
}

// The notice and the message box fit the screen with their title and buttons whatever text the
// program gives them: what has no room is cut, and the cut marked.
TEST_F(WindowsFit, ANoticeOfAnyLengthFitsTheScreen) {
  const std::string text = words(20000);
  std::string boxNotice = "not shown";
  QString shown;
  thenInTheLoop([&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    boxNotice = boxMisfit(box);
    if (!box) return;
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  driver.msgBox(text);
  EXPECT_EQ(boxNotice, "");
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();

  std::string sheetNotice = "not shown";
  QString explanation;
  thenInTheLoop([&] {
    HelpMessage* notice = fw::liveWindow<HelpMessage>();
    if (!notice) return;
    sheetNotice = misfit(*notice);
    explanation = widget<QLabel>(*notice, "StaticText2")->text();
    notice->OKButton.userPush();
  });
  app->boundary([&] { showRefusal("A headline.", text); });
  EXPECT_EQ(sheetNotice, "");
  EXPECT_TRUE(explanation.endsWith(QChar(0x2026))) << explanation.toStdString();
}

TEST_F(WindowsFit, TheImageViewerShowsEveryMenuOfItsBarAndItsWholeFolderName) {
  fw::Window& small = viewer(16, 16);
  QMenuBar* bar = peerOf(small).menuBar();
  ASSERT_NE(bar, nullptr);
  // Menus that do not fit go behind a "»" button.
  auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
  ASSERT_NE(more, nullptr);
  EXPECT_FALSE(more->isVisible());
  EXPECT_GE(bar->width(), bar->sizeHint().width());
  EXPECT_EQ(small.Width(), peerOf(small).content()->width());
  // The wider window shows the whole folder name.
  auto* where = widget<QLabel>(small, "StaticText1");
  EXPECT_EQ(where->text(), "Where: pictures of the corner shop:");
  EXPECT_GE(where->width(), where->sizeHint().width());
}

TEST_F(WindowsFit, TheAboutWindowHasNoMenuBarAndClosesWithItsShortcut) {
  app->boundary([] { AboutBox::get().Show(); });
  settle();
  QPointer<QWidget> frame = peerOf(AboutBox::get()).frame();
  EXPECT_EQ(peerOf(AboutBox::get()).menuBar(), nullptr);
  EXPECT_EQ(frame->size(), QSize(284, 300));
  key(frame, Qt::Key_W);  // File > Close
  settle();
  EXPECT_EQ(fw::liveWindow<AboutBox>(), nullptr);
}

TEST_F(WindowsFit, TheDrawerHasNoMaximiseButton) {
  app->boundary([] { PartsDrawer::get().Show(); });
  settle();
  QWidget* frame = peerOf(PartsDrawer::get()).frame();
  EXPECT_FALSE(frame->windowFlags() & Qt::WindowMaximizeButtonHint);
  // Openbox draws one on every window that cannot be maximised but a tool bar: the drawer is one to
  // the window manager (_NET_WM_WINDOW_TYPE_TOOLBAR, by the number of Qt's X11 plugin).
  ASSERT_NE(frame->windowHandle(), nullptr);
  EXPECT_EQ(frame->windowHandle()->property("_q_xcb_wm_window_type").toInt(), 0x8);
}

}  // namespace
}  // namespace desktoptest

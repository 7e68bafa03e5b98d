// Every window of the program where it opens and at the size it opens: inside the screen's free
// area, wide enough for its title beside the window manager's buttons, titled with the program's
// name rather than "Untitled", and the size the program believes it has. The image viewer shows its
// whole menu bar, its way back to the main window; the About window shows none.
// Every notice fits the screen with its title and OK, whatever text it echoes or is given. A name
// or text shown cut shows where it was cut, and both its ends.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFontInfo>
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
#include "app/CopyMessage.h"
#include "app/WaitMessage.h"
#include "library/DeleteMessage.h"
#include "app/HelpMessage.h"
#include "desktop/FileDialog.h"
#include "library/FileInfo.h"
#include "library/NameCheck.h"
#include "mainwindow/FontSizeDialog.h"
#include "markup/FormDialogs.h"
#include "markup/ImageDialog.h"
#include "markup/StyleDialog.h"
#include "markup/TableDialog.h"
#include "page/FindDialog.h"
#include "mainwindow/MainWindow.h"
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
  WindowsFit() = default;
  explicit WindowsFit(const std::string& library) : ProgramOnQt(library) {}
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

class EveryWindow : public WindowsFit {
protected:
  fw::Window& shown(fw::Window& window) {
    app->boundary([&] { window.Show(); });
    settle();
    return window;
  }
  // A notice of the program's with its words set as `set` sets them.
  template <class Notice>
  Opening notice(const char* name, std::function<void(Notice&)> set) {
    return {name, [this, set]() -> fw::Window& {
              Notice& n = Notice::get();
              set(n);
              return shown(n);
            }};
  }

  // What cuts the program's own words in the window as it stands: a label that holds no name or text
  // from outside shown other than whole, or with lines past its edge, its window's or below it; a
  // button's, a check box's or a radio button's caption wider than the room its style gives it, or
  // the button past its window's edge.
  static std::string ownWordsCut(fw::Window& w) {
    std::string wrong;
    const QWidget* content = peerOf(w).content();
    for (fw::Control* c : w.controls()) {
      auto* peer = dynamic_cast<desktop::QtControlPeer*>(c->peer());
      if (!peer || !c->Visible()) continue;
      const QWidget* shown = peer->widget();
      const std::string name = " " + c->Name();
      QString text;
      int needed = 0, room = 0;
      if (auto* label = qobject_cast<const QLabel*>(shown)) {
        const auto* model = static_cast<const fw::StaticText*>(c);
        if (model->OutsideText || model->Text().empty()) continue;
        text = label->text();
        // A several-line label breaks a word too long for a line: a line break, no cut.
        if (QString(text).remove(QLatin1Char('\n')) != desktop::displayText(model->Text()).remove(QLatin1Char('\n')))
          wrong += name + " shows \"" + text.toStdString() + "\";";
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect inside = label->contentsRect();
        const QRect used = label->fontMetrics().boundingRect(QRect(0, 0, inside.width(), 1 << 20), flags, text);
        if (used.height() > inside.height()) wrong += name + ": lines below the label;";
        needed = used.width();
        // A label may reach past its window: only the part inside shows.
        room = (inside.translated(label->pos()) & content->rect()).width();
      } else if (auto* button = qobject_cast<const QAbstractButton*>(shown); button && !qobject_cast<const QToolButton*>(shown)) {
        text = button->text().replace(QLatin1String("&&"), QLatin1String("&"));
        needed = button->fontMetrics().horizontalAdvance(text);
        room = desktop::captionRoom(button).width();
        if (!content->rect().contains(shown->geometry())) wrong += name + " past its window's edge;";
      } else {
        continue;
      }
      if (needed > room)
        wrong += name + ": \"" + text.toStdString() + "\" needs " + std::to_string(needed) + " pixels, has " + std::to_string(room) + ";";
    }
    return wrong;
  }

  // Every window, sheet and notice the program makes, each shown as the program shows it.
  std::vector<Opening> everyWindow() {
    return {
        {"main", [&]() -> fw::Window& { return MainWindow::get(); }},
        {"About", [&]() -> fw::Window& { return shown(AboutBox::get()); }},
        {"find", [&]() -> fw::Window& { return shown(FindDialog::get()); }},
        {"viewer, small picture", [&]() -> fw::Window& { return viewer(16, 16); }},
        {"viewer, tall picture", [&]() -> fw::Window& { return viewer(300, 1400); }},
        {"viewer, wide picture", [&]() -> fw::Window& { return viewer(2400, 80); }},
        notice<HelpMessage>("notice", [](HelpMessage& n) {
          n.StaticText1.SetText("This project name cannot be used.");
          n.StaticText2.SetText("A project's name is also the name of its folder, and cannot hold “/”.");
          n.CancelButton.SetVisible(false);
        }),
        notice<WaitMessage>("wait", [](WaitMessage& n) {
          n.StaticText1.SetText("Reading “index.html”...");
          n.StaticText2.SetText("Press Cancel to stop. Tessary gives up on a file it cannot read in 60 seconds.");
          n.OKButton.SetVisible(false);
        }),
        notice<CopyMessage>("move question", [](CopyMessage& n) {
          n.StaticText1.SetText("Move “p.gif” into the project's folder?");
        }),
        notice<DeleteMessage>("clearing", [](DeleteMessage& n) {
          n.StaticText1.SetText("Clear this file from the Library?");
          n.CheckBox1_Action();
        }),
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
        {"drawer", [&]() -> fw::Window& { return shown(PartsDrawer::get()); }},
    };
  }
};

TEST_F(EveryWindow, OpensInsideTheScreenWideEnoughForItsTitle) {
  ASSERT_LT(screenArea().height(), 1400);  // the tall picture's viewer would not fit
  const std::vector<Opening> openings = everyWindow();
  for (const Opening& o : openings) {
    SCOPED_TRACE(o.window);
    fw::Window& w = o.open();
    EXPECT_EQ(misfit(w), "");
    if (&w != &MainWindow::get()) app->boundary([&] { w.Close(); });
    settle();
  }
}

// Regression: a label too narrow for its caption in the font in use was cut in its middle, as a name
// is ("S…:" for "Size:"). Run at 800x600 and again at 1280x1024 (TESSARY_TEST_SCREEN).
TEST_F(EveryWindow, ShowsTheProgramsOwnWordsWhole) {
  SCOPED_TRACE("screen " + std::to_string(screenArea().width()) + "x" + std::to_string(screenArea().height()) + ", font " +
               QFontInfo(QApplication::font()).family().toStdString());
  for (const Opening& o : everyWindow()) {
    SCOPED_TRACE(o.window);
    fw::Window& w = o.open();
    EXPECT_EQ(ownWordsCut(w), "");
    EXPECT_EQ(misfit(w), "");
    if (&w != &MainWindow::get()) app->boundary([&] { w.Close(); });
    settle();
  }
  // The main window with a page open, in each view, and with a project's name.
  typedPage();
  app->boundary([] { MainWindow::get().BodyButton.SetValue(true); });
  settle();
  EXPECT_EQ(ownWordsCut(MainWindow::get()), "") << "body view";
  // A sheet whose caption changes while it shows.
  FileInfo& info = FileInfo::get();
  shown(info);
  app->boundary([&] { info.formHasChanged(); });
  settle();
  EXPECT_EQ(ownWordsCut(info), "") << "Get Info, changed";
  EXPECT_EQ(misfit(info), "") << "Get Info, changed";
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
// program gives them: what has no room is cut from the middle, and the cut marked.
TEST_F(WindowsFit, ANoticeOfAnyLengthFitsTheScreen) {
  const std::string text = words(20000) + "the end.";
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
  EXPECT_TRUE(shown.contains(QChar(0x2026)) && shown.endsWith("paragraph the end.")) << shown.toStdString();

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
  EXPECT_TRUE(explanation.contains(QChar(0x2026)) && explanation.endsWith("paragraph the end.")) << explanation.toStdString();
}

// A word of 5,000 characters, and a name of 255 bytes (the most a file's name has), neither with
// a space; each ends in characters of its own.
const std::string& longWord() {
  static const std::string word = std::string(4990, 'W') + "0123456789";
  return word;
}
const std::string& longestName() {
  static const std::string name = std::string(240, 'n') + "abcdefghij.html";
  return name;
}

// What hides the name in a label's text, or empty: its window past the screen, the label past its
// window, a line of it past the label's edge or below it; or, unless the name is shown whole, the
// text without the "…" of its cut or without the name's end.
std::string cutHidden(const QLabel* label, const std::string& name) {
  if (!label || !label->isVisible()) return " not shown;";
  std::string wrong;
  const QWidget* window = label->window();
  if (!QGuiApplication::primaryScreen()->availableGeometry().contains(window->frameGeometry()))
    wrong += " its window outside the screen;";
  if (!window->rect().contains(QRect(label->mapTo(window, QPoint(0, 0)), label->size()))) wrong += " outside its window;";
  const QRect room = label->contentsRect();
  const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
  const QRect used = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, label->text());
  if (used.width() > room.width()) wrong += " a line past the label's edge;";
  if (used.height() > room.height()) wrong += " lines below the label;";
  const QString text = label->text().remove(QLatin1Char('\n'));
  if (text.contains(QString::fromStdString(name))) return wrong;
  if (!text.contains(QChar(0x2026))) wrong += " no …;";
  if (!text.contains(QString::fromStdString(name.substr(name.size() - 5)))) wrong += " not the name's end;";
  if (wrong.empty()) return wrong;
  return wrong + " shown: " + text.toStdString();
  return wrong;
}

// The library of a window saved 800 pixels wide, with a record of each long name.
std::string libraryOfLongNames() {
  std::string bytes = "Site\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r";
  for (const std::string* name : {&longWord(), &longestName()})
    bytes += *name + "\tSite\ttext/html\t/site/" + *name + "\t\r";
  return bytes;
}

class WindowsFitSmallScreen : public WindowsFit {
protected:
  WindowsFitSmallScreen() : WindowsFit(libraryOfLongNames()) {}
  void SetUp() override {
    // The offscreen platform's screen, the smallest a person is likely to have.
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 600));
  }

  // Each label that shows the name, by where it stands, with what hides its cut.
  using Found = std::vector<std::pair<std::string, std::string>>;

  Found newProjectRefused(const std::string& name) {
    // A file of that name where its folder would be made: a name the system takes is refused too.
    const std::filesystem::path parent = temp.folder("projects");
    if (name.size() < 256) temp.write("projects/" + name, "");
    Found found;
    const auto refusal = [&] {
      HelpMessage* notice = fw::liveWindow<HelpMessage>();
      if (!notice) return;
      found.emplace_back("headline", cutHidden(widget<QLabel>(*notice, "StaticText1"), name));
      found.emplace_back("explanation", cutHidden(widget<QLabel>(*notice, "StaticText2"), name));
      notice->OKButton.userPush();
    };
    const auto folderDialog = [&] {
      auto* dialog = qobject_cast<desktop::FileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Once the folder is chosen: the dialog looks at it apart from the window's thread.
      QObject::connect(dialog, &QDialog::finished, [&] { thenInTheLoop(refusal); });
      const QString folder = QString::fromStdString(parent.string());
      dialog->setDirectory(folder);
      dialog->selectFile(folder);
      QMetaObject::invokeMethod(dialog, "accept");
    };
    // From the program's loop, as the person's choice comes: the sheet that asked for the name is
    // closed before the folder dialog opens, and goes once that loop comes round again.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
      thenInTheLoop([&] {
        AskDialog* ask = fw::liveWindow<AskDialog>();
        if (!ask) return;
        thenInTheLoop(folderDialog);
        ask->EditField1.SetText(name);
        ask->OKButton.userPush();
      });
      app->userChooseMenuItem("FileNewProject");
      loop.quit();
    });
    loop.exec();
    return found;
  }

  Found notFound(const std::string& name) {
    if (!fw::liveWindow<FindDialog>()) typedPage();
    Found found;
    thenInTheLoop([&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      found.emplace_back("box", boxMisfit(box) + cutHidden(box->findChild<QLabel*>("qt_msgbox_label"), name));
      box->button(QMessageBox::Ok)->click();
    });
    app->boundary([&] {
      FindDialog& find = FindDialog::get();
      find.EditField1.SetText(name);
      find.OKButton.userPush();
    });
    return found;
  }

  Found clipNameRefused(const std::string& name) {
    Found found;
    thenInTheLoop([&] {
      AskDialog* ask = fw::liveWindow<AskDialog>();
      if (!ask) return;
      thenInTheLoop([&] {
        HelpMessage* notice = fw::liveWindow<HelpMessage>();
        if (!notice) return;
        found.emplace_back("headline", cutHidden(widget<QLabel>(*notice, "StaticText1"), name));
        thenInTheLoop([] {
          if (AskDialog* again = fw::liveWindow<AskDialog>()) again->CancelButton.userPush();
        });
        notice->OKButton.userPush();
      });
      ask->EditField1.SetText("a/" + name);
      ask->OKButton.userPush();
    });
    app->boundary([&] { PartsDrawer::get().saveClip("the clip's text"); });
    return found;
  }

  Found getInfo(const std::string& name) {
    MainWindow& main = MainWindow::get();
    int row = -1;
    for (int r = 0; r < main.LibraryItems.ListCount(); ++r)
      if (main.LibraryItems.Cell(r, 0) == name) row = r;
    Found found;
    if (row < 0) return {{"record", " not listed;"}};
    app->boundary([&] { main.LibraryItems.userSelectRow(row); });
    thenInTheLoop([&] {
      FileInfo* sheet = fw::liveWindow<FileInfo>();
      if (!sheet) return;
      found.emplace_back("file", cutHidden(widget<QLabel>(*sheet, "theFile"), name));
      found.emplace_back("location", cutHidden(widget<QLabel>(*sheet, "thePath"), name));
      sheet->CancelBtn.userPush();
    });
    app->userChooseMenuItem("FileGetInfo");
    return found;
  }

  Found projectAsked(const std::string& name) {
    Found found;
    thenInTheLoop([&] {
      AskDialog* ask = fw::liveWindow<AskDialog>();
      if (!ask) return;
      found.emplace_back("question", cutHidden(widget<QLabel>(*ask, "StaticText1"), name));
      ask->CancelButton.userPush();
    });
    app->boundary([&] { MainWindow::get().askForProject(name, ""); });
    return found;
  }
};

// Regression: the first 70 characters of a name echoed without a space were one line that a sheet's
// label cut at its edge, and that made Find's notice as wide as the screen and cut it there; a
// label of one line cut a name in the middle of a letter: the "…" of the echo and the name's end
// were not seen.
TEST_F(WindowsFitSmallScreen, ANameShownCutShowsItsCutAndBothEnds) {
  using Shows = std::function<Found(const std::string&)>;
  const std::vector<std::pair<const char*, Shows>> places = {
      {"New Project's refusal", [this](const std::string& name) { return newProjectRefused(name); }},
      {"Find's notice", [this](const std::string& name) { return notFound(name); }},
      {"the refusal of a clip's name", [this](const std::string& name) { return clipNameRefused(name); }},
      {"Get Info", [this](const std::string& name) { return getInfo(name); }},
      {"the project question", [this](const std::string& name) { return projectAsked(name); }},
  };
  for (const auto& [place, shows] : places)
    for (const std::string* name : {&longWord(), &longestName()}) {
      SCOPED_TRACE(std::string(place) + ", a name of " + std::to_string(name->size()) + " bytes");
      const Found found = shows(*name);
      EXPECT_FALSE(found.empty()) << "nothing shown";
      for (const auto& [label, wrong] : found) EXPECT_EQ(wrong, "") << label;
      settle();
    }
}

// Regression: a window saved as wide as the screen opened with its frame past the screen's edge.
TEST_F(WindowsFitSmallScreen, AWindowSavedAsWideAsTheScreenOpensInsideIt) {
  EXPECT_EQ(misfit(MainWindow::get()), "");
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

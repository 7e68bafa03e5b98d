// A large page opened over a page with unsaved edits, in the real editors: the page goes in a piece
// at a time while the window's loop runs; a stop (Escape) or a failure on the way (no memory) puts
// the page that was open back as it was, its file, its edits and its unsaved mark, and a save then
// writes that page where it belongs and leaves the new one's file as it was. The decoding and the
// line ends are the reading's, apart from the window's thread.
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "ProgramOnQt.h"
#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "app/WaitMessage.h"
#include "support/LoopWatch.h"
#include "support/ReadLimit.h"

namespace desktoptest {
namespace {

namespace fs = std::filesystem;
using tessary::MainWindow;

constexpr const char* kSmallPage = "<html><head><title>Shop</title></head>\n<body>\n<p>Hi</p>\n</body></html>\n";

// A page of short lines, of `bytes` give or take a line, written quickly; LF line ends.
std::string largePage(size_t bytes) {
  std::string page = "<html><head><title>Large</title></head>\n<body>\n";
  page.reserve(bytes + 64);
  for (int i = 0; page.size() + 40 < bytes; ++i) page += "<p>line " + std::to_string(100000 + i % 900000) + " of it</p>\n";
  page += "</body></html>\n";
  return page;
}

class OpeningOnQt : public ProgramOnQt {
protected:
  // index.html of project Shop open in the body view, with "edited " typed at the start of its body.
  OpeningOnQt() {
    index = temp.write("site/index.html", kSmallPage);
    MainWindow& main = MainWindow::get();
    app->boundary([&] {
      main.Library.AddRow("Shop");
      main.LibraryItems.AddRow(std::vector<std::string>{"index.html", "Shop", "text/html", index.string(), ""});
      app->openFile(fw::GetFolderItem(index.string()));
      main.BodyButton.userClick();
      main.Body.userSelect(0, 0);
      main.Body.userType("edited ");
    });
    settle();
    EXPECT_EQ(main.Body.Text(), "edited <body>\r<p>Hi</p>\r</body></html>\r");
    EXPECT_TRUE(main.DataHasChanged);
  }
  ~OpeningOnQt() override { tessary::setBeforeEachFillPiece(nullptr); }

  // Records `path` under Shop: opening it asks no project.
  void record(const fs::path& path) {
    app->boundary([&] {
      MainWindow::get().LibraryItems.AddRow(
          std::vector<std::string>{path.filename().string(), "Shop", "text/html", path.string(), ""});
    });
  }

  // Runs `step` as one event, the person answering the question about the edits "Don't Save",
  // cancelling any other question and taking any notice, whose text goes to `said`.
  void answering(const std::function<void()>& step, std::string* said = nullptr) {
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [said] {
      if (tessary::AskDialog* ask = fw::liveWindow<tessary::AskDialog>(); ask && ask->Visible()) {
        if (ask->DontSaveButton.Visible())
          ask->DontSaveButton.userPush();
        else
          ask->CancelButton.userPush();
      }
      if (tessary::HelpMessage* notice = fw::liveWindow<tessary::HelpMessage>(); notice && notice->Visible()) {
        if (said) *said = notice->StaticText1.Text() + " " + notice->StaticText2.Text();
        notice->OKButton.userPush();
      }
    });
    person.start(20);
    app->boundary(step);
    settle();
  }
  void openAnswering(const fs::path& page, std::string* said = nullptr) {
    answering([&] { app->openFile(fw::GetFolderItem(page.string())); }, said);
  }

  // index.html as it was before the opening, in the model and on the screen, its edit unsaved.
  void expectTheEditedPageStill() {
    MainWindow& main = MainWindow::get();
    // Compared whole, shown in part: a failure would show megabytes.
    auto same = [](const std::string& text, const std::string& expected) {
      EXPECT_TRUE(text == expected) << text.size() << " bytes: " << text.substr(0, 200);
    };
    same(main.Body.Text(), "edited <body>\r<p>Hi</p>\r</body></html>\r");
    same(main.Head.Text(), "<html><head><title>Shop</title></head>");
    same(widget<QPlainTextEdit>(main, "Body")->toPlainText().toStdString(), "edited <body>\n<p>Hi</p>\n</body></html>\n");
    same(widget<QPlainTextEdit>(main, "Head")->toPlainText().toStdString(), main.Head.Text());
    EXPECT_EQ(main.Filename.Text(), "index.html");
    ASSERT_FALSE(main.currentFile.isNil());
    EXPECT_EQ(main.currentFile->path(), index);
    EXPECT_TRUE(main.DataHasChanged);
    EXPECT_TRUE(main.Body.Visible());
    EXPECT_FALSE(main.Head.Visible());
    EXPECT_FALSE(app->passDisplay);
  }

  static std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path index;
};

// Regression: running out of memory while the editors were filled left the new page's name over
// empty editors, and a save then wrote those over the new page's file.
TEST_F(OpeningOnQt, RunningOutOfMemoryWhileTheEditorsAreFilledKeepsTheOpenPageAndASaveLeavesTheNewFile) {
  const std::string largeBytes = largePage(size_t(3) << 20);
  const fs::path large = temp.write("site/large.html", largeBytes);
  record(large);
  int pieces = 0;
  tessary::setBeforeEachFillPiece([&pieces] {
    if (++pieces == 2) throw std::bad_alloc();
  });
  std::string said;
  openAnswering(large, &said);
  EXPECT_EQ(pieces, 2);
  EXPECT_EQ(said, "“large.html” could not be opened. There is not enough memory to show it. The page that was open is as it was.");
  expectTheEditedPageStill();

  answering([] { MainWindow::get().saveFile(); });
  EXPECT_TRUE(readBytes(large) == largeBytes) << readBytes(large).substr(0, 200);
  EXPECT_EQ(readBytes(index), "<html><head><title>Shop</title></head>\n<!--\nFunctions\nStyles\nObjects\n-->\nedited <body>\n<p>Hi</p>\n</body></html>\n");
}

TEST_F(OpeningOnQt, EscapeWhileTheEditorsAreFilledKeepsTheOpenPage) {
  const fs::path large = temp.write("site/large.html", largePage(size_t(3) << 20));
  record(large);
  int pieces = 0;
  tessary::setBeforeEachFillPiece([&pieces] {
    // Pressed now, taken at the look that follows.
    if (++pieces == 2)
      QCoreApplication::postEvent(widget<QPlainTextEdit>(MainWindow::get(), "Head"),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  std::string said;
  openAnswering(large, &said);
  EXPECT_EQ(pieces, 2);
  EXPECT_EQ(said, "");  // stopped by the person: nothing to tell
  expectTheEditedPageStill();
}

// Each control of the main window as the model holds it and as its widget shows it: where it stands,
// whether it shows, takes clicks and is on.
std::vector<std::string> everyControl(MainWindow& main) {
  std::vector<std::string> shown;
  for (fw::Control* c : main.controls()) {
    std::string held = c->Name() + " at " + std::to_string(c->Left()) + "," + std::to_string(c->Top()) + " " +
                       std::to_string(c->Width()) + "x" + std::to_string(c->Height()) + (c->Visible() ? " shown" : "") +
                       (c->Enabled() ? " enabled" : "");
    if (auto* radio = dynamic_cast<fw::RadioButton*>(c)) held += radio->Value() ? " on" : " off";
    if (auto* peer = dynamic_cast<desktop::QtControlPeer*>(c->peer())) {
      const QWidget* w = peer->widget();
      held += std::string(" | widget") + (w->isVisibleTo(w->parentWidget()) ? " shown" : "") + (w->isEnabled() ? " enabled" : "");
      if (auto* button = qobject_cast<const QAbstractButton*>(w); button && button->isCheckable())
        held += button->isChecked() ? " on" : " off";
    }
    shown.push_back(held);
  }
  return shown;
}

// Regression: with no page open, a stop left the head's controls on over the library list: Head
// checked, Head and Body, ƒ and ¶ enabled, and Body a click away from an empty editor.
TEST_F(OpeningOnQt, EscapeWhileTheEditorsAreFilledLeavesEveryControlAsItWas) {
  const fs::path large = temp.write("site/large.html", largePage(size_t(3) << 20));
  record(large);
  MainWindow& main = MainWindow::get();
  for (const bool pageOpen : {true, false}) {
    SCOPED_TRACE(pageOpen ? "a page open" : "no page open");
    if (!pageOpen) {
      // The whole library listed, the page left unsaved.
      answering([&] { main.Library.SetListIndex(0); });
      ASSERT_TRUE(main.currentFile.isNil());
      ASSERT_TRUE(main.LibraryItems.Visible());
    }
    const std::vector<std::string> before = everyControl(main);
    const std::string name = main.Filename.Text();
    int pieces = 0;
    tessary::setBeforeEachFillPiece([&pieces] {
      if (++pieces == 2)
        QCoreApplication::postEvent(widget<QPlainTextEdit>(MainWindow::get(), "Head"),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    openAnswering(large);
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(everyControl(main), before);
    EXPECT_EQ(main.Filename.Text(), name);
  }
}

// Regression: the project of a page the library does not know was asked over the new page's text,
// the name of the page before still above it. Asked now over the page that is open; a stop after
// the answer records nothing.
TEST_F(OpeningOnQt, TheProjectOfANewPageIsAskedOverThePageThatIsOpenAndAStopRecordsNothing) {
  const fs::path large = temp.write("elsewhere/large.html", largePage(size_t(3) << 20));
  MainWindow& main = MainWindow::get();
  const int records = main.LibraryItems.ListCount(), projects = main.Library.ListCount();
  const std::vector<std::string> before = everyControl(main);
  std::string headAsked, nameAsked;
  QTimer person;
  QObject::connect(&person, &QTimer::timeout, [&] {
    tessary::AskDialog* ask = fw::liveWindow<tessary::AskDialog>();
    if (!ask || !ask->Visible()) return;
    if (ask->DontSaveButton.Visible()) return ask->DontSaveButton.userPush();
    headAsked = widget<QPlainTextEdit>(main, "Head")->toPlainText().toStdString();
    nameAsked = main.Filename.Text();
    ask->EditField1.SetText("Elsewhere");
    ask->OKButton.userPush();
  });
  person.start(20);
  int pieces = 0;
  tessary::setBeforeEachFillPiece([&pieces] {
    if (++pieces == 2)
      QCoreApplication::postEvent(widget<QPlainTextEdit>(MainWindow::get(), "Head"),
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  });
  app->boundary([&] { app->openFile(fw::GetFolderItem(large.string())); });
  settle();
  EXPECT_EQ(headAsked, "<html><head><title>Shop</title></head>");
  EXPECT_EQ(nameAsked, "index.html");
  EXPECT_EQ(pieces, 2);
  expectTheEditedPageStill();
  EXPECT_EQ(everyControl(main), before);
  EXPECT_EQ(main.LibraryItems.ListCount(), records);
  EXPECT_EQ(main.Library.ListCount(), projects);
}

// Regression: the decoding ran on the window's thread after the reading, which a large page all
// ASCII but for a bad last byte held for seconds before it was refused; and a large page went into
// the editors whole, unpainted. Now the window's loop turns throughout either: its longest pause is
// under a second, or a small part of a long opening (a loaded machine lengthens both alike). (Smaller than a person's worst,
// for AddressSanitizer's sake, but large enough that the old way held the window for most of it: a
// page of 64 MB with a bad last byte, one of 16 MB under a bound of 16 MB.)
TEST_F(OpeningOnQt, ALargePageNearTheBoundOrOneWithABadLastByteLeavesTheWindowAnswering) {
  std::string bad(size_t(64) << 20, 'a');
  bad.back() = '\xFF';
  const fs::path badFile = temp.write("site/bad.html", bad);
  std::string().swap(bad);
  const size_t bound = size_t(16) << 20;
  const std::string nearTheBound = largePage(bound - 4096);
  struct Case {
    const char* what;
    fs::path file;
    size_t bound;
    std::string said;
  } cases[] = {
      {"a bad last byte", badFile, size_t(64) << 20,
       "“bad.html” could not be opened. Its byte at position 67108864 is not valid UTF-8, the open encoding. "
       "Choose the encoding the page was written in under Preferences, then open it again."},
      {"near the bound", temp.write("site/near.html", nearTheBound), bound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::ReadLimit limit(c.bound);
    record(c.file);
    std::string said;
    testsupport::LoopWatch watch;
    QElapsedTimer took;
    took.start();
    openAnswering(c.file, &said);
    const qint64 longest = watch.longestMs(), all = took.elapsed();
    EXPECT_EQ(said, c.said);
    EXPECT_LT(longest, std::max<qint64>(1000, all / 4)) << "the loop stood " << longest << " ms of " << all << " ms, " << watch.ticks() << " ticks";
  }
  // The page near the bound is open whole.
  MainWindow& main = MainWindow::get();
  EXPECT_EQ(main.Filename.Text(), "near.html");
  // All of it but the line end between the head and the body, which is the file's, not the editors'.
  EXPECT_EQ(main.Head.Length() + main.Body.Length() + 1, static_cast<int>(nearTheBound.size()));
  EXPECT_FALSE(main.DataHasChanged);
}

}  // namespace
}  // namespace desktoptest

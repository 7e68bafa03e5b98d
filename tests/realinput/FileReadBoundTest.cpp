// A file that never ends (/proc/self/pagemap), and one larger than the bound on a text file read
// whole, handed to the running program while a page with unsaved edits is open. Each was read on
// the window's thread until memory ran out; now each is refused with a notice that names the bound,
// the window answers, and the page keeps its edits. Read apart from the window, the file that never
// ends is stopped by the person, and the page keeps its edits too.
#include <QApplication>
#include <QPlainTextEdit>

#include <chrono>

#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "mainwindow/MainWindow.h"
#include "platform/FolderItem.h"
#include "realinput/RealInput.h"
#include "support/ReadLimit.h"
#include "support/SlowDisk.h"
#include "support/TempFolder.h"

using namespace realinput;
using tessary::MainWindow;
namespace fs = std::filesystem;

TEST_F(RealInput, AFileThatNeverEndsOrIsTooLargeIsRefusedAndThePageKeepsItsEdits) {
  const testsupport::ReadLimit limit(size_t(8) << 20);
  const fs::path page = temp.write("site/words.html", "<html><head><title>Words</title></head>\n<body>\nwords\n</body></html>\n");
  const fs::path large = temp.write("elsewhere/large.html", std::string((size_t(8) << 20) + 1, 'a'));
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "words.html", "Words"));
    ASSERT_TRUE(showEditor(person, "Body"));
    person.click(person.gui([] { return textPoint(editor("Body"), static_cast<int>(editor("Body")->toPlainText().indexOf(QStringLiteral("words")))); }));
    std::string typed;
    for (const fs::path& file : {fs::path("/proc/self/pagemap"), large}) {
      SCOPED_TRACE(file.string());
      person.type("x");
      typed += "x";
      // As the running copy hands over a file named to a second start.
      person.gui([&] { tessary::App().userOpenDocument(fw::Ref<fw::FolderItem>::make(file)); });
      const std::string headline = "“" + file.filename().string() + "” could not be opened.";
      ASSERT_TRUE(person.waitUntil([&] {
        tessary::HelpMessage* notice = liveWindow<tessary::HelpMessage>();
        return notice && notice->Visible() && notice->StaticText1.Text() == headline &&
               control(*notice, "OKButton")->window()->isActiveWindow();
      })) << "no notice";
      EXPECT_EQ(person.gui([] { return liveWindow<tessary::HelpMessage>()->StaticText2.Text(); }),
                "It is larger than 8 MB: text files of up to 8 MB are read.");
      person.key("Return");
      ASSERT_TRUE(person.waitUntil([] {
        tessary::HelpMessage* notice = liveWindow<tessary::HelpMessage>();
        return (!notice || !notice->Visible()) && editor("Body")->hasFocus() && editor("Body")->window()->isActiveWindow();
      })) << "the page did not get the keys back";
    }
    person.type("y");
    EXPECT_TRUE(person.waitUntil([&] { return liveWindow<MainWindow>()->Body.Text().find("\r" + typed + "ywords\r") != std::string::npos; }))
        << person.gui([] { return liveWindow<MainWindow>()->Body.Text(); });
    EXPECT_TRUE(person.gui([] { return liveWindow<MainWindow>()->DataHasChanged; }));
    EXPECT_EQ(person.gui([] { return liveWindow<MainWindow>()->Filename.Text(); }), "words.html");
  });
}

// Regression: the page was read on the window's thread, which a file that never ends held 12 s, not
// painting, not taking the File menu's click, with nothing to say what it waited for.
TEST_F(RealInput, AFileThatNeverEndsIsStoppedByEscapeCancelOrTheCloseBoxAndThePageKeepsItsEdits) {
  // A piece every 50 ms: the bound is reached only after half a minute, long after the person's stop.
  const testsupport::SlowDisk disk(std::chrono::milliseconds(50));
  const fs::path page = temp.write("site/words.html", "<html><head><title>Words</title></head>\n<body>\nwords\n</body></html>\n");
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "words.html", "Words"));
    ASSERT_TRUE(showEditor(person, "Body"));
    person.click(person.gui([] { return textPoint(editor("Body"), static_cast<int>(editor("Body")->toPlainText().indexOf(QStringLiteral("words")))); }));
    std::string typed;
    for (const Stop how : {Stop::Escape, Stop::Cancel, Stop::CloseBox}) {
      SCOPED_TRACE(named(how));
      person.type("x");
      typed += "x";
      person.gui([] { tessary::App().userOpenDocument(fw::Ref<fw::FolderItem>::make("/proc/self/pagemap")); });
      stopTheReading(person, how);
      // Stopped by the person: nothing to tell, and the page has the keys again.
      ASSERT_TRUE(person.waitUntil([] { return editor("Body")->hasFocus() && editor("Body")->window()->isActiveWindow(); }))
          << "the page did not get the keys back";
      EXPECT_TRUE(person.gui([] { return QApplication::activeModalWidget() == nullptr; }));
    }
    person.type("y");
    EXPECT_TRUE(person.waitUntil([&] { return liveWindow<MainWindow>()->Body.Text().find("\r" + typed + "ywords\r") != std::string::npos; }))
        << person.gui([] { return liveWindow<MainWindow>()->Body.Text(); });
    EXPECT_TRUE(person.gui([] { return liveWindow<MainWindow>()->DataHasChanged; }));
    EXPECT_EQ(person.gui([] { return liveWindow<MainWindow>()->Filename.Text(); }), "words.html");
  });
}

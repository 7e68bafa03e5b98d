// The upload sheet against servers that stop answering, on the real clock: the stage limit runs on
// Qt's own timers, Cancel ends whatever dialogue is under way, and Escape, Cancel or the sheet's close
// box end an upload at once, wherever the server has left it waiting.
#include <QApplication>
#include <QTimer>
#include <QTreeView>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>

#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "publish/FolderDialog.h"
#include "publish/FtpServer.h"
#include "publish/FtpTalk.h"
#include "publish/UploadDialog.h"
#include "realinput/RealInput.h"
#include "support/Processes.h"

using namespace realinput;
using tessary::FolderDialog;
using tessary::UploadDialog;
namespace fs = std::filesystem;

namespace {

UploadDialog* sheet() { return liveWindow<UploadDialog>(); }
QPoint sheetPoint(const char* name) { return sheet() ? centreOf(control(*sheet(), name)) : QPoint(); }

// Its first reply is "220-" and a line more, then it falls silent for an hour: the reply never ends.
std::vector<std::string> greetsThenFallsSilent() { return {"--drip", "3600"}; }

// A server that misbehaves on purpose, and the line its log gains each time it does.
struct Misbehaving {
  const char* what;
  std::vector<std::string> options;
  const char* logs;
};
const Misbehaving kNeverConfirms{"takes the bytes and never confirms", {"--never-confirm"}, "SILENT"};
const Misbehaving kGreetsThenFallsSilent{"greets with 220- and falls silent", greetsThenFallsSilent(), "DRIP 1"};
const Misbehaving kSilentAtPasv{"falls silent at PASV and greets no one after", {"--silent-at-pasv"}, "SILENT"};

size_t logged(const testsupport::TestFtpServer& server, const std::string& line) {
  const std::string log = server.log();
  size_t n = 0;
  for (size_t at = log.find(line + "\n"); at != std::string::npos; at = log.find(line + "\n", at + 1)) ++n;
  return n;
}

// The main window has the keys again, nothing holding it.
bool mainWindowTakesInput() {
  return QApplication::activeModalWidget() == nullptr &&
         QApplication::activeWindow() == frameOf(fw::liveWindow<tessary::MainWindow>());
}

class SilentServer : public RealInput {
protected:
  // The library holds the Shop project, its page in a folder named like it.
  void writeShop() {
    const fs::path page = temp.write("work/Shop/index.html", "<p>shop</p>\n");
    tessary::LibrarySettings settings;
    fs::create_directories(dataFolder());
    std::ofstream(dataFolder() / tessary::kLibraryFileName, std::ios::binary)
        << tessary::projectLine("Shop") + "\r" + tessary::settingsLine(settings) + "\r" +
               tessary::recordLine({"index.html", "Shop", "text/html", page.string(), ""}) + "\r";
  }

  // Shop selected, File > Upload..., the sheet's fields typed in.
  static void openTheSheet(Person& person, const std::string& domain) {
    ASSERT_TRUE(person.waitUntil([] {
      QWidget* active = QApplication::activeWindow();
      return active && active->isVisible() && active->windowTitle() == QStringLiteral("Tessary");
    }));
    person.settle();
    person.click(person.gui([] {
      return listRowPoint(qobject_cast<QTreeView*>(control(tessary::MainWindow::get(), "Library")), 1);
    }));
    ASSERT_TRUE(person.waitUntil([] { return tessary::MainWindow::get().Library.ListIndex() == 1; }));
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] { return sheet() && sheet()->Visible() && QApplication::activeWindow() == frameOf(sheet()); }));
    for (const auto& [field, text] : std::vector<std::pair<const char*, std::string>>{
             {"Username", "ann"}, {"Password", "secret"}, {"Domain", domain}, {"InitialPath", "old"}}) {
      person.click(person.gui([field = field] { return sheetPoint(field); }));
      person.type(text);
    }
    ASSERT_EQ(person.gui([] { return sheet()->Domain.Text() + " " + sheet()->InitialPath.Text(); }), domain + " old");
  }

  // File > Upload..., the sheet's fields set for `server`, Upload clicked; returns once the server
  // has misbehaved, leaving the upload waiting on it.
  static void uploadUntilItMisbehaves(Person& person, const testsupport::TestFtpServer& server, const Misbehaving& m,
                                      const std::string& path) {
    person.key("ctrl+u");
    // Up, with the keys, in the window manager's frame (which gives it its close box).
    ASSERT_TRUE(person.waitUntil([] {
      QWidget* frame = sheet() && sheet()->Visible() ? frameOf(sheet()) : nullptr;
      return frame && frame->isActiveWindow() && frame->frameGeometry().top() < frame->geometry().top();
    }));
    person.gui([&] {
      sheet()->Username.SetText("ann");
      sheet()->Password.SetText("secret");
      sheet()->Domain.SetText(server.domain());
      sheet()->InitialPath.SetText(path);
    });
    const size_t before = logged(server, m.logs);
    person.click(person.gui([] { return sheetPoint("UploadButton"); }));
    ASSERT_TRUE(person.waitUntil([&] { return logged(server, m.logs) > before; }))
        << "the server did not misbehave: " << server.log();
  }

  // The person stops the upload; how long until the sheet had gone and the main window took input.
  static std::chrono::milliseconds stopTheUpload(Person& person, Stop how) {
    const QPoint at = person.gui([how] {
      if (how == Stop::Cancel) return sheetPoint("CancelButton");
      return how == Stop::CloseBox ? closeBoxPoint(frameOf(sheet())) : QPoint();
    });
    const auto start = std::chrono::steady_clock::now();
    if (how == Stop::Escape)
      person.key("Escape");
    else
      person.click(at);
    EXPECT_TRUE(person.waitUntil([] { return !sheet()->Visible() && mainWindowTakesInput(); }));
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  }
};

// Regression: after a stop the clean-up of the temporary and the goodbye waited on the server with the
// window held, 16 to 60 s; the sheet's close box did nothing at all while the page was sent.
TEST_F(SilentServer, EscapeCancelOrTheCloseBoxEndsAPageUploadAtOnceWhateverTheServerDoes) {
  const fs::path page = temp.write("site/index.html", "<html><head><title>Site</title></head>\n<body>\n\n</body></html>\n");
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "index.html", "Site"));
    ASSERT_TRUE(showEditor(person, "Body"));
    for (const Misbehaving& m : {kNeverConfirms, kGreetsThenFallsSilent, kSilentAtPasv})
      for (const Stop how : {Stop::Escape, Stop::Cancel, Stop::CloseBox}) {
        SCOPED_TRACE(std::string(m.what) + ", " + named(how));
        testsupport::TestFtpServer server(m.options);
        person.click(person.gui([] { return textPoint(editor("Body"), 0); }));
        ASSERT_NO_FATAL_FAILURE(uploadUntilItMisbehaves(person, server, m, "."));
        // Within a second by design; generous for a loaded machine.
        EXPECT_LT(stopTheUpload(person, how), std::chrono::seconds(5));
        EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Upload cancelled.");
        // A key typed right away goes into the page.
        const qsizetype typed = person.gui([] { return editor("Body")->toPlainText().count(QLatin1Char('x')); });
        person.type("x");
        EXPECT_TRUE(person.waitUntil([&] { return editor("Body")->toPlainText().count(QLatin1Char('x')) == typed + 1; }))
            << "the key was lost";
      }
  });
}

TEST_F(SilentServer, EscapeCancelOrTheCloseBoxEndsAProjectUploadAtOnce) {
  writeShop();
  runProgram({}, [&](Person& person) {
    ASSERT_TRUE(person.waitUntil(mainWindowTakesInput));
    person.settle();
    person.click(person.gui([] {
      return listRowPoint(qobject_cast<QTreeView*>(control(tessary::MainWindow::get(), "Library")), 1);
    }));
    ASSERT_TRUE(person.waitUntil([] { return tessary::MainWindow::get().Library.ListIndex() == 1; }));
    for (const Misbehaving& m : {kNeverConfirms, kSilentAtPasv})
      for (const Stop how : {Stop::Escape, Stop::Cancel, Stop::CloseBox}) {
        SCOPED_TRACE(std::string(m.what) + ", " + named(how));
        testsupport::TestFtpServer server(m.options);
        fs::create_directories(server.home() / "www");
        ASSERT_NO_FATAL_FAILURE(uploadUntilItMisbehaves(person, server, m, "www"));
        EXPECT_LT(stopTheUpload(person, how), std::chrono::seconds(5));
        EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Upload cancelled.");
      }
  });
}

// Regression: the page waited 60 s for a confirmation that never came, then as long again for its
// clean-up and goodbye, the window painted once a second and then not at all.
TEST_F(SilentServer, APageUploadToAServerThatNeverConfirmsIsGivenUpByItself) {
  testsupport::TestFtpServer server(kNeverConfirms.options);
  const fs::path page = temp.write("site/index.html", "<html><head><title>Site</title></head>\n<body>\n\n</body></html>\n");
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "index.html", "Site"));
    // The window's own loop, timed by a timer of its own.
    struct Ticks {
      std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
      std::chrono::steady_clock::duration longestGap{};
    };
    auto ticks = std::make_shared<Ticks>();
    QTimer* timer = person.gui([ticks] {
      auto* t = new QTimer(qApp);
      QObject::connect(t, &QTimer::timeout, [ticks] {
        const auto now = std::chrono::steady_clock::now();
        ticks->longestGap = std::max(ticks->longestGap, now - ticks->last);
        ticks->last = now;
      });
      t->start(20);
      return t;
    });
    ASSERT_NO_FATAL_FAILURE(uploadUntilItMisbehaves(person, server, kNeverConfirms, "."));
    const auto silent = std::chrono::steady_clock::now();
    ASSERT_TRUE(person.waitUntil([] { return sheet()->Feedback.Text() == "Upload failed."; }))
        << person.gui([] { return sheet()->Feedback.Text(); });
    EXPECT_LT(std::chrono::steady_clock::now() - silent, std::chrono::seconds(40));
    EXPECT_LT(person.gui([ticks] { return ticks->longestGap; }), std::chrono::seconds(2)) << "the window stood still";
    person.gui([timer] { delete timer; });
    // Its own timer hides the sheet once the text has been read.
    EXPECT_TRUE(person.waitUntil([] { return !sheet()->Visible() && mainWindowTakesInput(); }));
  });
}

TEST_F(SilentServer, TheUploadGivesUpAtItsLimitOnTheRealClock) {
  testsupport::TestFtpServer server(greetsThenFallsSilent());
  writeShop();
  runProgram({}, [&](Person& person) {
    openTheSheet(person, server.domain());
    const auto pressed = std::chrono::steady_clock::now();
    person.click(person.gui([] { return sheetPoint("UploadButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return sheet()->talking() && sheet()->myshell1.processId() > 0; }));
    const pid_t client = person.gui([] { return sheet()->myshell1.processId(); });
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Connecting to the domain...");

    ASSERT_TRUE(person.waitUntil([] { return sheet()->Feedback.Text() == tessary::kStageTooSlow; }))
        << "the limit never ended the dialogue: " << person.gui([] { return sheet()->Feedback.Text(); });
    const auto waited = std::chrono::steady_clock::now() - pressed;
    EXPECT_GE(waited, std::chrono::milliseconds(tessary::kStageLimitMs)) << "the limit came early";
    // Slow machines are late; a lost wake-up would have been later than this by far.
    EXPECT_LT(waited, std::chrono::milliseconds(tessary::kStageLimitMs + 15000)) << "the limit came late";
    EXPECT_TRUE(testsupport::goneSoon(client)) << "the client was left running";
    EXPECT_TRUE(person.gui([] { return !sheet()->talking() && sheet()->UploadButton.Enabled(); }));
    // Its own timer hides the sheet once the text has been read.
    EXPECT_TRUE(person.waitUntil([] { return !sheet()->Visible(); }));
  });
}

TEST_F(SilentServer, CancelDuringANewFolderEndsItAndTheSheetComesBackAsItWas) {
  testsupport::TestFtpServer server(greetsThenFallsSilent());
  writeShop();
  runProgram({}, [&](Person& person) {
    openTheSheet(person, server.domain());
    person.click(person.gui([] { return sheetPoint("PushButton1"); }));
    ASSERT_TRUE(person.waitUntil([] {
      FolderDialog* folder = liveWindow<FolderDialog>();
      return folder && folder->Visible() && control(*folder, "foldername")->hasFocus();
    }));
    person.type("new");
    person.key("Return");
    ASSERT_TRUE(person.waitUntil([] {
      FolderDialog* folder = liveWindow<FolderDialog>();
      return folder && !folder->Visible() && folder->myshell1.processId() > 0;
    }));
    const pid_t client = person.gui([] { return liveWindow<FolderDialog>()->myshell1.processId(); });
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Connecting to the domain...");
    EXPECT_FALSE(person.gui([] { return sheet()->UploadButton.Enabled(); }));

    person.click(person.gui([] { return sheetPoint("CancelButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return !sheet()->Visible(); }));
    EXPECT_EQ(person.gui([] { return liveWindow<FolderDialog>(); }), nullptr) << "the new-folder dialog lives on";
    EXPECT_TRUE(testsupport::goneSoon(client)) << "its client was left running";
    EXPECT_EQ(person.gui([] { return sheet()->InitialPath.Text(); }), "old");

    // Back again: nothing waits for the server, and Upload works.
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] { return sheet()->Visible() && QApplication::activeWindow() == frameOf(sheet()); }));
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text() + "|" + sheet()->InitialPath.Text(); }), "|old");
    ASSERT_TRUE(person.gui([] { return sheet()->UploadButton.Enabled(); }));
    person.click(person.gui([] { return sheetPoint("UploadButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return sheet()->talking(); }));
    person.click(person.gui([] { return sheetPoint("CancelButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return !sheet()->Visible(); }));
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Upload cancelled.");
  });
}

}  // namespace

// A project's folder as large or slow folders are: a site of 200,000 files is walked once, apart from
// the window, which answers throughout; a file whose read never ends (a network folder whose server
// has gone) holds neither the upload past the person's stop nor, elsewhere, the program past the
// session's end.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QTreeView>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "publish/FtpServer.h"
#include "publish/UploadDialog.h"
#include "realinput/RealInput.h"
#include "support/StallingFolder.h"

using namespace realinput;
using tessary::UploadDialog;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

UploadDialog* sheet() { return liveWindow<UploadDialog>(); }

// From Escape to the main window taking input again: a moment by design, the window manager's turn
// included. Room for a loaded machine under the sanitizers, where a walk of the large site below
// that Escape did not stop takes longer still.
constexpr std::chrono::seconds kEscape{3};

bool mainWindowTakesInput() {
  return QApplication::activeModalWidget() == nullptr &&
         QApplication::activeWindow() == frameOf(fw::liveWindow<tessary::MainWindow>());
}

// The window's own loop, timed by a timer of its own: the longest it stood still, and every status
// text of the sheet it saw.
class Pauses {
public:
  explicit Pauses(Person& person) : person_(person) {
    timer_ = person.gui([state = state_] {
      auto* t = new QTimer(qApp);
      QObject::connect(t, &QTimer::timeout, [state] {
        const auto now = Clock::now();
        state->longest = std::max(state->longest, now - state->last);
        state->last = now;
        if (UploadDialog* s = sheet(); s && s->Visible()) state->seen.insert(s->Feedback.Text());
      });
      t->start(20);
      return t;
    });
  }
  ~Pauses() {
    person_.gui([timer = timer_] { delete timer; });
  }
  Pauses(const Pauses&) = delete;
  Pauses& operator=(const Pauses&) = delete;

  Clock::duration longest() {
    return person_.gui([state = state_] { return state->longest; });
  }
  bool saw(const std::string& text) {
    return person_.gui([state = state_, text] { return state->seen.count(text) > 0; });
  }

private:
  struct State {
    Clock::time_point last = Clock::now();
    Clock::duration longest{};
    std::set<std::string> seen;
  };
  Person& person_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  QTimer* timer_ = nullptr;
};

class SiteFolder : public RealInput {
protected:
  // The library holds `project`, its page in work/<project>/, a folder named like it.
  fs::path writeProject(const std::string& project) {
    const fs::path page = temp.write("work/" + project + "/index.html", "<p>" + project + "</p>\n");
    tessary::LibrarySettings settings;
    fs::create_directories(dataFolder());
    std::ofstream(dataFolder() / tessary::kLibraryFileName, std::ios::binary)
        << tessary::projectLine(project) + "\r" + tessary::settingsLine(settings) + "\r" +
               tessary::recordLine({"index.html", project, "text/html", page.string(), ""}) + "\r";
    return page.parent_path();
  }

  // The project selected, File > Upload..., the sheet set for `server`.
  static void openTheSheet(Person& person, const testsupport::TestFtpServer& server) {
    ASSERT_TRUE(person.waitUntil(mainWindowTakesInput));
    person.settle();
    person.click(person.gui([] {
      return listRowPoint(qobject_cast<QTreeView*>(control(tessary::MainWindow::get(), "Library")), 1);
    }));
    ASSERT_TRUE(person.waitUntil([] { return tessary::MainWindow::get().Library.ListIndex() == 1; }));
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] {
      QWidget* frame = sheet() && sheet()->Visible() ? frameOf(sheet()) : nullptr;
      return frame && frame->isActiveWindow();
    }));
    person.gui([&] {
      sheet()->Username.SetText("ann");
      sheet()->Password.SetText("secret");
      sheet()->Domain.SetText(server.domain());
      sheet()->InitialPath.SetText("www");
    });
  }

  static void clickUpload(Person& person) { person.click(person.gui([] { return centreOf(control(*sheet(), "UploadButton")); })); }

  // Escape; how long until the sheet had gone and the main window took input.
  static Clock::duration escape(Person& person) {
    const auto pressed = Clock::now();
    person.key("Escape");
    EXPECT_TRUE(person.waitUntil([] { return !sheet()->Visible() && mainWindowTakesInput(); }));
    return Clock::now() - pressed;
  }
};

}  // namespace

// Regression: the worker that sends the files waited for a read that never ended, and the upload
// for the worker: the sheet stayed at "(2 of 2)" after Escape for as long as the read stalled. The
// worker is let go; what arrived of the file may stay on the server under its temporary name, and
// the person is told.
TEST_F(SiteFolder, AFileWhoseReadNeverEndsHoldsTheUploadNoLongerThanEscape) {
  const fs::path site = writeProject("Shop");
  testsupport::StallingFolder stalling(site / "slow", "page.html", 1000);
  testsupport::TestFtpServer server;
  fs::create_directories(server.home() / "www");
  runProgram({}, [&](Person& person) {
    openTheSheet(person, server);
    clickUpload(person);
    ASSERT_TRUE(person.waitUntil([&] { return stalling.reading(); })) << "the file was never read";
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Uploading the Shop project... (2 of 2)");
    const auto pressed = Clock::now();
    person.key("Escape");
    auto notice = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    ASSERT_TRUE(person.waitUntil([&] { return notice() && notice()->isActiveWindow(); })) << "nothing was told";
    // Within a second by design; generous for a loaded machine.
    EXPECT_LT(Clock::now() - pressed, std::chrono::seconds(2));
    const std::string said = person.gui([&] { return notice()->text().toStdString(); });
    EXPECT_NE(said.find("“slow/page.html” was not sent: it was stopped while the file “page.html” was being read"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("may be left on the server as “.page.html.upload”"), std::string::npos) << said;
    person.key("Return");
    EXPECT_TRUE(person.waitUntil([&] { return notice() == nullptr; }));
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Upload failed.");
  });
}

// Regression: Upload walked the 200,000 files on the window's thread, and the upload walked them
// again after the login; the window stood still for seconds each time.
TEST_F(SiteFolder, ALargeSiteIsWalkedOnceApartFromTheWindowAndEscapeStopsTheWalk) {
  const fs::path site = writeProject("Big");
  constexpr int kFolders = 200, kEach = 1000;
  for (int f = 0; f < kFolders; ++f) {
    const fs::path folder = site / ("part" + std::to_string(f));
    fs::create_directory(folder);
    for (int i = 0; i < kEach; ++i) {
      const int fd = ::open((folder / ("f" + std::to_string(i) + ".txt")).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  }
  testsupport::TestFtpServer server;
  fs::create_directories(server.home() / "www");
  const std::string walking = "Looking through the project's folder... Cancel stops it.";
  runProgram({}, [&](Person& person) {
    openTheSheet(person, server);
    {
      // Stopped while it walks: the sheet goes at once, and nothing connects.
      Pauses pauses(person);
      clickUpload(person);
      ASSERT_TRUE(person.waitUntil([&] { return sheet()->Feedback.Text() == walking; })) << "the walk was not told";
      EXPECT_LT(escape(person), kEscape);
      EXPECT_EQ(person.gui([] { return sheet()->myshell1.processId(); }), -1);
      EXPECT_LT(pauses.longest(), std::chrono::seconds(1)) << "the window stood still";
    }
    // Let through: the walk, the login and the start of the upload, the window answering.
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] { return sheet()->Visible() && frameOf(sheet())->isActiveWindow(); }));
    Pauses pauses(person);
    clickUpload(person);
    const std::string of = " of " + std::to_string(kFolders * kEach + 1) + ")";
    ASSERT_TRUE(person.waitUntil([&] {
      const std::string text = sheet()->Feedback.Text();
      return text.rfind("Uploading the Big project... (", 0) == 0 && text.ends_with(of);
    })) << person.gui([] { return sheet()->Feedback.Text(); });
    EXPECT_TRUE(pauses.saw(walking));
    // 0.2 s by design. Under the sanitizers with every core busy it has been 2.5 s; the walk on the
    // window's thread took several times that.
    EXPECT_LT(pauses.longest(), std::chrono::seconds(3)) << "the window stood still";
    // Stopped while it sends: the window does not stand still for the listing of 200,000 files.
    // Freed on the window's thread under the sanitizers, it held it 3.9 s; freed apart, up to 1.1 s
    // with every core busy.
    Pauses stop(person);
    EXPECT_LT(escape(person), kEscape);
    EXPECT_LT(stop.longest(), std::chrono::seconds(2)) << "the window stood still at Escape";
  });
}

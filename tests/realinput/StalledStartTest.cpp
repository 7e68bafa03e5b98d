// Starts naming files on a folder whose reads stall (a network folder, a disk spinning up): the
// program shows its window, keeps answering, and ends on SIGTERM while the read has still not
// answered, its windows gone even while a read that the system does not break off holds its process.
#include <poll.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "library/LibraryFile.h"
#include "platform/FolderItem.h"
#include "realinput/RealInput.h"
#include "support/StallingFolder.h"

using namespace realinput;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testsupport::StallingFolder;

namespace {

// The windows of process `pid` that are on the screen (mapped), by their X ids.
std::vector<std::string> windowsShown(Person& person, pid_t pid) {
  Child search({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, {{"DISPLAY", person.display()}},
               true, true);
  std::istringstream listed(search.readAll());
  search.wait();
  std::vector<std::string> ids;
  for (std::string id; listed >> id;) ids.push_back(id);
  return ids;
}

// Waits until `holds`, or `within` has passed; whether it came to hold.
bool waitFor(const std::function<bool()>& holds, milliseconds within) {
  const auto deadline = Clock::now() + within;
  while (!holds()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// The real program on the test's display, on a data folder of its own, naming `files`;
// `environment` added to the test's.
std::unique_ptr<Child> startNaming(const fs::path& dataFolder, const std::vector<fs::path>& files,
                                   std::vector<std::pair<std::string, std::string>> environment = {}) {
  std::vector<std::string> argv{TESSARY_EXECUTABLE};
  for (const fs::path& file : files) argv.push_back(file.string());
  environment.emplace_back(fw::kDataFolderVariable, dataFolder.string());
  return std::make_unique<Child>(argv, environment);
}

// The window manager's question whether a program still answers (_NET_WM_PING), which a window
// manager asks before it offers to kill one that does not: the program's own thread answers it.
class Ping {
public:
  explicit Ping(const std::string& display) : x_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(x_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
    // Answers go to the root window: as the window manager's convention has it, to whoever listens
    // to its children; as Qt sends them, to whoever listens to the root window itself.
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_, root_, XCB_CW_EVENT_MASK, &events);
    protocols_ = atom("WM_PROTOCOLS");
    ping_ = atom("_NET_WM_PING");
  }
  ~Ping() { xcb_disconnect(x_); }
  Ping(const Ping&) = delete;
  Ping& operator=(const Ping&) = delete;

  // Whether the window of X id `window` answers within `within`.
  bool answered(const std::string& window, milliseconds within) {
    if (xcb_connection_has_error(x_)) return false;
    const auto id = static_cast<xcb_window_t>(std::stoul(window));
    const uint32_t asked = ++asked_;
    xcb_client_message_event_t question{};
    question.response_type = XCB_CLIENT_MESSAGE;
    question.format = 32;
    question.window = id;
    question.type = protocols_;
    question.data.data32[0] = ping_;
    question.data.data32[1] = asked;
    question.data.data32[2] = id;
    xcb_send_event(x_, 0, id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&question));
    xcb_flush(x_);
    const auto deadline = Clock::now() + within;
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(x_)) {
        const auto* answer = reinterpret_cast<xcb_client_message_event_t*>(event);
        const bool ours = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && answer->type == protocols_ &&
                          answer->data.data32[0] == ping_ && answer->data.data32[1] == asked;
        std::free(event);
        if (ours) return true;
      }
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd look{xcb_get_file_descriptor(x_), POLLIN, 0};
      ::poll(&look, 1, static_cast<int>(left));
    }
  }

private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return atom;
  }

  xcb_connection_t* x_;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t protocols_ = XCB_ATOM_NONE;
  xcb_atom_t ping_ = XCB_ATOM_NONE;
  uint32_t asked_ = 0;
};

}  // namespace

// Regression: the start read the header of each file named before Qt started: no window for as long
// as the read stalled, and SIGTERM did not end the program.
TEST_F(RealInput, AStartNamingAPageWhoseReadsStallShowsItsWindowAndEndsOnSigterm) {
  StallingFolder stalling(temp.path() / "stalling", "stalled.html", 4096);
  runProgram({}, [&](Person& person) {
    const auto started = Clock::now();
    const auto program = startNaming(temp.path() / "started", {temp.path() / "stalling/stalled.html"});
    ASSERT_TRUE(program->started());
    // The read never answers: the window comes without it, or never.
    waitFor([&] { return !windowsShown(person, program->processId()).empty() || !program->running(); },
            std::chrono::seconds(30));
    const auto showing = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    ASSERT_FALSE(windowsShown(person, program->processId()).empty()) << "no window after " << showing.count() << " ms";
    // A second on an idle machine; a sanitized start on a loaded one takes some of its own.
    EXPECT_LT(showing, std::chrono::seconds(10));
    // Its windows go at once (a loaded sanitized end takes over a second); the process follows once
    // the file system has let the read go, which is the file system's business.
    ASSERT_EQ(::kill(program->processId(), SIGTERM), 0);
    ASSERT_TRUE(waitFor([&] { return windowsShown(person, program->processId()).empty(); }, std::chrono::seconds(5)))
        << "SIGTERM was not taken: the program's windows stayed on the screen";
    EXPECT_EQ(program->wait(), 0) << program->howItEnded();
  });
}

// Regression: the viewer opened the picture and read its header on the window's thread: the window
// answered nothing, a later start was never answered and SIGTERM did nothing, for as long as the
// read stalled.
TEST_F(RealInput, AStartNamingAPictureWhoseReadsStallAnswersAtOnceAndEndsOnSigterm) {
  StallingFolder stalling(temp.path() / "stalling", "stalled.jpg", 4096);
  runProgram({}, [&](Person& person) {
    const auto program = startNaming(temp.path() / "started", {temp.path() / "stalling/stalled.jpg"});
    ASSERT_TRUE(program->started());
    // Both looks at its header wait, the early decode's on a thread of its own and the viewer's,
    // while the main window is on the screen (the viewer's waited for its first paint, which a
    // window manager slow to show it need not have given).
    const auto shown = [&] { return !windowsShown(person, program->processId()).empty(); };
    ASSERT_TRUE(waitFor([&] { return (stalling.readings() >= 2 && shown()) || !program->running(); }, kDeadline))
        << "the picture's header was not read, or no window came";
    ASSERT_TRUE(program->running()) << program->howItEnded();
    Ping ping(person.display());
    // For a while, whatever is up (the main window, the notice of the reading, the notice that it
    // took too long), each window answers within a second.
    const auto until = Clock::now() + std::chrono::seconds(2);
    int asked = 0;
    while (Clock::now() < until) {
      for (const std::string& window : windowsShown(person, program->processId())) {
        ++asked;
        if (ping.answered(window, std::chrono::seconds(1))) continue;
        // A notice may have gone meanwhile, and with it its window.
        const std::vector<std::string> now = windowsShown(person, program->processId());
        EXPECT_EQ(std::find(now.begin(), now.end(), window), now.end()) << "window " << window << " did not answer";
      }
      std::this_thread::sleep_for(milliseconds(100));
    }
    EXPECT_GT(asked, 0) << "no window of the program was on the screen";
    // The windows go at once: a window's thread held by the read would keep them for as long as it
    // stalls, for good; a loaded sanitized end takes over a second. The process follows once the
    // file system has let its read go, which is the file system's business, not the program's.
    ASSERT_EQ(::kill(program->processId(), SIGTERM), 0);
    ASSERT_TRUE(waitFor([&] { return windowsShown(person, program->processId()).empty(); }, std::chrono::seconds(5)))
        << "SIGTERM was not taken: the program's windows stayed on the screen";
    EXPECT_EQ(program->wait(), 0) << program->howItEnded();
  });
}

// Regression: a signal while the first of several files named was being opened stopped that
// opening, and then the start went on with the rest: the desktop's opener was started for the
// movie named next (and waited for 1.5 s) before the program ended.
TEST_F(RealInput, AfterSigtermAStartNamingSeveralFilesOpensNothingMore) {
  StallingFolder stalling(temp.path() / "stalling", "stalled.html", 4096);
  // The desktop's opener, as the program finds it, notes that it was started.
  const fs::path opener = temp.write("bin/xdg-open", "#!/bin/sh\n: > \"$0.started\"\n");
  fs::permissions(opener, fs::perms::owner_all);
  const fs::path movie = temp.write("site/film.mov", "not looked at: handed to the opener");
  runProgram({}, [&](Person&) {
    const auto program = startNaming(temp.path() / "started", {temp.path() / "stalling/stalled.html", movie},
                                     {{"PATH", opener.parent_path().string() + ":" + std::getenv("PATH")}});
    ASSERT_TRUE(program->started());
    // The page's opening has begun to read it: the second read that waits, after the look at its
    // header that every file named at the start gets from the very start, on a thread of its own.
    ASSERT_TRUE(waitFor([&] { return stalling.readings() >= 2 || !program->running(); }, kDeadline))
        << "the page's opening did not read it";
    ASSERT_TRUE(program->running()) << program->howItEnded();
    EXPECT_EQ(program->terminate(), 0) << program->howItEnded();
    EXPECT_FALSE(fs::exists(opener.string() + ".started")) << "the movie's opener was started after the signal";
  });
}

// Regression: SIGTERM during a read that the system does not break off left the program's windows
// on the screen, not answering, until the read ended: the process cannot end before that thread,
// and the windows went only with the process.
TEST_F(RealInput, SigtermDuringAReadThatNeverEndsTakesTheWindowsAwayAndKeepsTheLibrary) {
  std::optional<StallingFolder> stalling;
  stalling.emplace(temp.path() / "stalling", "stalled.html", 4096, testsupport::Stall{{}, /*unbreakable=*/true});
  // A library older than the run, which the end keeps though nothing in it changed.
  const fs::path library = temp.path() / "started" / tessary::kLibraryFileName;
  fs::create_directories(library.parent_path());
  std::ofstream(library, std::ios::binary)
      << tessary::projectLine("Shop") + "\r" + tessary::settingsLine(tessary::LibrarySettings{}) + "\r";
  fs::last_write_time(library, fs::file_time_type::clock::now() - std::chrono::hours(1));
  runProgram({}, [&](Person& person) {
    const auto program = startNaming(library.parent_path(), {temp.path() / "stalling/stalled.html"});
    ASSERT_TRUE(program->started());
    // The page's opening is caught in its read (the second that waits, after the look at its header
    // from the very start), its window on the screen.
    ASSERT_TRUE(waitFor([&] { return stalling->readings() >= 2 || !program->running(); }, kDeadline))
        << "the page's opening did not read it";
    ASSERT_TRUE(waitFor([&] { return !windowsShown(person, program->processId()).empty(); }, kDeadline));
    const auto written = [&] {
      std::error_code error;
      return fs::last_write_time(library, error) > fs::file_time_type::clock::now() - std::chrono::minutes(10);
    };
    ASSERT_FALSE(written());
    ASSERT_EQ(::kill(program->processId(), SIGTERM), 0);
    EXPECT_TRUE(waitFor([&] { return windowsShown(person, program->processId()).empty(); }, std::chrono::seconds(2)))
        << "the program's windows stayed on the screen";
    EXPECT_TRUE(written()) << "the library was not kept by the time the windows had gone";
    // The read ends with its file system; then so does the process, as the signal ends it.
    stalling.reset();
    EXPECT_EQ(program->wait(), 0) << program->howItEnded();
  });
}

// A start naming a page on a folder whose reads stall (a network folder, a disk spinning up): the
// program shows its window and ends on SIGTERM while the read has still not answered.
#include <chrono>
#include <thread>

#include "platform/FolderItem.h"
#include "realinput/RealInput.h"
#include "support/StallingFolder.h"

using namespace realinput;
using Clock = std::chrono::steady_clock;

// Regression: the start read the header of each file named before Qt started: no window for as long
// as the read stalled, and SIGTERM did not end the program.
TEST_F(RealInput, AStartNamingAPageWhoseReadsStallShowsItsWindowAndEndsOnSigterm) {
  testsupport::StallingFolder stalling(temp.path() / "stalling", "stalled.html", 4096);
  const std::filesystem::path page = temp.path() / "stalling/stalled.html";
  runProgram({}, [&](Person& person) {
    // The real program on this display (the test's environment names it), on a data folder of its own.
    const auto started = Clock::now();
    Child program({TESSARY_EXECUTABLE, page.string()},
                  {{fw::kDataFolderVariable, (temp.path() / "started").string()}});
    ASSERT_TRUE(program.started());
    const auto shown = [&] {
      Child search({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program.processId())},
                   {{"DISPLAY", person.display()}}, true, true);
      const std::string windows = search.readAll();
      search.wait();
      return !windows.empty();
    };
    // The read never answers: the window comes without it, or never.
    while (!shown() && program.running() && Clock::now() - started < std::chrono::seconds(30))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto showing = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    ASSERT_TRUE(shown()) << "no window after " << showing.count() << " ms";
    // A second on an idle machine; a sanitized start on a loaded one takes some of its own.
    EXPECT_LT(showing, std::chrono::seconds(10));
    const auto signalled = Clock::now();
    EXPECT_EQ(program.terminate(), 0) << program.howItEnded();
    EXPECT_LT(Clock::now() - signalled, std::chrono::seconds(2)) << "SIGTERM was not taken at once";
  });
}

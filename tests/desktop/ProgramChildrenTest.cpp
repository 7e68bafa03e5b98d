// No child of the program outlives it, whatever ends it and whenever: the real program, started
// naming two pictures whose decodes take seconds, ended by a signal at moments through its start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/FolderItem.h"
#include "support/ChildProcess.h"
#include "support/HostilePictures.h"
#include "support/Processes.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testsupport::Process;

namespace {

std::vector<Process> helpersOf(pid_t program) {
  std::vector<Process> helpers = testsupport::childrenOf(program);
  std::erase_if(helpers, [](const Process& p) { return p.name != "tessary-decode-"; });
  return helpers;
}

}  // namespace

// Regression: SIGTERM 0.1 to 0.3 s into `Tessary p1.jpg p2.jpg` left both picture helpers running
// under PID 1, decoding to their end: the decodes started before the handler, and the helper asked
// to die with its parent only once its libraries had loaded, without looking whether the parent was
// still there. Killed at any moment, the program leaves no child running; ended by SIGTERM, it
// stops and reaps every child as Quit does.
TEST(ProgramChildren, NoneOutlivesAStartEndedByASignalAtAnyMoment) {
  testsupport::TempFolder temp;
  // Each decode takes seconds: a GIF claiming 64 megapixels.
  const fs::path p1 = temp.write("p1.gif", testsupport::gifClaiming(8192, 8192));
  const fs::path p2 = temp.write("p2.gif", testsupport::gifClaiming(8192, 8192));
  std::vector<std::string> environment = testsupport::currentEnvironment();
  environment.push_back(std::string(fw::kDataFolderVariable) + "=" + temp.folder("data").string());
  environment.push_back("QT_QPA_PLATFORM=offscreen");
  // Whatever the program leaves behind comes to this process.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  struct Reset {
    ~Reset() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } reset;
  ASSERT_TRUE(testsupport::childrenOf(::getpid()).empty());

  struct Case {
    int signal;
    int afterMs;  // -1: once both helpers decode
  };
  for (const Case& c : {Case{SIGTERM, 50}, Case{SIGTERM, 100}, Case{SIGTERM, 150}, Case{SIGTERM, 200},
                        Case{SIGTERM, 300}, Case{SIGTERM, -1}, Case{SIGKILL, -1}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.afterMs < 0 ? " once both helpers decode"
                                                                    : " at " + std::to_string(c.afterMs) + " ms"));
    int error = 0;
    const pid_t program =
        testsupport::startChild({TESSARY_EXECUTABLE, p1.string(), p2.string()}, environment, {}, error);
    ASSERT_GT(program, 0) << std::strerror(error);
    if (c.afterMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(c.afterMs));
    } else {
      const auto deadline = Clock::now() + std::chrono::seconds(60);
      while (helpersOf(program).size() < 2 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_EQ(helpersOf(program).size(), 2u) << "the pictures were not decoded as the program started";
    }
    ASSERT_EQ(::kill(program, c.signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    // What the program left, once the system has had a moment to end what dies with it.
    std::vector<Process> left;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    do {
      left = testsupport::childrenOf(::getpid());
      if (c.signal == SIGKILL) std::erase_if(left, [](const Process& p) { return p.state == 'Z'; });
      if (!left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (!left.empty() && Clock::now() < deadline);
    for (const Process& p : left) ADD_FAILURE() << "left: " << p.name << " (" << p.pid << ", state " << p.state << ")";
    for (const Process& p : testsupport::childrenOf(::getpid())) {
      ::kill(p.pid, SIGKILL);
      ::waitpid(p.pid, nullptr, 0);
    }
  }
}

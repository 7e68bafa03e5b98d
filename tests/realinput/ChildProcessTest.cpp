// The programs a test starts (the X server, the window manager, the FTP server, xdotool) must not
// outlive it nor hold what it has open: a test killed at its deadline once left its X server
// holding the lock of the script that runs the tests.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <thread>

#include "realinput/RealInput.h"
#include "support/ChildProcess.h"

using namespace realinput;

TEST(ChildProcess, GetsNoDescriptorOfTheTestBeyondItsStandardOnes) {
  // As the landing script's lock is: open without close-on-exec, high up.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::dup2(held, 57), 57);
  // 3 is the folder ls itself reads.
  EXPECT_EQ(runToEnd({"ls", "/proc/self/fd"}), "0\n1\n2\n3\n");
  ::close(57);
  ::close(held);
}

// The kill comes when the thread that started the child ends; the process ending ends every thread.
TEST(ChildProcess, DiesWithWhatStartedIt) {
  pid_t pid = -1;
  int error = 0;
  std::thread starter([&] { pid = testsupport::startChild({"sleep", "600"}, testsupport::currentEnvironment(), {}, error); });
  starter.join();
  ASSERT_GT(pid, 0) << std::strerror(error);
  int status = 0;
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  ASSERT_EQ(ended, pid) << "sleep outlived what started it";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST(ChildProcess, ThatCannotStartSaysWhy) {
  int error = 0;
  EXPECT_EQ(testsupport::startChild({"/nonexistent/program"}, {}, {}, error), -1);
  EXPECT_EQ(error, ENOENT);
}

// The shell: programs started by their argument list, talked to through pipes, their output
// delivered as events (inside modal loops too), and ended with their window. The script runner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/Helper.h"
#include "platform/Scripts.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "support/BareApp.h"
#include "support/ChildProcess.h"
#include "support/OlderKernel.h"

using namespace testsupport;

namespace {

class Console : public fw::Window {
public:
  fw::Shell Shell1{this, "Shell1"};
  std::string heard;
  int events = 0;
  Console() {
    Kind = fw::WindowKind::Sheet;
    VisibleAtBuild = false;
    Shell1.onDataAvailable = [this] {
      ++events;
      heard += Shell1.ReadAll();
    };
  }
  static Console& get() { return fw::accessor<Console>(); }
};

// Whether a process of this id exists at all (a zombie counts: it was not reaped).
bool processExists(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

struct ShellTest : ::testing::Test {
  BareApp bare;
  Console& console() { return Console::get(); }
  void waitFor(const std::string& text) {
    bare.user.waitUntil([&] { return console().heard.find(text) != std::string::npos; }, "\"" + text + "\"");
  }
};

TEST_F(ShellTest, ArgumentsReachTheProgramAsTheyStandAndItsOutputComesAsEvents) {
  // Nothing between the list and the program interprets a quote, a space or a dollar.
  ASSERT_TRUE(console().Shell1.Execute({"/usr/bin/printf", "[%s]", "a b", "$(id)", "'q\"", ";", "x\\y"}));
  waitFor("[x\\y]");
  EXPECT_EQ(console().heard, "[a b][$(id)]['q\"][;][x\\y]");
  EXPECT_GE(console().events, 1);
}

TEST_F(ShellTest, WhatIsWrittenGoesInAndErrorsComeOutWithTheOutput) {
  fw::Shell& cat = console().Shell1;
  ASSERT_TRUE(cat.Execute({"/bin/cat"}));
  EXPECT_TRUE(cat.IsRunning());
  cat.WriteLine("first");
  cat.Write("second\n");
  waitFor("second\n");
  EXPECT_EQ(console().heard, "first\nsecond\n");

  console().heard.clear();
  ASSERT_TRUE(cat.Execute({"/bin/ls", "/no/such/folder"}));
  waitFor("No such file");
  bare.user.waitUntil([&] { return !cat.IsRunning(); }, "ls to end");
}

TEST_F(ShellTest, TheProgramGetsNoProxyNetrcOrFtpSettings) {
  ::setenv("http_proxy", "http://proxy.example:3128", 1);
  ::setenv("FTP_PASSIVE", "1", 1);
  ::setenv("NETRC", "/home/someone/.netrc", 1);
  ::setenv("TESSARY_KEPT", "yes", 1);
  ASSERT_TRUE(console().Shell1.Execute({"/usr/bin/env"}));
  bare.user.waitUntil([&] { return !console().Shell1.IsRunning() && console().heard.find("TESSARY_KEPT") != std::string::npos; },
                      "the environment");
  const std::string& env = console().heard;
  EXPECT_EQ(env.find("proxy"), std::string::npos);
  EXPECT_EQ(env.find("FTP_PASSIVE"), std::string::npos);
  EXPECT_EQ(env.find("/home/someone"), std::string::npos);
  EXPECT_NE(env.find("NETRC=/dev/null"), std::string::npos);
  EXPECT_NE(env.find("TESSARY_KEPT=yes"), std::string::npos);
  for (const char* name : {"http_proxy", "FTP_PASSIVE", "NETRC", "TESSARY_KEPT"}) ::unsetenv(name);
}

TEST_F(ShellTest, AProgramThatCannotStartIsReportedAndNothingRuns) {
  EXPECT_FALSE(console().Shell1.Execute({"/no/such/program"}));
  EXPECT_FALSE(console().Shell1.IsRunning());
  EXPECT_FALSE(console().Shell1.Execute({}));
}

TEST_F(ShellTest, WritingToAProgramThatHasEndedFailsQuietly) {
  fw::Shell& shell = console().Shell1;
  ASSERT_TRUE(shell.Execute({"/bin/true"}));
  bare.user.waitUntil([&] { return !shell.IsRunning(); }, "true to end");
  // Without the broken pipe being ignored, this would end the test program.
  shell.WriteLine(std::string(100000, 'x'));
  shell.WriteLine("more");
  SUCCEED();
}

// Reaped apart, once it has died: Close does not wait for that.
TEST_F(ShellTest, TheProgramIsKilledAndReapedOnCloseAndWithItsWindow) {
  fw::Shell& shell = console().Shell1;
  ASSERT_TRUE(shell.Execute({"/bin/sleep", "600"}));
  const pid_t first = shell.processId();
  shell.Close();
  EXPECT_FALSE(shell.IsRunning());
  bare.user.waitUntil([&] { return !processExists(first); }, "the first sleep to be reaped");

  ASSERT_TRUE(shell.Execute({"/bin/sleep", "600"}));
  const pid_t second = shell.processId();
  console().Close();
  bare.user.waitUntil([&] { return !processExists(second); }, "the second sleep to be reaped");
}

// Every child dies with the program however it ends, asked to between its fork and its exec: a
// program such as sleep never asks for itself. The kill comes when the thread that started the child
// ends (the program's end ends every thread).
TEST(ChildPrograms, DieWithWhatStartedThem) {
  pid_t pid = -1;
  int error = 0;
  std::thread starter([&] { pid = fw::spawnProgram({"/bin/sleep", "600"}, -1, -1, -1, error); });
  starter.join();
  ASSERT_GT(pid, 0) << std::strerror(error);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 500 && !(ended = fw::reapProgram(pid, false, &status)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!ended) fw::stopProgram(pid);
  ASSERT_TRUE(ended) << "sleep outlived what started it";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// What `argv` prints to its end, started as every child is, with `handed` as its descriptor 3.
std::string printedBy(const std::vector<std::string>& argv, int handed) {
  int out[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  int error = 0;
  const pid_t pid = fw::spawnProgram(argv, -1, out[1], -1, error, handed);
  ::close(out[1]);
  EXPECT_GT(pid, 0) << std::strerror(error);
  std::string text = testsupport::readToEnd(out[0]);
  ::close(out[0]);
  int status = -1;
  EXPECT_TRUE(pid > 0 && fw::waitForProgram(pid, 60000, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " ended with " << status;
  return text;
}

// A signal mask as /proc/<pid>/status shows it.
uint64_t maskIn(const std::string& status, const std::string& field) {
  const size_t at = status.find(field + ":\t");
  return at == std::string::npos ? ~uint64_t{0} : std::stoull(status.substr(at + field.size() + 2), nullptr, 16);
}

// A kernel without close_range (before 5.9) or its flag to mark descriptors (before 5.11), and
// without process descriptors (before 5.3), as Debian hosts of recent years run: the descriptors
// are marked one by one, the end is waited for plainly, and the child is as on a recent kernel.
TEST(ChildPrograms, StartAndEndAsOnARecentKernelOnAnOlderOne) {
  // Open without close-on-exec, as a library's may be, high up; and one handed on.
  const int held = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::dup2(held, 57), 57);
  const int handed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Held blocked by the thread that starts it, as a program's threads may.
  sigset_t blocked, before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "older kernel" : "recent kernel");
    const testsupport::OlderKernel kernel(older);
    // ls itself reads its folder as 4.
    EXPECT_EQ(printedBy({"/bin/ls", "/proc/self/fd"}, handed), "0\n1\n2\n3\n4\n");
    // None blocked, and SIGPIPE, which the program ignores, at its default.
    const std::string status = printedBy({"/bin/cat", "/proc/self/status"}, -1);
    EXPECT_EQ(maskIn(status, "SigBlk"), 0u) << status;
    EXPECT_EQ(maskIn(status, "SigIgn") & (1ull << (SIGPIPE - 1)), 0u) << status;

    int error = 0;
    EXPECT_EQ(fw::spawnProgram({"/no/such/program"}, -1, -1, -1, error), -1);
    EXPECT_EQ(error, ENOENT);

    // Killed, and reaped apart; the caller does not wait.
    const pid_t sleeper = fw::spawnProgram({"/bin/sleep", "600"}, -1, -1, -1, error);
    ASSERT_GT(sleeper, 0) << std::strerror(error);
    EXPECT_FALSE(fw::waitForProgram(sleeper, 50));
    fw::stopProgram(sleeper);
    for (int i = 0; i < 6000 && processExists(sleeper); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(processExists(sleeper)) << "the killed sleep was not reaped";
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(handed);
  ::close(57);
  ::close(held);
}

// A helper whose output closes before it ends (as every one's does, a moment before) is seen to
// end as soon as it ends, not once the look's time is up; with or without process descriptors.
TEST(ChildPrograms, AHelperIsSeenToEndAsItEndsAfterItsOutputCloses) {
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "older kernel" : "recent kernel");
    const testsupport::OlderKernel kernel(older);
    fw::HelperChild child;
    int error = 0;
    ASSERT_TRUE(child.start({"/bin/sh", "-c", "exec >&-; sleep 0.2; exit 3"}, -1, error)) << std::strerror(error);
    const auto started = std::chrono::steady_clock::now();
    bool ended = false;
    for (int look = 0; look < 3 && !ended; ++look) ended = child.finished(30000);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(ended);
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_TRUE(WIFEXITED(child.status()) && WEXITSTATUS(child.status()) == 3) << child.status();
  }
}

TEST_F(ShellTest, OutputArrivesWhileAWindowIsShownModally) {
  fw::Shell& shell = console().Shell1;
  // The window hides itself once the program has spoken, which ends its modal loop.
  shell.onDataAvailable = [&] {
    console().heard += shell.ReadAll();
    if (console().heard.find("ready") != std::string::npos) console().Hide();
  };
  bare.user.willAnswer<Console>([&](Console& c) {
    ASSERT_TRUE(c.Shell1.Execute({"/bin/echo", "ready"}));
    bare.user.waitUntil([&] { return !c.Visible(); }, "the modal window to hide");
  });
  console().ShowModal();
  EXPECT_EQ(console().heard, "ready\n");
}

TEST(ScriptRunner, ParametersArriveInOrderWithTheirKinds) {
  std::vector<fw::ScriptValue> got;
  fw::RegisterScript(900, [&](const std::vector<fw::ScriptValue>& p) {
    got = p;
    return std::string("done");
  });
  fw::ScriptRun run(900);
  run.AddStringParameter("a");
  run.AddIntegerParameter(7);
  EXPECT_EQ(run.Complete(), "done");
  EXPECT_EQ(got, (std::vector<fw::ScriptValue>{std::string("a"), int64_t{7}}));
  EXPECT_EQ(fw::RunScript(900), "done");
  EXPECT_TRUE(got.empty());
  EXPECT_THROW(fw::RunScript(901), fw::NilObjectException);
}

}  // namespace

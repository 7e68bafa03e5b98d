// The real program started as a process of its own: one copy per data folder, and the library kept
// when the session ends.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>

#include "desktop/OneCopy.h"
#include "platform/FolderItem.h"
#include "platform/LongStep.h"
#include "support/ChildProcess.h"
#include "support/StallingFolder.h"
#include "support/TempFolder.h"
#include "QtFixture.h"
#include "RealProgram.h"

using namespace desktoptest;
namespace fs = std::filesystem;

namespace {

// The real program on a data folder, started from `folder` with these arguments.
void start(QProcess& program, const fs::path& dataFolder, const fs::path& folder, const QStringList& arguments,
           bool keepErrors = false, QProcessEnvironment environment = QProcessEnvironment::systemEnvironment()) {
  startProgram(program, TESSARY_EXECUTABLE, dataFolder, folder, arguments, keepErrors, std::move(environment));
}

// The lock of a copy that runs on `dataFolder` and never answers, saying `says`; the test holds it.
class HeldLock {
public:
  HeldLock(const fs::path& dataFolder, const std::string& says) {
    fd_ = ::open((dataFolder / fw::kDataFolderLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(::write(fd_, says.data(), says.size()), static_cast<ssize_t>(says.size()));
  }
  ~HeldLock() { ::close(fd_); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

private:
  int fd_ = -1;
};

// A start on `dataFolder` that finds a copy running there which it cannot hand its file to: it
// says so and ends, and never runs on that library.
void expectRefused(const fs::path& dataFolder, const fs::path& from) {
  QProcess second;
  start(second, dataFolder, from, {QStringLiteral("index.html")}, true);
  ASSERT_TRUE(runUntil([&] { return finished(second); }));
  const std::string errors = second.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_NE(errors.find("Tessary: Tessary already runs on the data folder “" + dataFolder.string() +
                        "”, but that copy does not answer. Nothing was opened"),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_FALSE(fs::exists(dataFolder / "Tessary Library"));
}

class OneCopyTest : public QtFixture {
protected:
  testsupport::TempFolder temp;
  const fs::path ours = temp.folder("ours");
  const fs::path others = temp.path() / "others";
  // This test program is the copy that runs on a data folder, handing what it is given to its
  // driver as the program does.
  std::unique_ptr<desktop::OneCopy> claim(const fs::path& dataFolder) {
    return desktop::OneCopy::claim(dataFolder, {}, [this](const std::vector<std::string>& paths) {
             driver.handOver(paths);
           }).copy;
  }
  std::unique_ptr<desktop::OneCopy> copy = claim(ours);
};

}  // namespace

// Whatever the environment of a start, and however it names the folder, the lock in the data
// folder finds the copy that runs there; and a path too long for a socket's name still works.
TEST_F(OneCopyTest, ASecondStartOnTheSameDataFolderHandsItsFilesOverAndEnds) {
  ASSERT_TRUE(copy);
  copy.reset();  // each case runs its own
  const fs::path page = temp.write("site/index.html", "<p>hi</p>");
  const fs::path link = temp.path() / "link to ours";
  fs::create_directory_symlink(ours, link);
  const fs::path deep = temp.path() / std::string(60, 'd') / std::string(60, 'e') / "data";
  ASSERT_GT(deep.string().size(), 108u);
  fs::create_directories(deep);
  const QProcessEnvironment here = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment elsewhere = here;
  elsewhere.insert(QStringLiteral("TMPDIR"), QString::fromStdString(temp.folder("tmp").string()));
  elsewhere.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(temp.folder("run").string()));
  fs::permissions(temp.path() / "run", fs::perms::owner_all);
  QProcessEnvironment bare = here;  // env -i, cron, some ssh set-ups
  bare.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  bare.insert(QStringLiteral("TMPDIR"), QString::fromStdString(temp.folder("tmp2").string()));
  struct Case {
    const char* what;
    fs::path first, second;
    QProcessEnvironment environment;
  };
  for (const Case& c : std::vector<Case>{{"another TMPDIR and XDG_RUNTIME_DIR", ours, ours, elsewhere},
                                         {"no XDG_RUNTIME_DIR", ours, ours, bare},
                                         {"through a link", ours, link, here},
                                         {"a path over 108 bytes", deep, deep, elsewhere}}) {
    SCOPED_TRACE(c.what);
    app.opened.clear();
    const auto first = claim(c.first);
    ASSERT_TRUE(first);
    QProcess second;
    start(second, c.second, temp.path() / "site", {QStringLiteral("index.html")}, false, c.environment);
    ASSERT_TRUE(runUntil([&] { return finished(second) && !app.opened.empty(); }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(app.opened, std::vector<std::string>{page.string()});
    EXPECT_FALSE(fs::exists(c.first / "Tessary Library"));  // the second start never opened the library
  }
}

// Regression: a start read the header of each file it named before Qt started: a second start
// naming a page on a folder whose reads stall never handed it over, and the copy that runs never
// heard of it. It hands it over at once, reading nothing of it.
TEST_F(OneCopyTest, ASecondStartNamingAFileWhoseReadsStallHandsItOverAtOnce) {
  ASSERT_TRUE(copy);
  testsupport::StallingFolder stalling(temp.path() / "stalling", "stalled.html", 4096);
  const fs::path page = temp.path() / "stalling/stalled.html";
  QElapsedTimer clock;
  clock.start();
  QProcess second;
  start(second, ours, temp.path(), {QString::fromStdString(page.string())});
  // The read never answers: the hand-over comes without it, or never.
  ASSERT_TRUE(runUntil([&] { return finished(second) && !app.opened.empty(); }));
  const qint64 took = clock.elapsed();
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(app.opened, std::vector<std::string>{page.string()});
  // A second on an idle machine; a sanitized start on a loaded one takes some of its own.
  EXPECT_LT(took, 10000) << "the hand-over took " << took << " ms";
}

// Linux file names are bytes: a name that is not UTF-8 must reach the copy that runs as the same
// bytes, so that it can name that file in its refusal (text made of it would name another file).
TEST_F(OneCopyTest, ANameThatIsNotUtf8IsHandedOverAsItsBytes) {
  ASSERT_TRUE(copy);
  const fs::path page = temp.write("site/caf\xE9.html", "<p>hi</p>");
  QProcess second;
  // QProcess takes its arguments as text; the shell passes the raw byte on.
  startProgram(second, "/bin/sh", ours, temp.path() / "site",
               {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf 'caf\\351.html')\""),
                QString::fromStdString(TESSARY_EXECUTABLE)});
  ASSERT_TRUE(runUntil([&] { return finished(second) && !app.opened.empty(); }));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(app.opened, std::vector<std::string>{page.string()});
}

// Today the program ends on SIGTERM without a word, and every project change of the run is lost.
TEST_F(OneCopyTest, AnotherDataFolderRunsAloneAndKeepsItsLibraryWhenTheSessionEnds) {
  ASSERT_TRUE(copy);
  QProcess alone;
  start(alone, others, temp.path(), {});
  ASSERT_TRUE(runUntil([&] { return finished(alone) || copyListens(others); }));
  ASSERT_EQ(alone.state(), QProcess::Running);
  EXPECT_FALSE(fs::exists(others / "Tessary Library"));

  alone.terminate();  // SIGTERM
  ASSERT_TRUE(runUntil([&] { return finished(alone); }));
  EXPECT_EQ(alone.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(alone.exitCode(), 0);
  EXPECT_TRUE(fs::exists(others / "Tessary Library"));
  EXPECT_TRUE(app.opened.empty());
}

// A copy that dies without its clean-up (killed, or crashed) leaves its lock file behind, naming a
// socket no one listens on: the next start must take the data folder, not hand its files to no one.
TEST_F(OneCopyTest, ALockFileLeftByACopyThatDiedDoesNotStopTheNextStart) {
  const fs::path stale = temp.path() / "stale";
  QProcess died;
  start(died, stale, temp.path(), {});
  ASSERT_TRUE(runUntil([&] { return finished(died) || copyListens(stale); }));
  died.kill();  // SIGKILL: nothing of the copy runs any more
  ASSERT_TRUE(runUntil([&] { return finished(died); }));
  ASSERT_FALSE(desktop::OneCopy::serverName(stale).isEmpty());
  ASSERT_FALSE(copyListens(stale));

  QProcess next;
  start(next, stale, temp.path(), {});
  ASSERT_TRUE(runUntil([&] { return finished(next) || copyListens(stale); }));
  EXPECT_EQ(next.state(), QProcess::Running);
  next.terminate();
  ASSERT_TRUE(runUntil([&] { return finished(next); }));
  EXPECT_EQ(next.exitCode(), 0);
}

// A copy that holds its data folder but does not answer (hung, or its socket gone) keeps it: a
// second copy on its library is what the lock is there to prevent.
TEST_F(OneCopyTest, AStartThatCannotReachTheCopyThatRunsSaysSoAndEnds) {
  temp.write("site/index.html", "<p>hi</p>");
  const fs::path hung = temp.folder("hung");
  const HeldLock lock(hung, "tessary-0123456789abcdef\n");
  expectRefused(hung, temp.path() / "site");
}

namespace {

// Another user, for the tests that run as root.
constexpr const char* kNobody = "65534";

// python3 running `script` with `arguments`, as `nobody` when `asNobody`, its output to `output`;
// its process id.
pid_t startPython(const char* script, const std::vector<std::string>& arguments, bool asNobody,
                  const fs::path& output) {
  std::vector<std::string> argv;
  if (asNobody)
    argv = {"/usr/bin/setpriv", std::string("--reuid=") + kNobody, std::string("--regid=") + kNobody,
            "--clear-groups"};
  argv.insert(argv.end(), {"/usr/bin/python3", "-c", script});
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  int error = 0;
  const pid_t pid = testsupport::startChild(
      argv, testsupport::currentEnvironment(),
      {testsupport::ChildDescriptor::file(1, output.string(), O_WRONLY | O_CREAT | O_TRUNC)}, error);
  EXPECT_GT(pid, 0) << std::strerror(error);
  return pid;
}

void stop(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// Listens under an abstract name and writes whatever arrives.
constexpr const char* kListener = R"(
import socket, sys
server = socket.socket(socket.AF_UNIX)
server.bind("\0" + sys.argv[1])
server.listen(8)
print("listening", flush=True)
while True:
    connection, _ = server.accept()
    while data := connection.recv(4096):
        sys.stdout.buffer.write(data)
        sys.stdout.flush()
    connection.close()
)";

}  // namespace

// Names in the abstract namespace belong to no one: another user may listen under the name a lock
// file gives, or write a lock file of their own. Neither may take the files of a start.
TEST_F(OneCopyTest, AStartHandsItsFilesToNoOtherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run a process as another user";
  temp.write("site/index.html", "<p>hi</p>");
  struct Case {
    const char* what;
    bool lockFileOurs, listenerOurs;
  };
  for (const Case& c : std::vector<Case>{{"another user listens under the name", true, false},
                                         {"another user's lock file", false, true}}) {
    SCOPED_TRACE(c.what);
    const fs::path data = temp.folder(c.lockFileOurs ? "data1" : "data2");
    // Names in that namespace are the machine's: another run of this test must not meet this one.
    const std::string name = "tessary-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16).toStdString();
    const fs::path heard = temp.path() / (name + ".heard");
    const pid_t listener = startPython(kListener, {name}, !c.listenerOurs, heard);
    ASSERT_TRUE(runUntil([&] { return testsupport::readFile(heard) == "listening\n"; }));
    {
      const HeldLock lock(data, name + "\n");
      if (!c.lockFileOurs) {
        ASSERT_EQ(::chown((data / fw::kDataFolderLockName).c_str(), 65534, 65534), 0);
      }
      expectRefused(data, temp.path() / "site");
    }
    stop(listener);
    EXPECT_EQ(testsupport::readFile(heard), "listening\n");
  }
}

TEST_F(OneCopyTest, TheCopyThatRunsTakesNoFilesFromAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run a process as another user";
  ASSERT_TRUE(copy);
  const fs::path page = temp.write("site/index.html", "<p>hi</p>");
  const pid_t stranger = startPython(R"(
import socket, sys
client = socket.socket(socket.AF_UNIX)
client.connect("\0" + sys.argv[1])
client.sendall(b"/etc/shadow\0\0")
client.close()
)",
                                     {desktop::OneCopy::serverName(ours).toStdString()}, true,
                                     temp.path() / "stranger.out");
  int status = 0;
  ASSERT_EQ(::waitpid(stranger, &status, 0), stranger);
  ASSERT_EQ(status, 0);  // it was heard, and sent its name
  QProcess second;
  start(second, ours, temp.path() / "site", {QStringLiteral("index.html")});
  ASSERT_TRUE(runUntil([&] { return finished(second) && !app.opened.empty(); }));
  EXPECT_EQ(app.opened, std::vector<std::string>{page.string()});
}

// The system queues a connection for a stopped copy and takes what is written to it: the start must
// wait for the copy's answer, and without one say so, run no window and leave the library alone.
// Once the copy goes on, later starts are heard again.
TEST_F(OneCopyTest, AStartOnACopyThatIsStoppedSaysItDoesNotAnswer) {
  temp.write("site/index.html", "<p>hi</p>");
  const fs::path stopped = temp.path() / "stopped";
  QProcess running;
  start(running, stopped, temp.path(), {}, true);
  ASSERT_TRUE(runUntil([&] { return finished(running) || copyListens(stopped); }));
  ASSERT_EQ(running.state(), QProcess::Running);
  ASSERT_EQ(::kill(static_cast<pid_t>(running.processId()), SIGSTOP), 0);
  expectRefused(stopped, temp.path() / "site");

  ASSERT_EQ(::kill(static_cast<pid_t>(running.processId()), SIGCONT), 0);
  QProcess later;
  start(later, stopped, temp.path() / "site", {QStringLiteral("index.html")});
  ASSERT_TRUE(runUntil([&] { return finished(later); }));
  EXPECT_EQ(later.exitCode(), 0);
  running.terminate();
  ASSERT_TRUE(runUntil([&] { return finished(running); }));
  expectCleanEnd(running);
}

// A copy in a long step (a picture being read, an upload) or a dialog of Qt's takes a start's files
// at once, and opens them once the step or the dialog is over, never inside its loop.
TEST_F(OneCopyTest, ACopyInALongStepOrADialogAnswersAtOnceAndOpensTheFilesAfterIt) {
  ASSERT_TRUE(copy);
  const fs::path page = temp.write("site/index.html", "<p>hi</p>");
  // Each holds the program in its loop until `over` says it may end, asking every few milliseconds.
  using Hold = std::function<void(const std::function<bool()>& over)>;
  const std::pair<const char*, Hold> cases[] = {
      {"a long step",
       [](const std::function<bool()>& over) {
         fw::LongStep step;
         step.limitMs = kDeadlineMs;
         step.finished = [&](int waitMs) {
           QThread::msleep(static_cast<unsigned long>(waitMs));
           return over();
         };
         EXPECT_EQ(fw::waitForStep(step), fw::StepEnd::Done);
       }},
      {"a message box",
       [this](const std::function<bool()>& over) {
         QTimer look;
         QObject::connect(&look, &QTimer::timeout, [&] {
           if (QWidget* box = QApplication::activeModalWidget(); box && over()) box->close();
         });
         look.start(20);
         driver.msgBox("Held.");
       }},
  };
  for (const auto& [what, hold] : cases) {
    SCOPED_TRACE(what);
    app.opened.clear();
    QProcess second;
    start(second, ours, temp.path() / "site", {QStringLiteral("index.html")});
    int looksSince = 0;
    bool held = false;
    // From a loop, as the program's handlers run from its main loop.
    QTimer::singleShot(0, [&] {
      hold([&] {
        // A few looks more once the start has its answer: time for the file to come in, were it let.
        if (finished(second)) ++looksSince;
        return looksSince > 10;
      });
      EXPECT_EQ(second.exitCode(), 0);
      EXPECT_TRUE(app.opened.empty());  // nothing of the program ran inside
      held = true;
    });
    ASSERT_TRUE(runUntil([&] { return held && !app.opened.empty(); }));
    EXPECT_EQ(app.opened, std::vector<std::string>{page.string()});
  }
}

namespace {

// Connects to the copy listening under argv[1] and sends what argv[2] names, with argv[3] as the
// page; says whether the copy answered that it took it, or closed the connection.
constexpr const char* kHandOverClient = R"(
import socket, sys
name, case, page = sys.argv[1], sys.argv[2], sys.argv[3].encode()
sends = {
    "more than a list may be": (page + b"\0") * (4 * 1024 * 1024 // (len(page) + 1) + 1) + b"\0",
    "a path longer than the system takes": b"/" * 4096 + b"\0" + page + b"\0\0",
    "a list without its end": page + b"\0",
    "nothing": b"",
    "a page": page + b"\0\0",
}[case]
client = socket.socket(socket.AF_UNIX)
client.settimeout(30)
client.connect("\0" + name)
try:
    client.sendall(sends)
    if case == "a list without its end":
        client.shutdown(socket.SHUT_WR)
    answer = client.recv(1)
except (BrokenPipeError, ConnectionResetError):
    answer = b""
except socket.timeout:
    answer = b"kept"
print({b"\x06": "taken", b"": "closed"}.get(answer, answer.decode()), flush=True)
)";

// Connections to the copy listening under argv[2] that send nothing, past a descriptor limit of
// the copy (the process argv[1]) lowered to a few more than it keeps open. Says so once they are made,
// and again once the copy has closed them all, answering none. (Not down to none: the sanitizers
// need a descriptor of their own to check a call, and end a program that has none left.)
constexpr const char* kIdleFlood = R"(
import os, resource, socket, sys, time
pid, name = int(sys.argv[1]), sys.argv[2]
def connect():
    made = []
    for _ in range(64):
        connection = socket.socket(socket.AF_UNIX)
        connection.setblocking(False)
        try:
            connection.connect("\0" + name)
            made.append(connection)
        except BlockingIOError:  # the queue is full
            connection.close()
    return made
def all_closed(connections, seconds):
    deadline = time.monotonic() + seconds
    for connection in connections:
        connection.settimeout(max(0.1, deadline - time.monotonic()))
        try:
            if connection.recv(1):
                return False
        except ConnectionResetError:
            pass
        except socket.timeout:
            return False
    return True
# Once the copy answers it runs its loop, and has opened what it keeps open.
ready = socket.socket(socket.AF_UNIX)
ready.settimeout(60)
ready.connect("\0" + name)
ready.sendall(b"\0")
if ready.recv(1) != b"\x06":
    sys.exit("the copy does not answer")
ready.close()
count, settled = -1, len(os.listdir("/proc/%d/fd" % pid))
while count != settled:
    time.sleep(0.5)
    count, settled = settled, len(os.listdir("/proc/%d/fd" % pid))
_, hard = resource.prlimit(pid, resource.RLIMIT_NOFILE)
limit = count + 16
resource.prlimit(pid, resource.RLIMIT_NOFILE, (limit, hard))
idle = connect()
print("connected", flush=True)
if not all_closed(idle, 60):
    sys.exit("the copy answered a connection that sent nothing, or kept it")
print("closed", flush=True)
)";

int waitFor(pid_t pid) {
  int status = -1;
  bool ended = false;
  EXPECT_TRUE(runUntil([&] { return ended || (ended = ::waitpid(pid, &status, WNOHANG) == pid); }));
  return status;
}

}  // namespace

// What a connection may send is bounded, in all and by path, and so is how long it may take: the
// copy closes it without an answer and opens nothing, and goes on taking the files of a start.
TEST_F(OneCopyTest, TheCopyTakesOnlyABoundedListInTime) {
  ASSERT_TRUE(copy);
  const fs::path page = temp.write("site/index.html", "<p>hi</p>");
  const std::string name = desktop::OneCopy::serverName(ours).toStdString();
  for (const char* sends : {"more than a list may be", "a path longer than the system takes", "a list without its end",
                            "nothing", "a page"}) {
    SCOPED_TRACE(sends);
    app.opened.clear();
    const bool ordinary = std::string(sends) == "a page";
    const fs::path heard = temp.path() / "heard";
    const pid_t client = startPython(kHandOverClient, {name, sends, page.string()}, false, heard);
    EXPECT_EQ(waitFor(client), 0);
    EXPECT_EQ(testsupport::readFile(heard), ordinary ? "taken\n" : "closed\n");
    if (ordinary) {
      ASSERT_TRUE(runUntil([&] { return !app.opened.empty(); }));
    }
    settle();
    EXPECT_EQ(app.opened, ordinary ? std::vector<std::string>{page.string()} : std::vector<std::string>{});
  }
}

// A start whose names are more than the copy takes says so, rather than that the copy does not
// answer.
TEST_F(OneCopyTest, AStartWithNamesTooLongToHandOverSaysSo) {
  ASSERT_TRUE(copy);
  QProcess second;
  start(second, ours, temp.path(), {QString(PATH_MAX, QLatin1Char('a'))}, true);
  ASSERT_TRUE(runUntil([&] { return finished(second); }));
  EXPECT_EQ(second.exitCode(), 1);
  const std::string errors = second.readAllStandardError().toStdString();
  EXPECT_NE(errors.find("Tessary: Tessary already runs on the data folder “" + ours.string() +
                        "”, and the names of the files to open are too long to hand to it"),
            std::string::npos)
      << errors;
  settle();
  EXPECT_TRUE(app.opened.empty());
}

// Near its descriptor limit the copy lets new connections go at once, keeping descriptors for its
// own work, and keeps its listener; the ones it holds are closed after a few seconds, and then an
// ordinary start is heard again.
TEST_F(OneCopyTest, ConnectionsPastTheDescriptorLimitLeaveTheCopyListening) {
  temp.write("site/index.html", "<p>hi</p>");
  const fs::path crowded = temp.path() / "crowded";
  QProcess running;
  start(running, crowded, temp.path(), {}, true);
  ASSERT_TRUE(runUntil([&] { return finished(running) || copyListens(crowded); }));
  ASSERT_EQ(running.state(), QProcess::Running);
  const fs::path flooded = temp.path() / "flooded";
  const pid_t flood = startPython(kIdleFlood, {std::to_string(running.processId()),
                                               desktop::OneCopy::serverName(crowded).toStdString()},
                                  false, flooded);
  bool floodEnded = false;
  ASSERT_TRUE(runUntil([&] { return testsupport::readFile(flooded) != "" || floodEnded || (floodEnded = ::waitpid(flood, nullptr, WNOHANG) == flood); }));
  ASSERT_EQ(testsupport::readFile(flooded), "connected\n") << running.readAllStandardError().toStdString();

  QProcess second;
  start(second, crowded, temp.path() / "site", {QStringLiteral("index.html")});
  ASSERT_TRUE(runUntil([&] { return finished(second); })) << running.readAllStandardError().toStdString() << testsupport::readFile(flooded);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(waitFor(flood), 0);
  EXPECT_EQ(testsupport::readFile(flooded), "connected\nclosed\n");
  running.terminate();
  ASSERT_TRUE(runUntil([&] { return finished(running); }));
  expectCleanEnd(running);
}

namespace {

// A read-only view of a folder for one program: a bind mount made read-only in a mount namespace of
// the program's own, which goes with it and leaves nothing to clean up. Made as root, or else in a
// user namespace; the options that work here, none when neither does.
QStringList readOnlyViewOptions(const fs::path& scratch) {
  const fs::path from = scratch / "from", view = scratch / "view";
  fs::create_directories(from);
  fs::create_directories(view);
  for (const char* options : {"-m", "-Urm"}) {
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    probe.start(QStringLiteral("unshare"),
                {QString::fromLatin1(options), QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                 QStringLiteral("mount --bind \"$0\" \"$1\" && mount -o remount,bind,ro \"$1\" && ! touch \"$1/x\""),
                 QString::fromStdString(from.string()), QString::fromStdString(view.string())});
    if (probe.waitForFinished(kDeadlineMs) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
      return {QString::fromLatin1(options)};
  }
  return {};
}

// The real program on `view`, a read-only view of `dataFolder`, started from `folder` naming
// `arguments`.
void startOnReadOnlyView(QProcess& program, const QStringList& options, const fs::path& dataFolder,
                         const fs::path& view, const fs::path& folder, const QStringList& arguments) {
  fs::create_directories(view);
  QStringList command = options;
  command << QStringLiteral("/bin/sh") << QStringLiteral("-c")
          << QStringLiteral("mount --bind \"$0\" \"$1\" && mount -o remount,bind,ro \"$1\" && shift && exec \"$@\"")
          << QString::fromStdString(dataFolder.string()) << QString::fromStdString(view.string())
          << QString::fromStdString(TESSARY_EXECUTABLE) << arguments;
  startProgram(program, "/usr/bin/unshare", view, folder, command, true);
}

}  // namespace

// A start through a read-only view of the data folder (a read-only mount of it, a read-only disk)
// cannot open the lock file for writing, but finds the copy that runs there all the same.
TEST_F(OneCopyTest, AStartThroughAReadOnlyViewFindsTheCopyThatRuns) {
  ASSERT_TRUE(copy);
  const QStringList options = readOnlyViewOptions(temp.folder("probe"));
  if (options.isEmpty()) GTEST_SKIP() << "no mount namespace can be made here";
  const fs::path page = temp.write("site/index.html", "<p>hi</p>");
  QProcess second;
  startOnReadOnlyView(second, options, ours, temp.path() / "view", temp.path() / "site", {QStringLiteral("index.html")});
  ASSERT_TRUE(runUntil([&] { return finished(second) && !app.opened.empty(); }));
  expectCleanEnd(second);
  EXPECT_EQ(app.opened, std::vector<std::string>{page.string()});
}

// On a read-only data folder nothing can be kept, and the program says why in the system's words,
// without the number of the error inside it.
TEST_F(OneCopyTest, ARunOnAReadOnlyDataFolderSaysWhyItKeepsNothing) {
  const QStringList options = readOnlyViewOptions(temp.folder("probe"));
  if (options.isEmpty()) GTEST_SKIP() << "no mount namespace can be made here";
  const fs::path data = temp.folder("data");
  temp.write("data/Tessary Library", "Shop\r");
  const fs::path view = temp.path() / "view";
  QProcess alone;
  startOnReadOnlyView(alone, options, data, view, temp.path(), {});
  std::string errors;
  // It says so before it goes on to run alone.
  ASSERT_TRUE(runUntil([&] {
    errors += alone.readAllStandardError().toStdString();
    return finished(alone) || errors.find("cannot be locked") != std::string::npos;
  }));
  alone.terminate();  // the session ends, and the library is to be kept
  ASSERT_TRUE(runUntil([&] { return finished(alone); }));
  EXPECT_EQ(alone.exitCode(), 0);
  errors += alone.readAllStandardError().toStdString();
  const std::string library = (view / "Tessary Library").string();
  EXPECT_NE(errors.find("Tessary: the data folder cannot be locked (" + (view / fw::kDataFolderLockName).string() +
                        ": Read-only file system)"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("\nTessary: Could not save “" + library +
                        "”: no file can be made in its folder (Read-only file system).\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("Permission denied"), std::string::npos) << errors;
}

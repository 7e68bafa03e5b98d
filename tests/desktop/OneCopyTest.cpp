// The real program started as a process of its own: one copy per data folder, and the library kept
// when the session ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <functional>

#include "desktop/OneCopy.h"
#include "platform/FolderItem.h"
#include "support/ChildProcess.h"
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
client.sendall(b"/etc/shadow\0")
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

// The real program started as a process of its own: one copy per data folder, and the library kept
// when the session ends.
#include <QEventLoop>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "desktop/OneCopy.h"
#include "platform/FolderItem.h"
#include "support/TempFolder.h"
#include "QtFixture.h"
#include "RealProgram.h"

using namespace desktoptest;
namespace fs = std::filesystem;

namespace {

// The real program on a data folder, started from `folder` with these arguments.
void start(QProcess& program, const fs::path& dataFolder, const fs::path& folder, const QStringList& arguments) {
  startProgram(program, TESSARY_EXECUTABLE, dataFolder, folder, arguments);
}

// A copy listens on its data folder's name once it has started.
bool listening(const QString& serverName) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  return socket.waitForConnected(0);
}

class OneCopyTest : public QtFixture {
protected:
  testsupport::TempFolder temp;
  const fs::path ours = temp.path() / "ours";
  const fs::path others = temp.path() / "others";
  // This test program is the copy that runs on `ours`, handing what it is given to its driver as
  // the program does.
  std::unique_ptr<desktop::OneCopy> copy = desktop::OneCopy::claim(
      ours, {}, [this](const std::vector<std::string>& paths) { driver.handOver(paths); });
};

}  // namespace

TEST_F(OneCopyTest, ASecondStartOnTheSameDataFolderHandsItsFilesOverAndEnds) {
  ASSERT_TRUE(copy);
  const fs::path page = temp.write("site/index.html", "<p>hi</p>");
  QProcess second;
  start(second, ours, temp.path() / "site", {QStringLiteral("index.html")});
  ASSERT_TRUE(runUntil([&] { return finished(second) && !app.opened.empty(); }));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(app.opened, std::vector<std::string>{page.string()});
  EXPECT_FALSE(fs::exists(ours / "Tessary Library"));  // the second start never opened the library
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
  const QString name = desktop::OneCopy::serverName(others);
  ASSERT_TRUE(runUntil([&] { return finished(alone) || listening(name); }));
  ASSERT_EQ(alone.state(), QProcess::Running);
  EXPECT_FALSE(fs::exists(others / "Tessary Library"));

  alone.terminate();  // SIGTERM
  ASSERT_TRUE(runUntil([&] { return finished(alone); }));
  EXPECT_EQ(alone.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(alone.exitCode(), 0);
  EXPECT_TRUE(fs::exists(others / "Tessary Library"));
  EXPECT_TRUE(app.opened.empty());
}

// A copy that dies without its clean-up (killed, or crashed) leaves its socket behind with no one
// listening on it: the next start must take the data folder, not hand its files to no one and end.
TEST_F(OneCopyTest, ASocketLeftByACopyThatDiedDoesNotStopTheNextStart) {
  const fs::path stale = temp.path() / "stale";
  const QString name = desktop::OneCopy::serverName(stale);
  QProcess died;
  start(died, stale, temp.path(), {});
  ASSERT_TRUE(runUntil([&] { return finished(died) || listening(name); }));
  died.kill();  // SIGKILL: nothing of the copy runs any more
  ASSERT_TRUE(runUntil([&] { return finished(died); }));
  ASSERT_TRUE(fs::exists(name.toStdString()));
  ASSERT_FALSE(listening(name));

  QProcess next;
  start(next, stale, temp.path(), {});
  ASSERT_TRUE(runUntil([&] { return finished(next) || listening(name); }));
  EXPECT_EQ(next.state(), QProcess::Running);
  next.terminate();
  ASSERT_TRUE(runUntil([&] { return finished(next); }));
  EXPECT_EQ(next.exitCode(), 0);
}

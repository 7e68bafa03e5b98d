// The real program killed while it writes its library: the half-written temporary it leaves in the
// data folder goes when the program starts again, and the library it was replacing stays whole.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/KilledSave.h"
#include "support/TempFolder.h"
#include "QtFixture.h"
#include "RealProgram.h"

using namespace desktoptest;
namespace fs = std::filesystem;

namespace {

class KilledLibraryWrite : public QtFixture {};

// Watches `folder` and kills `program` (SIGKILL) the moment one of the program's temporaries is made
// there; whether it came within the deadline.
bool killAtFirstTemporary(const fs::path& folder, QProcess& program, int watch) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
  alignas(inotify_event) char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{watch, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) {
      if (finished(program)) return false;
      continue;
    }
    const ssize_t got = ::read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && std::string(event->name).starts_with(fw::kTemporaryPrefix)) {
        ::kill(static_cast<pid_t>(program.processId()), SIGKILL);
        return true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

}  // namespace

TEST_F(KilledLibraryWrite, TheTemporaryAKillLeftGoesAtTheNextStartAndTheLibraryStaysWhole) {
  testsupport::TempFolder temp;
  const fs::path data = temp.path() / "data";
  // Large enough that writing it takes a while: the kill is to come in the middle.
  std::string library = "Shop\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r";
  for (int i = 0; library.size() < (8u << 20); ++i)
    library += "page" + std::to_string(i) + ".html\tShop\ttext/html\t/site/a/rather/long/folder/name/page" +
               std::to_string(i) + ".html\tremark\r";
  temp.write("data/Tessary Library", library);

  // A write that finished before the kill came leaves nothing to look at: the program starts again.
  bool left = false;
  for (int attempt = 0; attempt < 5 && !left; ++attempt) {
    QProcess tessary;
    startProgram(tessary, TESSARY_EXECUTABLE, data, temp.path(), {});
    ASSERT_TRUE(runUntil([&] { return finished(tessary) || copyListens(data); }));
    ASSERT_EQ(tessary.state(), QProcess::Running);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, data.c_str(), IN_CREATE), 0);
    tessary.terminate();  // the session ends: the library is written
    const bool killed = killAtFirstTemporary(data, tessary, watch);
    ::close(watch);
    ASSERT_TRUE(runUntil([&] { return finished(tessary); }));
    ASSERT_TRUE(killed) << "the program wrote no temporary";
    left = !testsupport::temporariesIn(data).empty();
    if (!left) temp.write("data/Tessary Library", library);
  }
  ASSERT_TRUE(left) << "every write ended before its kill";
  EXPECT_EQ(testsupport::readFile(data / "Tessary Library"), library);

  QProcess next;
  startProgram(next, TESSARY_EXECUTABLE, data, temp.path(), {});
  ASSERT_TRUE(runUntil([&] { return finished(next) || testsupport::temporariesIn(data).empty(); }));
  EXPECT_EQ(next.state(), QProcess::Running);
  EXPECT_TRUE(testsupport::temporariesIn(data).empty());
  EXPECT_EQ(testsupport::readFile(data / "Tessary Library"), library);
  next.terminate();
  ASSERT_TRUE(runUntil([&] { return finished(next); }));
}

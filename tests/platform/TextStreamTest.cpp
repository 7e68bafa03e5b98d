#include "platform/TextStream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

#include "platform/Controls.h"
#include "platform/Encoding.h"
#include "platform/LongStep.h"
#include "platform/Strings.h"
#include "platform/Threads.h"
#include "platform/Window.h"
#include "support/BareApp.h"
#include "support/ChildProcess.h"
#include "support/ReadLimit.h"
#include "support/TempFolder.h"

using namespace fw;
namespace fs = std::filesystem;
using testsupport::TempFolder;

namespace {

std::vector<std::string> readLines(TextInputStream& in) {
  std::vector<std::string> lines;
  while (!in.EndOfFile()) lines.push_back(in.ReadLine());
  return lines;
}

std::vector<std::string> entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned permissions(const fs::path& p) {
  struct stat st;
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

}  // namespace

TEST(TextInput, LinesEndAtCrLfOrCrLf) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"one\rtwo\nthree\r\nfour", {"one", "two", "three", "four"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR is two line ends
      {"a\r\n\r\nb\r", {"a", "", "b"}},
      {"\r", {""}},
      {"", {}},
  };
  TempFolder tmp;
  for (const auto& c : cases) {
    auto in = TextInputStream::Open(tmp.write("lines.txt", c.bytes));
    ASSERT_TRUE(in);
    EXPECT_EQ(readLines(*in), c.lines) << c.bytes;
    EXPECT_EQ(in->ReadLine(), "");
    EXPECT_FALSE(in->decodeFailed());
  }
}

TEST(TextInput, ReadAllKeepsLineEndsAndFollowsReadLine) {
  TempFolder tmp;
  auto in = TextInputStream::Open(tmp.write("page.html", "<html>\r\n<p>é</p>\r<b>\n"));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->ReadLine(), "<html>");
  EXPECT_EQ(in->ReadAll(), "<p>é</p>\r<b>\n");
  EXPECT_TRUE(in->EndOfFile());
  in->Close();
  EXPECT_EQ(in->ReadAll(), "");
}

TEST(TextInput, DecodesFromTheChosenEncoding) {
  TempFolder tmp;
  auto in = TextInputStream::Open(tmp.write("mac.txt", "caf\x8E\r\xD2hi\xD3"));
  ASSERT_TRUE(in);
  in->Encoding = &Encodings::MacRoman();
  EXPECT_EQ(in->ReadLine(), "café");
  EXPECT_EQ(in->ReadLine(), "“hi”");
  EXPECT_FALSE(in->decodeFailed());
}

TEST(TextInput, BadBytesAreKeptAsReplacementsAndLocatedInTheFile) {
  TempFolder tmp;
  const std::string bytes = "first\r\nsecond \xFF line\rthird \xFE";
  auto in = TextInputStream::Open(tmp.write("bad.txt", bytes));
  ASSERT_TRUE(in);
  EXPECT_EQ(in->ReadLine(), "first");
  EXPECT_FALSE(in->decodeFailed());
  EXPECT_EQ(in->ReadLine(), "second \uFFFD line");
  EXPECT_EQ(in->ReadAll(), "third \uFFFD");
  EXPECT_TRUE(in->decodeFailed());
  EXPECT_EQ(in->badByteOffset(), static_cast<long long>(bytes.find('\xFF')));  // the first, not the last
}

TEST(TextInput, NilWhenNothingReadable) {
  TempFolder tmp;
  EXPECT_FALSE(TextInputStream::Open(tmp.path() / "missing.txt"));
  EXPECT_FALSE(TextInputStream::Open(tmp.path()));
}

TEST(TextOutput, WritesBytesAsGivenAndEndsLinesWithCr) {
  TempFolder tmp;
  auto out = TextOutputStream::Create(tmp.path() / "new.html");
  ASSERT_TRUE(out);
  out->WriteLine("<p>é</p>");
  out->Write(ConvertEncoding("Café", Encodings::MacRoman()));
  out->WriteLine("");
  EXPECT_FALSE(fs::exists(tmp.path() / "new.html"));  // nothing in place before Close
  ASSERT_TRUE(out->Close()) << out->errorMessage();
  EXPECT_EQ(tmp.read("new.html"), "<p>é</p>\rCaf\x8E\r");
  EXPECT_EQ(permissions(tmp.path() / "new.html"), 0644u);
  EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"new.html"});
  EXPECT_THROW(out->Write("late"), IOException);
}

TEST(TextOutput, LargeTextArrivesWhole) {
  TempFolder tmp;
  auto out = TextOutputStream::Create(tmp.path() / "big.txt");
  ASSERT_TRUE(out);
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i) + " ñ";
    out->WriteLine(line);
    expected += line + "\r";
  }
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(tmp.read("big.txt"), expected);
}

TEST(TextOutput, ReplacingKeepsPermissions) {
  TempFolder tmp;
  const fs::path file = tmp.write("private.txt", "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  auto out = TextOutputStream::Create(file);
  ASSERT_TRUE(out);
  out->Write("new");
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(tmp.read("private.txt"), "new");
  EXPECT_EQ(permissions(file), 0600u);
}

TEST(TextOutput, UnclosedStreamLeavesTheOldFileWhole) {
  TempFolder tmp;
  tmp.write("page.html", "old page");
  {
    auto out = TextOutputStream::Create(tmp.path() / "page.html");
    ASSERT_TRUE(out);
    out->WriteLine("half a new page");
  }
  EXPECT_EQ(tmp.read("page.html"), "old page");
  EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"page.html"});
}

TEST(TextOutput, FailedCloseReportsAndLeavesNoTemporaryFile) {
  TempFolder tmp;
  tmp.write("page.html", "old page");
  auto out = TextOutputStream::Create(tmp.path() / "page.html");
  ASSERT_TRUE(out);
  out->Write("new page");
  // Something else takes the name before the save ends: a folder with a file in it.
  fs::remove(tmp.path() / "page.html");
  tmp.write("page.html/inside.txt", "kept");

  EXPECT_FALSE(out->Close());
  EXPECT_NE(out->errorMessage().find("page.html"), std::string::npos) << out->errorMessage();
  EXPECT_EQ(tmp.read("page.html/inside.txt"), "kept");
  EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"page.html"});
  EXPECT_FALSE(out->Close());  // a second Close does not pretend the save worked
}

TEST(TextOutput, NilForAFolderOrAMissingFolder) {
  TempFolder tmp;
  EXPECT_FALSE(TextOutputStream::Create(tmp.path()));
  EXPECT_FALSE(TextOutputStream::Create(tmp.path() / "no such folder" / "a.txt"));
}

TEST(TextOutput, SavingThroughALinkReplacesItsFileAndKeepsTheLink) {
  TempFolder tmp;
  tmp.write("real/page.html", "old");
  fs::create_directory(tmp.path() / "site");
  fs::create_symlink("../real/page.html", tmp.path() / "site" / "page.html");

  auto out = TextOutputStream::Create(tmp.path() / "site" / "page.html");
  ASSERT_TRUE(out);
  out->Write("new");
  ASSERT_TRUE(out->Close()) << out->errorMessage();

  EXPECT_TRUE(fs::is_symlink(tmp.path() / "site" / "page.html"));
  EXPECT_EQ(tmp.read("real/page.html"), "new");
  EXPECT_EQ(entries(tmp.path() / "site"), std::vector<std::string>{"page.html"});
  EXPECT_EQ(entries(tmp.path() / "real"), std::vector<std::string>{"page.html"});
}

TEST(TextInput, OnlyRegularFilesAreRead) {
  // A named pipe would keep the program waiting for a writer; a device or a socket holds no page.
  TempFolder tmp;
  const fs::path pipe = tmp.path() / "pipe.html";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  const fs::path page = tmp.write("page.html", "<p>");
  fs::create_symlink(page, tmp.path() / "link.html");
  struct Case {
    fs::path file;
    std::string why;
  } cases[] = {
      {pipe, "is a named pipe, not a file"},
      {"/dev/null", "is a device, not a file"},
      {tmp.path(), "is a folder"},
      {tmp.path() / "missing.html", "cannot be read (No such file or directory)"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(readWholeFile(c.file, &why)) << c.file;
    EXPECT_EQ(why, c.why) << c.file;
    EXPECT_FALSE(TextInputStream::Open(c.file)) << c.file;
  }
  EXPECT_EQ(readWholeFile(tmp.path() / "link.html"), "<p>");
}

TEST(TextInput, AFileIsReadWholeUpToTheBoundAndRefusedPastIt) {
  // Past the bound by the size it states, refused before a byte is read; by what it gives, whatever
  // it states: a file of /proc states 0 bytes and never ends.
  const testsupport::ReadLimit limit(64 * 1024);
  TempFolder tmp;
  const std::string atTheBound(64 * 1024, 'a');
  EXPECT_EQ(readWholeFile(tmp.write("full.html", atTheBound)), atTheBound);
  const std::string refused = "is larger than 64 KB: text files of up to 64 KB are read";
  for (const fs::path& file : {tmp.write("over.html", atTheBound + "b"), fs::path("/proc/self/pagemap")}) {
    std::string why;
    EXPECT_FALSE(readWholeFile(file, &why)) << file;
    EXPECT_EQ(why, refused) << file;
    EXPECT_FALSE(TextInputStream::Open(file)) << file;
  }
  // The bound as a refusal names it.
  for (const auto& [bytes, named] : std::initializer_list<std::pair<size_t, const char*>>{
           {kDefaultReadLimitBytes, "128 MB"}, {1536 * 1024, "1536 KB"}, {1000, "1000 bytes"}}) {
    const testsupport::ReadLimit other(bytes);
    EXPECT_EQ(readLimitText(), named);
  }
}

namespace {

// What reading `file` whole under the bound `limit`, while `grow` bytes are added to it (or, for
// "-N", it is cut to N bytes), took and came to, in a process of its own (tests/support/readwhole): "<peak bytes> read <size>" or
// "<peak bytes> refused <why>".
std::string readInAProcessOfItsOwn(const fs::path& file, size_t limit, const std::string& grow) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return "no pipe";
  int error = 0;
  const pid_t pid = testsupport::startChild(
      {TESSARY_READ_WHOLE_PROGRAM, file.string(), std::to_string(limit), grow},
      testsupport::currentEnvironment(), {testsupport::ChildDescriptor::copyOf(1, out[1])}, error);
  ::close(out[1]);
  std::string said = testsupport::readToEnd(out[0]);
  ::close(out[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return said;
}

}  // namespace

TEST(TextInput, WhatAReadHoldsNeverPassesTheBoundByMoreThanAPiece) {
  // Regression: a file that gave more than it stated was read on into room twice as large, made
  // while the old room was still held: 1016 MB for the bound of 512 MB. A file of /proc, stating
  // nothing and never ending, took half as much again as the bound.
  constexpr size_t kLimit = size_t(64) << 20;
  constexpr size_t kPiece = size_t(4) << 20;
  TempFolder tmp;
  const std::string stated(kLimit - (size_t(1) << 20), 'a');
  const std::string refused = "refused is larger than 64 MB: text files of up to 64 MB are read\n";
  struct Case {
    fs::path file;
    size_t grow;
    std::string said;
  } cases[] = {
      {"/proc/self/pagemap", 0, refused},
      // Written while it is read, past the bound and within it.
      {tmp.write("past.html", stated), size_t(2) << 20, refused},
      {tmp.write("within.html", stated), size_t(512) << 10, "read " + std::to_string(stated.size() + (512 << 10)) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    const std::string said = readInAProcessOfItsOwn(c.file, kLimit, std::to_string(c.grow));
    const size_t space = said.find(' ');
    ASSERT_NE(space, std::string::npos) << said;
    EXPECT_LE(std::strtoull(said.c_str(), nullptr, 10), kLimit + kPiece) << said;
    EXPECT_EQ(said.substr(space + 1), c.said);
  }
}

TEST(TextInput, AFileGetsRoomAsItsBytesComeNotForTheSizeItStates) {
  // Regression: a file stating 511 MB and giving 10 bytes (cut short as it was read) was given
  // 523 MB at once, held until its reading ended.
  constexpr size_t kLimit = size_t(64) << 20;
  constexpr size_t kStated = kLimit - (size_t(1) << 20);
  TempFolder tmp;
  const fs::path file = tmp.path() / "cut.html";
  {
    std::ofstream out(file, std::ios::binary);
    out.seekp(static_cast<std::streamoff>(kStated - 1));
    out.put('a');  // sparse: it takes no room on the disk
  }
  const std::string said = readInAProcessOfItsOwn(file, kLimit, "-10");
  const size_t space = said.find(' ');
  ASSERT_NE(space, std::string::npos) << said;
  EXPECT_EQ(said.substr(space + 1), "read 10\n");
  // A piece and the room made ready ahead of it, with a margin: far below what the file stated.
  EXPECT_LE(std::strtoull(said.c_str(), nullptr, 10), size_t(16) << 20) << said;
}

TEST(TextOutput, ALockedFileIsNotReplaced) {
  // Without any write bit even an administrator, whom the permission check lets by, is refused.
  TempFolder tmp;
  const fs::path file = tmp.write("locked.html", "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_TRUE(isLockedFile(file));
  errno = 0;
  EXPECT_FALSE(TextOutputStream::Create(file));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(tmp.read("locked.html"), "old");
  EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"locked.html"});
  EXPECT_FALSE(isLockedFile(tmp.path() / "new.html"));
}

TEST(TextOutput, ANameAtTheFileSystemsLimitSavesThroughATemporaryFile) {
  TempFolder tmp;
  const std::string name = std::string(250, 'n') + ".html";  // 255 bytes
  tmp.write(name, "old");
  auto out = TextOutputStream::Create(tmp.path() / name);
  ASSERT_TRUE(out);
  out->Write("new");
  ASSERT_TRUE(out->Close()) << out->errorMessage();
  EXPECT_EQ(tmp.read(name), "new");
  EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{name});
}

namespace {

// A window with the button that stops a read as a long step.
class ReadingPanel : public fw::Window {
public:
  fw::PushButton Stop{this, "Stop"};
};

}  // namespace

// Regression: a stopped read went on building from its bytes (about 1 GB for a page of 128 MB) for a
// second or two, and a new read went on beside it, its room counted without what the stopped one
// held. The new one now waits until the stopped build has let go. Here the first build does not
// look at its stop until it is let free, a while into the second read.
TEST(TextInput, ANewReadWaitsUntilAStoppedBuildHasLetGo) {
  testsupport::BareApp b;
  ReadingPanel& panel = fw::accessor<ReadingPanel>();
  TempFolder temp;
  const fs::path file = temp.write("page.html", "<p>page</p>");
  std::atomic<bool> building{false}, free{false}, firstHolds{false};
  std::optional<bool> heldWhenSecondBuilt;
  fw::LongStep step;
  step.limitMs = std::numeric_limits<int64_t>::max();
  step.stop = &panel.Stop;

  // Stopped once it builds.
  b.user.pressDuringYield = [&](fw::PushButton&) { return building.load(); };
  const WholeFileRead first = readWholeFile(file, step, [&](std::string&, const std::atomic<bool>&) {
    firstHolds = true;
    building = true;
    while (!free) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    firstHolds = false;
  });
  EXPECT_EQ(first.outcome, WholeFileRead::Outcome::Stopped);

  int looks = 0;
  b.user.pressDuringYield = [&](fw::PushButton&) {
    if (++looks == 10) free = true;
    return false;
  };
  const WholeFileRead second = readWholeFile(
      file, step, [&](std::string&, const std::atomic<bool>&) { heldWhenSecondBuilt = firstHolds.load(); });
  b.user.pressDuringYield = nullptr;
  EXPECT_EQ(second.outcome, WholeFileRead::Outcome::Read);
  ASSERT_TRUE(heldWhenSecondBuilt);
  EXPECT_FALSE(*heldWhenSecondBuilt);
  EXPECT_GE(looks, 10);
}

// The stages of a page's build look at the stop of the work on their thread every stretch, so that
// a stopped build lets go at once; unstopped, each gives what it gave before, across the stretches.
TEST(TextInput, EveryStageOfABuildStopsAtItsThreadsStop) {
  // Over three stretches, with a character across the first boundary and a byte no encoding here
  // has a character for just before the second.
  std::string utf8(3 * kStopPointStretch, 'a');
  utf8.replace(kStopPointStretch - 1, 2, "\xC3\xA9");
  std::string latin(3 * kStopPointStretch, 'a');
  latin[2 * kStopPointStretch - 2] = '\x81';  // Windows Latin 1 reads it as U+0081
  latin[2 * kStopPointStretch - 1] = '\xE9';
  std::string lines(3 * kStopPointStretch, 'a');
  for (size_t at = 0; at < lines.size(); at += 1000) lines[at] = '\n';

  struct Stage {
    const char* what;
    std::function<void()> run;
  };
  std::string decoded, converted;
  const Stage stages[] = {
      {"the UTF-8 check", [&] { EXPECT_EQ(firstInvalidUtf8Byte(utf8), -1); }},
      {"decoding", [&] { decoded = decodeText(std::string_view(latin), Encodings::WindowsLatin1()).text; }},
      {"line ends", [&] {
         converted = lines;
         toCRLineEnds(converted);
       }},
      {"characters", [&] { EXPECT_EQ(toUtf32(utf8).size(), utf8.size() - 1); }},
  };
  for (const Stage& s : stages) {
    SCOPED_TRACE(s.what);
    std::atomic<bool> stop{true};
    const WatchedStop watched(stop);
    EXPECT_THROW(s.run(), WorkStopped);
    stop = false;
    EXPECT_NO_THROW(s.run());
  }
  std::string expected(3 * kStopPointStretch - 2, 'a');
  expected.insert(2 * kStopPointStretch - 2, "\xC2\x81\xC3\xA9");
  EXPECT_TRUE(decoded == expected);
  EXPECT_EQ(converted.find('\n'), std::string::npos);
  EXPECT_EQ(converted.size(), lines.size());
}

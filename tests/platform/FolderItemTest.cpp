/*
 * Tests for FolderItem, which wraps one file-system path: how paths are normalised and named,
 * which child names and path strings are accepted, where bare names resolve, how listings are
 * sorted and indexed, how links, types, folder creation, deletion, moves and opening behave. The
 * helpers share process-wide state with the code under test: the application folder, the FileTypes
 * registry, environment variables and the copy-on-move flag. Each test that changes one of these
 * puts it back, so the tests can run in any order.
 */
#include "platform/FolderItem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <optional>

#include "platform/FileTypes.h"
#include "support/TempFolder.h"

using namespace fw;
namespace fs = std::filesystem;
using testsupport::TempFolder;

namespace {

// Builds a FolderItem for any path, whether or not the path exists; several tests pass paths that
// are never created.
Ref<FolderItem> item(const fs::path& p) { return Ref<FolderItem>::make(p); }

// Lists entry names in the folder's own order through Item, whose indexes are one-based: Item(0)
// and Item(Count()+1) throw OutOfBoundsException.
std::vector<std::string> names(const FolderItem& folder) {
  std::vector<std::string> out;
  for (int i = 1; i <= folder.Count(); ++i) out.push_back(folder.Item(i)->Name());
  return out;
}

// Sets (or, with nullopt, unsets) an environment variable for one test and puts it back afterwards.
class ScopedEnv {
public:
  // The old value is saved before anything changes, so the destructor can restore it exactly: a
  // variable that was unset is recorded as nullopt and is unset again on exit.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The string is copied at once because the pointer from getenv may be overwritten by the
    // setenv call that follows.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Objects declared together in one statement are destroyed in reverse order, so each variable
  // returns to the value it had before the test.
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

private:
  // Only the pointer is kept, so the name it points to must outlive this object.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(FolderItem, PathsNamesAndParents) {
  TempFolder tmp;
  const fs::path site = tmp.folder("site", {"index.html"});
  auto folder = item(site);
  auto file = folder->Child("index.html");
  ASSERT_TRUE(file);

  // A folder's path ends in "/" and a file's does not, which is why the folder path plus a child's
  // name gives that child's path.
  EXPECT_EQ(folder->AbsolutePath(), site.string() + "/");
  EXPECT_EQ(file->AbsolutePath(), site.string() + "/index.html");
  EXPECT_EQ(folder->AbsolutePath() + file->Name(), file->AbsolutePath());
  EXPECT_EQ(file->Name(), "index.html");
  EXPECT_EQ(file->DisplayName(), "index.html");
  EXPECT_EQ(file->Parent()->AbsolutePath(), folder->AbsolutePath());
  // "." and "x/.." collapse away, even though no "x" exists.
  EXPECT_EQ(item(site.string() + "/./x/../")->AbsolutePath(), folder->AbsolutePath());
  EXPECT_FALSE(item("/")->Parent());

  EXPECT_TRUE(folder->Directory());
  EXPECT_FALSE(file->Directory());
  EXPECT_TRUE(file->Exists());
  EXPECT_FALSE(folder->Child("later.html")->Exists());
  EXPECT_TRUE(file->Visible());
  // A leading dot makes a name invisible whether or not the file exists.
  EXPECT_FALSE(folder->Child(".htaccess")->Visible());
}

TEST(FolderItem, ChildTakesOnlyPlainNames) {
  TempFolder tmp;
  auto folder = item(tmp.path());
  // The three-character constructor keeps the embedded NUL; a plain literal would stop at it and
  // give just "a".
  for (const std::string& bad : std::vector<std::string>{"../x", "a/b", "", ".", "..", "/etc", std::string("a\0b", 3)})
    EXPECT_FALSE(folder->Child(bad)) << bad;
  // Only the exact names "." and ".." are refused, so "..x" and ".hidden" are valid children.
  for (const std::string good : {"x", "..x", "a b.html", "é.css", ".hidden"})
    EXPECT_EQ(folder->Child(good)->AbsolutePath(), tmp.path().string() + "/" + good);
}

TEST(FolderItem, GetFolderItemTakesAbsolutePathsOrBareNames) {
  TempFolder tmp;
  // The application folder is global, so it is set before any bare name is resolved.
  setApplicationFolder(tmp.path());
  EXPECT_EQ(applicationFolder(), tmp.path());
  // A bare name resolves inside the application folder, and an absolute path is kept as it is even
  // when nothing exists there.
  EXPECT_EQ(GetFolderItem("Library.txt")->AbsolutePath(), tmp.path().string() + "/Library.txt");
  EXPECT_EQ(GetFolderItem(tmp.path().string())->AbsolutePath(), tmp.path().string() + "/");
  EXPECT_EQ(GetFolderItem("/no/such/file.html")->AbsolutePath(), "/no/such/file.html");
  for (const std::string& bad : std::vector<std::string>{"", "a/b", "./x", "..", ".", std::string("/tmp/a\0b", 8)})
    EXPECT_FALSE(GetFolderItem(bad)) << bad;
}

// The library used to live beside the executable, so deleting a build folder lost every project.
TEST(FolderItem, ApplicationFolderIsTheUserDataFolderNeverTheExecutables) {
  TempFolder tmp;
  const std::string root = tmp.path().string();
  struct Case {
    std::optional<std::string> dataDir, xdg, home;
    fs::path expected;
  };
  // The cases run in order of precedence: the data-folder variable wins, then XDG_DATA_HOME plus
  // "Tessary", then HOME/.local/share/Tessary; the last case shows that an empty data variable and
  // a relative XDG path are both passed over.
  const std::vector<Case> cases = {
      {root + "/chosen/data", root + "/xdg", root + "/home", tmp.path() / "chosen" / "data"},
      {std::nullopt, root + "/xdg", root + "/home", tmp.path() / "xdg" / "Tessary"},
      {std::nullopt, std::nullopt, root + "/home", tmp.path() / "home" / ".local" / "share" / "Tessary"},
      {"", "relative/xdg", root + "/home2", tmp.path() / "home2" / ".local" / "share" / "Tessary"},
  };
  for (const Case& c : cases) {
    ScopedEnv dataDir(kDataFolderVariable, c.dataDir), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
    // Passing an empty path clears the chosen folder, so it is worked out again from the
    // environment.
    setApplicationFolder({});
    EXPECT_EQ(applicationFolder(), c.expected);
    // Resolving the folder also creates it.
    EXPECT_TRUE(fs::is_directory(c.expected)) << c.expected;
    EXPECT_EQ(GetFolderItem("Tessary Clips")->path(), c.expected / "Tessary Clips");
  }
  // Resets the folder to the temporary one so that later tests never resolve names inside a folder
  // derived from the real environment.
  setApplicationFolder(tmp.path());
}

TEST(FolderItem, EntriesSortedByNameIncludingHiddenOnes) {
  TempFolder tmp;
  const fs::path site = tmp.folder("site", {"b.html", "a.html", ".hidden", "B.css"});
  fs::create_directory(site / "images");
  auto folder = item(site);
  // Entries are sorted by byte value, not ignoring case: '.' (0x2E) sorts before 'B' (0x42), which
  // sorts before 'a' and 'b'. Hidden entries are listed too.
  EXPECT_EQ(names(*folder), (std::vector<std::string>{".hidden", "B.css", "a.html", "b.html", "images"}));
  EXPECT_TRUE(folder->Item(5)->Directory());
  EXPECT_THROW(folder->Item(0), OutOfBoundsException);
  EXPECT_THROW(folder->Item(6), OutOfBoundsException);
  // A plain file lists no entries instead of failing.
  EXPECT_EQ(folder->Child("a.html")->Count(), 0);

  // A loop deleting as it goes keeps the listing it started with.
  const int count = folder->Count();
  // The loop walks backwards from a count taken once, and it relies on the listing staying as it
  // was when read, so each index still names the same entry after earlier deletions.
  for (int i = count; i >= 1; --i) {
    if (!folder->Item(i)->Directory()) {
      EXPECT_TRUE(folder->Item(i)->Delete());
    }
  }
  EXPECT_EQ(names(*folder), std::vector<std::string>{"images"});
}

TEST(FolderItem, LinksAreTakenAsThemselves) {
  TempFolder tmp;
  const fs::path site = tmp.folder("site", {"page.html"});
  fs::create_directory_symlink(site, tmp.path() / "shortcut");
  fs::create_symlink(tmp.path() / "gone.html", tmp.path() / "dangling.html");

  auto link = item(tmp.path() / "shortcut");
  EXPECT_TRUE(link->Exists());
  // Links are not followed: a link to a folder is not a Directory, lists nothing and has no
  // trailing "/", while a dangling link still Exists.
  EXPECT_FALSE(link->Directory());
  EXPECT_EQ(link->AbsolutePath(), (tmp.path() / "shortcut").string());
  EXPECT_EQ(link->Count(), 0);
  EXPECT_TRUE(item(tmp.path() / "dangling.html")->Exists());

  // Deleting the link removes only the link; the folder it points to and its file remain.
  EXPECT_TRUE(link->Delete());
  EXPECT_FALSE(link->Exists());
  EXPECT_TRUE(fs::exists(site / "page.html"));
}

TEST(FolderItem, TypeComesFromDeclaredExtensionsIgnoringCase) {
  // The registry is global, so the test clears it at the start and again at the end.
  FileTypes::clear();
  // Each record gives a type, its extensions separated by semicolons, then two codes that these
  // tests do not check.
  FileTypes::declare({"text/html", ".html;.htm", "TEXT", "Tess"});
  FileTypes::declare({"image/jpeg", ".jpg;.jpeg", "JPEG", "prvw"});
  FileTypes::declare({"text/css", ".css", "TEXT", "Tess"});

  struct Case {
    std::string name, type;
  } cases[] = {
      {"INDEX.HTM", "text/html"}, {"index.html", "text/html"}, {"Photo.JpEg", "image/jpeg"},
      {"notes.doc", ""},          {"html", ""},                {"archive.html.gz", ""},
      {"style.CSS", "text/css"},  {"no extension", ""},
  };
  // Only the final extension counts: "archive.html.gz" has no declared type, and "html" with no
  // dot has none either.
  for (const auto& c : cases) EXPECT_EQ(Ref<FolderItem>::make("/site/" + c.name)->Type(), c.type) << c.name;

  // The type list is separated by semicolons and matched ignoring case on both the name and the
  // type; an empty list matches nothing.
  EXPECT_TRUE(FileTypes::nameMatchesTypes("a.CSS", "text/html;text/css"));
  EXPECT_TRUE(FileTypes::nameMatchesTypes("a.htm", "TEXT/HTML"));
  EXPECT_FALSE(FileTypes::nameMatchesTypes("a.jpg", "text/html;text/css"));
  EXPECT_FALSE(FileTypes::nameMatchesTypes("a.jpg", ""));
  EXPECT_EQ(FileTypes::all().size(), 3u);
  FileTypes::clear();
  EXPECT_EQ(FileTypes::typeOfName("index.html"), "");
}

TEST(FolderItem, CreateAndDeleteFolders) {
  TempFolder tmp;
  auto folder = item(tmp.path() / "new");
  EXPECT_TRUE(folder->CreateAsFolder());
  EXPECT_TRUE(folder->Directory());
  // CreateAsFolder succeeds when the folder is already there, but fails over an existing file and
  // when the parent is missing; it does not make intermediate folders.
  EXPECT_TRUE(folder->CreateAsFolder());  // already there is fine

  tmp.write("new/page.html", "keep me");
  // A folder that still holds files is not deleted, its contents are kept, and the reason is left
  // in LastError.
  EXPECT_FALSE(folder->Delete());
  EXPECT_FALSE(folder->LastError().empty());
  EXPECT_EQ(tmp.read("new/page.html"), "keep me");

  EXPECT_TRUE(folder->Child("page.html")->Delete());
  EXPECT_TRUE(folder->Delete());
  EXPECT_FALSE(folder->Exists());
  EXPECT_FALSE(folder->Delete());
  EXPECT_FALSE(folder->LastError().empty());

  tmp.write("file", "");
  auto file = item(tmp.path() / "file");
  EXPECT_FALSE(file->CreateAsFolder());
  EXPECT_FALSE(file->LastError().empty());
  EXPECT_FALSE(item(tmp.path() / "no" / "such")->CreateAsFolder());
}

TEST(FolderItem, MoveKeepsTheNameAndNeverReplaces) {
  TempFolder tmp;
  tmp.write("page.html", "moving");
  tmp.write("other/page.html", "already here");
  fs::create_directory(tmp.path() / "archive");

  auto page = item(tmp.path() / "page.html");
  // A clash with an existing name fails without replacing either file.
  EXPECT_FALSE(page->MoveFileTo(*item(tmp.path() / "other")));
  EXPECT_FALSE(page->LastError().empty());
  EXPECT_EQ(tmp.read("other/page.html"), "already here");
  EXPECT_EQ(tmp.read("page.html"), "moving");

  EXPECT_TRUE(page->MoveFileTo(*item(tmp.path() / "archive"))) << page->LastError();
  EXPECT_EQ(tmp.read("archive/page.html"), "moving");
  EXPECT_FALSE(fs::exists(tmp.path() / "page.html"));
  // After a successful move the item points at its new place.
  EXPECT_EQ(page->AbsolutePath(), (tmp.path() / "archive" / "page.html").string());

  auto archive = item(tmp.path() / "archive");
  // Moving a folder into itself fails and leaves the folder where it was.
  EXPECT_FALSE(archive->MoveFileTo(*archive));
  EXPECT_TRUE(fs::is_directory(tmp.path() / "archive"));
}

// The copy path of a move, as onto another file system, taken on every machine.
class CopyingMoves {
public:
  // Forces the copy path even where a rename would work; the destructor turns it off again so that
  // the other tests move by rename.
  CopyingMoves() { FolderItem::setAlwaysCopyOnMove(true); }
  ~CopyingMoves() { FolderItem::setAlwaysCopyOnMove(false); }
};

TEST(FolderItem, AMoveThatCopiesLeavesOneWholeFileUnderItsNameAndNothingElse) {
  CopyingMoves copying;
  TempFolder tmp;
  const std::string bytes(200000, 'm');
  tmp.write("in/clip.mov", bytes);
  fs::permissions(tmp.path() / "in/clip.mov", fs::perms(0640));
  fs::create_directory(tmp.path() / "site");
  tmp.write("taken/clip.mov", "already here");

  auto clip = item(tmp.path() / "in/clip.mov");
  EXPECT_FALSE(clip->MoveFileTo(*item(tmp.path() / "taken")));
  EXPECT_EQ(tmp.read("taken/clip.mov"), "already here");
  EXPECT_EQ(names(*item(tmp.path() / "taken")), std::vector<std::string>{"clip.mov"});

  ASSERT_TRUE(clip->MoveFileTo(*item(tmp.path() / "site"))) << clip->LastError();
  EXPECT_EQ(clip->LastNotice(), "");
  EXPECT_EQ(tmp.read("site/clip.mov"), bytes);
  // The copy keeps the original's permission bits, 0640 here.
  EXPECT_EQ(fs::status(tmp.path() / "site/clip.mov").permissions(), fs::perms(0640));
  EXPECT_FALSE(fs::exists(tmp.path() / "in/clip.mov"));
  // No temporary left beside it.
  EXPECT_EQ(names(*item(tmp.path() / "site")), std::vector<std::string>{"clip.mov"});
  EXPECT_EQ(clip->AbsolutePath(), (tmp.path() / "site/clip.mov").string());

  // A folder that takes no file: the move fails and the file stays.
  tmp.write("in/logo.gif", "gif");
  auto logo = item(tmp.path() / "in/logo.gif");
  // /proc/self accepts no new files, so the copy cannot be made, and the source must survive.
  EXPECT_FALSE(logo->MoveFileTo(*item("/proc/self")));
  EXPECT_NE(logo->LastError(), "");
  EXPECT_EQ(tmp.read("in/logo.gif"), "gif");
}

TEST(FolderItem, AnOriginalThatCannotBeRemovedAfterTheCopyIsANoticeNotAFailure) {
  CopyingMoves copying;
  TempFolder tmp;
  fs::create_directory(tmp.path() / "site");
  // The system's own files are read by anyone and removed by no one.
  auto version = item("/proc/version");
  // /proc/version can be read but not removed, so the copy succeeds and the failed removal is
  // reported in LastNotice, not as a failed move.
  ASSERT_TRUE(version->MoveFileTo(*item(tmp.path() / "site"))) << version->LastError();
  EXPECT_NE(version->LastNotice().find("could not be removed"), std::string::npos) << version->LastNotice();
  EXPECT_FALSE(tmp.read("site/version").empty());
  EXPECT_TRUE(fs::exists("/proc/version"));
}

TEST(FolderItem, AMoveOntoAnotherFileSystemCopies) {
  const fs::path other = "/dev/shm";
  TempFolder tmp;
  std::error_code ec;
  // Skips unless /dev/shm is a writable directory; it is used as a second file system only when
  // its device differs from the temporary folder's.
  if (!fs::is_directory(other, ec) || fs::status(other).type() != fs::file_type::directory ||
      ::access(other.c_str(), W_OK) != 0)
    GTEST_SKIP() << "no second file system at " << other;
  struct stat a {}, b {};
  ::stat(other.c_str(), &a);
  ::stat(tmp.path().c_str(), &b);
  if (a.st_dev == b.st_dev) GTEST_SKIP() << other << " is on the same file system as " << tmp.path();

  // The process id keeps runs started at the same time from sharing a folder.
  const fs::path away = other / ("tessary-move-" + std::to_string(::getpid()));
  fs::create_directory(away);
  const std::string name = "clip.mov";
  {
    // The temporary stream is flushed and closed at the end of this statement, before the move
    // reads the file.
    std::ofstream(away / name) << "frames";
  }
  auto clip = item(away / name);
  const bool moved = clip->MoveFileTo(*item(tmp.path()));
  // The source folder is removed before the assertion, so a failed move still leaves nothing
  // behind in /dev/shm.
  fs::remove_all(away, ec);
  ASSERT_TRUE(moved) << clip->LastError();
  EXPECT_EQ(tmp.read(name), "frames");
  EXPECT_EQ(clip->LastNotice(), "");
  EXPECT_EQ(names(*item(tmp.path())), std::vector<std::string>{name});
}

TEST(FolderItem, OpensItsFileAsTextOrPicture) {
  TempFolder tmp;
  auto file = item(tmp.path() / "notes.txt");
  // Opening a missing file gives null instead of throwing.
  EXPECT_FALSE(file->OpenAsTextFile());
  auto out = file->CreateTextFile();
  ASSERT_TRUE(out);
  out->WriteLine("hello");
  ASSERT_TRUE(out->Close());
  EXPECT_EQ(file->OpenAsTextFile()->ReadLine(), "hello");
  // A text file does not open as a picture, and a folder cannot be created as a text file.
  EXPECT_FALSE(file->OpenAsPicture());
  EXPECT_FALSE(item(tmp.path())->CreateTextFile());
}

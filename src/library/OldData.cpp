#include "library/OldData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "library/LibraryFile.h"
#include "library/NameCheck.h"
#include "platform/FileDescriptor.h"
#include "platform/Temporaries.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "“" + shownOnOneLine(p.string()) + "”"; }

std::string lastError() { return std::strerror(errno); }

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies the regular file `from` to `to`, a name nothing holds: into a hidden file beside `to`,
// flushed to the disk, then linked in place, which fails rather than replace a file that appeared
// meanwhile. "" when the copy is in place; else why not, with nothing left behind at `to`.
std::string copyInPlace(const fs::path& from, const fs::path& to) {
  fw::FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0) return quoted(from) + " cannot be read (" + lastError() + ").";

  // One of the program's own temporaries: what a kill leaves of it goes at the next start.
  fs::path temp;
  fw::FileDescriptor out(fw::makeTemporary(to.parent_path(), temp));
  if (out.get() < 0) return "No file can be made in " + quoted(to.parent_path()) + " (" + lastError() + ").";
  // Locked until the temporary is gone (see makeTemporary), also past the close of `out`.
  fw::FileDescriptor lock(::dup(out.get()));
  auto fail = [&](const std::string& why) {
    ::unlink(temp.c_str());
    return why;
  };
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(quoted(from) + " cannot be read (" + lastError() + ").");
    if (n == 0) break;
    if (!writeAll(out.get(), buffer, static_cast<size_t>(n)))
      return fail("Writing in " + quoted(to.parent_path()) + " failed (" + lastError() + ").");
  }
  ::fchmod(out.get(), info.st_mode & 07777);
  if (::fsync(out.get()) != 0 || !out.close())
    return fail("Writing in " + quoted(to.parent_path()) + " failed (" + lastError() + ").");
  if (::link(temp.c_str(), to.c_str()) != 0)
    return fail(errno == EEXIST ? quoted(to) + " is there already."
                                : quoted(to) + " cannot be made (" + lastError() + ").");
  ::unlink(temp.c_str());
  // The new name itself on the disk before the old file goes.
  fw::FileDescriptor folder(::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return {};
}

// Copies, puts in place, then removes the old file; the problem, or "".
std::string moveFile(const fs::path& from, const fs::path& to) {
  if (std::string why = copyInPlace(from, to); !why.empty()) return why;
  std::error_code ec;
  if (!fs::remove(from, ec)) return quoted(from) + " was copied but could not be removed (" + ec.message() + ").";
  return {};
}

bool isThere(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// The clips, one file at a time; a clip whose name the new folder holds already stays where it is.
void moveClips(const fs::path& from, const fs::path& to, std::vector<std::string>& problems) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(from, ec))) return;
  fs::create_directory(to, ec);
  if (!fs::is_directory(to, ec)) {
    problems.push_back("The folder " + quoted(to) + " cannot be made.");
    return;
  }
  std::vector<fs::path> clips;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) clips.push_back(it->path());
  for (const fs::path& clip : clips) {
    if (!fs::is_regular_file(fs::symlink_status(clip, ec))) {
      problems.push_back(quoted(clip) + " is not a clip file; it stays where it is.");
      continue;
    }
    if (std::string why = moveFile(clip, to / clip.filename()); !why.empty()) problems.push_back(why);
  }
  fs::remove(from, ec);  // only when nothing stayed in it
}

}  // namespace

fs::path executableFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

OldDataNotice moveOldData(const fs::path& oldFolder, const fs::path& dataFolder) {
  const fs::path oldLibrary = oldFolder / kLibraryFileName;
  const fs::path newLibrary = dataFolder / kLibraryFileName;
  std::error_code ec;
  if (oldFolder.empty() || isThere(newLibrary) || !fs::is_regular_file(fs::symlink_status(oldLibrary, ec))) return {};
  if (fs::equivalent(oldFolder, dataFolder, ec)) return {};
  fs::create_directories(dataFolder, ec);

  std::vector<std::string> problems;
  // The clips first: a library in the data folder is what says that the move is done, so one that
  // did not get there is tried again at the next start.
  const bool hadClips = fs::is_directory(fs::symlink_status(oldFolder / kClipsFolderName, ec));
  moveClips(oldFolder / kClipsFolderName, dataFolder / kClipsFolderName, problems);
  const std::string libraryProblem = moveFile(oldLibrary, newLibrary);

  OldDataNotice notice;
  const std::string what = hadClips ? "The library and the clips" : "The library";
  if (libraryProblem.empty()) {
    notice.headline = what + (hadClips ? " have" : " has") + " moved to the data folder.";
    notice.explanation = "Tessary now keeps “" + std::string(kLibraryFileName) + "”" +
                         (hadClips ? " and the folder “" + std::string(kClipsFolderName) + "”" : "") + " in " +
                         quoted(dataFolder) + ", not beside the program in " + quoted(oldFolder) + ".";
  } else {
    notice.headline = "The library could not be moved to the data folder.";
    notice.explanation = libraryProblem + " It stays whole in " + quoted(oldFolder) + ": move it into " +
                         quoted(dataFolder) + " while Tessary is not running. Tessary starts with an empty library.";
  }
  for (const std::string& p : problems) notice.explanation += " " + p;
  return notice;
}

}  // namespace tessary

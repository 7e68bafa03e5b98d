#include "platform/FolderItem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <pwd.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/Application.h"
#include "platform/FileTypes.h"
#include "platform/Strings.h"
#include "platform/Temporaries.h"

namespace fw {

namespace fs = std::filesystem;

namespace {

fs::path normalised(fs::path p) {
  std::error_code ec;
  if (!p.is_absolute()) p = fs::absolute(p, ec);
  p = p.lexically_normal();
  if (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p;
}

bool isPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string quoted(const fs::path& p) { return "“" + echoed(p.filename().string()) + "”"; }

}  // namespace

FolderItem::FolderItem(fs::path absolutePath) : path_(normalised(std::move(absolutePath))) {}

std::string FolderItem::Name() const { return path_.filename().string(); }

std::string FolderItem::AbsolutePath() const {
  std::string s = path_.string();
  if (Directory() && s.back() != '/') s += '/';
  return s;
}

Ref<FolderItem> FolderItem::Parent() const {
  if (!path_.has_relative_path()) return nullptr;
  return Ref<FolderItem>::make(path_.parent_path());
}

bool FolderItem::Exists() const {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path_, ec));
}

bool FolderItem::Directory() const {
  std::error_code ec;
  return fs::is_directory(fs::symlink_status(path_, ec));
}

bool FolderItem::Visible() const {
  const std::string name = Name();
  return name.empty() || name[0] != '.';
}

std::string FolderItem::Type() const { return FileTypes::typeOfName(Name()); }

int FolderItem::Count() const {
  std::vector<fs::path> entries;
  std::error_code ec;
  if (Directory()) {
    for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
  }
  listing_ = std::move(entries);
  return static_cast<int>(listing_->size());
}

Ref<FolderItem> FolderItem::Item(int index) const {
  if (!listing_) Count();
  if (index < 1 || index > static_cast<int>(listing_->size()))
    throw OutOfBoundsException("Item " + std::to_string(index) + " of " + AbsolutePath() + ", which has " +
                               std::to_string(listing_->size()) + " items");
  return Ref<FolderItem>::make((*listing_)[index - 1]);
}

Ref<FolderItem> FolderItem::Child(std::string_view name) const {
  if (!isPlainName(name)) return nullptr;
  return Ref<FolderItem>::make(path_ / fs::path(std::string(name)));
}

bool FolderItem::failed(std::string reason) {
  lastError_ = std::move(reason);
  return false;
}

bool FolderItem::CreateAsFolder() {
  lastError_.clear();
  std::error_code ec;
  if (fs::create_directory(path_, ec)) return true;
  if (ec) return failed("The folder " + quoted(path_) + " could not be made: " + ec.message() + ".");
  if (Directory()) return true;
  return failed("The folder " + quoted(path_) + " could not be made: something else has that name.");
}

bool FolderItem::Delete() {
  lastError_.clear();
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(path_, ec);
  if (!fs::exists(st)) return failed(quoted(path_) + " could not be deleted: it is not there.");
  if (fs::is_directory(st)) {
    if (!fs::is_empty(path_, ec) || ec) return failed(quoted(path_) + " could not be deleted: the folder is not empty.");
  } else if (!fs::is_regular_file(st) && !fs::is_symlink(st)) {
    return failed(quoted(path_) + " could not be deleted: it is neither a file nor a folder.");
  }
  if (!fs::remove(path_, ec) || ec) return failed(quoted(path_) + " could not be deleted: " + ec.message() + ".");
  return true;
}

namespace {

bool& alwaysCopy() {
  static bool on = false;
  return on;
}

// Gives `from` the name `to` unless `to` exists: the no-replace rename, or where the file system
// has none, a second link and the first one removed. errno tells why it failed.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

std::string reasonOf(int error) { return std::generic_category().message(error) + "."; }

}  // namespace

void FolderItem::setAlwaysCopyOnMove(bool on) { alwaysCopy() = on; }

bool FolderItem::MoveFileTo(const FolderItem& folder) {
  lastError_.clear();
  lastNotice_.clear();
  std::error_code ec;
  const std::string cannot = quoted(path_) + " could not be moved to " + quoted(folder.path_) + ": ";
  const fs::file_status st = fs::symlink_status(path_, ec);
  if (!fs::exists(st)) return failed(cannot + "it is not there.");
  if (!fs::is_directory(folder.path_, ec)) return failed(cannot + "that is not a folder.");
  const fs::path target = folder.path_ / path_.filename();
  if (fs::exists(fs::symlink_status(target, ec))) return failed(cannot + "the folder holds that name already.");
  const std::string from = path_.string(), to = folder.path_.string() + "/";
  if (to.compare(0, from.size() + 1, from + "/") == 0) return failed(cannot + "a folder cannot go inside itself.");

  if (fs::is_symlink(st)) return moveLink(folder, target, cannot);

  const bool plainFile = fs::is_regular_file(st);
  if (!(alwaysCopy() && plainFile)) {
    if (renameNoReplace(path_, target)) {
      path_ = target;
      listing_.reset();
      return true;
    }
    if (errno != EXDEV) return failed(cannot + reasonOf(errno));
    if (!plainFile) return failed(cannot + "only a file can be moved onto another disk.");
  }
  if (!copyInto(target, cannot)) return false;
  // The copy stands whole under its name: the move is done, whatever becomes of the original.
  const fs::path original = path_;
  path_ = target;
  listing_.reset();
  if (::unlink(original.c_str()) != 0)
    lastNotice_ = "The original " + quoted(original) + " in " + quoted(original.parent_path()) +
                  " could not be removed: " + reasonOf(errno) + " There are two copies of it now.";
  return true;
}

// A link moves as a new link beside the folder's other files, made to point at the very file the
// old one pointed at, then the old link goes. A relative target is written anew for the new folder
// (a link kept as it was would point at whatever lies at that path from there). Both folders and
// the target's own folder are taken as the system finds them, links and all, so that ".." in the
// new target leads where the system will follow it.
bool FolderItem::moveLink(const FolderItem& folder, const fs::path& target, const std::string& cannot) {
  std::error_code ec;
  const fs::path linkText = fs::read_symlink(path_, ec);
  if (ec) return failed(cannot + ec.message() + ".");
  const fs::path pointedAt = fs::canonical(path_, ec);
  if (ec) return failed(cannot + "the file it links to, “" + echoed(linkText.string()) + "”, is not there.");
  fs::path newText = linkText;
  if (linkText.is_relative()) {
    std::error_code fromError, toError, wholeError;
    const fs::path from = fs::canonical(path_.parent_path(), fromError);
    const fs::path to = fs::canonical(folder.path_, toError);
    fs::path whole = from / linkText;
    // The last step stays a name when it is one, so that a link to a link still goes through it.
    const fs::path last = whole.filename();
    whole = last.empty() || last == "." || last == ".." ? fs::weakly_canonical(whole, wholeError)
                                                        : fs::weakly_canonical(whole.parent_path(), wholeError) / last;
    if (!fromError && !toError && !wholeError) newText = whole.lexically_relative(to);
    // Where no relative way can be told, the link names the file by its whole path.
    if (fromError || toError || wholeError || newText.empty()) newText = pointedAt;
  }
  // Refused before anything changes when the link would not lead to the same file from there.
  const fs::path wouldReach = newText.is_absolute() ? newText : folder.path_ / newText;
  if (!fs::equivalent(wouldReach, pointedAt, ec) || ec)
    return failed(cannot + "from there the link would no longer lead to “" + echoed(linkText.string()) + "”.");
  if (::symlink(newText.c_str(), target.c_str()) != 0)
    return failed(cannot + (errno == EEXIST ? std::string("the folder holds that name already.") : reasonOf(errno)));
  const fs::path original = path_;
  path_ = target;
  listing_.reset();
  if (::unlink(original.c_str()) != 0)
    lastNotice_ = "The original link " + quoted(original) + " in " + quoted(original.parent_path()) +
                  " could not be removed: " + reasonOf(errno) + " There are two links to the file now.";
  return true;
}

bool FolderItem::copyInto(const fs::path& target, const std::string& cannot) {
  const int in = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return failed(cannot + reasonOf(errno));
  struct stat info {};
  if (::fstat(in, &info) != 0) {
    const int error = errno;
    ::close(in);
    return failed(cannot + reasonOf(error));
  }
  // A hidden temporary beside the target, so that nothing ever sees a half-copied file by its name;
  // one of ours, so that what a kill leaves of it is removed at the next save into the folder.
  fs::path temporary;
  const int out = makeTemporary(target.parent_path(), temporary);
  if (out < 0) {
    const int error = errno;
    ::close(in);
    return failed(cannot + reasonOf(error));
  }
  int error = 0;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
      break;
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got && !error;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) error = errno;
      else done += put;
    }
    if (error) break;
  }
  if (!error && ::fchmod(out, info.st_mode & 07777) != 0) error = errno;
  if (!error && ::fsync(out) != 0) error = errno;
  // Locked until the temporary has its name or is gone (see makeTemporary).
  const int lock = ::dup(out);
  if (::close(out) != 0 && !error) error = errno;
  ::close(in);
  if (!error && !renameNoReplace(temporary, target)) error = errno;
  if (error) ::unlink(temporary.c_str());
  if (lock >= 0) ::close(lock);
  if (error)
    return failed(cannot + (error == EEXIST ? std::string("the folder holds that name already.") : reasonOf(error)));
  return true;
}

std::optional<FolderItem::Stamp> FolderItem::stamp() const {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return std::nullopt;
  return Stamp{static_cast<std::uintmax_t>(st.st_size),
               static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

Ref<TextOutputStream> FolderItem::CreateTextFile(TextOutputStream::AtALink atALink) const {
  return TextOutputStream::Create(path_, atALink);
}

Ref<TextInputStream> FolderItem::OpenAsTextFile() const { return TextInputStream::Open(path_); }

Ref<Picture> FolderItem::OpenAsPicture() const { return Picture::fromFile(path_); }

bool FolderItem::Launch(bool activate) {
  lastError_.clear();
  std::string why;
  return driver().launch(AbsolutePath(), why) || failed(why);
}

Ref<FolderItem> GetFolderItem(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return nullptr;
  if (path.front() == '/') return Ref<FolderItem>::make(fs::path(std::string(path)));
  if (!isPlainName(path)) return nullptr;
  return Ref<FolderItem>::make(applicationFolder() / fs::path(std::string(path)));
}

namespace {

std::optional<fs::path>& chosenApplicationFolder() {
  static std::optional<fs::path> folder;
  return folder;
}

fs::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? fs::path(pw->pw_dir) : fs::path("/tmp");
}

}  // namespace

fs::path userDataFolder() {
  if (const char* chosen = std::getenv(kDataFolderVariable); chosen && chosen[0]) return normalised(chosen);
  // XDG ignores a relative XDG_DATA_HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') return normalised(fs::path(xdg) / "Tessary");
  return normalised(homeFolder() / ".local" / "share" / "Tessary");
}

namespace {

fs::path defaultApplicationFolder() {
  // Never the executable's folder: deleting a build must not take the library with it.
  const fs::path folder = userDataFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

}  // namespace

fs::path applicationFolder() {
  auto& folder = chosenApplicationFolder();
  if (!folder) folder = defaultApplicationFolder();
  return *folder;
}

void setApplicationFolder(fs::path folder) {
  if (folder.empty())
    chosenApplicationFolder().reset();
  else
    chosenApplicationFolder() = normalised(std::move(folder));
}

}  // namespace fw

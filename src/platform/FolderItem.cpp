#include "platform/FolderItem.h"

#include <fcntl.h>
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

std::string quoted(const fs::path& p) { return "“" + p.filename().string() + "”"; }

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

bool FolderItem::MoveFileTo(const FolderItem& folder) {
  lastError_.clear();
  std::error_code ec;
  const std::string cannot = quoted(path_) + " could not be moved to " + quoted(folder.path_) + ": ";
  if (!fs::exists(fs::symlink_status(path_, ec))) return failed(cannot + "it is not there.");
  if (!fs::is_directory(folder.path_, ec)) return failed(cannot + "that is not a folder.");
  const fs::path target = folder.path_ / path_.filename();
  if (fs::exists(fs::symlink_status(target, ec))) return failed(cannot + "the folder holds that name already.");
  const std::string from = path_.string(), to = folder.path_.string() + "/";
  if (to.compare(0, from.size() + 1, from + "/") == 0) return failed(cannot + "a folder cannot go inside itself.");

  // No-replace, so that a file that turned up since the check above is never overwritten.
  int r = ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (r != 0 && errno == EINVAL) r = ::rename(path_.c_str(), target.c_str());  // no support for it here
  if (r != 0 && errno == EXDEV && !Directory()) {
    // Another file system: copy, then remove the original only once the copy is whole.
    fs::copy(path_, target, fs::copy_options::copy_symlinks, ec);
    if (!ec) fs::remove(path_, ec);
    if (ec) return failed(cannot + ec.message() + ".");
    r = 0;
  }
  if (r != 0) return failed(cannot + std::generic_category().message(errno) + ".");
  path_ = target;
  listing_.reset();
  return true;
}

std::optional<FolderItem::Stamp> FolderItem::stamp() const {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) return std::nullopt;
  return Stamp{static_cast<std::uintmax_t>(st.st_size),
               static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

Ref<TextOutputStream> FolderItem::CreateTextFile() const { return TextOutputStream::Create(path_); }

Ref<TextInputStream> FolderItem::OpenAsTextFile() const { return TextInputStream::Open(path_); }

Ref<Picture> FolderItem::OpenAsPicture() const { return Picture::fromFile(path_); }

bool FolderItem::Launch(bool activate) const { return driver().launch(AbsolutePath()); }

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
  // The base directory specification ignores a relative XDG_DATA_HOME.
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

#include "platform/Temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace fw {

namespace fs = std::filesystem;

namespace {

bool isTemporaryName(std::string_view name) {
  return name.size() == kTemporaryPrefix.size() + 6 && name.starts_with(kTemporaryPrefix);
}

}  // namespace

int makeTemporary(const fs::path& folder, fs::path& path) {
  // Between mkostemp and flock the new file stands unlocked for an instant, and a clean-up may take
  // its lock and remove it. That leaves our descriptor on a file without a name: seen by its link
  // count once the lock is ours, and answered with a new file.
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // Blocking: a clean-up holds the lock only while it looks and removes.
    int locked;
    do locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    struct stat st;
    if (locked != 0 || ::fstat(fd, &st) != 0) {
      const int error = errno;
      ::unlink(name.c_str());
      ::close(fd);
      errno = error;
      return -1;
    }
    if (st.st_nlink > 0) {
      path = name;
      return fd;
    }
    ::close(fd);
  }
  errno = EAGAIN;
  return -1;
}

void removeLeftTemporaries(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir))
    if (isTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  for (const std::string& name : names) {
    const fs::path file = folder / name;
    // Never through a link, never a folder, a pipe or a device: only what we could have made.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(file.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      ::unlink(file.c_str());
    ::close(fd);
  }
}

}  // namespace fw

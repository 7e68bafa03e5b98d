#pragma once
// A folder that takes no new file for as long as this lives. The write bits alone do not stop the
// superuser, which is who runs the tests on a build machine, so the folder is made immutable where
// that is allowed (the superuser may), and only loses its write bits otherwise.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace testsupport {

class ReadOnlyFolder {
public:
  explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    immutable_ = setImmutable(true);
    if (!immutable_) std::filesystem::permissions(folder_, std::filesystem::perms(0555));
  }
  ~ReadOnlyFolder() {
    if (immutable_)
      setImmutable(false);
    else
      std::filesystem::permissions(folder_, std::filesystem::perms(0755));
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // Whether the system refuses new files in it (a file system without the flag, run as the
  // superuser, would not).
  bool enforced() const { return ::access(folder_.c_str(), W_OK) != 0; }

private:
  bool setImmutable(bool on) {
    const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::filesystem::path folder_;
  bool immutable_ = false;
};

}  // namespace testsupport

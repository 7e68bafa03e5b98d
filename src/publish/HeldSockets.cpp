#include "publish/HeldSockets.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tessary {

HeldSockets::~HeldSockets() {
  for (const Held& h : held_) ::close(h.own);
}

bool HeldSockets::stillLibcurls(const Held& h) {
  struct stat now {};
  return ::fstat(h.fd, &now) == 0 && now.st_dev == h.device && now.st_ino == h.inode;
}

void HeldSockets::dropLost() {
  std::erase_if(held_, [](const Held& h) {
    if (stillLibcurls(h)) return false;
    ::close(h.own);
    return true;
  });
}

bool HeldSockets::opened(int fd) {
  std::lock_guard lock(mutex_);
  // A socket libcurl dropped without a word may have had this very number.
  dropLost();
  struct stat identity {};
  if (::fstat(fd, &identity) != 0) return false;
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return false;
  held_.push_back({fd, own, identity.st_dev, identity.st_ino});
  return true;
}

int HeldSockets::close(int fd) {
  std::lock_guard lock(mutex_);
  std::erase_if(held_, [fd](const Held& h) {
    if (h.fd != fd) return false;
    ::close(h.own);
    return true;
  });
  return ::close(fd);
}

void HeldSockets::shutDown() {
  std::lock_guard lock(mutex_);
  dropLost();
  // Through the duplicate: should libcurl close its number this instant, what is shut down is still
  // the socket it held, never what the number names next.
  for (const Held& h : held_) ::shutdown(h.own, SHUT_RDWR);
}

size_t HeldSockets::count() {
  std::lock_guard lock(mutex_);
  return held_.size();
}

}  // namespace tessary

#include "platform/Helper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/Shell.h"
#include "platform/TextStream.h"

namespace fw {

namespace {

std::map<std::string, std::filesystem::path>& chosenPrograms() {
  static std::map<std::string, std::filesystem::path> programs;
  return programs;
}

}  // namespace

void setHelperProgram(const std::string& name, const std::filesystem::path& program) {
  chosenPrograms()[name] = program;
}

std::filesystem::path helperProgram(const std::string& name) {
  if (const auto it = chosenPrograms().find(name); it != chosenPrograms().end() && !it->second.empty())
    return it->second;
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path() / name;
}

bool helperMayRead(const std::filesystem::path& file, std::string& why) {
  if (!file.is_absolute()) {
    why = "is not a file of this computer";
    return false;
  }
  const int fd = openToRead(file, &why);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool HelperChild::start(const std::vector<std::string>& argv, int handed, int& error) {
  stop();
  answer_.clear();
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) {
    error = errno;
    return false;
  }
  // Its errors (a sanitizer's report in a test build) go where the program's go.
  pid_ = spawnProgram(argv, -1, pipe[1], STDERR_FILENO, error, handed);
  ::close(pipe[1]);
  out_ = pipe[0];
  return pid_ > 0;
}

bool HelperChild::finished(int waitMs) {
  if (out_ >= 0) {
    pollfd look{out_, POLLIN, 0};
    if (::poll(&look, 1, waitMs) > 0) {
      char chunk[256];
      const ssize_t n = ::read(out_, chunk, sizeof chunk);
      if (n > 0 && answer_.size() < 4096) answer_.append(chunk, static_cast<size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        ::close(out_);
        out_ = -1;
      }
    }
    if (out_ >= 0) return false;
  }
  if (reap(WNOHANG)) return true;
  // Its output is closed but it runs on: wait as a look waits, rather than spin.
  if (waitMs > 0) ::poll(nullptr, 0, waitMs);
  return reap(WNOHANG);
}

void HelperChild::stop() {
  if (out_ >= 0) {
    ::close(out_);
    out_ = -1;
  }
  if (pid_ > 0) {
    // Reaped apart: one caught in a read the system does not break off would hold the caller (the
    // window's thread) until the read ends.
    stopProgram(pid_);
    status_ = -1;
    usage_ = {};
    pid_ = -1;
  }
}

bool HelperChild::endedWell() const { return pid_ <= 0 && WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }

bool HelperChild::reap(int flags) {
  if (pid_ <= 0) return true;
  int status = -1;
  rusage used{};
  if (!reapProgram(pid_, (flags & WNOHANG) == 0, &status, &used)) return false;
  status_ = status;
  usage_ = used;
  pid_ = -1;
  return true;
}

}  // namespace fw

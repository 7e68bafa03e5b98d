// The memory a text file read whole takes, in a process of its own: it reads FILE whole under the
// bound LIMIT (bytes) and prints the peak of its resident memory while it read, above what it held
// before, and how the read ended:
//   "<peak bytes> read <size>"  or  "<peak bytes> refused <why>"
// With GROW (bytes), the file is written while it is read: that many bytes are added to its end
// when its first piece is read, after its size was looked at. A GROW of -N cuts it to N bytes then.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/TextStream.h"

// It reads without a window, never as a long step.
fw::StepEnd fw::waitForStepApart(LongStep, WorkApart, const std::function<void()>&) { std::abort(); }

namespace {

const char* grownFile = nullptr;
size_t growBy = 0;
bool cut = false;  // cut to growBy bytes rather than grown by them

size_t statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::strtoull(line.c_str() + std::string(field).size(), nullptr, 10);
  return 0;
}

}  // namespace

// Every read of the program's own code comes here first (the link wraps read).
extern "C" ssize_t __real_read(int fd, void* buffer, size_t bytes);
extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t bytes) {
  struct stat target {}, grown {};
  if (growBy > 0 && ::fstat(fd, &target) == 0 && ::stat(grownFile, &grown) == 0 && target.st_ino == grown.st_ino &&
      target.st_dev == grown.st_dev) {
    if (cut) {
      if (::truncate(grownFile, static_cast<off_t>(growBy)) != 0) std::abort();
      growBy = 0;
      return __real_read(fd, buffer, bytes);
    }
    const int out = ::open(grownFile, O_WRONLY | O_APPEND | O_CLOEXEC);
    const std::string more(growBy, 'b');
    growBy = 0;
    if (out < 0 || ::write(out, more.data(), more.size()) != static_cast<ssize_t>(more.size())) std::abort();
    ::close(out);
  }
  return __real_read(fd, buffer, bytes);
}

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s file limit grow\n", argv[0]);
    return 2;
  }
  grownFile = argv[1];
  fw::setReadLimitBytes(std::strtoull(argv[2], nullptr, 10));
  cut = argv[3][0] == '-';
  growBy = std::strtoull(argv[3] + (cut ? 1 : 0), nullptr, 10);

  // The peak starts again from what is held now.
  if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", reset);
    std::fclose(reset);
  }
  const size_t before = statusKb("VmRSS:");
  std::string why;
  const std::optional<std::string> bytes = fw::readWholeFile(argv[1], &why);
  const size_t peak = (statusKb("VmHWM:") - before) * 1024;
  if (bytes)
    std::printf("%zu read %zu\n", peak, bytes->size());
  else
    std::printf("%zu refused %s\n", peak, why.c_str());
  return 0;
}

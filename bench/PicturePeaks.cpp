// Not a benchmark: what the hostile pictures of the tests cost at their peak, run by hand:
//   picture_peaks
// For each picture, in a fresh process of its own: the program's peak (VmHWM) growth and the picture
// helper's peak resident memory (wait4's ru_maxrss) as the program decodes it now; then, beside it,
// the peak growth of a process that decodes it with Qt's reader and converts it to RGBA, as the
// program once did on its own thread.
#include <QImage>
#include <QImageReader>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "platform/PictureDecoding.h"
#include "support/HostilePictures.h"
#include "support/TempFolder.h"

namespace {

namespace ts = testsupport;

long statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// The peak since the last reset: the kernel updates its high-water mark only as memory goes, so the
// memory held now counts too.
long peakKb() { return std::max(statusKb("VmHWM:"), statusKb("VmRSS:")); }

// Runs `work` in a child process and prints what it says.
void apart(const std::function<void()>& work) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    std::fflush(stdout);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace

int main() {
  fw::setPictureProgram(TESSARY_PICTURE_PROGRAM);
  const ts::TempFolder temp;
  const struct {
    const char* name;
    std::string bytes;
  } pictures[] = {
      {"progressive JPEG claiming 8192 x 8192", ts::progressiveJpegClaiming(8192, 8192)},
      {"GIF claiming 8192 x 8192", ts::gifClaiming(8192, 8192)},
      {"palette PNG of 8192 x 8192", ts::palettePng8192()},
      {"PNG of 16 bits a channel, 6000 x 6000", ts::deepPng(6000, 6000)},
      {"progressive CMYK JPEG claiming 8192 x 8192", ts::progressiveJpegClaiming(8192, 8192, 4)},
      {"ordinary JPEG of 1600 x 1200", ts::ordinaryPhoto("jpeg")},
      {"ordinary PNG of 1600 x 1200", ts::ordinaryPhoto("png")},
  };
  std::printf("%-44s %9s | %10s %10s %-9s | %10s %s\n", "", "file", "program", "helper", "outcome", "in-process",
              "(Qt, as before)");
  int n = 0;
  for (const auto& p : pictures) {
    const auto file = temp.write("picture" + std::to_string(n++), p.bytes);
    std::printf("%-44s %8zuB |", p.name, p.bytes.size());
    apart([&] {
      std::ofstream("/proc/self/clear_refs") << "5";
      const long before = statusKb("VmRSS:");
      const fw::PictureRead read = fw::readPicture(file, 60000);
      // Shown, the picture's pages come in once: counted here as the viewer's showing would.
      volatile unsigned char seen = 0;
      if (!read.picture.isNil())
        for (size_t i = 0; i < read.picture->rgba().size(); i += 4096) seen = read.picture->rgba()[i];
      rusage helper{};
      ::getrusage(RUSAGE_CHILDREN, &helper);
      static const char* const outcomes[] = {"decoded", "none", "damaged", "too large", "unreadable", "too long", "stopped"};
      std::printf(" %7ld MB %7ld MB %-9s |", (peakKb() - before) >> 10, helper.ru_maxrss >> 10,
                  outcomes[static_cast<int>(read.outcome)]);
      (void)seen;
    });
    apart([&] {
      std::ofstream("/proc/self/clear_refs") << "5";
      const long before = statusKb("VmRSS:");
      QImageReader reader(QString::fromStdString(file.string()));
      reader.setAllocationLimit(256);
      QImage image = reader.read();
      image.convertTo(QImage::Format_RGBA8888);
      std::printf(" %7ld MB %s\n", (peakKb() - before) >> 10, image.isNull() ? "(refused)" : "");
    });
  }
  return 0;
}

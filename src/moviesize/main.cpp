// tessary-movie-size: prints the size of the picture a movie file shows, for Tessary, which runs it
// as a child of its own and kills it when it takes too long. The movie reader (MediaInfoLib) can
// spin for ever or crash on a crafted file; here that costs only this short-lived process, never the
// program with the person's unsaved work.
//
// Usage: tessary-movie-size FILE (an absolute path). Prints one line and ends with status 0:
//   "WIDTH HEIGHT"  the picture as shown (a movie turned a quarter has its sides swapped);
//                   "0 0" for a movie with sound alone. Numbers as the file states them, unchecked.
//   "none"          no movie the reader recognises.
// Any other status or output means the file could not be read.
//
// Before it opens the file it bounds itself (platform/HelperLimits.h): 128 MB of data, 10 s of
// processor time, no file written. MediaInfoLib grew to 400-800 MB on small crafted movies; an
// ordinary movie's tables take 10 to 20 MB.
#include <MediaInfo/MediaInfo.h>
#include <fcntl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/HelperLimits.h"

namespace {

using MediaInfoLib::MediaInfo;
using MediaInfoLib::String;

// Plain ASCII only: MediaInfoLib is built for wide characters, and names are handed to it as such.
String wide(const std::string& ascii) { return String(ascii.begin(), ascii.end()); }

double number(MediaInfo& info, const char* name) {
  const String text = info.Get(MediaInfoLib::Stream_Video, 0, wide(name));
  std::string digits;
  for (wchar_t c : text) {
    if (c > 0x7f) break;
    digits.push_back(static_cast<char>(c));
  }
  const double value = std::strtod(digits.c_str(), nullptr);
  return std::isfinite(value) ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] != '/') {
    std::fputs("usage: tessary-movie-size /absolute/path/of/a/movie\n", stderr);
    return 2;
  }
  if (!fw::limitThisHelper(fw::kMovieHelperLimits)) {
    std::perror("tessary-movie-size: cannot limit itself");
    return 1;
  }
  // The reader gets the file by a name of this process's own: a file's name is bytes, which need be
  // no text the reader could convert back, and it also takes addresses of the net, which this is not.
  const int fd = ::open(argv[1], O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  MediaInfo info;
  // Open answers yes for nearly any file; what counts is whether it recognised a format with a
  // picture or sound in it.
  if (info.Open(wide("/proc/self/fd/" + std::to_string(fd))) == 0) {
    std::puts("none");
    return 0;
  }
  if (info.Count_Get(MediaInfoLib::Stream_Video) > 0) {
    double width = number(info, "Width");
    double height = number(info, "Height");
    const double turn = std::fmod(std::fabs(number(info, "Rotation")), 180.0);
    if (width > 0 && height > 0) {
      if (std::fabs(turn - 90.0) < 1.0) std::swap(width, height);
      std::printf("%.0f %.0f\n", width, height);
    } else {
      std::puts("none");
    }
  } else if (info.Count_Get(MediaInfoLib::Stream_Audio) > 0) {
    std::puts("0 0");
  } else {
    std::puts("none");
  }
  info.Close();
  return std::fflush(stdout) == 0 ? 0 : 1;
}

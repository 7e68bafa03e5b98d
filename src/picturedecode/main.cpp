// tessary-decode-picture: decodes one picture file for Tessary, which runs it as a child of its own
// and kills it when the person stops the wait or it takes too long. A stranger's picture can make a
// decoder allocate far more than the picture (a progressive JPEG's coefficients, a palette picture
// converted) or take long; here that costs only this short-lived process, under limits it sets
// itself before it opens the file (platform/HelperLimits.h): 704 MB of data, 20 s of processor time,
// no file larger than 64 megapixels as RGBA. Memory that runs out anywhere in it is answered as a
// picture too large to decode, never as a crash.
//
// Usage: tessary-decode-picture FILE (an absolute path), with descriptor 3 an empty memory file that
// the program made. On success the memory file holds the picture as 8-bit RGBA rows, top row first,
// width x height x 4 bytes, turned as a JPEG's EXIF orientation says, as browsers show it: WIDTH and
// HEIGHT are the sides as shown. JPEG and PNG are decoded by their libraries straight into the
// memory file, turned as the rows are written; GIF by Qt's reader (picturedecode/Decoders.h).
// Prints one line and ends with status 0:
//   "picture WIDTH HEIGHT"  decoded;
//   "large WIDTH HEIGHT"    a picture of that size, more than the program shows or more than this
//                           process may take to decode;
//   "damaged"               a JPEG, GIF or PNG whose pixels cannot be decoded;
//   "none"                  no JPEG, GIF or PNG picture.
// Any other status or output means the file could not be read.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include "picturedecode/Decoders.h"
#include "picturedecode/PixelSink.h"
#include "platform/HelperLimits.h"
#include "platform/PictureHeader.h"

namespace picturedecode {

namespace {
// The size being decoded, for a refusal said from where memory ran out.
int decodingWidth = 0, decodingHeight = 0;
}  // namespace

void sizeKnown(int shownWidth, int shownHeight) {
  decodingWidth = shownWidth;
  decodingHeight = shownHeight;
}

void refuseAsTooLarge() {
  std::printf("large %d %d\n", decodingWidth, decodingHeight);
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace picturedecode

namespace {

using picturedecode::Outcome;

constexpr int kPixels = 3;  // the memory file the program hands over

// Memory that runs out in an allocation of this program's, or thrown from Qt's (which says so only by
// throwing) through code that lets nothing pass, ends up here.
[[noreturn]] void onTerminate() {
  if (const std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      picturedecode::refuseAsTooLarge();
    } catch (...) {
    }
  }
  std::abort();
}

int answer(const char* text) {
  std::puts(text);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer (the tests' build) an allocation past the data limit is answered as it is
// without it, with nothing, rather than ended as the sanitizer's own error; and what is freed is kept
// back from reuse (to catch a use after it) up to 16 MB rather than 256, which would count against
// the limit.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:quarantine_size_mb=16"; }
#endif

namespace {

int decode(int argc, char** argv) {
  if (argc != 2 || argv[1][0] != '/') {
    std::fputs("usage: tessary-decode-picture /absolute/path/of/a/picture (with the memory file as descriptor 3)\n",
               stderr);
    return 2;
  }
  if (!fw::limitThisHelper(fw::kPictureHelperLimits)) {
    std::perror("tessary-decode-picture: cannot limit itself");
    return 1;
  }
  // The memory file, which takes seals where no file the helper opens could.
  if (::fcntl(kPixels, F_GET_SEALS) < 0) {
    std::fputs("tessary-decode-picture: descriptor 3 is no memory file\n", stderr);
    return 2;
  }
  // No pipe or device: a file of this machine, by its bytes, as the program opens every file.
  const int fd = ::open(argv[1], O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  // Only the three formats the program speaks of are decoded, whatever the file's name and
  // whatever image plug-ins the machine has: told by the file's first bytes before any decoder
  // sees it, and the decoder of that format named, so that no other parses the file.
  unsigned char first[fw::kPictureSignatureBytes] = {};
  const ssize_t got = ::pread(fd, first, sizeof first, 0);
  const fw::PictureFormat format = fw::pictureFormatOf({first, got > 0 ? size_t(got) : 0});
  if (format == fw::PictureFormat::Unknown) return answer("none");
  // The program's own reading of the header gives the orientation, so that the picture is turned
  // as the size the program reads says, and the size to tell should memory run out early.
  const std::optional<fw::PictureHeader> header = fw::pictureHeaderOf(fd);
  const int orientation = header && format == fw::PictureFormat::Jpeg ? header->orientation : 1;
  if (header) picturedecode::sizeKnown(header->shown().width, header->shown().height);

  picturedecode::PixelSink sink(kPixels);
  Outcome outcome;
  switch (format) {
    case fw::PictureFormat::Jpeg:
      outcome = picturedecode::decodeJpeg(fd, sink, orientation, fw::kPictureHelperLimits.dataBytes);
      break;
    case fw::PictureFormat::Png:
      outcome = picturedecode::decodePng(fd, sink);
      break;
    default:
      outcome = picturedecode::decodeGif(fd, sink);
      break;
  }
  switch (outcome.kind) {
    case Outcome::Kind::Decoded:
      std::printf("picture %d %d\n", outcome.width, outcome.height);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Outcome::Kind::TooLarge:
      if (outcome.width > 0 && outcome.height > 0) picturedecode::sizeKnown(outcome.width, outcome.height);
      picturedecode::refuseAsTooLarge();
    case Outcome::Kind::Damaged:
      return answer("damaged");
    case Outcome::Kind::Unreadable:
      break;
  }
  std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(outcome.error != 0 ? outcome.error : EIO));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Memory that runs out is a picture too large to decode, wherever it runs out: in an allocation
  // of this program's, thrown from Qt's (which says so only by throwing), or escaping through code
  // that lets no exception pass.
  std::set_new_handler(picturedecode::refuseAsTooLarge);
  std::set_terminate(onTerminate);
  try {
    return decode(argc, argv);
  } catch (const std::bad_alloc&) {
    picturedecode::refuseAsTooLarge();
  }
}

// tessary-decode-picture: decodes one picture file for Tessary, which runs it as a child of its own
// and kills it when the person stops the wait or it takes too long. A stranger's picture can make a
// decoder allocate far more than the picture (a progressive JPEG's coefficients, a palette picture
// converted) or take long; here that costs only this short-lived process, under limits it sets
// itself before it opens the file (platform/HelperLimits.h): 704 MB of data, 20 s of processor time,
// no file larger than 64 megapixels as RGBA.
//
// Usage: tessary-decode-picture FILE (an absolute path), with descriptor 3 an empty memory file that
// the program made. On success the memory file holds the picture as 8-bit RGBA rows, top row first,
// width x height x 4 bytes. Prints one line and ends with status 0:
//   "picture WIDTH HEIGHT"  decoded;
//   "large WIDTH HEIGHT"    a picture of that size, more than the program shows or more than this
//                           process may take to decode;
//   "damaged"               a JPEG, GIF or PNG whose pixels cannot be decoded;
//   "none"                  no JPEG, GIF or PNG picture.
// Any other status or output means the file could not be read.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <new>

#include "platform/HelperLimits.h"
#include "platform/Picture.h"
#include "platform/PictureHeader.h"

namespace {

constexpr int kPixels = 3;  // the memory file the program hands over

// The size being decoded, for a refusal said from where memory ran out.
int decodingWidth = 0, decodingHeight = 0;
bool memoryRanOut = false;

[[noreturn]] void refuseAsTooLarge() {
  std::printf("large %d %d\n", decodingWidth, decodingHeight);
  std::fflush(stdout);
  std::_Exit(0);
}

// The decoders say when memory ran out only in their warnings (libjpeg's "Insufficient memory",
// Qt's "out of memory"); any other warning of theirs is no business of the program's.
void watchMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.contains(QLatin1String("memory"), Qt::CaseInsensitive)) memoryRanOut = true;
  if (type == QtFatalMsg) {
    if (memoryRanOut) refuseAsTooLarge();
    std::abort();
  }
}

int answer(const char* text) {
  std::puts(text);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// The decoded image into the memory file as RGBA, a band of rows at a time: no second image of the
// whole picture is ever made, and a band of at most 64K pixels is converted on this thread alone (Qt
// gives a larger conversion to a thread per processor core, each with a stack of 8 MB of data).
bool writeRgba(const QImage& image, int out) {
  const int w = image.width(), h = image.height();
  const size_t row = size_t(w) * 4;
  if (::ftruncate(out, static_cast<off_t>(row * size_t(h))) != 0) return false;
  const int band = std::max(1, (1 << 16) / w);
  for (int top = 0; top < h; top += band) {
    const int rows = std::min(band, h - top);
    QImage part(image.constScanLine(top), w, rows, image.bytesPerLine(), image.format());
    part.setColorTable(image.colorTable());
    const QImage rgba = part.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull() || size_t(rgba.bytesPerLine()) != row) return false;
    const size_t bytes = row * size_t(rows);
    size_t done = 0;
    while (done < bytes) {
      const ssize_t n = ::pwrite(out, rgba.constBits() + done, bytes - done, static_cast<off_t>(row * size_t(top) + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      done += size_t(n);
    }
  }
  return true;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer (the tests' build) an allocation past the data limit is answered as it is
// without it, with nothing, rather than ended as the sanitizer's own error; and what is freed is kept
// back from reuse (to catch a use after it) up to 16 MB rather than 256, which would count against
// the limit as the bands of a large picture pass through.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1:quarantine_size_mb=16"; }
#endif

int main(int argc, char** argv) {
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
  const char* decoder = format == fw::PictureFormat::Png    ? "png"
                        : format == fw::PictureFormat::Jpeg ? "jpeg"
                        : format == fw::PictureFormat::Gif  ? "gif"
                                                            : nullptr;
  if (!decoder) return answer("none");

  QFile device;
  if (!device.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(device.errorString()));
    return 1;
  }
  qInstallMessageHandler(watchMessages);
  std::set_new_handler(refuseAsTooLarge);
  QImageReader reader(&device, decoder);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  // This process's own limit is what bounds the decoding; Qt's, which counts only its image, would
  // refuse a 16-bit picture of 36 megapixels (8 bytes a pixel) that decodes well within it.
  reader.setAllocationLimit(static_cast<int>(fw::kPictureHelperLimits.dataBytes >> 20));
  const QSize size = reader.size();
  if (!size.isValid()) return answer("none");
  decodingWidth = size.width();
  decodingHeight = size.height();
  if (int64_t(size.width()) * size.height() > fw::kMostPicturePixels) refuseAsTooLarge();

  QImage image;
  errno = 0;
  const bool read = reader.read(&image);
  // The decoders fail alike on damaged data and on memory they could not get; a failed allocation
  // leaves ENOMEM behind, or a warning.
  if (!read || image.isNull()) {
    if (memoryRanOut || errno == ENOMEM) refuseAsTooLarge();
    return answer("damaged");
  }
  // What was decoded is what counts from here on, should it differ from what the header said.
  decodingWidth = image.width();
  decodingHeight = image.height();
  if (int64_t(image.width()) * image.height() > fw::kMostPicturePixels) refuseAsTooLarge();
  if (!writeRgba(image, kPixels)) {
    if (errno == EFBIG || errno == ENOMEM || memoryRanOut) refuseAsTooLarge();
    std::perror("tessary-decode-picture: the pixels could not be handed over");
    return 1;
  }
  std::printf("picture %d %d\n", image.width(), image.height());
  return std::fflush(stdout) == 0 ? 0 : 1;
}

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
// HEIGHT are the sides as shown. Prints one line and ends with status 0:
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
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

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

// Qt says that memory ran out by throwing std::bad_alloc from wherever it was; one that escapes
// through code that lets nothing pass ends up here.
[[noreturn]] void onTerminate() {
  if (const std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      refuseAsTooLarge();
    } catch (...) {
    }
  }
  std::abort();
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

uint32_t bigEndian32(const unsigned char* b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// A PNG as the decoder is given it: the file's chunks in their order, less its texts (tEXt, zTXt,
// iTXt). They hold nothing the program shows, and a decoder unpacks every compressed one whole
// before it gives even the size: a file of a few hundred KB unpacks to gigabytes. The file is read
// once, front to back, a block at a time; a dropped chunk is stepped over by its length. The first
// chunk is always kept, so that a file is never made valid by what is dropped.
class PngWithoutTexts : public QIODevice {
public:
  explicit PngWithoutTexts(int fd) : fd_(fd) {}
  bool isSequential() const override { return true; }

protected:
  qint64 readData(char* data, qint64 most) override {
    qint64 given = 0;
    while (given < most) {
      if (at_ == keepUntil_) {
        unsigned char head[8];  // the chunk's length and type
        const size_t got = bytes(at_, sizeof head, head);
        if (got < sizeof head) {
          keepUntil_ = at_ + got;  // a cut chunk goes as it is, for the decoder to find cut
        } else {
          const uint64_t chunk = 12 + uint64_t(bigEndian32(head));  // length, type, data, CRC
          if (!firstChunk_ && isText(head + 4)) {
            at_ += chunk;
            keepUntil_ = at_;
            continue;
          }
          firstChunk_ = false;
          keepUntil_ = at_ + chunk;
        }
      }
      const size_t want = size_t(std::min<uint64_t>(uint64_t(most - given), keepUntil_ - at_));
      const size_t got = bytes(at_, want, reinterpret_cast<unsigned char*>(data) + given);
      if (failed_) return given > 0 ? given : -1;
      if (got == 0) break;  // the file's end
      at_ += got;
      given += qint64(got);
    }
    return given;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

private:
  static bool isText(const unsigned char* type) {
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iTXt", 4) == 0;
  }

  // Up to `n` bytes of the file from `at`, through a block read ahead; fewer at its end.
  size_t bytes(uint64_t at, size_t n, unsigned char* out) {
    size_t done = 0;
    while (done < n) {
      const uint64_t want = at + done;
      if (want < blockStart_ || want >= blockStart_ + blockHave_) {
        blockStart_ = want;
        blockHave_ = 0;
        for (;;) {
          const ssize_t r = ::pread(fd_, block_, sizeof block_, static_cast<off_t>(want));
          if (r < 0 && errno == EINTR) continue;
          if (r < 0) failed_ = true;
          if (r > 0) blockHave_ = size_t(r);
          break;
        }
        if (blockHave_ == 0) break;
      }
      const size_t take = size_t(std::min<uint64_t>(n - done, blockStart_ + blockHave_ - want));
      std::memcpy(out + done, block_ + (want - blockStart_), take);
      done += take;
    }
    return done;
  }

  int fd_;
  uint64_t at_ = 0;
  uint64_t keepUntil_ = 8;  // the signature, then each chunk that is kept
  bool firstChunk_ = true;
  bool failed_ = false;
  unsigned char block_[1 << 16];
  uint64_t blockStart_ = 0;
  size_t blockHave_ = 0;
};

// Where the stored pixel (x, y) of a w x h picture goes when it is shown turned as `orientation`
// says: at origin + x * perX + y * perY, in pixels of the shown picture, rows top first.
struct Turn {
  int64_t origin, perX, perY;
};
Turn turnFor(int orientation, int64_t w, int64_t h) {
  const int64_t shownWidth = fw::turnsOnItsSide(orientation) ? h : w;
  switch (orientation) {
    case 2: return {w - 1, -1, shownWidth};                             // mirrored left to right
    case 3: return {(h - 1) * shownWidth + w - 1, -1, -shownWidth};     // turned half round
    case 4: return {(h - 1) * shownWidth, 1, -shownWidth};              // mirrored top to bottom
    case 5: return {0, shownWidth, 1};                                  // (x, y) shown at (y, x)
    case 6: return {h - 1, shownWidth, -1};                             // a quarter clockwise
    case 7: return {(w - 1) * shownWidth + h - 1, -shownWidth, -1};     // about the other diagonal
    case 8: return {(w - 1) * shownWidth, -shownWidth, 1};              // a quarter anticlockwise
    default: return {0, 1, shownWidth};
  }
}

// The decoded image into the memory file as RGBA, turned as `orientation` says, a band of rows at a
// time: no second image of the whole picture is ever made (the memory file, mapped here, is the one
// the program shows), and a band of at most 64K pixels is converted on this thread alone (Qt gives a
// larger conversion to a thread per processor core, each with a stack of 8 MB of data).
bool writeRgba(const QImage& image, int out, int orientation) {
  const int w = image.width(), h = image.height();
  const size_t row = size_t(w) * 4, bytes = row * size_t(h);
  if (::ftruncate(out, static_cast<off_t>(bytes)) != 0) return false;
  void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, out, 0);
  if (mapped == MAP_FAILED) return false;
  unsigned char* const shown = static_cast<unsigned char*>(mapped);
  const Turn turn = turnFor(orientation, w, h);
  const int band = std::max(1, (1 << 16) / w);
  bool written = true;
  for (int top = 0; top < h && written; top += band) {
    const int rows = std::min(band, h - top);
    QImage part(image.constScanLine(top), w, rows, image.bytesPerLine(), image.format());
    part.setColorTable(image.colorTable());
    const QImage rgba = part.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull() || size_t(rgba.bytesPerLine()) != row) {
      written = false;
      break;
    }
    if (turn.perX == 1) {
      for (int r = 0; r < rows; ++r) std::memcpy(shown + (turn.origin + (top + r) * turn.perY) * 4, rgba.constScanLine(r), row);
    } else if (!fw::turnsOnItsSide(orientation)) {
      for (int r = 0; r < rows; ++r) {
        const unsigned char* from = rgba.constScanLine(r);
        int64_t to = turn.origin + (top + r) * turn.perY;
        for (int x = 0; x < w; ++x, to += turn.perX) std::memcpy(shown + to * 4, from + size_t(x) * 4, 4);
      }
    } else {
      // A column of the band lands as a run along a row of the picture shown: written run by run,
      // each run's memory at hand once rather than once a row.
      for (int x = 0; x < w; ++x) {
        int64_t to = turn.origin + x * turn.perX + top * turn.perY;
        for (int r = 0; r < rows; ++r, to += turn.perY) std::memcpy(shown + to * 4, rgba.constScanLine(r) + size_t(x) * 4, 4);
      }
    }
  }
  ::munmap(mapped, bytes);
  return written;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer (the tests' build) an allocation past the data limit is answered as it is
// without it, with nothing, rather than ended as the sanitizer's own error; and what is freed is kept
// back from reuse (to catch a use after it) up to 16 MB rather than 256, which would count against
// the limit as the bands of a large picture pass through.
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
  const char* decoder = format == fw::PictureFormat::Png    ? "png"
                        : format == fw::PictureFormat::Jpeg ? "jpeg"
                        : format == fw::PictureFormat::Gif  ? "gif"
                                                            : nullptr;
  if (!decoder) return answer("none");
  // The program's own reading of the header gives the orientation, so that the picture is turned
  // as the size the program reads says, and the size to tell should memory run out early.
  const std::optional<fw::PictureHeader> header = fw::pictureHeaderOf(fd);
  const int orientation = header ? header->orientation : 1;
  if (header) {
    decodingWidth = header->shown().width;
    decodingHeight = header->shown().height;
  }

  QFile file;
  PngWithoutTexts png(fd);
  QIODevice& device = format == fw::PictureFormat::Png ? static_cast<QIODevice&>(png) : file;
  if (format == fw::PictureFormat::Png ? !png.open(QIODevice::ReadOnly)
                                       : !file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(device.errorString()));
    return 1;
  }
  qInstallMessageHandler(watchMessages);
  QImageReader reader(&device, decoder);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  // The turn is made here, once, as the header read says: never by the decoder too, whatever its
  // default.
  reader.setAutoTransform(false);
  // This process's own limit is what bounds the decoding; Qt's, which counts only its image, would
  // refuse a 16-bit picture of 36 megapixels (8 bytes a pixel) that decodes well within it.
  reader.setAllocationLimit(static_cast<int>(fw::kPictureHelperLimits.dataBytes >> 20));
  const QSize size = reader.size();
  // The signature named the format: a file of it whose size the decoder cannot read is damaged.
  if (!size.isValid()) {
    if (memoryRanOut && decodingWidth > 0) refuseAsTooLarge();
    return answer("damaged");
  }
  const bool onItsSide = fw::turnsOnItsSide(orientation);
  decodingWidth = onItsSide ? size.height() : size.width();
  decodingHeight = onItsSide ? size.width() : size.height();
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
  decodingWidth = onItsSide ? image.height() : image.width();
  decodingHeight = onItsSide ? image.width() : image.height();
  if (int64_t(image.width()) * image.height() > fw::kMostPicturePixels) refuseAsTooLarge();
  if (!writeRgba(image, kPixels, orientation)) {
    if (errno == EFBIG || errno == ENOMEM || memoryRanOut) refuseAsTooLarge();
    std::perror("tessary-decode-picture: the pixels could not be handed over");
    return 1;
  }
  std::printf("picture %d %d\n", decodingWidth, decodingHeight);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Memory that runs out is a picture too large to decode, wherever it runs out: in an allocation
  // of this program's, thrown from Qt's (which says so only by throwing), or escaping through code
  // that lets no exception pass.
  std::set_new_handler(refuseAsTooLarge);
  std::set_terminate(onTerminate);
  try {
    return decode(argc, argv);
  } catch (const std::bad_alloc&) {
    refuseAsTooLarge();
  }
}

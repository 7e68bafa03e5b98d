#include "platform/PictureHeader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/TextStream.h"

namespace fw {

namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The file read a small piece at a time, where the parser looks. What it reads on byte after byte is
// bounded by a number of pieces; where the parser steps by a length, nothing in between is read, and
// the parser bounds its steps itself. How far the file goes is what reading finds, not what the file
// system said of it when it was opened: a read past the end simply gives nothing.
class HeaderBytes {
public:
  explicit HeaderBytes(int fd) : fd_(fd) {}

  enum class Stop { None, Ended, TooDeep, Failed };

  // The byte at `at`; false when there is none (stop() says why).
  bool at(uint64_t at, unsigned char& byte) {
    if (!holds(at) && !load(at, true)) return false;
    byte = piece_[at - start_];
    return true;
  }
  // `n` bytes from `at`, n at most a few.
  bool at(uint64_t at, size_t n, unsigned char* bytes) {
    for (size_t i = 0; i < n; ++i)
      if (!this->at(at + i, bytes[i])) return false;
    return true;
  }
  // The parser stepped over what lies before `at` by a length: a piece is read there, which costs
  // nothing of the bound on what is read through. False at the file's end (or on a failed read).
  bool stepTo(uint64_t at) { return holds(at) || load(at, false); }
  // Up to `n` bytes from `at` into `out`, read there and then (the one segment of EXIF, a
  // segment's first bytes): how many there are, fewer at the file's end; 0 also on a failed read.
  size_t copy(uint64_t at, size_t n, unsigned char* out) {
    size_t got = 0;
    while (got < n && at + got < end_) {
      const ssize_t r = ::pread(fd_, out + got, n - got, static_cast<off_t>(at + got));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        error_ = errno;
        fail(Stop::Failed);
        return 0;
      }
      if (r == 0) {
        end_ = at + got;
        break;
      }
      got += static_cast<size_t>(r);
    }
    return got;
  }
  // Where the first byte `is` (or, with `is` false, the first byte not) `value` lies from `from`
  // on, a piece at a time: junk and fill bytes between a JPEG's segments are stepped over in bulk.
  bool find(uint64_t from, unsigned char value, bool is, uint64_t& found) {
    for (uint64_t at = from;;) {
      if (!holds(at) && !load(at, true)) return false;
      const unsigned char* begin = piece_ + (at - start_);
      const unsigned char* end = piece_ + have_;
      const unsigned char* hit = is ? static_cast<const unsigned char*>(std::memchr(begin, value, size_t(end - begin)))
                                    : firstNot(begin, end, value);
      if (hit && hit != end) {
        found = start_ + uint64_t(hit - piece_);
        return true;
      }
      at = start_ + have_;
    }
  }

  Stop stop() const { return stop_; }
  int error() const { return error_; }

private:
  // A run of one byte value, gone through eight bytes at a time.
  static const unsigned char* firstNot(const unsigned char* p, const unsigned char* end, unsigned char value) {
    const uint64_t run = 0x0101010101010101ull * value;
    for (uint64_t eight; end - p >= 8; p += 8) {
      std::memcpy(&eight, p, 8);
      if (eight != run) break;
    }
    while (p != end && *p == value) ++p;
    return p;
  }

  bool holds(uint64_t at) const { return at >= start_ && at - start_ < have_; }

  // A piece from `at`; `readOn` counts it against the bound of pieces read through.
  bool load(uint64_t at, bool readOn) {
    if (at >= end_) return fail(Stop::Ended);
    if (readOn) {
      if (loads_ == kMostHeaderPieces) return fail(Stop::TooDeep);
      ++loads_;
    }
    start_ = at;
    have_ = 0;
    while (have_ < sizeof piece_) {
      const ssize_t n = ::pread(fd_, piece_ + have_, sizeof piece_ - have_, static_cast<off_t>(at + have_));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error_ = errno;
        return fail(Stop::Failed);
      }
      if (n == 0) {
        // The file's end: nothing lies past it.
        end_ = at + have_;
        break;
      }
      have_ += static_cast<size_t>(n);
    }
    return have_ > 0 || fail(Stop::Ended);
  }
  bool fail(Stop why) {
    stop_ = why;
    return false;
  }

  int fd_;
  unsigned char piece_[kHeaderPieceBytes];
  uint64_t start_ = 0;
  size_t have_ = 0;
  uint64_t end_ = UINT64_MAX;
  int loads_ = 0;
  Stop stop_ = Stop::None;
  int error_ = 0;
};

uint32_t bigEndian32(const unsigned char* b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
int bigEndian16(const unsigned char* b) { return b[0] << 8 | b[1]; }
int littleEndian16(const unsigned char* b) { return b[0] | b[1] << 8; }
uint32_t littleEndian32(const unsigned char* b) {
  return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

const char* nameOf(PictureFormat format) {
  switch (format) {
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Unknown: break;
  }
  return "";
}

// Why a file of a known kind gives no size, said as the end of a sentence about the file.
struct Refusal {
  PictureFormat format;
  std::string& why;

  std::nullopt_t damaged(const std::string& detail) const {
    why = std::string("is a damaged ") + nameOf(format) + " picture: " + detail;
    return std::nullopt;
  }
  std::nullopt_t claims(int64_t width, int64_t height) const {
    return damaged("it claims a size of " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
  }
  std::nullopt_t noSizeWhereOneBelongs() const { return damaged("it gives no size where one belongs"); }
  std::nullopt_t tooDeep() const {
    why = std::string("is a ") + nameOf(format) + " picture whose size lies too deep in the file to be looked for";
    return std::nullopt;
  }
  // The reader stopped before the size was found.
  std::nullopt_t stopped(const HeaderBytes& bytes) const {
    switch (bytes.stop()) {
      case HeaderBytes::Stop::Failed:
        why = "cannot be read (" + std::generic_category().message(bytes.error()) + ")";
        return std::nullopt;
      case HeaderBytes::Stop::TooDeep: return tooDeep();
      case HeaderBytes::Stop::Ended:
      case HeaderBytes::Stop::None: break;
    }
    return damaged("it ends before it gives its size");
  }
};

std::optional<PictureSize> sized(const Refusal& refusal, int64_t width, int64_t height) {
  // A PNG's sides may be up to 2^31 - 1; JPEG's and GIF's are 16-bit. Zero is no picture.
  if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX) return refusal.claims(width, height);
  return PictureSize{static_cast<int>(width), static_cast<int>(height)};
}

// The first chunk must be IHDR, 13 bytes, width and height first.
std::optional<PictureSize> pngSize(HeaderBytes& bytes, const Refusal& refusal) {
  unsigned char head[16];
  if (!bytes.at(8, sizeof head, head)) return refusal.stopped(bytes);
  if (bigEndian32(head) != 13 || std::memcmp(head + 4, "IHDR", 4) != 0) return refusal.noSizeWhereOneBelongs();
  return sized(refusal, bigEndian32(head + 8), bigEndian32(head + 12));
}

bool isStartOfFrame(unsigned char marker) {
  // SOF0..SOF15; C4, C8 and CC in that range are DHT, JPG and DAC.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The orientation an EXIF segment's content gives ("Exif", two zeros, then a TIFF header and its
// directories), read as browsers read it: the tag 0x112 of the first directory, one SHORT of 1 to 8.
// Anything else, or an offset or count that leads outside the segment, gives 1; no link to another
// directory is followed, so nothing can lead round in a loop.
int exifOrientation(const unsigned char* exif, size_t size) {
  constexpr size_t kSignature = 6, kTiffHeader = 8, kEntry = 12;
  if (size < kSignature + kTiffHeader) return 1;
  const unsigned char* tiff = exif + kSignature;
  const size_t n = size - kSignature;
  bool big = false;
  if (std::memcmp(tiff, "MM\0*", 4) == 0)
    big = true;
  else if (std::memcmp(tiff, "II*\0", 4) != 0)
    return 1;
  const auto u16 = [&](size_t at) { return big ? bigEndian16(tiff + at) : littleEndian16(tiff + at); };
  const auto u32 = [&](size_t at) { return big ? bigEndian32(tiff + at) : littleEndian32(tiff + at); };
  const uint64_t directory = u32(4);
  if (directory < kTiffHeader || directory + 2 > n) return 1;
  const size_t entries = size_t(u16(size_t(directory)));
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = size_t(directory) + 2 + kEntry * i;
    if (entry + kEntry > n) break;
    if (u16(entry) != 0x0112) continue;
    // Of type SHORT (3), one of it, its value first in the entry's four bytes.
    if (u16(entry + 2) != 3 || u32(entry + 4) != 1) return 1;
    const int value = u16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

// The segments after SOI are stepped over by their lengths until a start-of-frame. As the usual
// decoder does, bytes that are no marker between segments are skipped, and so are fill bytes. The
// first APP1 segment of EXIF before the frame gives the orientation.
std::optional<PictureSize> jpegSize(HeaderBytes& bytes, const Refusal& refusal, int& orientation) {
  uint64_t at = 2;
  bool exifSeen = false;
  for (int segments = 0;; ++segments) {
    if (segments == kMostJpegSegments) return refusal.tooDeep();
    uint64_t ff = 0, marker = 0;
    if (!bytes.stepTo(at) || !bytes.find(at, 0xFF, true, ff) || !bytes.find(ff, 0xFF, false, marker))
      return refusal.stopped(bytes);
    unsigned char code = 0;
    bytes.at(marker, code);
    at = marker + 1;
    // FF 00 is a byte of data, not a marker; RSTn and TEM stand alone.
    if (code == 0x00 || (code >= 0xD0 && code <= 0xD7) || code == 0x01) continue;
    // A picture's data, its end or a second start before any frame: there is no size to come.
    if (code == 0xD8 || code == 0xD9 || code == 0xDA) return refusal.noSizeWhereOneBelongs();
    unsigned char length[2];
    if (!bytes.at(at, 2, length)) return refusal.stopped(bytes);
    const int contentBytes = bigEndian16(length) - 2;
    if (contentBytes < 0) return refusal.noSizeWhereOneBelongs();
    if (isStartOfFrame(code)) {
      // Length, precision, height, width.
      unsigned char frame[5];
      if (contentBytes < int(sizeof frame)) return refusal.noSizeWhereOneBelongs();
      if (!bytes.at(at + 2, sizeof frame, frame)) return refusal.stopped(bytes);
      return sized(refusal, bigEndian16(frame + 3), bigEndian16(frame + 1));
    }
    if (code == 0xE1 && !exifSeen) {
      // Its first bytes say whether it is EXIF (or XMP, of which phones put megabytes here); only
      // then is it read, once, and never more than the 64 KB a segment holds.
      unsigned char signature[6];
      if (contentBytes >= int(sizeof signature) && bytes.copy(at + 2, sizeof signature, signature) == sizeof signature &&
          std::memcmp(signature, "Exif\0\0", sizeof signature) == 0) {
        exifSeen = true;
        std::vector<unsigned char> content(static_cast<size_t>(contentBytes));
        content.resize(bytes.copy(at + 2, content.size(), content.data()));
        orientation = exifOrientation(content.data(), content.size());
      }
      if (bytes.stop() == HeaderBytes::Stop::Failed) return refusal.stopped(bytes);
    }
    at += uint64_t(bigEndian16(length));
  }
}

// The logical screen is the picture's size. A screen of 0 on a side takes that side from the
// first image, left + width or top + height, as decoders do.
std::optional<PictureSize> gifSize(HeaderBytes& bytes, const Refusal& refusal) {
  unsigned char screen[5];
  if (!bytes.at(6, sizeof screen, screen)) return refusal.stopped(bytes);
  int width = littleEndian16(screen), height = littleEndian16(screen + 2);
  if (width > 0 && height > 0) return PictureSize{width, height};
  uint64_t at = 13;
  if (screen[4] & 0x80) at += 3 * (uint64_t(2) << (screen[4] & 7));  // the global colour table
  for (;;) {
    unsigned char introducer = 0;
    if (!bytes.at(at++, introducer)) return refusal.stopped(bytes);
    if (introducer == ',') {
      unsigned char image[8];  // left, top, width, height
      if (!bytes.at(at, sizeof image, image)) return refusal.stopped(bytes);
      if (width == 0) width = littleEndian16(image) + littleEndian16(image + 4);
      if (height == 0) height = littleEndian16(image + 2) + littleEndian16(image + 6);
      return sized(refusal, width, height);
    }
    // The trailer, or what no GIF holds: no image comes to give the size.
    if (introducer != '!') return refusal.claims(width, height);
    // An extension: its label, then blocks of data, each after its length, until one of 0.
    ++at;
    for (unsigned char length = 0;; at += length) {
      if (!bytes.at(at++, length)) return refusal.stopped(bytes);
      if (length == 0) break;
    }
  }
}

}  // namespace

PictureFormat pictureFormatOf(std::span<const unsigned char> firstBytes) {
  auto startsWith = [&](std::initializer_list<unsigned char> signature) {
    return firstBytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), firstBytes.begin());
  };
  if (firstBytes.size() >= sizeof kPngSignature &&
      std::equal(std::begin(kPngSignature), std::end(kPngSignature), firstBytes.begin()))
    return PictureFormat::Png;
  if (startsWith({0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
  if (startsWith({'G', 'I', 'F', '8', '7', 'a'}) || startsWith({'G', 'I', 'F', '8', '9', 'a'}))
    return PictureFormat::Gif;
  return PictureFormat::Unknown;
}

namespace {

std::optional<PictureHeader> headerOf(int fd, std::string& reason) {
  HeaderBytes bytes(fd);
  unsigned char first[kPictureSignatureBytes] = {};
  size_t have = 0;
  while (have < sizeof first && bytes.at(have, first[have])) ++have;
  PictureHeader header;
  header.format = pictureFormatOf(std::span<const unsigned char>(first, have));
  const Refusal refusal{header.format, reason};
  std::optional<PictureSize> size;
  if (bytes.stop() == HeaderBytes::Stop::Failed)
    refusal.stopped(bytes);
  else if (header.format == PictureFormat::Png)
    size = pngSize(bytes, refusal);
  else if (header.format == PictureFormat::Jpeg)
    size = jpegSize(bytes, refusal, header.orientation);
  else if (header.format == PictureFormat::Gif)
    size = gifSize(bytes, refusal);
  if (!size) return std::nullopt;
  header.stored = *size;
  return header;
}

}  // namespace

std::optional<PictureHeader> pictureHeaderOf(int fd, std::string* why) {
  std::string reason;
  std::optional<PictureHeader> header = headerOf(fd, reason);
  if (why) *why = header ? std::string() : reason;
  return header;
}

std::optional<PictureSize> pictureSizeOf(const std::filesystem::path& file, std::string* why) {
  std::string reason;
  const int fd = openToRead(file, &reason);
  std::optional<PictureHeader> header;
  if (fd >= 0) {
    header = headerOf(fd, reason);
    ::close(fd);
  }
  if (why) *why = header ? std::string() : reason;
  if (!header) return std::nullopt;
  return header->shown();
}

}  // namespace fw

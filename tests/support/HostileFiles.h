#pragma once
// Files a person might pick that were made to hurt: the small ones kept under tests/hostile, pictures
// whose header claims what the test asks, and a file the test may not read.
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport {

inline const std::filesystem::path kHostileFiles = std::filesystem::path(TESSARY_SOURCE_DIR) / "tests" / "hostile";

namespace detail {
inline std::string bigEndian(uint32_t n) {
  return {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
}
inline std::string pngChunk(const char* type, const std::string& data) {
  std::string body = std::string(type, 4) + data;
  const uint32_t crc = static_cast<uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return bigEndian(static_cast<uint32_t>(data.size())) + body + bigEndian(crc);
}
inline std::string pngStart(uint32_t width, uint32_t height) {
  // 8-bit grey, deflate, no filter method or interlace of note.
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         pngChunk("IHDR", bigEndian(width) + bigEndian(height) + std::string("\x08\x00\x00\x00\x00", 5));
}
}  // namespace detail

// A PNG that is its header alone: the size it claims, then pixel data that stops at once.
inline std::string pngHeaderOnly(uint32_t width, uint32_t height) {
  return detail::pngStart(width, height) + detail::pngChunk("IDAT", std::string("\x78\x9c\x03\x00", 4)) +
         detail::pngChunk("IEND", "");
}

namespace detail {
// `height` copies of `row` (its filter byte first), deflated: packed fast rather than small.
inline std::string packedRows(const std::string& row, uint32_t height) {
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  std::string packed;
  char out[1 << 16];
  for (uint32_t y = 0; y <= height; ++y) {
    const bool last = y == height;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = last ? 0 : static_cast<uInt>(row.size());
    do {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      packed.append(out, sizeof out - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return packed;
}
}  // namespace detail

// A whole grey PNG of this size, every pixel `grey`. Packed fast rather than small.
inline std::string greyPng(uint32_t width, uint32_t height, unsigned char grey) {
  std::string row(width + 1, static_cast<char>(grey));  // the filter byte, then the row
  row[0] = '\0';
  return detail::pngStart(width, height) + detail::pngChunk("IDAT", detail::packedRows(row, height)) +
         detail::pngChunk("IEND", "");
}

// A whole black PNG of this size: a small file that decodes to width x height bytes and more
// (16000 x 16000 is a file of about 1 MB).
inline std::string pngBomb(uint32_t width, uint32_t height) { return greyPng(width, height, 0); }

// A 1 x 1 PNG whose pixel comes after `count` compressed text chunks, zTXt and iTXt in turn, each
// unpacking to `unpackedBytes` of text: small on disk, vast to a reader that unpacks them (the usual
// PNG library unpacks each text of up to 8,000,000 bytes whole, and cuts longer ones short).
inline std::string pngOfTexts(int count, size_t unpackedBytes) {
  const std::string text(unpackedBytes, 'a');
  uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
            static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
  packed.resize(packedSize);
  // The keyword and its end, then: zTXt the method; iTXt the compression flag and method, no
  // language, no translated keyword.
  const std::string chunks[] = {detail::pngChunk("zTXt", std::string("Comment\0\0", 9) + packed),
                                detail::pngChunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + packed)};
  const std::string pixel = greyPng(1, 1, 0x80);
  const size_t afterHeader = 8 + 25;  // the signature and IHDR
  std::string png = pixel.substr(0, afterHeader);
  for (int i = 0; i < count; ++i) png += chunks[i % 2];
  return png + pixel.substr(afterHeader);
}

// A GIF whose logical screen and first image claim what the test asks, with one pixel of data.
inline std::string gifClaiming(uint16_t screenWidth, uint16_t screenHeight, uint16_t left, uint16_t top,
                               uint16_t width, uint16_t height) {
  auto le = [](uint16_t n) { return std::string{static_cast<char>(n & 0xff), static_cast<char>(n >> 8)}; };
  // Two colours in the global table; the image: LZW code size 2, clear, one pixel, end.
  return "GIF89a" + le(screenWidth) + le(screenHeight) + std::string("\x80\0\0\0\0\0\xff\xff\xff", 9) + "," +
         le(left) + le(top) + le(width) + le(height) + std::string("\0\x02\x02\x44\x01\0;", 7);
}

// The most this process has held in memory so far, in kilobytes: a hostile file read the wrong way
// shows in its growth, however quickly the memory was given back.
inline long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// While this lives, the calling thread reads files as a user without the right to: the file's mode
// says no, and the superuser's power to read anyway is set aside (the tests often run as root).
class NoReadPermission {
public:
  explicit NoReadPermission(std::filesystem::path file) : file_(std::move(file)) {
    std::filesystem::permissions(file_, std::filesystem::perms::none);
    header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    ::syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) lowered[cap / 32].effective &= ~(1u << (cap % 32));
    ::syscall(SYS_capset, &header_, lowered);
  }
  ~NoReadPermission() {
    ::syscall(SYS_capset, &header_, saved_);
    std::filesystem::permissions(file_, std::filesystem::perms(0644));
  }
  NoReadPermission(const NoReadPermission&) = delete;
  NoReadPermission& operator=(const NoReadPermission&) = delete;

private:
  std::filesystem::path file_;
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
};

}  // namespace testsupport

#pragma once
// Pictures a stranger could send that cost a decoder far more than their size, made at test time:
// small files that claim (and decode to) 64 megapixels, a picture of 16 bits a channel, a picture of
// a kind Tessary does not decode under a name it does; and an ordinary photo to set beside them.
// Also a stand-in for a helper program that never answers, for the waits on it.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "support/HostileFiles.h"
#include "support/PictureKinds.h"
#include "support/TempFolder.h"

namespace testsupport {

namespace detail {
inline std::string littleEndian16(unsigned n) { return {static_cast<char>(n & 0xff), static_cast<char>(n >> 8)}; }

inline std::string encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(85);
  writer.write(image);
  return bytes.toStdString();
}
}  // namespace detail

// A PNG of this size whose every row is zeros: `depth` bits a sample, PNG colour type `colour`
// (3: palette, 6: RGBA), `pixelBytes` bytes a pixel.
inline std::string zeroPng(uint32_t width, uint32_t height, char depth, char colour, uint32_t pixelBytes) {
  const std::string packed = detail::packedRows(std::string(size_t(width) * pixelBytes + 1, '\0'), height);
  using detail::bigEndian;
  using detail::pngChunk;
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         pngChunk("IHDR", bigEndian(width) + bigEndian(height) + std::string{depth, colour, 0, 0, 0}) +
         (colour == 3 ? pngChunk("PLTE", std::string("\0\0\0\xff\xff\xff", 6)) : std::string()) +
         pngChunk("IDAT", packed) + pngChunk("IEND", "");
}

// An 8192 x 8192 palette PNG of a few hundred kilobytes: 64 megapixels, one byte each as decoded,
// four once they are RGBA.
inline std::string palettePng8192() { return zeroPng(8192, 8192, 8, 3, 1); }

// A PNG of 16 bits a channel, RGBA: 8 bytes a pixel as Qt decodes it.
inline std::string deepPng(uint32_t width, uint32_t height) { return zeroPng(width, height, 16, 6, 8); }

// A 1 x 1 grey PNG whose image data unpacks to `unpackedBytes` of zeros: its row, then data past
// it. About a thousandth of that on disk (1 GB is a file of 1 MB): one megabyte of zeros deflated
// on its own, repeated, then the end of the stream and its check of the whole.
inline std::string pngWithDataPastItsRows(uint64_t unpackedBytes) {
  constexpr size_t kPiece = 1 << 20;
  const std::string zeros(kPiece, '\0');
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  const auto pack = [&z](const std::string& in, int flush) {
    std::string out(deflateBound(&z, uLong(in.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    return out;
  };
  // The first piece carries the stream's header; after a full flush each piece stands alone.
  std::string stream = pack(zeros, Z_FULL_FLUSH);
  const std::string piece = pack(zeros, Z_FULL_FLUSH);
  const uint64_t pieces = std::max<uint64_t>(unpackedBytes / kPiece, 2);
  for (uint64_t i = 1; i < pieces; ++i) stream += piece;
  std::string end = pack("", Z_FINISH);
  deflateEnd(&z);
  end.resize(end.size() - 4);  // its check counts only the two pieces packed
  const uLong pieceCheck = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(zeros.data()), uInt(kPiece));
  uLong check = adler32(0, nullptr, 0);
  for (uint64_t i = 0; i < pieces; ++i) check = adler32_combine(check, pieceCheck, z_off_t(kPiece));
  stream += end + detail::bigEndian(uint32_t(check));
  std::string idat;
  for (size_t at = 0; at < stream.size(); at += kPiece) idat += detail::pngChunk("IDAT", stream.substr(at, kPiece));
  return detail::pngStart(1, 1) + idat + detail::pngChunk("IEND", "");
}

// A progressive JPEG of 8 x 8 pixels whose frame header claims `width` x `height`: under 1 KB, and
// the decoder keeps every coefficient of the claimed picture while it reads the scans. With 3
// components its colour is sampled at a quarter of the pixels (2 bytes a pixel of coefficients at
// 1.5 samples), with 4 it is CMYK (8 bytes a pixel).
inline std::string progressiveJpegClaiming(uint16_t width, uint16_t height, int components = 3) {
  std::string jpeg = compressedJpeg(
      8, 8, components, [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); },
      [](unsigned, std::vector<unsigned char>& row) { std::fill(row.begin(), row.end(), 100); });
  for (size_t i = 2; i + 9 < jpeg.size();) {
    const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    const size_t length = size_t(static_cast<unsigned char>(jpeg[i + 2])) << 8 | static_cast<unsigned char>(jpeg[i + 3]);
    if (marker == 0xc2) {  // start of a progressive frame: precision, height, width
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width);
      return jpeg;
    }
    i += 2 + length;
  }
  return {};
}

// A GIF of 35 bytes whose screen is `width` x `height`, with one picture of one pixel on it.
inline std::string gifClaiming(uint16_t width, uint16_t height) {
  using detail::littleEndian16;
  return std::string("GIF89a") + littleEndian16(width) + littleEndian16(height) + std::string("\x80\0\0", 3) +
         std::string("\0\0\0\xff\xff\xff", 6) +                          // two colours
         std::string("\x2c\0\0\0\0\x01\0\x01\0\0", 10) +                 // a picture of 1 x 1 at 0, 0
         std::string("\x02\x02\x44\x01\0", 5) + ";";                      // its pixel, then the end
}

// A BMP of 2 x 2 pixels: a picture, of a kind Qt reads and Tessary does not.
inline std::string bmp() {
  QImage image(2, 2, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 0));
  return detail::encoded(image, "bmp");
}

// An ordinary photo of 1600 x 1200 (a smooth gradient with some detail), as "jpeg" or "png".
inline std::string ordinaryPhoto(const char* format) {
  QImage image(1600, 1200, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = qRgb((x * 255) / 1600, (y * 255) / 1200, ((x ^ y) & 0x3f) * 3);
  }
  return detail::encoded(image, format);
}

// The content of a JPEG's EXIF segment (APP1) whose first directory holds `entries` (12 bytes each),
// in Motorola (big-endian) or Intel byte order: "Exif", two zeros, the TIFF header, the directory.
inline std::string exifContent(const std::string& entries, bool motorola = true) {
  const auto u16 = [motorola](unsigned n) {
    return motorola ? std::string{char(n >> 8), char(n)} : std::string{char(n), char(n >> 8)};
  };
  const auto u32 = [&](uint32_t n) { return motorola ? u16(n >> 16) + u16(n & 0xffff) : u16(n & 0xffff) + u16(n >> 16); };
  return std::string("Exif\0\0", 6) + (motorola ? std::string("MM\0*", 4) : std::string("II*\0", 4)) + u32(8) +
         u16(unsigned(entries.size() / 12)) + entries + u32(0);
}
// One directory entry: the orientation (tag 0x112), one SHORT, in that byte order.
inline std::string orientationEntry(unsigned orientation, bool motorola = true, unsigned type = 3, uint32_t count = 1) {
  const auto u16 = [motorola](unsigned n) {
    return motorola ? std::string{char(n >> 8), char(n)} : std::string{char(n), char(n >> 8)};
  };
  const std::string n = motorola ? u16(count >> 16) + u16(count & 0xffff) : u16(count & 0xffff) + u16(count >> 16);
  return u16(0x112) + u16(type) + n + u16(orientation) + u16(0);
}
// A JPEG segment of this marker holding `content`.
inline std::string jpegSegment(unsigned char marker, const std::string& content) {
  const size_t length = content.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)} +
         content;
}

// A JPEG of `width` x `height` as stored, its quarters red (top left), green (top right), blue
// (bottom left) and white, with `segments` put right after its start (an EXIF segment, say).
inline std::string quartersJpeg(int width, int height, const std::string& segments = "") {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      image.setPixel(x, y, !bottom ? (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)) : (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255)));
    }
  const std::string jpeg = detail::encoded(image, "jpeg");
  return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}
// The same, stored so that it is shown turned as EXIF `orientation` says.
inline std::string turnedJpeg(int width, int height, unsigned orientation) {
  return quartersJpeg(width, height, jpegSegment(0xE1, exifContent(orientationEntry(orientation))));
}
// Which quarter's colour an RGBA pixel is, as quartersJpeg paints them: 'r', 'g', 'b', 'w', or '?'.
inline char quarterColour(const unsigned char* rgba) {
  const auto high = [](unsigned char v) { return v > 200; };
  const auto low = [](unsigned char v) { return v < 60; };
  if (high(rgba[0]) && low(rgba[1]) && low(rgba[2])) return 'r';
  if (low(rgba[0]) && high(rgba[1]) && low(rgba[2])) return 'g';
  if (low(rgba[0]) && low(rgba[1]) && high(rgba[2])) return 'b';
  if (high(rgba[0]) && high(rgba[1]) && high(rgba[2])) return 'w';
  return '?';
}
// The quarters' colours at the corners of RGBA pixels of `width` x `height`, top left, top right,
// bottom left, bottom right: "rgbw" for quartersJpeg shown as stored.
inline std::string cornerColours(const unsigned char* rgba, int width, int height) {
  const auto at = [&](int x, int y) { return quarterColour(rgba + (size_t(y) * size_t(width) + size_t(x)) * 4); };
  return {at(0, 0), at(width - 1, 0), at(0, height - 1), at(width - 1, height - 1)};
}

// A stand-in for a helper program that never answers: it sleeps until it is killed.
inline std::filesystem::path helperThatNeverAnswers(const TempFolder& temp) {
  const std::filesystem::path script = temp.write("never-answers.sh", "#!/bin/sh\nexec /bin/sleep 3600\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

}  // namespace testsupport

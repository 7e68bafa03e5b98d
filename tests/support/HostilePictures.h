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

#include <cstdint>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "support/HostileFiles.h"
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

// A progressive JPEG of 8 x 8 pixels whose frame header claims `width` x `height`: under 1 KB, and
// the decoder keeps every coefficient of the claimed picture while it reads the scans. With 3
// components its colour is sampled at a quarter of the pixels (2 bytes a pixel of coefficients at
// 1.5 samples), with 4 it is CMYK (8 bytes a pixel).
inline std::string progressiveJpegClaiming(uint16_t width, uint16_t height, int components = 3) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = 8;
  c.image_height = 8;
  c.input_components = components;
  c.in_color_space = components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(size_t(8 * components), 100);
  while (c.next_scanline < c.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  std::free(out);
  jpeg_destroy_compress(&c);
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

// A JPEG segment of this marker holding `content`.
inline std::string jpegSegment(unsigned char marker, const std::string& content) {
  const size_t length = content.size() + 2;
  return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length)} +
         content;
}

// A stand-in for a helper program that never answers: it sleeps until it is killed.
inline std::filesystem::path helperThatNeverAnswers(const TempFolder& temp) {
  const std::filesystem::path script = temp.write("never-answers.sh", "#!/bin/sh\nexec /bin/sleep 3600\n");
  ::chmod(script.c_str(), 0755);
  return script;
}

}  // namespace testsupport

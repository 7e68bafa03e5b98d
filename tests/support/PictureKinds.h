#pragma once
// Small pictures of every kind a PNG or JPEG file can hold, made at test time with libpng and
// libjpeg: their samples drawn from a fixed sequence, so that each kind is the same picture run
// after run. For comparing the helper's decoding with Qt's reader, kind by kind.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which needs FILE
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace testsupport {

namespace detail {
// The same bytes every run.
inline std::vector<unsigned char> samples(size_t count, uint32_t seed) {
  std::vector<unsigned char> out(count);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<unsigned char>(x >> 8);
  }
  return out;
}
}  // namespace detail

struct PngKind {
  const char* name;
  int width, height;
  int colour;  // PNG_COLOR_TYPE_*
  int depth;   // bits a sample
  bool interlaced;
  bool transparency;  // a tRNS chunk: the first pixel's colour (grey, RGB), or alpha for each palette entry
};

// A PNG of that kind, or empty when libpng would not write it.
inline std::string pngOf(const PngKind& kind) {
  struct Out {
    std::string bytes;
    static void write(png_structp png, png_bytep data, size_t size) {
      static_cast<Out*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), size);
    }
    static void flush(png_structp) {}
  };
  Out out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) return {};
  const int channels = kind.colour == PNG_COLOR_TYPE_GRAY || kind.colour == PNG_COLOR_TYPE_PALETTE ? 1
                       : kind.colour == PNG_COLOR_TYPE_GRAY_ALPHA                                  ? 2
                       : kind.colour == PNG_COLOR_TYPE_RGB                                         ? 3
                                                                                                   : 4;
  const size_t rowBytes = (size_t(kind.width) * channels * kind.depth + 7) / 8;
  std::vector<unsigned char> pixels = detail::samples(rowBytes * size_t(kind.height), uint32_t(kind.width * 131 + kind.depth));
  const int entries = 1 << std::min(kind.depth, 8);
  if (kind.colour == PNG_COLOR_TYPE_PALETTE && kind.depth == 8)
    for (auto& index : pixels) index = static_cast<unsigned char>(index % 200);  // some entries unused
  std::vector<png_bytep> rows;
  for (int y = 0; y < kind.height; ++y) rows.push_back(pixels.data() + size_t(y) * rowBytes);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, Out::write, Out::flush);
  png_set_IHDR(png, info, png_uint_32(kind.width), png_uint_32(kind.height), kind.depth, kind.colour,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  std::vector<png_byte> alpha;
  if (kind.colour == PNG_COLOR_TYPE_PALETTE) {
    const std::vector<unsigned char> colours = detail::samples(size_t(entries) * 4, 7);
    for (int i = 0; i < entries; ++i) palette.push_back({colours[size_t(i) * 4], colours[size_t(i) * 4 + 1], colours[size_t(i) * 4 + 2]});
    png_set_PLTE(png, info, palette.data(), entries);
    if (kind.transparency) {
      for (int i = 0; i < entries / 2 + 1; ++i) alpha.push_back(colours[size_t(i) * 4 + 3]);
      png_set_tRNS(png, info, alpha.data(), int(alpha.size()), nullptr);
    }
  } else if (kind.transparency) {
    // The first pixel's colour, as its samples are stored (big-endian where 16 bits).
    const auto sample = [&](int i) -> png_uint_16 {
      if (kind.depth == 16) return png_uint_16(pixels[size_t(i) * 2] << 8 | pixels[size_t(i) * 2 + 1]);
      if (kind.depth == 8) return pixels[size_t(i)];
      return png_uint_16(pixels[0] >> (8 - kind.depth));  // grey of fewer bits: the first pixel
    };
    png_color_16 key{};
    if (kind.colour == PNG_COLOR_TYPE_GRAY) {
      key.gray = sample(0);
    } else {
      key.red = sample(0);
      key.green = sample(1);
      key.blue = sample(2);
    }
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out.bytes;
}

struct JpegKind {
  const char* name;
  int width, height;
  int components;  // 1 grey, 3 colour, 4 CMYK
  bool progressive;
  int sampling;    // the colour's sampling across and down: 2 (a quarter of the pixels) or 1 (every pixel)
};

// A JPEG made in memory with libjpeg, `width` x `height` of `components` (1 grey, 3 colour, 4
// CMYK): `setUp` sets the compressor past its defaults, `fill` writes the samples of row `y`.
inline std::string compressedJpeg(int width, int height, int components,
                                  const std::function<void(jpeg_compress_struct&)>& setUp,
                                  const std::function<void(unsigned y, std::vector<unsigned char>& row)>& fill) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  setUp(c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(size_t(width) * size_t(components));
  while (c.next_scanline < c.image_height) {
    fill(c.next_scanline, row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  std::free(out);
  jpeg_destroy_compress(&c);
  return jpeg;
}

// A JPEG of that kind: a smooth picture with some detail, so that every part of the decoder has work.
inline std::string jpegOf(const JpegKind& kind) {
  const std::vector<unsigned char> noise = detail::samples(size_t(kind.width) * kind.components, 3);
  return compressedJpeg(
      kind.width, kind.height, kind.components,
      [&kind](jpeg_compress_struct& c) {
        jpeg_set_quality(&c, 85, TRUE);
        if (kind.components == 3) {
          c.comp_info[0].h_samp_factor = kind.sampling;
          c.comp_info[0].v_samp_factor = kind.sampling;
        }
        if (kind.progressive) jpeg_simple_progression(&c);
      },
      [&noise](unsigned y, std::vector<unsigned char>& row) {
        for (size_t i = 0; i < row.size(); ++i)
          row[i] = static_cast<unsigned char>((i * 255 / row.size() + y * 3 + (noise[(i + y) % noise.size()] & 31)) & 255);
      });
}

}  // namespace testsupport

#pragma once
// Pictures: decoded images held as 8-bit RGBA rows, top row first.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/Ref.h"

namespace fw {

struct PictureSize {
  int width = 0;
  int height = 0;
};

class Picture {
public:
  Picture(int width, int height, std::vector<unsigned char> rgba)
      : width_(width), height_(height), rgba_(std::move(rgba)) {}

  // Nil when the file cannot be read or is no image we can decode (PNG, JPEG, GIF, BMP...).
  static Ref<Picture> fromFile(const std::filesystem::path& file);
  static Ref<Picture> fromMemory(const unsigned char* data, size_t size);
  // The size of the picture in the file, read from its header without decoding it; none when the
  // file cannot be read or is no picture we can decode.
  static std::optional<PictureSize> sizeOfFile(const std::filesystem::path& file);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // 1: white pixels are not drawn, so that icons drawn on white sit on any background.
  int Transparent = 0;
  const std::vector<unsigned char>& rgba() const { return rgba_; }

private:
  int width_;
  int height_;
  std::vector<unsigned char> rgba_;
};

// Pictures compiled into the program, known by number.
void registerResourcePicture(int number, const unsigned char* data, size_t size);  // copies the data
// A new Picture each call, so that a caller's Transparent never leaks to another; callers keep the
// one they load. Nil when the number is unknown or its data cannot be decoded.
Ref<Picture> loadResourcePicture(int number);

}  // namespace fw

// Registers the pictures of resources/pictures; generated at build time (cmake/EmbedResources.cmake)
// into the program's library.
void registerEmbeddedPictures();

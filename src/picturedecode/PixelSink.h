#pragma once
// Where the helper's decoders put the picture: the memory file the program hands over, mapped here,
// as 8-bit RGBA rows of the picture as it is shown, top row first. A decoder writes its own output
// straight into the rows when the picture is shown as stored, or hands over bands of rows (a buffer
// of 1 MB), which are written turned where the orientation puts them: on its side, each column of a
// band is a run along a row shown, the longer the fewer pages each band touches. No other image of
// the whole picture is made.
#include <cstddef>
#include <cstdint>

namespace picturedecode {

class PixelSink {
public:
  explicit PixelSink(int memoryFile) : fd_(memoryFile) {}
  ~PixelSink();
  PixelSink(const PixelSink&) = delete;
  PixelSink& operator=(const PixelSink&) = delete;

  // Sizes the memory file for a picture stored `width` x `height` (at most kMostPicturePixels,
  // which the caller has checked), shown as EXIF `orientation` says, and maps it. False with errno
  // set (EFBIG or ENOMEM for a picture too large to hand over).
  bool open(int width, int height, int orientation);

  bool turned() const { return orientation_ != 1; }
  // Stored row `y`, which is shown row `y` too: only while the picture is not turned.
  unsigned char* row(int y) const { return base_ + size_t(y) * size_t(width_) * 4; }
  // Stored rows `top` .. `top + rows - 1`, RGBA, `stride` bytes apart, written where the turn puts them.
  void put(const unsigned char* band, size_t stride, int top, int rows);

  // A band's height for pictures `width` wide: about 1 MB of RGBA.
  static int bandRows(int width);

private:
  int fd_;
  int width_ = 0, height_ = 0, orientation_ = 1;
  unsigned char* base_ = nullptr;
  size_t bytes_ = 0;
  // Where stored pixel (x, y) goes: shown pixel origin + x * perX + y * perY (rows top first).
  int64_t origin_ = 0, perX_ = 1, perY_ = 0;
};

}  // namespace picturedecode

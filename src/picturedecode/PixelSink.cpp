#include "picturedecode/PixelSink.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/PictureHeader.h"

namespace picturedecode {

PixelSink::~PixelSink() {
  if (base_) ::munmap(base_, bytes_);
}

bool PixelSink::open(int width, int height, int orientation) {
  width_ = width;
  height_ = height;
  orientation_ = orientation >= 1 && orientation <= 8 ? orientation : 1;
  bytes_ = size_t(width) * size_t(height) * 4;
  if (::ftruncate(fd_, static_cast<off_t>(bytes_)) != 0) return false;
  // Its pages made at once, in one call, rather than one fault at a time as the rows come.
  void* mapped = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd_, 0);
  if (mapped == MAP_FAILED) return false;
  base_ = static_cast<unsigned char*>(mapped);
  const int64_t w = width, h = height;
  const int64_t shownWidth = fw::turnsOnItsSide(orientation_) ? h : w;
  struct {
    int64_t origin, perX, perY;
  } turn;
  switch (orientation_) {
    case 2: turn = {w - 1, -1, shownWidth}; break;                          // mirrored left to right
    case 3: turn = {(h - 1) * shownWidth + w - 1, -1, -shownWidth}; break;  // turned half round
    case 4: turn = {(h - 1) * shownWidth, 1, -shownWidth}; break;           // mirrored top to bottom
    case 5: turn = {0, shownWidth, 1}; break;                               // (x, y) shown at (y, x)
    case 6: turn = {h - 1, shownWidth, -1}; break;                          // a quarter clockwise
    case 7: turn = {(w - 1) * shownWidth + h - 1, -shownWidth, -1}; break;  // about the other diagonal
    case 8: turn = {(w - 1) * shownWidth, -shownWidth, 1}; break;           // a quarter anticlockwise
    default: turn = {0, 1, shownWidth}; break;
  }
  origin_ = turn.origin;
  perX_ = turn.perX;
  perY_ = turn.perY;
  return true;
}

int PixelSink::bandRows(int width) { return std::clamp((1 << 18) / std::max(width, 1), 16, 1024); }

void PixelSink::put(const unsigned char* band, size_t stride, int top, int rows) {
  unsigned char* const out = base_;
  const int w = width_;
  const auto at = [out](int64_t pixel) { return out + pixel * 4; };
  if (!fw::turnsOnItsSide(orientation_)) {
    // A stored row stays a row: copied as it is, or back to front.
    for (int r = 0; r < rows; ++r) {
      const unsigned char* from = band + size_t(r) * stride;
      unsigned char* to = at(origin_ + int64_t(top + r) * perY_);
      if (perX_ == 1) {
        std::memcpy(to, from, size_t(w) * 4);
      } else {
        for (int x = 0; x < w; ++x) std::memcpy(to - int64_t(x) * 4, from + size_t(x) * 4, 4);
      }
    }
    return;
  }
  // On its side, a column of the band is a run along a row shown: each run is written whole, and the
  // band's few rows are read across, column after column, while they are in the cache.
  for (int x = 0; x < w; ++x) {
    unsigned char* to = at(origin_ + int64_t(x) * perX_ + int64_t(top) * perY_);
    const unsigned char* from = band + size_t(x) * 4;
    if (perY_ == 1) {
      for (int r = 0; r < rows; ++r) std::memcpy(to + size_t(r) * 4, from + size_t(r) * stride, 4);
    } else {
      for (int r = 0; r < rows; ++r) std::memcpy(to - int64_t(r) * 4, from + size_t(r) * stride, 4);
    }
  }
}

}  // namespace picturedecode

#pragma once
// Colours and the drawing surface handed to paint events.
#include <cstdint>

namespace fw {

struct Color {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color RGB(int r, int g, int b) {
  return Color{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// A paint event's drawing surface. The Qt binding draws with a painter; tests record.
class Graphics {
public:
  virtual ~Graphics() = default;
  Color ForeColor{};
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void DrawRect(int x, int y, int w, int h) = 0;
  virtual void FillRect(int x, int y, int w, int h) = 0;
};

}  // namespace fw

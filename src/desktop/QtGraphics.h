#pragma once
// The drawing surface of paint events, drawn with a QPainter.
#include <QImage>
#include <QPainter>

#include "platform/Graphics.h"
#include "platform/Picture.h"

namespace desktop {

inline QColor toQColor(fw::Color c) { return QColor(c.r, c.g, c.b); }

class QtGraphics : public fw::Graphics {
public:
  QtGraphics(QPainter& painter, int width, int height) : painter_(painter), width_(width), height_(height) {}
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  // Frames cover exactly w by h pixels, as fills do, so that a frame drawn round a fill meets it.
  void DrawRect(int x, int y, int w, int h) override {
    if (w <= 0 || h <= 0) return;
    painter_.save();
    painter_.setPen(QPen(toQColor(ForeColor), 1));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(x, y, w - 1, h - 1);
    painter_.restore();
  }
  void FillRect(int x, int y, int w, int h) override {
    if (w <= 0 || h <= 0) return;
    painter_.fillRect(x, y, w, h, toQColor(ForeColor));
  }

private:
  QPainter& painter_;
  int width_;
  int height_;
};

// The picture as an image. It shows the picture's own pixels, read only, and keeps them alive while
// it (or a copy) lives; with Transparent 1, white pixels are left out, in a copy of its own.
QImage toQImage(const fw::Picture& picture);

}  // namespace desktop

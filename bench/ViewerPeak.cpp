// Not a benchmark: what one large picture costs the viewer at its peak, read by hand from
// /usr/bin/time -v (Maximum resident set size). The picture is decoded as the viewer decodes it and
// shown on a canvas through the Qt binding, painted once, on Qt's offscreen platform:
//   QT_QPA_PLATFORM=offscreen viewer_peak make /tmp/big.png   (7800 x 7800, about 61 megapixels;
//                                                              big.jpg makes an opaque one)
//   QT_QPA_PLATFORM=offscreen /usr/bin/time -v viewer_peak show /tmp/big.png
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <memory>

#include "desktop/QtDriver.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Menu.h"
#include "platform/Picture.h"
#include "platform/PictureDecoding.h"
#include "platform/Window.h"

namespace {

class Viewer : public fw::Window {
public:
  fw::Canvas Image{this, "Image"};
  explicit Viewer(fw::Ref<fw::Picture> picture) {
    // The viewer's canvas takes the picture's size; the window stays small, as a screen bounds it.
    setDesignSize(640, 400);
    Image.setBounds(20, 63, picture->Width(), picture->Height());
    Image.SetBackdrop(std::move(picture));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "make") != 0 && std::strcmp(argv[1], "show") != 0)) {
    std::fprintf(stderr, "usage: viewer_peak make|show FILE.png\n");
    return 2;
  }
  QApplication qt(argc, argv);
  if (std::strcmp(argv[1], "make") == 0) {
    QImage image(7800, 7800, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) row[x] = qRgba(x & 255, y & 255, (x ^ y) & 255, 255 - (x & 15));
    }
    const QString file = QString::fromLocal8Bit(argv[2]);
    if (file.endsWith(".jpg")) image.convertTo(QImage::Format_RGB32);
    return image.save(file, nullptr, 90) ? 0 : 1;
  }
  fw::setPictureProgram(TESSARY_PICTURE_PROGRAM);
  desktop::QtDriver driver;
  fw::MenuBar bar;
  fw::Application app;
  app.setDriver(&driver);
  app.setMenuBar(&bar);
  app.runOpenSteps();
  fw::Ref<fw::Picture> picture = fw::Picture::fromFile(argv[2]);
  if (picture.isNil()) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 1;
  }
  app.adopt(std::make_unique<Viewer>(std::move(picture)));
  picture = nullptr;
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  std::printf("shown\n");
  return 0;
}

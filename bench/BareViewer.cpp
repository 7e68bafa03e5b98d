// Not a benchmark on its own: the bare Qt program picture_bench sets the viewer beside. Reads one
// picture with QImageReader (turned as its EXIF says) and shows it at its natural size, in a window
// titled with the file's name:
//   bare_picture_viewer FILE
#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) return 2;
  const QString file = QString::fromLocal8Bit(argv[1]);
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return 1;
  QLabel label;
  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label.setPixmap(QPixmap::fromImage(image));
  label.setWindowTitle(QFileInfo(file).fileName());
  label.show();
  return app.exec();
}

// GIF, decoded by Qt's reader (its first frame), then written into the memory file as RGBA a band
// of rows at a time.
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "picturedecode/Decoders.h"
#include "platform/HelperLimits.h"
#include "platform/Picture.h"

namespace picturedecode {

namespace {

// Qt's decoders say that memory ran out only in their warnings.
bool memoryRanOut = false;

void watchMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.contains(QLatin1String("memory"), Qt::CaseInsensitive)) memoryRanOut = true;
  if (type == QtFatalMsg) {
    if (memoryRanOut) refuseAsTooLarge();
    std::abort();
  }
}

// A band of at most 64K pixels is converted at a time, on this thread alone (Qt gives a larger
// conversion to a thread per processor core, each with a stack of 8 MB of data).
bool writeRgba(const QImage& image, PixelSink& sink) {
  const int w = image.width(), h = image.height();
  const size_t row = size_t(w) * 4;
  const int band = std::max(1, (1 << 16) / w);
  for (int top = 0; top < h; top += band) {
    const int rows = std::min(band, h - top);
    QImage part(image.constScanLine(top), w, rows, image.bytesPerLine(), image.format());
    part.setColorTable(image.colorTable());
    const QImage rgba = part.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull() || size_t(rgba.bytesPerLine()) != row) return false;
    for (int r = 0; r < rows; ++r) std::memcpy(sink.row(top + r), rgba.constScanLine(r), row);
  }
  return true;
}

}  // namespace

Outcome decodeGif(int fd, PixelSink& sink) {
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {Outcome::Kind::Unreadable, 0, 0, EIO};
  qInstallMessageHandler(watchMessages);
  QImageReader reader(&file, "gif");
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  reader.setAutoTransform(false);
  // This process's own limit is what bounds the decoding.
  reader.setAllocationLimit(static_cast<int>(fw::kPictureHelperLimits.dataBytes >> 20));
  const QSize size = reader.size();
  const auto tooLarge = [](QSize s) { return Outcome{Outcome::Kind::TooLarge, s.width(), s.height(), 0}; };
  // The signature named the format: a file of it whose size the decoder cannot read is damaged.
  if (!size.isValid()) return memoryRanOut ? tooLarge({0, 0}) : Outcome{};
  sizeKnown(size.width(), size.height());
  if (int64_t(size.width()) * size.height() > fw::kMostPicturePixels) return tooLarge(size);

  QImage image;
  errno = 0;
  // The decoder fails alike on damaged data and on memory it could not get; a failed allocation
  // leaves ENOMEM behind, or a warning.
  if (!reader.read(&image) || image.isNull()) return memoryRanOut || errno == ENOMEM ? tooLarge(size) : Outcome{};
  // What was decoded is what counts from here on, should it differ from what the header said.
  sizeKnown(image.width(), image.height());
  if (int64_t(image.width()) * image.height() > fw::kMostPicturePixels) return tooLarge(image.size());
  if (!sink.open(image.width(), image.height(), 1)) {
    const int error = errno;
    return error == EFBIG || error == ENOMEM ? tooLarge(image.size()) : Outcome{Outcome::Kind::Unreadable, 0, 0, error};
  }
  if (!writeRgba(image, sink)) return tooLarge(image.size());
  return {Outcome::Kind::Decoded, image.width(), image.height(), 0};
}

}  // namespace picturedecode

#include "desktop/PictureReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <memory>

namespace desktop {

namespace {

// The cap Qt's decoders apply to one picture, in megabytes: a picture of kMostPicturePixels as
// 8-bit RGBA, and no more. Set here rather than left to Qt's default, which differs by version.
constexpr int kAllocationLimitMb = static_cast<int>(fw::kMostPicturePixels * 4 >> 20);

void limit(QImageReader& reader) {
  reader.setAllocationLimit(kAllocationLimitMb);
  // What the content says, never what the name says.
  reader.setDecideFormatFromContent(true);
}

// The decoded image becomes the picture's pixels as it stands, converted in place where Qt can:
// a large picture is held once, never once by the decoder and again by the model.
fw::Ref<fw::Picture> toPicture(QImage image) {
  if (image.isNull()) return nullptr;
  image.convertTo(QImage::Format_RGBA8888);
  if (image.isNull()) return nullptr;
  const int w = image.width(), h = image.height();
  if (image.bytesPerLine() != qsizetype(w) * 4) return nullptr;  // never for 32-bit pixels
  auto owner = std::make_shared<const QImage>(std::move(image));
  return fw::Ref<fw::Picture>::make(w, h, std::shared_ptr<const unsigned char>(owner, owner->constBits()));
}

fw::Ref<fw::Picture> readFrom(QImageReader& reader, std::string& why) {
  limit(reader);
  // Looked at before decoding: a small file may claim a picture of gigabytes.
  const QSize size = reader.size();
  if (size.isValid() && int64_t(size.width()) * size.height() > fw::kMostPicturePixels) {
    why = "is too large a picture (" + std::to_string(size.width()) + " x " + std::to_string(size.height()) +
          " pixels)";
    return nullptr;
  }
  QImage image;
  if (!reader.read(&image)) {
    why.clear();  // no picture this reader knows, or a damaged one
    return nullptr;
  }
  return toPicture(std::move(image));
}

}  // namespace

const QtPictureReader& QtPictureReader::instance() {
  static const QtPictureReader reader;
  return reader;
}

fw::Ref<fw::Picture> QtPictureReader::decode(const unsigned char* data, size_t size) const {
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return nullptr;
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  std::string why;
  return readFrom(reader, why);
}

}  // namespace desktop

#pragma once
// The pictures of files, read by Qt's image reader: its formats' decoders are maintained for files
// from anywhere and fuzzed by their makers, and what a picture may take in memory is capped. (A
// file's size is read by the model itself, from its header: see PictureHeader.h.) The Qt driver installs it; so does the driver of the tests,
// so that they decode real files the same way.
#include "platform/Picture.h"

namespace desktop {

class QtPictureReader : public fw::PictureReader {
public:
  fw::Ref<fw::Picture> read(const std::filesystem::path& file, std::string& why,
                            const std::atomic<bool>* stop = nullptr) const override;
  fw::Ref<fw::Picture> decode(const unsigned char* data, size_t size) const override;

  // The one reader, for every driver.
  static const QtPictureReader& instance();
};

}  // namespace desktop

#pragma once
// The program's own pictures (its resources), read by Qt's image reader, with what a picture may take
// in memory capped. Pictures of files are decoded apart from the program, in a helper
// (platform/PictureDecoding.h); their sizes are read by the model from their headers
// (platform/PictureHeader.h). The Qt driver installs it; so does the driver of the tests.
#include "platform/Picture.h"

namespace desktop {

class QtPictureReader : public fw::PictureReader {
public:
  fw::Ref<fw::Picture> decode(const unsigned char* data, size_t size) const override;

  // The one reader, for every driver.
  static const QtPictureReader& instance();
};

}  // namespace desktop

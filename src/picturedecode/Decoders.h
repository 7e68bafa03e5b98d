#pragma once
// The helper's decoders, one a format: each reads the open file from its start and writes the
// picture into the sink, checking the size its decoder reads against kMostPicturePixels before
// anything is allocated for the pixels. JPEG and PNG are decoded by their libraries straight into
// the memory file, GIF by Qt's reader.
#include <cstdint>

#include "picturedecode/PixelSink.h"

namespace picturedecode {

struct Outcome {
  enum class Kind {
    Decoded,     // the sink holds the picture: width x height as shown
    TooLarge,    // a picture of width x height as shown (0 x 0 where not known) too large to decode
    Damaged,     // a picture of the format whose pixels cannot be decoded
    Unreadable,  // the file could not be read, or the pixels not handed over: error says why
  };
  Kind kind = Kind::Damaged;
  int width = 0, height = 0;
  int error = 0;
};

// Told by each decoder as soon as it knows the size of the picture as shown, so that memory running
// out anywhere afterwards is told as a picture of that size too large to decode.
void sizeKnown(int shownWidth, int shownHeight);
// Says that the picture of the size last known is too large to decode, and ends the helper.
[[noreturn]] void refuseAsTooLarge();

// `dataBytes`: what decoding may take in all, the pixels counted: what is left of it once they are
// is what the decoder may take for itself (a progressive JPEG's coefficients); past that the
// picture is too large to decode.
Outcome decodeJpeg(int fd, PixelSink& sink, int orientation, uint64_t dataBytes);
Outcome decodePng(int fd, PixelSink& sink);
Outcome decodeGif(int fd, PixelSink& sink);

}  // namespace picturedecode

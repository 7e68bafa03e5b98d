#pragma once
// The program's four pictures, compiled in by number. Each is loaded on first use and shared by every
// window that shows it until shut-down.
#include "platform/Picture.h"
#include "platform/Ref.h"

namespace tessary {

// The application icon, 64 and 32 pixels, drawn with white transparent. A missing picture is a
// missing object here: the icons are set transparent as they load.
fw::Ref<fw::Picture> Tessary64();
fw::Ref<fw::Picture> Tessary32();
// The re-colour button's image and the reference button's logo; nil when missing.
fw::Ref<fw::Picture> colorbtn();
fw::Ref<fw::Picture> RefLogo();

// Forgets the loaded pictures (shut-down).
void releasePictures();

}  // namespace tessary

#include "app/Pictures.h"

namespace tessary {

namespace {

struct Slot {
  int number;
  bool transparent;
  fw::Ref<fw::Picture> picture;
};

Slot slots[] = {{168, true, {}}, {169, true, {}}, {170, false, {}}, {171, false, {}}};

// A failed load leaves the slot empty, so that the next use tries again.
fw::Ref<fw::Picture> loadOnce(Slot& slot) {
  if (!slot.picture) {
    slot.picture = fw::loadResourcePicture(slot.number);
    if (slot.transparent) slot.picture->Transparent = 1;
  }
  return slot.picture;
}

}  // namespace

fw::Ref<fw::Picture> Tessary64() { return loadOnce(slots[0]); }
fw::Ref<fw::Picture> Tessary32() { return loadOnce(slots[1]); }
fw::Ref<fw::Picture> colorbtn() { return loadOnce(slots[2]); }
fw::Ref<fw::Picture> RefLogo() { return loadOnce(slots[3]); }

void releasePictures() {
  for (Slot& slot : slots) slot.picture = nullptr;
}

}  // namespace tessary

/*
 * Hands the eight types to the framework one at a time, in header order; release clears the
 * framework's list.
 */
#include "app/FileTypes.h"

namespace tessary::FileTypes {

void declare() {
  for (const fw::FileType* type :
       {&pImageJpeg, &pTextHtml, &pVideoQuicktime, &pImageGif, &pImagePng, &pTextPhp, &pTextCss, &pTextJs})
    fw::FileTypes::declare(*type);
}

void release() { fw::FileTypes::clear(); }

}  // namespace tessary::FileTypes

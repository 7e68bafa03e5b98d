#pragma once
// Asks whether an image or movie is moved into the project folder: "Move" or "Cancel".
#include "app/MessageSheet.h"

namespace tessary {

class CopyMessage : public MessageSheet {
public:
  CopyMessage() : MessageSheet("Move", "Move") {}
  static CopyMessage& get() { return fw::accessor<CopyMessage>(); }
};

}  // namespace tessary

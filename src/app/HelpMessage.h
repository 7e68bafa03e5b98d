#pragma once
// The notice shown when a command cannot go on. Every caller hides Cancel, so only OK is seen.
#include <string>

#include "app/MessageSheet.h"

namespace tessary {

class HelpMessage : public MessageSheet {
public:
  HelpMessage() : MessageSheet("OK", "OK") {}
  static HelpMessage& get() { return fw::accessor<HelpMessage>(); }
};

// Tells the person on the notice sheet; OK only.
void showRefusal(const std::string& headline, const std::string& explanation);

}  // namespace tessary

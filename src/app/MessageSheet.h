#pragma once
// The notice and the move question: a headline, an explanation and two buttons. They differ only in
// their first button's caption and result word. As with the prompt, the buttons store the word and
// hide the sheet; the caller closes it.
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary {

class MessageSheet : public fw::Window {
public:
  // "OK" or "Move" from the first button, "Cancel" from the second; empty until one is pressed.
  std::string ButtonPressed;

  fw::Canvas Canvas1{this, "Canvas1"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::PushButton OKButton{this, "OKButton"};
  fw::StaticText StaticText2{this, "StaticText2"};
  fw::PushButton CancelButton{this, "CancelButton"};

  void Canvas1_Open();
  void OKButton_Action();
  void CancelButton_Action();

protected:
  MessageSheet(const std::string& okCaption, std::string okWord);

private:
  std::string okWord_;
};

}  // namespace tessary

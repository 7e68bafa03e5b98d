#pragma once
// The sheet that confirms a clear: a question, a warning, and for a record the choice of deleting
// its file too. The buttons store the result and hide the sheet; the caller reads it and closes.
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary {

class DeleteMessage : public fw::Window {
public:
  DeleteMessage();
  static DeleteMessage& get() { return fw::accessor<DeleteMessage>(); }

  // "Delete" or "Cancel"; empty until a button is pressed.
  std::string buttonpressed;

  fw::Canvas Canvas1{this, "Canvas1"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::PushButton OKButton{this, "OKButton"};
  fw::StaticText StaticText2{this, "StaticText2"};
  fw::PushButton CancelButton{this, "CancelButton"};
  fw::CheckBox CheckBox1{this, "CheckBox1"};

  void Canvas1_Open();
  void OKButton_Action();
  void CancelButton_Action();
  void CheckBox1_Action();
};

}  // namespace tessary

#pragma once
// The shared prompt: a sheet with a question, a one-line answer field and up to three buttons. The
// buttons only store the result word and hide the sheet; the caller reads the word and the field and
// then closes the sheet, so that every use starts from this design.
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary {

class AskDialog : public fw::Window {
public:
  AskDialog();
  static AskDialog& get() { return fw::accessor<AskDialog>(); }

  // "OK", "Cancel" or "Dont"; empty until a button is pressed.
  std::string ButtonPressed;

  fw::Canvas Canvas1{this, "Canvas1"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::TextField EditField1{this, "EditField1"};
  fw::PushButton OKButton{this, "OKButton"};
  fw::PushButton CancelButton{this, "CancelButton"};
  fw::PushButton DontSaveButton{this, "DontSaveButton"};

  void Canvas1_Open();
  void EditField1_Open();
  void OKButton_Action();
  void CancelButton_Action();
  void DontSaveButton_Action();
};

}  // namespace tessary

#pragma once
// The find window: a floating window, without modality, with a find field, a replace field, "Start
// from top" and the buttons Find, Replace and Close. The searching itself is the main window's
// (findString, findStringAgain); this window keeps the texts and the replace mode.
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary {

class FindDialog : public fw::Window {
public:
  FindDialog();
  static FindDialog& get() { return fw::accessor<FindDialog>(); }

  std::string ButtonPressed;  // "OK" once Find was pressed; nothing reads it
  bool beginAtTop = false;
  // Replace mode: from a press of Replace until the next Find. While it is on, Find Again replaces
  // the selection before it searches.
  bool replaceFlag = false;

  fw::Canvas Canvas1{this, "Canvas1"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::TextField EditField1{this, "EditField1"};  // find
  fw::PushButton OKButton{this, "OKButton"};
  fw::PushButton CancelButton{this, "CancelButton"};
  fw::CheckBox CheckBox1{this, "CheckBox1"};
  fw::TextField EditField2{this, "EditField2"};  // replace
  fw::StaticText StaticText2{this, "StaticText2"};
  fw::PushButton ReplaceButton{this, "ReplaceButton"};

  void Canvas1_Open();
  void EditField1_Open();
  void OKButton_Action();
  void CancelButton_Action();
  void CheckBox1_Action();
  void EditField2_Open();
  void ReplaceButton_Action();
};

}  // namespace tessary

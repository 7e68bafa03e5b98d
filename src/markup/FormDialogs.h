#pragma once
// The two small sheets of the Forms menu: a text field's name and size, and a button's name and
// kind. They only collect: OK stores "OK" (or "Cancel" for an empty name) and hides the sheet; the
// command reads the fields, builds the markup and closes the sheet.
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary {

// What both sheets are: the icon, the question, the name field and the two buttons.
class NameSheet : public fw::Window {
public:
  std::string ButtonPressed;  // "OK" or "Cancel"; empty until a button is pressed

  void OKButton_Action();
  void CancelButton_Action();
  void Canvas1_Open();

protected:
  NameSheet() = default;
  // Designs the shared controls and binds their handlers; called once the controls exist.
  void designShared(fw::Canvas& icon, fw::StaticText& question, fw::TextField& name, fw::PushButton& ok,
                    fw::PushButton& cancel, int questionTop, int questionWidth, int questionHeight, int buttonTop,
                    const std::string& questionText);

private:
  fw::Canvas* icon_ = nullptr;
  fw::TextField* name_ = nullptr;
};

class FieldDialog : public NameSheet {
public:
  FieldDialog();
  static FieldDialog& get() { return fw::accessor<FieldDialog>(); }

  fw::Canvas Canvas1{this, "Canvas1"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::TextField fieldName{this, "fieldName"};
  fw::PushButton OKButton{this, "OKButton"};
  fw::PushButton CancelButton{this, "CancelButton"};
  fw::TextField fieldSize{this, "fieldSize"};
  fw::StaticText StaticText2{this, "StaticText2"};
};

class ButtonDialog : public NameSheet {
public:
  ButtonDialog();
  static ButtonDialog& get() { return fw::accessor<ButtonDialog>(); }

  fw::Canvas Canvas1{this, "Canvas1"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::TextField buttonName{this, "buttonName"};
  fw::PushButton OKButton{this, "OKButton"};
  fw::PushButton CancelButton{this, "CancelButton"};
  fw::StaticText StaticText2{this, "StaticText2"};
  fw::RadioButton SubmitRadio{this, "SubmitRadio"};
  fw::RadioButton ButtonRadio{this, "ButtonRadio"};

  void SubmitRadio_Action();
  void ButtonRadio_Action();
};

}  // namespace tessary

#pragma once
// The preferences sheet: the list and editor fonts and sizes, and the encodings pages are read and
// saved in. Nothing changes until OK; Cancel leaves every setting as it was when the sheet opened.
// The settings travel in the library file, which OK marks as changed.
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary {

class FontSizeDialog : public fw::Window {
public:
  FontSizeDialog();
  static FontSizeDialog& get() { return fw::accessor<FontSizeDialog>(); }

  fw::StaticText StaticText1{this, "StaticText1"};
  fw::PopupMenu browserFont{this, "browserFont"};
  fw::StaticText StaticText2{this, "StaticText2"};
  fw::PopupMenu browserSize{this, "browserSize"};
  fw::StaticText StaticText3{this, "StaticText3"};
  fw::Separator Separator1{this, "Separator1"};
  fw::StaticText StaticText4{this, "StaticText4"};
  fw::PopupMenu editorFont{this, "editorFont"};
  fw::PopupMenu editorSize{this, "editorSize"};
  fw::StaticText StaticText5{this, "StaticText5"};
  fw::Separator Separator2{this, "Separator2"};
  fw::PushButton okBtn{this, "okBtn"};
  fw::PushButton cancelBtn{this, "cancelBtn"};
  fw::Canvas Canvas1{this, "Canvas1"};
  fw::Separator Separator3{this, "Separator3"};
  fw::StaticText StaticText6{this, "StaticText6"};
  fw::PopupMenu PopupMenu1{this, "PopupMenu1"};
  fw::StaticText StaticText7{this, "StaticText7"};
  fw::PopupMenu PopupMenu2{this, "PopupMenu2"};
  fw::StaticText StaticText8{this, "StaticText8"};

  void okBtn_Action();
  void cancelBtn_Action();
  void Canvas1_Open();
  void Event_Open() override;
};

}  // namespace tessary

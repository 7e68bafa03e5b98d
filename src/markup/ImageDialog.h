#pragma once
// The "Define Image" sheet: the img element of the picture whose path the drawer holds in theclip,
// with its size (one side rescales the other), border, alignment, an optional link around it and an
// optional event attribute. OK builds imageString; the opener inserts it and closes the sheet.
#include <cstdint>
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/FolderItem.h"
#include "platform/Window.h"

namespace tessary {

class ImageDialog : public fw::Window {
public:
  ImageDialog();
  static ImageDialog& get() { return fw::accessor<ImageDialog>(); }

  std::string ButtonPressed;           // "OK" or "Cancel"; empty until a button is pressed
  std::string imageString;             // the markup OK built
  fw::Ref<fw::FolderItem> theImage;    // the picture; nil when theclip named no file
  int32_t scaleDenominator = 0;        // the size field's number as it took the focus
  // Set when theImage is there but is no picture this program can read, or its size could not be
  // read in time; the sizes then keep their design values and the opener tells the person instead
  // of showing the sheet.
  bool unreadable = false;
  // What the opener tells of it: why it could not be read ("It cannot be read (Permission
  // denied)."); empty when it is simply no picture.
  std::string refusal;
  // Set when the person stopped the look at the picture's size: the opener does nothing more.
  bool stopped = false;

  fw::StaticText StaticText1{this, "StaticText1"};
  fw::TextField imageID{this, "imageID"};
  fw::Canvas Canvas1{this, "Canvas1"};
  fw::Separator Separator1{this, "Separator1"};
  fw::StaticText StaticText5{this, "StaticText5"};
  fw::TextField widthCoord{this, "widthCoord"};
  fw::TextField heightCoord{this, "heightCoord"};
  fw::StaticText StaticText6{this, "StaticText6"};
  fw::CheckBox border{this, "border"};
  fw::TextField bdrSize{this, "bdrSize"};
  fw::Separator Separator5{this, "Separator5"};
  fw::PushButton okButton{this, "okButton"};
  fw::PushButton cancelButton{this, "cancelButton"};
  fw::Separator Separator2{this, "Separator2"};
  fw::TextField theAction{this, "theAction"};
  fw::PushButton PushButton1{this, "PushButton1"};
  fw::PopupMenu PopupMenu1{this, "PopupMenu1"};
  fw::CheckBox isLink{this, "isLink"};
  fw::Separator Separator3{this, "Separator3"};
  fw::TextField theScript{this, "theScript"};
  fw::PopupMenu PopupMenu2{this, "PopupMenu2"};
  fw::CheckBox hasScript{this, "hasScript"};
  fw::PopupMenu alignSet{this, "alignSet"};
  fw::StaticText StaticText2{this, "StaticText2"};

  void Event_Open() override;
  void Canvas1_Open();
  void widthCoord_GotFocus();
  void widthCoord_LostFocus();
  void heightCoord_GotFocus();
  void heightCoord_LostFocus();
  void okButton_Action();
  void cancelButton_Action();
  void PushButton1_Action();
  void PopupMenu1_GotFocus();
  void PopupMenu1_Change();
  void isLink_Action();
  void hasScript_Action();

private:
  void rememberScale(const fw::TextField& field);
  // The other size in proportion to the one just left.
  void rescale(const fw::TextField& left, fw::TextField& other);
};

}  // namespace tessary

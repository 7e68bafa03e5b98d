#pragma once
// The "Define Style" sheet: one CSS rule for an element id, built from position and size, background,
// border, text format and visibility. OK builds the rule into styleString; the opener puts it into
// the head and closes the sheet, so that every use starts from the design.
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Window.h"

namespace tessary {

class StyleDialog : public fw::Window {
public:
  StyleDialog();
  static StyleDialog& get() { return fw::accessor<StyleDialog>(); }

  std::string ButtonPressed;  // "OK" or "Cancel"; empty until a button is pressed
  std::string styleString;    // the rule OK built
  fw::Color theBgColor{255, 255, 255};
  fw::Color theBdrColor{255, 255, 255};
  fw::Color theFontColor{255, 255, 255};

  fw::StaticText StaticText1{this, "StaticText1"};
  fw::TextField styleID{this, "styleID"};
  fw::CheckBox visibility{this, "visibility"};
  fw::Canvas Canvas1{this, "Canvas1"};
  fw::Separator Separator1{this, "Separator1"};
  fw::StaticText StaticText3{this, "StaticText3"};
  fw::TextField leftCoord{this, "leftCoord"};
  fw::StaticText StaticText4{this, "StaticText4"};
  fw::TextField topCoord{this, "topCoord"};
  fw::StaticText StaticText5{this, "StaticText5"};
  fw::TextField widthCoord{this, "widthCoord"};
  fw::TextField heightCoord{this, "heightCoord"};
  fw::StaticText StaticText6{this, "StaticText6"};
  fw::Separator Separator2{this, "Separator2"};
  fw::RadioButton absolute{this, "absolute"};
  fw::RadioButton fixed{this, "fixed"};
  fw::RadioButton relative{this, "relative"};
  fw::Separator Separator3{this, "Separator3"};
  fw::TextField fontSize{this, "fontSize"};
  fw::StaticText StaticText7{this, "StaticText7"};
  fw::Canvas bgColor{this, "bgColor"};
  fw::CheckBox border{this, "border"};
  fw::TextField bdrSize{this, "bdrSize"};
  fw::Canvas bdrColor{this, "bdrColor"};
  fw::Separator Separator4{this, "Separator4"};
  fw::Separator Separator5{this, "Separator5"};
  fw::PushButton okButton{this, "okButton"};
  fw::PushButton cancelButton{this, "cancelButton"};
  fw::CheckBox bgnd{this, "bgnd"};
  fw::StaticText StaticText8{this, "StaticText8"};
  fw::CheckBox colorText{this, "colorText"};
  fw::Canvas fontColor{this, "fontColor"};
  fw::PopupMenu fontStyle{this, "fontStyle"};
  fw::PopupMenu fontFamily{this, "fontFamily"};
  fw::Separator Separator6{this, "Separator6"};
  fw::PopupMenu alignText{this, "alignText"};
  fw::StaticText StaticText9{this, "StaticText9"};
  fw::CheckBox positionBox{this, "positionBox"};
  fw::CheckBox textFormat{this, "textFormat"};

  void okButton_Action();
  void cancelButton_Action();
  void positionBox_Action();
  void bgnd_Action();
  void border_Action();
  void textFormat_Action();
  void colorText_Action();
  void Canvas1_Open();

private:
  // The three swatches behave alike, each showing and picking its own colour.
  void bindSwatch(fw::Canvas& swatch, fw::Color& colour);
  void textField_Open(fw::TextField& field);
};

}  // namespace tessary

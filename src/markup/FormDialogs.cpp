#include "markup/FormDialogs.h"

#include <tuple>

#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "markup/SheetDesign.h"

namespace tessary {

using namespace markup;

void NameSheet::designShared(fw::Canvas& icon, fw::StaticText& question, fw::TextField& name, fw::PushButton& ok,
                             fw::PushButton& cancel, int questionTop, int questionWidth, int questionHeight,
                             int buttonTop, const std::string& questionText) {
  Kind = fw::WindowKind::Sheet;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(350, 164);
  setDesignTitle("");
  icon_ = &icon;
  name_ = &name;

  icon.setBounds(20, 14, 32, 32);
  icon.SetBackdrop(Tessary32());
  designLabel(question, 64, questionTop, questionWidth, questionHeight, questionText);
  designField(name, 64, 52, 266, 22);
  designButton(ok, 261, buttonTop, 69, 20, "OK");
  ok.Default = true;
  designButton(cancel, 180, buttonTop, 69, 20, "Cancel");
  cancel.Cancel = true;

  icon.onOpen = [this] { Canvas1_Open(); };
  name.onOpen = [&name] { name.SetTextFont(App().setDefaultFont()); };
  ok.onAction = [this] { OKButton_Action(); };
  cancel.onAction = [this] { CancelButton_Action(); };
}

void NameSheet::Canvas1_Open() { icon_->Backdrop->Transparent = 1; }

void NameSheet::OKButton_Action() {
  // Only the name is asked for; a blank is a name like any other.
  ButtonPressed = name_->Text().empty() ? "Cancel" : "OK";
  Hide();
}

void NameSheet::CancelButton_Action() {
  ButtonPressed = "Cancel";
  Hide();
}

FieldDialog::FieldDialog() {
  designShared(Canvas1, StaticText1, fieldName, OKButton, CancelButton, 20, 316, 20, 119,
               "Enter a name for this field:");
  designField(fieldSize, 106, 86, 30, 22, "", 13);
  designLabel(StaticText2, 64, 87, 30, 20, "Size:", fw::Align::Left, 13);
}

ButtonDialog::ButtonDialog() {
  designShared(Canvas1, StaticText1, buttonName, OKButton, CancelButton, 14, 266, 26, 118,
               "Enter a name for this button:");
  // Right-aligned against the radio buttons; it reaches further left than 30 pixels so that the
  // word is not cut off in the wider fonts of today's desktops.
  designLabel(StaticText2, 50, 86, 44, 20, "Kind:", fw::Align::Right, 13);
  for (auto [radio, left, caption, on] : {std::tuple{&SubmitRadio, 187, "Submit", false},
                                          std::tuple{&ButtonRadio, 106, "Button", true}}) {
    radio->setBounds(left, 86, 69, 20);
    radio->SetCaption(caption);
    radio->SetTextSize(13);
    radio->setValueSilently(on);
  }
  SubmitRadio.onAction = [this] { SubmitRadio_Action(); };
  ButtonRadio.onAction = [this] { ButtonRadio_Action(); };
}

// Turning one on from code turns the other off without an event, so neither runs the other again.
void ButtonDialog::SubmitRadio_Action() {
  SubmitRadio.SetValue(true);
  ButtonRadio.SetValue(false);
}

void ButtonDialog::ButtonRadio_Action() {
  ButtonRadio.SetValue(true);
  SubmitRadio.SetValue(false);
}

}  // namespace tessary

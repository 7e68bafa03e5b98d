/*
 * Builds the base for the two-button message sheets: an icon, a headline, an explanation in a
 * smaller font, and OK and Cancel, hidden until shown. Each subclass picks OK's caption and the
 * word it records, while Cancel always records "Cancel".
 */
#include "app/MessageSheet.h"

#include "app/Pictures.h"
#include "app/TessaryApplication.h"

namespace tessary {

// okWord_ is what OK stores in ButtonPressed. For example, CopyMessage passes "Move" as both
// caption and word, so its callers test ButtonPressed against "Move".
MessageSheet::MessageSheet(const std::string& okCaption, std::string okWord) : okWord_(std::move(okWord)) {
  Kind = fw::WindowKind::Sheet;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(450, 134);
  setDesignTitle(kProgramName);

  Canvas1.setBounds(20, 14, 64, 64);
  Canvas1.SetBackdrop(Tessary64());

  StaticText1.setBounds(96, 14, 314, 20);
  StaticText1.SetText("Label:");
  StaticText1.Multiline = true;
  StaticText1.Alignment = fw::Align::Left;
  StaticText1.TextColor = fw::RGB(0, 0, 0);
  StaticText1.SetTextFont("System");

  OKButton.setBounds(361, 92, 69, 20);
  OKButton.SetCaption(okCaption);
  OKButton.Default = true;

  StaticText2.setBounds(96, 46, 334, 34);
  StaticText2.SetText("Label:");
  StaticText2.Multiline = true;
  StaticText2.Alignment = fw::Align::Left;
  StaticText2.TextColor = fw::RGB(0, 0, 0);
  StaticText2.SetTextFont("SmallSystem");

  CancelButton.setBounds(280, 92, 69, 20);
  CancelButton.SetCaption("Cancel");
  CancelButton.Cancel = true;

  Canvas1.onOpen = [this] { Canvas1_Open(); };
  OKButton.onAction = [this] { OKButton_Action(); };
  CancelButton.onAction = [this] { CancelButton_Action(); };
}

void MessageSheet::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

void MessageSheet::OKButton_Action() {
  ButtonPressed = okWord_;
  Hide();
}

void MessageSheet::CancelButton_Action() {
  ButtonPressed = "Cancel";
  Hide();
}

}  // namespace tessary

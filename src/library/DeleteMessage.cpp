/*
 * Builds the confirmation sheet shown before a clear and handles its controls. The constructor
 * lays out the icon, the question, the warning, the check box and two buttons, then connects each
 * control's event to its handler. OK and Cancel write "Delete" or "Cancel" into buttonpressed and
 * only hide the sheet, so the caller can still read that result and the check box before it closes
 * the sheet.
 */
#include "library/DeleteMessage.h"

#include "app/Pictures.h"

namespace tessary {

namespace {
// The warning under the question: the first text while the box is unchecked, the second once it is
// checked.
constexpr const char* kStillFound = "Tessary will be able to find this document if it is used in other projects.";
constexpr const char* kNoLongerFound = "Tessary will not be able to find this document if it is used in other projects!";
}  // namespace

DeleteMessage::DeleteMessage() {
  Kind = fw::WindowKind::Sheet;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(450, 134);
  setDesignTitle("");

  Canvas1.setBounds(20, 14, 64, 64);
  Canvas1.SetBackdrop(Tessary64());

  StaticText1.setBounds(96, 14, 314, 20);
  StaticText1.SetText("Label:");
  StaticText1.Multiline = true;
  StaticText1.SetTextFont("System");

  OKButton.setBounds(361, 92, 69, 20);
  OKButton.SetCaption("OK");
  OKButton.Default = true;

  StaticText2.setBounds(96, 46, 334, 34);
  StaticText2.SetText("Label:");
  StaticText2.Multiline = true;
  StaticText2.SetTextFont("SmallSystem");

  CancelButton.setBounds(280, 92, 69, 20);
  CancelButton.SetCaption("Cancel");
  CancelButton.Cancel = true;

  CheckBox1.setBounds(96, 92, 160, 20);
  CheckBox1.SetCaption("delete file from disk");

  Canvas1.onOpen = [this] { Canvas1_Open(); };
  OKButton.onAction = [this] { OKButton_Action(); };
  CancelButton.onAction = [this] { CancelButton_Action(); };
  CheckBox1.onAction = [this] { CheckBox1_Action(); };
}

void DeleteMessage::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

void DeleteMessage::OKButton_Action() {
  buttonpressed = "Delete";
  Hide();
}

void DeleteMessage::CancelButton_Action() {
  buttonpressed = "Cancel";
  Hide();
}

// Callers also run this themselves before ShowModal, so the warning matches the box as it was left
// from the last use.
void DeleteMessage::CheckBox1_Action() { StaticText2.SetText(CheckBox1.Value() ? kNoLongerFound : kStillFound); }

}  // namespace tessary

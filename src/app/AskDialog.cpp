/*
 * Builds the prompt sheet's controls at fixed design positions and binds each control's open or
 * action event to a member handler. The three button handlers below are the only code here that
 * writes ButtonPressed.
 */
#include "app/AskDialog.h"

#include "app/Pictures.h"
#include "app/TessaryApplication.h"

namespace tessary {

AskDialog::AskDialog() {
  Kind = fw::WindowKind::Sheet;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(450, 134);
  setDesignTitle("");

  Canvas1.setBounds(20, 14, 64, 64);
  Canvas1.SetBackdrop(Tessary64());

  StaticText1.setBounds(96, 14, 314, 32);
  StaticText1.SetText("Label:");
  StaticText1.Multiline = true;
  StaticText1.Alignment = fw::Align::Left;
  StaticText1.TextColor = fw::RGB(0, 0, 0);
  StaticText1.SetTextFont("System");

  EditField1.setBounds(96, 56, 334, 22);
  EditField1.Border = true;
  EditField1.SetTextFont("System");

  OKButton.setBounds(361, 90, 69, 20);
  OKButton.SetCaption("OK");
  OKButton.Default = true;

  CancelButton.setBounds(280, 90, 69, 20);
  CancelButton.SetCaption("Cancel");
  CancelButton.Cancel = true;

  DontSaveButton.setBounds(96, 92, 90, 20);
  DontSaveButton.SetCaption("Don't Save");
  // The third button starts hidden, so the sheet offers only OK and Cancel unless a caller makes
  // it visible.
  DontSaveButton.SetVisible(false);

  Canvas1.onOpen = [this] { Canvas1_Open(); };
  EditField1.onOpen = [this] { EditField1_Open(); };
  OKButton.onAction = [this] { OKButton_Action(); };
  CancelButton.onAction = [this] { CancelButton_Action(); };
  DontSaveButton.onAction = [this] { DontSaveButton_Action(); };
}

void AskDialog::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

// The font is chosen when the field opens, from the application's default, and replaces the System
// font set in the constructor.
void AskDialog::EditField1_Open() { EditField1.SetTextFont(App().setDefaultFont()); }

void AskDialog::OKButton_Action() {
  // An empty name is a refusal; a blank is a name like any other.
  ButtonPressed = EditField1.Visible() && EditField1.Text().empty() ? "Cancel" : "OK";
  Hide();
}

void AskDialog::CancelButton_Action() {
  ButtonPressed = "Cancel";
  Hide();
}

void AskDialog::DontSaveButton_Action() {
  ButtonPressed = "Dont";
  Hide();
}

}  // namespace tessary

/*
 * Lays out the find window's controls at fixed design positions and binds each control's events to
 * a handler, leaving the searching itself to the main window. Find records "OK" in ButtonPressed
 * and calls findString. Replace sets replaceFlag and then calls findStringAgain. Close only closes
 * the window. The two text fields take the application's default font when they open.
 */
#include "page/FindDialog.h"

#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "mainwindow/MainWindow.h"

namespace tessary {

FindDialog::FindDialog() {
  Kind = fw::WindowKind::Floating;
  Place = fw::Placement::Default;
  setDesignSize(450, 125);
  setDesignTitle(kProgramName);
  Resizable = false;
  CloseBox = true;
  MinimizeBox = false;
  ZoomBox = false;
  VisibleAtBuild = true;

  Canvas1.setBounds(20, 14, 64, 64);
  Canvas1.SetBackdrop(Tessary64());

  StaticText1.setBounds(96, 15, 60, 20);
  StaticText1.SetText("Find:");
  StaticText1.Alignment = fw::Align::Right;

  EditField1.setBounds(170, 14, 179, 22);
  EditField1.Border = true;

  OKButton.setBounds(361, 15, 69, 20);
  OKButton.SetCaption("Find");
  OKButton.Default = true;

  CancelButton.setBounds(361, 81, 69, 20);
  CancelButton.SetCaption("Close");
  CancelButton.Cancel = true;

  CheckBox1.setBounds(170, 81, 120, 20);
  CheckBox1.SetCaption("Start from top");

  EditField2.setBounds(170, 48, 179, 22);
  EditField2.Border = true;

  StaticText2.setBounds(96, 49, 60, 20);
  StaticText2.SetText("Replace:");
  StaticText2.Alignment = fw::Align::Right;
  StaticText2.SetTextSize(12);

  // Replace is not marked as a cancel button: Escape, pressed to put the window away, must never
  // change the page. Escape presses Close.
  ReplaceButton.setBounds(361, 49, 69, 20);
  ReplaceButton.SetCaption("Replace");
  ReplaceButton.SetEnabled(false);

  // Each lambda captures this, which stays valid as long as the controls exist, since they are
  // members of this window.
  Canvas1.onOpen = [this] { Canvas1_Open(); };
  EditField1.onOpen = [this] { EditField1_Open(); };
  OKButton.onAction = [this] { OKButton_Action(); };
  CancelButton.onAction = [this] { CancelButton_Action(); };
  CheckBox1.onAction = [this] { CheckBox1_Action(); };
  EditField2.onOpen = [this] { EditField2_Open(); };
  ReplaceButton.onAction = [this] { ReplaceButton_Action(); };
}

// Dereferences Backdrop, so it relies on the picture set in the constructor being there before the
// canvas opens.
void FindDialog::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

void FindDialog::EditField1_Open() { EditField1.SetTextFont(App().setDefaultFont()); }

void FindDialog::EditField2_Open() { EditField2.SetTextFont(App().setDefaultFont()); }

void FindDialog::OKButton_Action() {
  ButtonPressed = "OK";
  MainWindow::get().findString();
}

void FindDialog::CancelButton_Action() { Close(); }

// The check box is read by the next Find.
void FindDialog::CheckBox1_Action() {}

void FindDialog::ReplaceButton_Action() {
  // Set before the call, so findStringAgain already sees replace mode on.
  replaceFlag = true;
  MainWindow::get().findStringAgain();
}

}  // namespace tessary

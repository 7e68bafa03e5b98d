#include "app/AboutBox.h"

#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

void designText(fw::StaticText& text, int left, int top, int width, int height, const char* content, int size) {
  text.setBounds(left, top, width, height);
  text.SetText(content);
  text.Alignment = fw::Align::Centre;
  text.TextColor = fw::RGB(0, 0, 0);
  text.SetTextFont("System");
  text.SetTextSize(size);
}

}  // namespace

AboutBox::AboutBox() {
  Kind = fw::WindowKind::Document;
  Place = fw::Placement::CentreOnScreen;
  Resizable = false;
  CloseBox = true;
  MinimizeBox = true;
  ZoomBox = false;
  VisibleAtBuild = true;
  // A small window with nothing to choose from: the whole menu bar would not fit it. File > Close
  // keeps its shortcut.
  HasMenuBar = false;
  setDesignSize(284, 300);
  setDesignTitle("About");

  Canvas1.setBounds(110, 24, 64, 64);
  Canvas1.SetBackdrop(Tessary64());
  designText(StaticText1, 73, 112, 138, 20, "Tessary", 15);
  designText(StaticText2, 78, 132, 128, 40, "Version 1.3", 11);
  StaticText2.Multiline = true;
  designText(StaticText4, 23, 253, 240, 20, "Copyright 2026 the Tessary developers", 11);

  Canvas1.onOpen = [this] { Canvas1_Open(); };
  StaticText2.onOpen = [this] { StaticText2_Open(); };
}

void AboutBox::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

void AboutBox::StaticText2_Open() {
  StaticText2.SetTextFont(App().setDefaultFont());
  // The dialog font of old systems runs larger, so it gets a point less.
  StaticText2.SetTextSize(fw::textEquals(StaticText2.TextFont(), App().df) ? 10 : 11);
}

void AboutBox::AddMenuHandlers() { AddMenuHandler("FileClose", [this] { return _FileClose_Action(); }); }

void AboutBox::Event_EnableMenuItems() { menuItem("FileClose").Enabled = true; }

void AboutBox::Event_Open() {
  long version = 0;
  if (fw::driver().systemVersion(version) && version < 0x0A00) {
    StaticText2.SetTextFont(App().df);
    StaticText4.SetTextFont(App().df);
  }
}

bool AboutBox::_FileClose_Action() {
  Close();
  return false;
}

}  // namespace tessary

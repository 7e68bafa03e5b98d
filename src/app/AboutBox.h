#pragma once
// The About window: icon, name, version and a notice line. Its only command is File > Close.
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary {

class AboutBox : public fw::Window {
public:
  AboutBox();
  static AboutBox& get() { return fw::accessor<AboutBox>(); }

  fw::Canvas Canvas1{this, "Canvas1"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::StaticText StaticText2{this, "StaticText2"};
  fw::StaticText StaticText4{this, "StaticText4"};

  void Canvas1_Open();
  void StaticText2_Open();
  void AddMenuHandlers() override;
  void Event_EnableMenuItems() override;
  void Event_Open() override;
  bool _FileClose_Action();
};

}  // namespace tessary

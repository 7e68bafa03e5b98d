#pragma once
// A stand-in for the main window, with only what start-up and the application's commands need: the
// titled document window on the one menu bar, its width by the screen, and what its close does to the
// parts drawer and the menu. The whole main window replaces it.
#include "platform/Application.h"
#include "platform/Window.h"

namespace tessary {

class MainWindow : public fw::Window {
public:
  MainWindow();
  static MainWindow& get() { return fw::accessor<MainWindow>(); }

  void Event_Open() override;
  bool Event_CancelClose(bool appQuitting) override;
};

}  // namespace tessary

#pragma once
// The one menu bar of the application and of every main window. Its items are known by name: the
// handlers, the enabling steps and the check marks all reach them that way.
#include <string>

#include "platform/Menu.h"

namespace tessary {

class TessaryMenuBar : public fw::MenuBar {
public:
  TessaryMenuBar();

  // One builder per menu, in bar order.
  void Untitled1();  // File
  void Untitled2();  // Edit
  void Untitled3();  // Format
  void Untitled4();  // Content
  void Untitled5();  // Forms
  void Untitled6();  // Javascript
  void Untitled7();  // Window
  void Untitled8();  // Help
};

// The bar, built on first use and kept until shut-down.
TessaryMenuBar& Menu();
void releaseMenuBar();

// The item of that name anywhere in the bar. A name the bar does not hold is a missing object.
fw::MenuItem& menuItem(const std::string& name);

}  // namespace tessary

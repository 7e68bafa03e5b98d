#pragma once
// The person at the keyboard, as the tests see them: they script what they will answer when the
// program asks (through the test driver), and they act through the same user-entry methods the Qt
// peers call.
#include <filesystem>
#include <string>

#include "support/TestDriver.h"

namespace testsupport {

class ScriptedUser : public TestDriver {
public:
  // Chooses a menu item by name; the enabling pass runs first and a disabled item does nothing.
  // Returns whether a command ran.
  bool chooseMenuItem(const std::string& name);
  bool pressShortcut(const std::string& shortcut);
  bool isEnabled(const std::string& itemName);  // after an enabling pass, as a menu opening shows
  // The system asks the program to open a document.
  void openDocument(const std::filesystem::path& file);
  // Delivers what is waiting in the event queue.
  void processEvents();
};

}  // namespace testsupport

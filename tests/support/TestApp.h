#pragma once
// Tessary started for one test: a fresh application folder, the scripted user as the driver, and the
// start-up run up to the event loop.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "support/ScriptedUser.h"
#include "support/TempFolder.h"

namespace tessary {
class TessaryApplication;
}

namespace testsupport {

class TestApp {
public:
  // With start false, the test sets up the desktop and the application folder first, then calls start().
  explicit TestApp(bool start = true);
  ~TestApp();

  void start();
  // The program ends and starts again on the same application folder, as a person quitting and
  // starting it again would see it.
  void restart();
  bool started() const { return app_ != nullptr; }

  ScriptedUser user;
  TempFolder temp;

  tessary::TessaryApplication& application() const;
  // The application folder (beside the program).
  std::filesystem::path appFolder() const { return temp.path() / "app"; }
  // A folder outside the application folder with empty files of these names.
  std::filesystem::path folder(const std::string& name, std::initializer_list<std::string> files = {}) const {
    return temp.folder(name, files);
  }

private:
  std::unique_ptr<tessary::TessaryApplication> app_;
};

}  // namespace testsupport

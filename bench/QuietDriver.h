#pragma once
// A desktop for benchmarks that asks nothing and shows nothing; messages go to stderr.
#include <cstdio>
#include <string>
#include <vector>

#include <memory>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "desktop/PictureReader.h"
#include "platform/Driver.h"

namespace bench {

class QuietDriver : public fw::Driver {
public:
  QuietDriver() { fw::setPictureReader(&desktop::QtPictureReader::instance()); }
  void runEventLoop() override {}
  void quitEventLoop() override {}
  void runModal(fw::Window&) override {}
  int64_t nowMs() override { return 0; }
  fw::Ref<fw::FolderItem> openFileDialog(const std::string&) override { return {}; }
  fw::Ref<fw::FolderItem> saveFileDialog(const std::string&, const std::string&) override { return {}; }
  fw::Ref<fw::FolderItem> selectFolderDialog(const std::string&, const std::string&) override { return {}; }
  bool pickColor(const std::string&, fw::Color&) override { return false; }
  void msgBox(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
  int popUpMenu(const std::vector<std::string>&) override { return -1; }
  bool launch(const std::string&, std::string&) override { return false; }
  bool showURL(const std::string&, std::string&) override { return false; }
  int screenWidth() override { return 1280; }
  std::vector<std::string> installedFonts() override { return {"Helvetica"}; }
  bool systemVersion(long& v) override {
    v = 0x1049;
    return true;
  }
  void fatal(const std::string& message) override { std::fprintf(stderr, "fatal: %s\n", message.c_str()); }
};

// The program started once, on the application folder the benchmark has set up; its open steps have
// run, so the main window has read the library.
inline tessary::TessaryApplication& startedProgram() {
  static QuietDriver driver;
  static std::unique_ptr<tessary::TessaryApplication> app = [] {
    auto started = tessary::startUp(driver);
    started->runOpenSteps();
    return started;
  }();
  return *app;
}

}  // namespace bench

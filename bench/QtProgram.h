#pragma once
// The whole program running on Qt's offscreen platform, started once for a run on an application
// folder of its own, its main window shown; messages are counted rather than shown.
#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "QtDesktop.h"

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "desktop/QtDriver.h"
#include "platform/FolderItem.h"

namespace bench {

class CountingQtDriver : public desktop::QtDriver {
public:
  int messages = 0;
  void msgBox(const std::string&) override { ++messages; }
};

struct Program {
  std::filesystem::path root;
  std::unique_ptr<CountingQtDriver> driver;
  std::unique_ptr<tessary::TessaryApplication> app;
  Program() {
    sharedDesktop();  // the application, as the benchmarks of the bare control have it
    root = std::filesystem::temp_directory_path() / ("tessary-view-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "app");
    fw::setApplicationFolder(root / "app");
    driver = std::make_unique<CountingQtDriver>();
    app = tessary::startUp(*driver);
    app->runOpenSteps();
    QCoreApplication::processEvents();
  }
  ~Program() { std::filesystem::remove_all(root); }
};

inline Program& program() {
  static Program* p = [] {
    auto* made = new Program;
    closers().push_back([made] { delete made; });
    return made;
  }();
  return *p;
}

}  // namespace bench

#pragma once
// The real styled text control on Qt's offscreen platform, in a window of the main window's size,
// shown through the Qt binding as the program shows it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/QtDriver.h"
#include "platform/Application.h"
#include "platform/TextArea.h"
#include "platform/Window.h"

namespace bench {

class EditorWindow : public fw::Window {
public:
  fw::TextArea Body{this, "Body"};
  EditorWindow() {
    setDesignSize(640, 441);
    Body.setBounds(145, 58, 475, 331);
  }
};

struct QtDesktop {
  QtDesktop() {
    static int argc = 1;
    static char name[] = "tessary_bench";
    static char* argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    driver = std::make_unique<desktop::QtDriver>();
    app = std::make_unique<fw::Application>();
    app->setDriver(driver.get());
    app->setMenuBar(&bar);
    app->runOpenSteps();
    window = &app->adopt(std::make_unique<EditorWindow>());
    QCoreApplication::processEvents();
  }
  ~QtDesktop() {
    app.reset();
    driver.reset();
  }
  // What the person waits for: the model's update, then the view laid out and painted once.
  static void paint() { QCoreApplication::processEvents(); }

  fw::MenuBar bar;
  std::unique_ptr<desktop::QtDriver> driver;
  std::unique_ptr<fw::Application> app;
  EditorWindow* window = nullptr;
};

// What a run made that closes windows: closed before main returns. Closed by the exit handlers
// instead, the windows would reach Qt's accessibility and font caches after Qt's own exit handlers
// have destroyed them, and crash.
inline std::vector<std::function<void()>>& closers() {
  static std::vector<std::function<void()>> all;
  return all;
}

// One desktop for a whole run, closed as the run ends.
inline QtDesktop& sharedDesktop() {
  static QtDesktop* desktop = [] {
    auto* made = new QtDesktop;
    closers().push_back([made] { delete made; });
    return made;
  }();
  return *desktop;
}

// The benchmarks' main: runs them, then closes what they made, last made first.
inline int runBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (auto it = closers().rbegin(); it != closers().rend(); ++it) (*it)();
  closers().clear();
  return 0;
}

}  // namespace bench

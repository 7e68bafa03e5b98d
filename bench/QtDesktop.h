#pragma once
// The real styled text control on Qt's offscreen platform, in a window of the main window's size,
// shown through the Qt binding as the program shows it.
#include <QApplication>
#include <memory>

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

}  // namespace bench

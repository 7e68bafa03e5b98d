#include "app/Startup.h"

#include "app/FileTypes.h"
#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "mainwindow/MainWindow.h"
#include "publish/UploadScripts.h"

namespace tessary {

std::unique_ptr<TessaryApplication> startUp(fw::Driver& driver) {
  std::unique_ptr<TessaryApplication> app;
  bool failed = false;
  fw::catchProgramErrors(
      [&] {
        registerEmbeddedPictures();
        registerUploadScripts();
        FileTypes::declare();
        app = std::make_unique<TessaryApplication>();
        app->setDriver(&driver);
        app->setMenuBar(&Menu());
        app->AddMenuHandlers();
        // Built now, opened once the loop starts: the application's open step must come first.
        MainWindow::get();
      },
      [&](const fw::FrameworkException& error) {
        driver.fatal(error.Message);
        failed = true;
      });
  if (failed) {
    // Nothing to go on with: the program ends without its event loop.
    app.reset();
    shutDown();
    return nullptr;
  }
  return app;
}

void shutDown() {
  FileTypes::release();
  releasePictures();
  releaseMenuBar();
}

int run(fw::Driver& driver) {
  std::unique_ptr<TessaryApplication> app = startUp(driver);
  if (!app) return 1;
  int status = 0;
  fw::catchProgramErrors(
      [&] {
        app->runOpenSteps();
        app->run();
      },
      [&](const fw::FrameworkException& error) {
        // Only an error outside every handler gets here: the loop itself failed.
        driver.fatal(error.Message);
        status = 1;
      });
  app.reset();
  shutDown();
  return status;
}

}  // namespace tessary

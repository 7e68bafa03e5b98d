/*
 * Brings the application up and down for one test in the folder it creates. It throws
 * ScriptFailure when start-up yields no application, or when a test asks for the application
 * before start.
 */
#include "support/TestApp.h"

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "platform/FolderItem.h"

namespace testsupport {

TestApp::TestApp(bool startNow) {
  std::filesystem::create_directories(appFolder());
  fw::setApplicationFolder(appFolder());
  if (startNow) start();
}

TestApp::~TestApp() {
  // The application is destroyed before shutDown, here and in restart alike.
  app_.reset();
  tessary::shutDown();
}

void TestApp::start() {
  app_ = tessary::startUp(user);
  if (!app_) throw ScriptFailure("start-up failed: " + (user.fatalErrors.empty() ? "" : user.fatalErrors.back()));
  app_->runOpenSteps();
  user.processEvents();
}

void TestApp::restart() {
  app_.reset();
  tessary::shutDown();
  start();
}

tessary::TessaryApplication& TestApp::application() const {
  if (!app_) throw ScriptFailure("the application has not started");
  return *app_;
}

}  // namespace testsupport

#pragma once
// The framework on its own, without the program: an application object that records what reaches it,
// driven by the scripted user.
#include <string>
#include <vector>

#include "platform/Application.h"
#include "support/ScriptedUser.h"

namespace testsupport {

class RecordingApplication : public fw::Application {
public:
  std::vector<std::string> errors;  // "number:message" of each unhandled error
  std::vector<std::string> log;
  std::vector<std::string> documents;  // names of the documents the system asked to open
  bool handleErrors = true;

  void Event_OpenDocument(fw::Ref<fw::FolderItem> f) override { documents.push_back(f->Name()); }

  void Event_Open() override { log.push_back("app open"); }
  void Event_EnableMenuItems() override { log.push_back("app enable"); }
  void Event_TextTooLong() override { log.push_back("text too long"); }
  bool Event_UnhandledException(const fw::FrameworkException& e) override {
    errors.push_back(std::to_string(e.Number) + ":" + e.Message);
    return handleErrors;
  }
};

struct BareApp {
  BareApp() {
    app.setDriver(&user);
    app.setMenuBar(&bar);
  }
  ScriptedUser user;
  fw::MenuBar bar;
  RecordingApplication app;
};

}  // namespace testsupport

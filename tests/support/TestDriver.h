#pragma once
// The driver of the tests: it answers dialogs and modal windows from the test's script, in the order
// the test gave them, and records what the program asked of the desktop. Anything modal that the
// script did not expect fails the test at once, naming it; nothing ever waits.
#include <cxxabi.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/Driver.h"
#include "platform/Window.h"

namespace fw {
class PushButton;
class Shell;
}  // namespace fw

namespace testsupport {

// Thrown through the program's handlers up to the test: a driver failure is no error of the program.
class ScriptFailure : public std::runtime_error, public fw::DriverFailure {
public:
  using std::runtime_error::runtime_error;
};

template <class W>
std::string classNameOf() {
  int status = 0;
  char* d = abi::__cxa_demangle(typeid(W).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && d ? d : typeid(W).name();
  std::free(d);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

class TestDriver : public fw::Driver {
public:
  TestDriver();
  ~TestDriver() override;

  // The script, in the order things will be asked.
  template <class W>
  void willAnswer(std::function<void(W&)> answer) {
    expect({Kind::Modal, classNameOf<W>(), [answer](fw::Window& w) { answer(dynamic_cast<W&>(w)); }});
  }
  void willChooseFile(const std::filesystem::path& file);  // open-file dialog
  void willSaveAs(const std::filesystem::path& file);      // save-file dialog
  void willChooseFolder(const std::filesystem::path& folder);
  void willCancelFileDialog();                             // any of the three
  void willPickColor(fw::Color c);
  void willCancelColorPicker();
  void willAcknowledgeMessage();                           // a message box, pressed OK
  void willChooseContextualRow(const std::string& row);
  void willDismissContextualMenu();
  // Whether every scripted answer was used.
  bool scriptDone() const { return script_.empty(); }
  std::string pendingScript() const;

  // What the program asked.
  std::vector<std::string> messages;         // message box texts
  std::vector<std::string> launched;         // files opened with their default application
  std::vector<std::string> urls;             // web addresses shown
  std::vector<std::string> modalsShown;      // class names of windows shown modally
  std::vector<std::string> fileDialogs;      // "open:<types>", "save:<type>:<name>", "folder:<prompt>"
  std::vector<std::vector<std::string>> contextualMenus;  // rows of each contextual menu popped up
  std::vector<std::string> fatalErrors;
  struct ColorPrompt {
    std::string prompt;
    fw::Color start;
  };
  std::vector<ColorPrompt> colorPrompts;     // each colour picker's prompt and starting colour
  bool quitRequested = false;

  // The desktop the program sees.
  int screen = 1024;
  std::vector<std::string> fonts{"Courier", "Helvetica", "Monaco", "Times"};
  bool versionKnown = true;
  long version = 0x1049;
  bool launchSucceeds = true;  // files and web addresses alike
  std::string launchFailure = "No program to open it with was found.";

  // The virtual clock.
  void advance(int64_t ms);

  // Real output of the programs that shells run: waits for it, up to a real deadline, delivering
  // each piece through the event queue, until `done` holds. A deadline passed fails the test (its
  // length is a safety net, never what a test measures).
  void waitUntil(const std::function<bool()>& done, const std::string& what, int seconds = 30);
  // The person's hand during a long step that the program lets them stop (yieldForPress): asked
  // at each yield; true presses the button. Unset, nothing is pressed.
  std::function<bool(fw::PushButton& button)> pressDuringYield;
  int yields = 0;

  // fw::Driver
  void runEventLoop() override {}
  void quitEventLoop() override { quitRequested = true; }
  void runModal(fw::Window& w) override;
  int64_t nowMs() override { return now_; }
  fw::Ref<fw::FolderItem> openFileDialog(const std::string& typeNames) override;
  fw::Ref<fw::FolderItem> saveFileDialog(const std::string& typeName, const std::string& defaultName) override;
  fw::Ref<fw::FolderItem> selectFolderDialog(const std::string& prompt, const std::string& actionCaption) override;
  bool pickColor(const std::string& prompt, fw::Color& color) override;
  void msgBox(const std::string& text) override;
  int popUpMenu(const std::vector<std::string>& rows) override;
  bool launch(const std::string& absolutePath, std::string& why) override;
  bool showURL(const std::string& url, std::string& why) override;
  int screenWidth() override { return screen; }
  std::vector<std::string> installedFonts() override { return fonts; }
  bool systemVersion(long& value) override {
    value = version;
    return versionKnown;
  }
  void fatal(const std::string& message) override { fatalErrors.push_back(message); }
  void yield() override { ++yields; }
  bool yieldForPress(fw::PushButton& button) override {
    ++yields;
    return pressDuringYield && pressDuringYield(button);
  }
  void shellStarted(fw::Shell& shell) override { shells_.push_back(&shell); }
  void shellStopped(fw::Shell& shell) override { std::erase(shells_, &shell); }

private:
  enum class Kind { Modal, FileDialog, Color, Message, Contextual };
  struct Expectation {
    Kind kind;
    std::string what;  // window class, file path, contextual row; "" = cancel
    std::function<void(fw::Window&)> answer;
    fw::Color colour{};
  };
  void expect(Expectation e) { script_.push_back(std::move(e)); }
  Expectation next(Kind kind, const std::string& asked);
  fw::Ref<fw::FolderItem> answerFileDialog(const std::string& asked);

  std::deque<Expectation> script_;
  int64_t now_ = 0;
  std::vector<fw::Shell*> shells_;  // whose output is watched
};

}  // namespace testsupport

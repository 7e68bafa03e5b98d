/*
 * Answers the program's requests of the desktop from a queue that the will… methods fill, after
 * first recording each request in a public list. Every dialog, modal window, message box and
 * contextual menu goes through next. next pops the front expectation, or reports a gtest failure
 * and throws ScriptFailure when the queue is empty or its front is of another kind. advance moves
 * a counter, then runs due timers and events. waitUntil spends real time polling the output of
 * shells registered through shellStarted.
 */
#include "support/TestDriver.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>

#include "desktop/PictureReader.h"
#include "platform/Application.h"
#include "platform/Movie.h"
#include "platform/PictureDecoding.h"
#include "platform/Shell.h"

namespace testsupport {

namespace {
// The names follow the order of Kind (Modal, FileDialog, Color, Message, Contextual), and k is
// that enum cast to int.
const char* kindName(int k) {
  static const char* names[] = {"a modal window", "a file dialog", "the colour picker", "a message box",
                                "a contextual menu"};
  return names[k];
}
}  // namespace

TestDriver::TestDriver() {
  // The tests decode real pictures as the program does, and read movies and pictures of files with
  // the helpers of their build.
  fw::setPictureReader(&desktop::QtPictureReader::instance());
  fw::setMovieSizeProgram(TESSARY_MOVIE_SIZE_PROGRAM);
  fw::setPictureProgram(TESSARY_PICTURE_PROGRAM);
}

TestDriver::~TestDriver() = default;

std::string TestDriver::pendingScript() const {
  std::string out;
  for (const auto& e : script_) out += std::string(kindName(static_cast<int>(e.kind))) + " " + e.what + "; ";
  return out;
}

TestDriver::Expectation TestDriver::next(Kind kind, const std::string& asked) {
  // Only the front of the script may answer, so answers are used strictly in the order given: a
  // queued Color answer meeting a file dialog fails here.
  if (script_.empty() || script_.front().kind != kind) {
    std::string expected = script_.empty() ? "nothing" : std::string(kindName(static_cast<int>(script_.front().kind))) +
                                                             " " + script_.front().what;
    std::string message = "unscripted " + std::string(kindName(static_cast<int>(kind))) + ": " + asked +
                          " (the script expected " + expected + ")";
    ADD_FAILURE() << message;
    throw ScriptFailure(message);
  }
  Expectation e = std::move(script_.front());
  script_.pop_front();
  return e;
}

void TestDriver::runModal(fw::Window& w) {
  const std::string name = w.className();
  modalsShown.push_back(name);
  Expectation e = next(Kind::Modal, name);
  // next matches only the kind, so a scripted window of another class fails here, after it has
  // already been removed from the script.
  if (e.what != name) {
    std::string message = "unscripted modal window " + name + " (the script expected " + e.what + ")";
    ADD_FAILURE() << message;
    throw ScriptFailure(message);
  }
  e.answer(w);
  if (!w.isClosed() && w.Visible()) {
    std::string message = "modal window " + name + " is still showing after its script";
    ADD_FAILURE() << message;
    throw ScriptFailure(message);
  }
}

// An empty what means cancel in answerFileDialog, so the three file dialogs share one kind and any
// scripted path answers any of them.
void TestDriver::willChooseFile(const std::filesystem::path& file) { expect({Kind::FileDialog, file.string(), {}}); }
void TestDriver::willSaveAs(const std::filesystem::path& file) { expect({Kind::FileDialog, file.string(), {}}); }
void TestDriver::willChooseFolder(const std::filesystem::path& folder) {
  expect({Kind::FileDialog, folder.string(), {}});
}
void TestDriver::willCancelFileDialog() { expect({Kind::FileDialog, "", {}}); }
// what only marks pick against cancel, and the colour itself travels in colour.
void TestDriver::willPickColor(fw::Color c) { expect({Kind::Color, "pick", {}, c}); }
void TestDriver::willCancelColorPicker() { expect({Kind::Color, "", {}}); }
void TestDriver::willAcknowledgeMessage() { expect({Kind::Message, "OK", {}}); }
void TestDriver::willChooseContextualRow(const std::string& row) { expect({Kind::Contextual, row, {}}); }
void TestDriver::willDismissContextualMenu() { expect({Kind::Contextual, "", {}}); }

fw::Ref<fw::FolderItem> TestDriver::answerFileDialog(const std::string& asked) {
  Expectation e = next(Kind::FileDialog, asked);
  if (e.what.empty()) return {};
  return fw::GetFolderItem(e.what);
}

fw::Ref<fw::FolderItem> TestDriver::openFileDialog(const std::string& typeNames) {
  // The request is recorded before next runs, so it is in fileDialogs even when next throws.
  fileDialogs.push_back("open:" + typeNames);
  return answerFileDialog(fileDialogs.back());
}

fw::Ref<fw::FolderItem> TestDriver::saveFileDialog(const std::string& typeName, const std::string& defaultName) {
  fileDialogs.push_back("save:" + typeName + ":" + defaultName);
  return answerFileDialog(fileDialogs.back());
}

fw::Ref<fw::FolderItem> TestDriver::selectFolderDialog(const std::string& prompt, const std::string& actionCaption) {
  fileDialogs.push_back("folder:" + prompt);
  return answerFileDialog(fileDialogs.back());
}

bool TestDriver::pickColor(const std::string& prompt, fw::Color& color) {
  // The starting colour is kept before a pick overwrites it, and a cancel leaves color untouched.
  colorPrompts.push_back({prompt, color});
  Expectation e = next(Kind::Color, prompt);
  if (e.what.empty()) return false;
  color = e.colour;
  return true;
}

void TestDriver::msgBox(const std::string& text) {
  messages.push_back(text);
  next(Kind::Message, "\"" + text + "\"");
}

int TestDriver::popUpMenu(const std::vector<std::string>& rows) {
  contextualMenus.push_back(rows);
  Expectation e = next(Kind::Contextual, "menu");
  if (e.what.empty()) return -1;
  // The first row equal to the scripted text wins: rows {"Cut","Copy"} with "Copy" return 1.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i] == e.what) return static_cast<int>(i);
  std::string message = "the contextual menu has no row \"" + e.what + "\"";
  ADD_FAILURE() << message;
  throw ScriptFailure(message);
}

bool TestDriver::launch(const std::string& absolutePath, std::string& why) {
  launched.push_back(absolutePath);
  // launchSucceeds decides every call alike, and why is set only on failure.
  if (!launchSucceeds) why = launchFailure;
  return launchSucceeds;
}

bool TestDriver::showURL(const std::string& url, std::string& why) {
  urls.push_back(url);
  if (!launchSucceeds) why = launchFailure;
  return launchSucceeds;
}

void TestDriver::advance(int64_t ms) {
  // Only the virtual clock moves here, and without a current application nothing else happens.
  now_ += ms;
  if (auto* app = fw::Application::current()) {
    app->runDueTimers();
    app->processEvents();
  }
}

void TestDriver::waitUntil(const std::function<bool()>& done, const std::string& what, int seconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  auto* app = fw::Application::current();
  for (;;) {
    if (app) app->processEvents();
    if (done()) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      std::string message = "still waiting for " + what;
      ADD_FAILURE() << message;
      throw ScriptFailure(message);
    }
    // The loop works on a copy, and before calling readReady it checks that each shell is still in
    // shells_, so a shell stopped meanwhile is skipped.
    std::vector<fw::Shell*> watched = shells_;
    std::vector<pollfd> fds;
    for (fw::Shell* s : watched) fds.push_back({s->outputDescriptor(), POLLIN, 0});
    // With no output to watch, what is awaited is a program's end: a short wait, then a look again.
    const int wait = static_cast<int>(std::min<int64_t>(left, fds.empty() ? 10 : 200));
    // A timeout or a poll error loops back to process events, test done and check the deadline
    // again.
    if (::poll(fds.data(), fds.size(), wait) <= 0) continue;
    for (size_t i = 0; i < watched.size(); ++i)
      if (fds[i].revents != 0 && std::find(shells_.begin(), shells_.end(), watched[i]) != shells_.end())
        watched[i]->readReady();
  }
}

}  // namespace testsupport

#pragma once
// Everything that asks the person or the desktop goes through the driver: the Qt driver answers with
// real dialogs and a real event loop, the test driver answers from the test's script and records.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/FolderItem.h"
#include "platform/Graphics.h"

namespace fw {

class Application;
class Control;
class PushButton;
class Shell;
class Window;

enum class Cursor { Default, Watch };

class Driver {
public:
  virtual ~Driver() = default;

  // The main loop, until quitEventLoop; and a nested loop while `w` is shown modally (it returns once
  // w is hidden or closed).
  virtual void runEventLoop() = 0;
  virtual void quitEventLoop() = 0;
  virtual void runModal(Window& w) = 0;

  // The application posted an event: make sure it is processed.
  virtual void eventPosted() {}
  // The earliest pending timer is now due at `dueMs` on the driver's clock, or no timer is pending
  // (nullopt). The driver holds one wake-up, which this replaces, and has the application run its
  // due timers when it goes off. It is told again after every schedule, cancel and run of due
  // timers, so a wake-up that comes early, finding nothing due, is followed by the next one.
  virtual void wakeUpAt(std::optional<int64_t> dueMs) {}
  // Milliseconds on the driver's clock (a virtual clock in tests).
  virtual int64_t nowMs() = 0;

  // A window is about to show for the first time: give it and its controls their peers.
  virtual void attachPeers(Window& w) {}

  // Dialogs. A nil result means the person cancelled.
  virtual Ref<FolderItem> openFileDialog(const std::string& typeNames) = 0;
  virtual Ref<FolderItem> saveFileDialog(const std::string& typeName, const std::string& defaultName) = 0;
  virtual Ref<FolderItem> selectFolderDialog(const std::string& prompt, const std::string& actionCaption) = 0;
  virtual bool pickColor(const std::string& prompt, Color& color) = 0;
  virtual void msgBox(const std::string& text) = 0;
  // Pops a contextual menu up at the mouse; the chosen row, or -1 when dismissed.
  virtual int popUpMenu(const std::vector<std::string>& rows) = 0;

  // The desktop. Both take an absolute path or a full URL and never go through a shell. False, with
  // the reason in `why`, when nothing could open it (no web browser installed, say). A failure the
  // desktop reports only later comes as the application's Event_OpenFailed.
  virtual bool launch(const std::string& absolutePath, std::string& why) = 0;
  virtual bool showURL(const std::string& url, std::string& why) = 0;

  // System queries.
  // The height in pixels that `text` takes when wrapped at `width` in this font and size (as a
  // several-line static text shows it); -1 when the driver cannot tell.
  virtual int textHeight(const std::string& text, const std::string& font, int size, int width) { return -1; }
  // The width a control needs to show its own text (a label's line, a button's caption) whole, as
  // its view lays it out; -1 when the driver cannot tell or the control has no such text.
  virtual int wholeTextWidth(const Control& control) { return -1; }
  virtual int screenWidth() = 0;
  // The tallest a sheet may be for it to stand inside the screen with the window manager's frame;
  // -1 when the driver cannot tell.
  virtual int roomForSheet() { return -1; }
  // The widest a window may be for it to stand inside the screen with its frame; -1 when the
  // driver cannot tell.
  virtual int roomForWidth() { return -1; }
  virtual std::vector<std::string> installedFonts() = 0;
  // The system version as binary-coded decimal (0x1000 and up for version 10 and later).
  virtual bool systemVersion(long& value) = 0;
  virtual void setCursor(Window& w, Cursor c) {}
  // Lets the desktop breathe during a long loop; runs no handler of the program.
  virtual void yield() {}
  // The same during a long step that the person may stop with `button`: the windows are painted and
  // a press of that button, Escape, or the close box of the window that holds the button is taken
  // (and reported by true) without running a handler; any other input waits. Once the session is
  // ending it reports true whatever the person does.
  virtual bool yieldForPress(PushButton& button) {
    yield();
    return sessionEnding();
  }
  // The desktop session is ending (logout, shutdown): every long step is to stop now, as if the
  // person had stopped it, so that the program can end once the handler that waited has returned.
  virtual bool sessionEnding() const { return false; }

  // A shell started a program: watch its output pipe and call its readReady when there is output.
  // Stopped: the pipe is about to be closed.
  virtual void shellStarted(Shell& shell) {}
  virtual void shellStopped(Shell& shell) {}

  // An error escaped before the event loop could run; the program ends after this.
  virtual void fatal(const std::string& message) = 0;
};

}  // namespace fw

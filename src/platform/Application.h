#pragma once
// The application object: one per run. It owns the event queue, the live windows, the menu bar, the
// timers and the driver, and it is where an error that escapes an event handler ends up.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Driver.h"
#include "platform/Exception.h"
#include "platform/FolderItem.h"
#include "platform/Menu.h"
#include "platform/Window.h"

namespace fw {

class Control;
class Timer;
class Window;

class Application {
public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application object handed to the framework, or null before start-up.
  static Application* current();

  // Events.
  virtual void Event_Open() {}
  virtual void Event_EnableMenuItems() {}
  virtual void Event_OpenDocument(Ref<FolderItem> item) {}
  // True reports the error as handled; false lets the framework end the program.
  virtual bool Event_UnhandledException(const FrameworkException& error) { return false; }
  // The folder the program would have a file dialog open in (the open page's, say); empty when it
  // has none, and the dialog opens where the last one was used.
  virtual std::filesystem::path dialogFolder() const { return {}; }
  // The desktop session is ending (logout, shutdown): keep what must be kept. No question can be
  // asked now and the program ends right after.
  virtual void Event_SessionEnding() {}
  // The desktop's opener, still at work when the command that started it had to go on, has since
  // failed to open `target` (the absolute path or the address it was given), for the reason `why`.
  virtual void Event_OpenFailed(const std::string& target, const std::string& why) {}
  // What the person typed or pasted into a field, or into a list's cell being edited, was refused
  // whole: it would have made the text longer than kMostFieldCharacters. The field keeps its text.
  virtual void Event_TextTooLong() {}

  // The one menu bar, shared by the application and every window.
  MenuBar* menuBar() const { return menuBar_; }
  void setMenuBar(MenuBar* bar) { menuBar_ = bar; }
  MenuItem* findMenuItem(const std::string& name) const { return menuBar_ ? menuBar_->find(name) : nullptr; }

  void AddMenuHandler(const std::string& itemName, MenuHandlers::Handler h) { handlers_.add(itemName, std::move(h)); }

  // The enabling pass: every item off but the automatic ones, then the application's step, then the
  // front window's.
  void EnableMenuItems();
  // Runs the command of the item: the front window's handler, else the application's. A disabled
  // item is not dispatched. Returns whether something ran.
  bool dispatchMenuItem(const std::string& name);
  // The person chooses an item, from the bar or by its shortcut ("Cmd+N"): the enabling pass runs
  // first, and a disabled item does nothing. Returns whether a command ran.
  bool userChooseMenuItem(const std::string& name);
  bool userShortcut(const std::string& shortcut);
  MenuItem* menuItemForShortcut(const std::string& shortcut) const;

  // Asks every window to close (front first); ends the event loop when all agree.
  bool Quit();
  bool quitting() const { return quit_; }

  // Windows.
  Window* frontWindow() const;  // the front visible document, drawer, sheet or modal window
  // The document window a drawer belongs to: the one it names, else the main window, else the first
  // document window; null for a window of any other kind. While the drawer is the front window, the
  // menus are that window's as much as the drawer's own.
  Window* drawerOwner(const Window& drawer) const;
  // The sheet or modal window that is up, the one shown last when several are; null when none is.
  // While one is up, the menus offer only what it offers itself and the edits of its text fields.
  Window* modalWindow() const;
  // The control with the keyboard focus where the person works: in the modal window when one is
  // up, else in the front window, a floating one included.
  Control* focusedControl() const;
  const std::vector<Window*>& windows() const { return order_; }  // front to back, live ones
  template <class W>
  W* liveWindow() const {
    for (Window* w : order_)
      if (!w->isClosed() && typeid(*w) == typeid(W)) return static_cast<W*>(w);
    return nullptr;
  }
  // The accessor of a window class: the live instance, else a new one built from its design.
  template <class W>
  W& accessor() {
    if (W* w = liveWindow<W>()) return *w;
    return adopt(std::make_unique<W>());
  }
  // Takes a newly made window (an image viewer, or through the accessor) and builds it.
  template <class W>
  W& adopt(std::unique_ptr<W> window) {
    W& ref = *window;
    adoptWindow(std::move(window));
    return ref;
  }

  // Start-up: windows built before the loop runs get their open steps after Event_Open.
  void runOpenSteps();
  // Runs the driver's event loop until Quit.
  void run();

  // The event queue.
  void post(std::function<void()> event);
  void processEvents();
  bool hasPendingEvents() const { return !queue_.empty(); }

  // Timers on the driver's clock. After each of these the driver's one wake-up is set for the
  // earliest timer still pending.
  void scheduleTimer(Timer& t, int64_t dueMs);
  void cancelTimer(Timer& t);
  // Fires, through the queue, the timers due by now; none when the wake-up came early.
  void runDueTimers();

  // Runs one event's handler. An error of the framework that escapes it abandons the handler and
  // goes to Event_UnhandledException; nothing else catches. Nested events raised by code are not
  // boundaries: they run inside their caller's handler.
  void boundary(const std::function<void()>& handler);

  // The system's request to open a document; delivered through the queue.
  void userOpenDocument(Ref<FolderItem> item);
  // The session ends: runs Event_SessionEnding as one event, from the loop. An error that escapes it
  // cannot be shown to anyone now; its message is returned (the number means nothing to a person),
  // "" when there was none.
  std::string userEndSession();
  // The desktop's opener failed after its command had returned: told as an event of the queue.
  void userOpenFailed(const std::string& target, const std::string& why);
  // An edit too long for a field was refused: told once the edit is over, as an event of the queue;
  // refusals that come before it is told (a key held down) are told once.
  void userTextTooLong();

  Driver& driver() const;
  void setDriver(Driver* d) { driver_ = d; }

  // Whether the click being handled is a contextual click (set by the user-entry methods).
  bool IsContextualClick() const { return contextualClick_; }
  void setContextualClick(bool c) { contextualClick_ = c; }

  // Internal to the framework.
  void windowShown(Window& w);
  void windowHidden(Window& w);
  void windowClosed(Window& w);
  void bringToFront(Window& w);

private:
  void adoptWindow(std::unique_ptr<Window> w);
  void reportUnhandled(const FrameworkException& e);
  void collectClosedWindows();
  void unschedule(Timer& t);
  void armWakeUp();

  MenuBar* menuBar_ = nullptr;
  MenuHandlers handlers_;
  Driver* driver_ = nullptr;
  std::vector<std::unique_ptr<Window>> live_;
  std::vector<std::unique_ptr<Window>> closed_;  // destroyed once no handler runs
  std::vector<Window*> order_;                   // live windows, front to back
  std::vector<Window*> deferredOpen_;            // built before the loop ran
  bool openStepsDone_ = false;
  std::vector<std::function<void()>> queue_;
  struct Scheduled { Timer* timer; int64_t due; uint64_t seq; };
  std::vector<Scheduled> timers_;
  uint64_t timerSeq_ = 0;
  int depth_ = 0;
  bool quit_ = false;
  bool contextualClick_ = false;
  bool textTooLongPending_ = false;
};

// The driver of the running application.
inline Driver& driver() {
  Application* app = Application::current();
  if (!app) throw NilObjectException("no application");
  return app->driver();
}

// The accessor of a window class: the live window, or a new one built from its design. A program
// window class offers it as `static W& get() { return fw::accessor<W>(); }`.
template <class W>
W& accessor() {
  Application* app = Application::current();
  if (!app) throw NilObjectException("no application");
  return app->accessor<W>();
}

// The live window of a class, or null; builds nothing.
template <class W>
W* liveWindow() {
  Application* app = Application::current();
  return app ? app->liveWindow<W>() : nullptr;
}

// Runs what the person did as one event: through the application's boundary, or straight when the
// framework runs without an application (a bare model in a test).
inline void userEvent(const std::function<void()>& f) {
  if (Application* app = Application::current())
    app->boundary(f);
  else
    f();
}

// Shorthands the program uses.
inline void MsgBox(const std::string& text) { driver().msgBox(text); }
// Opens a web address in the default web browser; false, with the reason in `why`, when it could not.
inline bool ShowURL(const std::string& url, std::string& why) { return driver().showURL(url, why); }
inline bool IsContextualClick() { return Application::current() && Application::current()->IsContextualClick(); }

}  // namespace fw

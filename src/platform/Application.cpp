#include "platform/Application.h"

#include <algorithm>
#include <new>
#include <optional>

#include "platform/Controls.h"
#include "platform/Shell.h"
#include "platform/TextArea.h"
#include "platform/Threads.h"
#include "platform/Window.h"

namespace fw {

namespace {
Application* g_current = nullptr;
}

Application::Application() { g_current = this; }

Application::~Application() {
  // Windows go before the application they belong to; their controls may still ask for it.
  closed_.clear();
  order_.clear();
  live_.clear();
  if (g_current == this) g_current = nullptr;
}

Application* Application::current() { return g_current; }

Driver& Application::driver() const {
  if (!driver_) throw NilObjectException("no driver");
  return *driver_;
}

void catchProgramErrors(const std::function<void()>& work, const std::function<void(const FrameworkException&)>& report) {
  try {
    work();
  } catch (const DriverFailure&) {
    throw;
  } catch (const FrameworkException& e) {
    report(e);
  } catch (const std::bad_alloc& e) {
    report(OutOfMemoryException(e.what()));
  } catch (const std::exception& e) {
    report(StandardException(e.what()));
  }
}

void Application::boundary(const std::function<void()>& handler) {
  ++depth_;
  try {
    catchProgramErrors(handler, [this](const FrameworkException& e) {
      --depth_;
      reportUnhandled(e);
      ++depth_;
    });
  } catch (...) {
    // Not the program's error (a failed test script): it goes on up untouched.
    --depth_;
    if (depth_ == 0) collectClosedWindows();
    throw;
  }
  --depth_;
  if (depth_ == 0) collectClosedWindows();
}

void Application::reportUnhandled(const FrameworkException& e) {
  bool handled = false;
  // An error in the report itself counts as not handled.
  catchProgramErrors([&] { handled = Event_UnhandledException(e); }, [&](const FrameworkException&) { handled = false; });
  if (!handled) {
    driver().fatal(std::to_string(e.Number) + ":" + e.Message);
    quit_ = true;
    driver().quitEventLoop();
  }
}

namespace {

// The menu items of the standard edits, which text controls do by themselves.
struct StandardEdit {
  const char* item;
  EditCommand command;
};
constexpr StandardEdit kStandardEdits[] = {{"EditUndo", EditCommand::Undo},
                                           {"EditCut", EditCommand::Cut},
                                           {"EditCopy", EditCommand::Copy},
                                           {"EditPaste", EditCommand::Paste},
                                           {"EditSelectAll", EditCommand::SelectAll}};

// Whether the control does this edit itself. A single-line field does all of them, so that Undo or
// Select All typed in the find field never reach the page; the styled editors leave Undo and Select
// All to the program, which keeps its own undo.
bool editsItself(const Control* c, EditCommand command) {
  if (dynamic_cast<const TextField*>(c)) return true;
  if (dynamic_cast<const TextArea*>(c))
    return command == EditCommand::Cut || command == EditCommand::Copy || command == EditCommand::Paste;
  return false;
}

const StandardEdit* standardEditOf(const std::string& itemName) {
  for (const StandardEdit& e : kStandardEdits)
    if (itemName == e.item) return &e;
  return nullptr;
}

}  // namespace

Window* Application::modalWindow() const {
  for (Window* w : order_)
    if (w->Visible() && !w->isClosed() && (w->isModal() || w->Kind == WindowKind::Sheet)) return w;
  return nullptr;
}

Control* Application::focusedControl() const {
  if (Window* modal = modalWindow()) return modal->focusedControl();
  for (Window* w : order_)
    if (w->Visible() && !w->isClosed()) return w->focusedControl();
  return nullptr;
}

void Application::EnableMenuItems() {
  // Under a sheet or a modal window nothing else may start: not even Quit or Preferences.
  Window* modal = modalWindow();
  if (menuBar_) menuBar_->forEach([modal](MenuItem& item) { item.Enabled = !modal && item.AutoEnable; });
  if (modal) {
    modal->Event_EnableMenuItems();
  } else {
    Event_EnableMenuItems();
    if (Window* front = frontWindow()) {
      // A drawer belongs to its window: that window enables its commands as when it is in front, and
      // the drawer has the last word on its own.
      if (Window* owner = drawerOwner(*front)) owner->Event_EnableMenuItems();
      front->Event_EnableMenuItems();
    }
  }
  // The edits of the focused text control belong to the framework and are on whenever it is.
  Control* focused = focusedControl();
  for (const StandardEdit& e : kStandardEdits)
    if (editsItself(focused, e.command))
      if (MenuItem* item = findMenuItem(e.item)) item->Enabled = true;
}

bool Application::dispatchMenuItem(const std::string& name) {
  MenuItem* item = findMenuItem(name);
  if (!item || !item->Enabled || item->isSeparator()) return false;
  Control* focused = focusedControl();
  const StandardEdit* edit = standardEditOf(name);
  // A single-line field's own edits come before the program's commands of the same name.
  if (edit && dynamic_cast<TextField*>(focused)) {
    focused->standardEdit(edit->command);
    return true;
  }
  Window* modal = modalWindow();
  if (Window* front = modal ? modal : frontWindow()) {
    if (const auto* h = front->menuHandlers().find(name)) {
      (*h)();
      return true;
    }
    // What a drawer does not do itself, the window it belongs to does.
    if (Window* owner = modal ? nullptr : drawerOwner(*front))
      if (const auto* h = owner->menuHandlers().find(name)) {
        (*h)();
        return true;
      }
  }
  if (const auto* h = modal ? nullptr : handlers_.find(name)) {
    (*h)();
    return true;
  }
  if (edit && editsItself(focused, edit->command)) {
    focused->standardEdit(edit->command);
    return true;
  }
  if (!modal && dynamic_cast<QuitMenuItem*>(item)) {
    Quit();
    return true;
  }
  return false;
}

bool Application::userChooseMenuItem(const std::string& name) {
  bool ran = false;
  boundary([&] {
    EnableMenuItems();
    ran = dispatchMenuItem(name);
  });
  return ran;
}

MenuItem* Application::menuItemForShortcut(const std::string& shortcut) const {
  MenuItem* found = nullptr;
  if (menuBar_)
    menuBar_->forEach([&](MenuItem& item) {
      if (!found && !item.KeyboardShortcut.empty() && item.KeyboardShortcut == shortcut) found = &item;
    });
  return found;
}

bool Application::userShortcut(const std::string& shortcut) {
  MenuItem* item = menuItemForShortcut(shortcut);
  return item && userChooseMenuItem(item->Name);
}

bool Application::Quit() {
  // Front first; a window that refuses keeps the program running.
  std::vector<Window*> open = order_;
  for (Window* w : open) {
    if (w->isClosed()) continue;
    if (w->Event_CancelClose(true)) return false;
  }
  for (Window* w : open)
    if (!w->isClosed()) w->closeAsked();
  quit_ = true;
  if (driver_) driver_->quitEventLoop();
  return true;
}

Window* Application::drawerOwner(const Window& drawer) const {
  if (drawer.Kind != WindowKind::Drawer) return nullptr;
  Window* owner = drawer.parentWindow();
  if (!owner)
    for (const auto& w : live_)
      if (w->Kind == WindowKind::Document && !w->isClosed() && (w->IsMainWindow || !owner)) {
        owner = w.get();
        if (w->IsMainWindow) break;
      }
  return owner && owner != &drawer && owner->Kind == WindowKind::Document && !owner->isClosed() ? owner : nullptr;
}

Window* Application::frontWindow() const {
  for (Window* w : order_)
    if (w->Visible() && !w->isClosed() && w->Kind != WindowKind::Floating) return w;
  return nullptr;
}

void Application::adoptWindow(std::unique_ptr<Window> w) {
  Window* raw = w.get();
  live_.push_back(std::move(w));
  order_.push_back(raw);
  if (!raw->menuBar()) raw->setMenuBar(menuBar_);
  raw->build();
  if (openStepsDone_)
    raw->openSteps();
  else
    deferredOpen_.push_back(raw);
}

void Application::runOpenSteps() {
  boundary([this] { Event_Open(); });
  openStepsDone_ = true;
  std::vector<Window*> pending;
  pending.swap(deferredOpen_);
  for (Window* w : pending)
    if (!w->isClosed()) boundary([w] { w->openSteps(); });
}

void Application::run() {
  if (!openStepsDone_) runOpenSteps();
  if (quit_) return;
  driver().runEventLoop();
}

void Application::post(std::function<void()> event) {
  queue_.push_back(std::move(event));
  if (driver_) driver_->eventPosted();
}

void Application::processEvents() {
  // Events posted while these run wait for the next round, so a handler that posts cannot starve
  // the loop.
  std::vector<std::function<void()>> batch;
  batch.swap(queue_);
  // What failed on a thread of the program's that nobody waited for is told as if it had failed here.
  for (const FrameworkException& failure : takeThreadFailures()) boundary([&failure] { throw failure; });
  for (auto& e : batch) boundary(e);
}

void Application::scheduleTimer(Timer& t, int64_t dueMs) {
  unschedule(t);
  timers_.push_back({&t, dueMs, ++timerSeq_});
  armWakeUp();
}

void Application::cancelTimer(Timer& t) {
  unschedule(t);
  armWakeUp();
}

void Application::unschedule(Timer& t) {
  std::erase_if(timers_, [&](const Scheduled& s) { return s.timer == &t; });
}

void Application::armWakeUp() {
  if (!driver_) return;
  std::optional<int64_t> earliest;
  for (const auto& s : timers_)
    if (!earliest || s.due < *earliest) earliest = s.due;
  driver_->wakeUpAt(earliest);
}

void Application::runDueTimers() {
  const int64_t now = driver().nowMs();
  std::vector<Scheduled> due;
  for (const auto& s : timers_)
    if (s.due <= now) due.push_back(s);
  std::sort(due.begin(), due.end(), [](const Scheduled& a, const Scheduled& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  std::erase_if(timers_, [&](const Scheduled& s) { return s.due <= now; });
  // Also when nothing was due: the wake-up that brought us here is spent, and the rest still wait.
  armWakeUp();
  for (const auto& s : due) {
    Timer* t = s.timer;
    uint64_t seq = s.seq;
    // Through the queue, like every event; a timer closed meanwhile no longer fires.
    post([this, t, seq] {
      for (const auto& w : live_)
        for (Control* c : w->controls())
          if (c == t && !w->isClosed()) {
            (void)seq;
            t->fire();
            return;
          }
    });
  }
}

void Application::userOpenDocument(Ref<FolderItem> item) {
  post([this, item] { Event_OpenDocument(item); });
}

void Application::userOpenFailed(const std::string& target, const std::string& why) {
  post([this, target, why] { Event_OpenFailed(target, why); });
}

void Application::userTextTooLong() {
  if (textTooLongPending_) return;
  textTooLongPending_ = true;
  post([this] {
    textTooLongPending_ = false;
    Event_TextTooLong();
  });
}

std::string Application::userEndSession() {
  std::string error;
  catchProgramErrors([this] { Event_SessionEnding(); }, [&](const FrameworkException& e) {
    error = e.Message.empty() ? "an error without a message" : e.Message;
  });
  return error;
}

void Application::windowShown(Window& w) {
  // A drawer opens beside its window without taking the menus from it; it becomes the front window
  // only when the person activates it.
  if (w.Kind == WindowKind::Drawer) {
    Window* front = frontWindow();
    if (front && front != &w) {
      std::erase(order_, &w);
      order_.insert(std::find(order_.begin(), order_.end(), front) + 1, &w);
      return;
    }
  }
  bringToFront(w);
}

void Application::windowHidden(Window& w) {
  auto it = std::find(order_.begin(), order_.end(), &w);
  if (it != order_.end()) {
    order_.erase(it);
    order_.push_back(&w);
  }
}

void Application::bringToFront(Window& w) {
  auto it = std::find(order_.begin(), order_.end(), &w);
  if (it == order_.end()) return;
  order_.erase(it);
  order_.insert(order_.begin(), &w);
}

void Application::windowClosed(Window& w) {
  std::erase(order_, &w);
  std::erase(deferredOpen_, &w);
  for (Control* c : w.controls())
    if (auto* t = dynamic_cast<Timer*>(c))
      cancelTimer(*t);
    else if (auto* s = dynamic_cast<Shell*>(c))
      s->Close();  // a closed window's program ends with it
  auto it = std::find_if(live_.begin(), live_.end(), [&](const auto& p) { return p.get() == &w; });
  if (it != live_.end()) {
    closed_.push_back(std::move(*it));
    live_.erase(it);
  }
  // The object itself goes once no handler runs: the code that closed it may still be using it.
}

void Application::collectClosedWindows() { closed_.clear(); }

}  // namespace fw

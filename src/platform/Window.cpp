#include "platform/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/Controls.h"

namespace fw {

Window::Window() = default;

Window::~Window() = default;

std::string Window::className() const {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(*this).name();
  std::free(demangled);
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

void Window::addControl(Control& c) { controls_.push_back(&c); }

Control* Window::findControl(const std::string& name) const {
  for (Control* c : controls_)
    if (c->Name() == name) return c;
  return nullptr;
}

void Window::build() {
  built_ = true;
  AddMenuHandlers();
}

void Window::openSteps() {
  Application* app = Application::current();
  // A control whose open step fails is reported on its own and the build goes on.
  for (Control* c : controls_) {
    if (!c->onOpen || closed_) continue;
    if (app)
      app->boundary([c] { c->onOpen(); });
    else
      c->onOpen();
  }
  if (closed_) return;
  opened_ = true;
  Event_Open();
  if (VisibleAtBuild && !closed_ && !visible_) Show();
}

void Window::Show() { showAs(false); }

void Window::showAs(bool modal) {
  if (closed_) throw NilObjectException(className() + " is closed");
  Application* app = Application::current();
  modal_ = modal;
  if (!peersAttached_ && app) {
    peersAttached_ = true;
    app->driver().attachPeers(*this);
  }
  widenForOwnWords();
  if (Kind == WindowKind::Sheet) growToFitTexts();
  const bool wasVisible = visible_;
  visible_ = true;
  if (app) app->windowShown(*this);
  notify(WindowProp::Visible);
  if (!wasVisible || modal) Event_Activate();
}

namespace {

// Whether the control shows words of the program's own on one line: a caption, a label that holds no
// name or text from outside.
bool showsOwnWordsOnALine(const Control& c) {
  if (auto* t = dynamic_cast<const StaticText*>(&c)) return !t->Multiline && !t->OutsideText;
  return dynamic_cast<const PushButton*>(&c) || dynamic_cast<const CheckBox*>(&c) || dynamic_cast<const RadioButton*>(&c);
}

}  // namespace

void Window::widenForOwnWords() {
  // A window the person sizes keeps the size they gave it (and that the program keeps for them): its
  // design gives its words their room.
  Application* app = Application::current();
  if (!app || Resizable) return;
  std::vector<Control*> own;
  for (Control* c : controls_)
    if (showsOwnWordsOnALine(*c)) own.push_back(c);
  std::stable_sort(own.begin(), own.end(), [](Control* a, Control* b) { return a->Left() < b->Left(); });
  // Left to right, so that a control moved by one left of it is measured where it then stands. A
  // control that needs more room gets it at its right edge, as if a strip that wide were put in the
  // design there: what stands right of that edge moves right, what spans it widens, and so does the
  // window, never past the screen.
  const int room = app->driver().roomForWidth();
  int grown = 0;
  for (Control* c : own) {
    const int needed = app->driver().wholeTextWidth(*c);
    int more = needed - c->Width();
    if (room > 0) more = std::min(more, room - (width_ + grown));
    if (needed < 0 || more <= 0) continue;
    const int edge = c->Left() + c->Width();
    for (Control* other : controls_) {
      if (other == c) continue;
      if (other->Left() >= edge)
        other->SetLeft(other->Left() + more);
      else if (other->Left() + other->Width() > edge)
        other->SetWidth(other->Width() + more);
    }
    c->SetWidth(c->Width() + more);
    grown += more;
  }
  if (grown == 0) return;
  width_ += grown;
  notify(WindowProp::Geometry);
}

void Window::growToFitTexts() {
  Application* app = Application::current();
  if (!app) return;
  std::vector<StaticText*> texts;
  for (Control* c : controls_)
    if (auto* t = dynamic_cast<StaticText*>(c); t && t->Multiline && t->Visible()) texts.push_back(t);
  std::stable_sort(texts.begin(), texts.end(), [](StaticText* a, StaticText* b) { return a->Top() < b->Top(); });
  // Top down, so that a text moved by the one above is measured where it then stands. Never past
  // the screen, whatever the texts hold: the buttons stay on it, and a text that has no more room
  // shows what fits (the binding marks the cut).
  const int room = app->driver().roomForSheet();
  int grown = 0;
  for (StaticText* t : texts) {
    const int needed = app->driver().textHeight(t->Text(), t->TextFont(), t->TextSize(), t->Width());
    int more = needed - t->Height();
    if (room > 0) more = std::min(more, room - (height_ + grown));
    if (needed < 0 || more <= 0) continue;
    const int bottom = t->Top() + t->Height();
    for (Control* c : controls_)
      if (c != t && c->Top() >= bottom) c->SetTop(c->Top() + more);
    t->SetHeight(t->Height() + more);
    grown += more;
  }
  if (grown == 0) return;
  height_ += grown;
  notify(WindowProp::Geometry);
}

void Window::ShowModal() {
  showAs(true);
  Application::current()->driver().runModal(*this);
  modal_ = false;
}

void Window::Hide() {
  if (!visible_) return;
  visible_ = false;
  modal_ = false;
  if (Application* app = Application::current()) app->windowHidden(*this);
  notify(WindowProp::Visible);
}

void Window::Close() {
  if (closed_) return;
  if (Event_CancelClose(false)) return;
  finishClose();
}

void Window::userClose() {
  // A sheet is ended by its buttons, which tell its caller how it ended. The window manager gives
  // it a close box all the same: that box is Escape, and does nothing while Escape would not.
  if (Kind == WindowKind::Sheet) {
    if (PushButton* button = escapeButton()) button->userPush();
    return;
  }
  Application::current()->boundary([this] { Close(); });
}

PushButton* Window::escapeButton() const {
  std::vector<PushButton*> shown;
  for (Control* c : controls_) {
    auto* button = dynamic_cast<PushButton*>(c);
    if (!button || !button->Visible()) continue;
    if (button->Cancel && button->Enabled()) return button;
    shown.push_back(button);
  }
  // A notice that shows its OK button alone has nothing to cancel: Escape is what a person presses
  // to be done with it.
  const bool modal = Kind == WindowKind::Sheet || Kind == WindowKind::MovableModal;
  if (modal && shown.size() == 1 && shown.front()->Default && shown.front()->Enabled()) return shown.front();
  return nullptr;
}

void Window::finishClose() {
  Event_Close();
  closed_ = true;
  visible_ = false;
  modal_ = false;
  for (Timer* t : timers_) t->SetMode(Timer::ModeKind::Off);
  notify(WindowProp::Closed);
  if (Application* app = Application::current()) app->windowClosed(*this);
}

void Window::Refresh() { notify(WindowProp::Redraw); }

void Window::SetTitle(const std::string& t) {
  title_ = t;
  notify(WindowProp::Title);
}

void Window::resize(int w, int h) {
  const int dw = w - width_, dh = h - height_;
  width_ = w;
  height_ = h;
  for (Control* c : controls_) c->windowResized(dw, dh);
  notify(WindowProp::Geometry);
  Event_Resized();
}

void Window::userResize(int w, int h) {
  w = std::clamp(w, MinWidth, std::max(MinWidth, MaxWidth));
  h = std::clamp(h, MinHeight, std::max(MinHeight, MaxHeight));
  Application::current()->boundary([&] { resize(w, h); });
}

void Window::userActivate() {
  Application::current()->boundary([this] {
    Application::current()->bringToFront(*this);
    Event_Activate();
  });
}

void Window::userPaint(Graphics& g) {
  Application::current()->boundary([&] { Event_Paint(g); });
}

void Window::SetFocus() { moveFocus(nullptr); }

void Window::moveFocus(Control* to) {
  if (focus_ == to) return;
  Control* from = focus_;
  focus_ = to;
  if (from && from->onLostFocus) from->onLostFocus();
  if (to && focus_ == to && to->onGotFocus) to->onGotFocus();
  if (to) to->notify(Prop::Focus);
  notify(WindowProp::Focus);
}

void Window::SetMouseCursor(Cursor c) {
  cursor_ = c;
  notify(WindowProp::Cursor);
  if (Application* app = Application::current()) app->driver().setCursor(*this, c);
}

}  // namespace fw

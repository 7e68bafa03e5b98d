/*
 * Implements the setters and the user entry points of the simple controls. Setters store the
 * value, call notify with the changed property, and most raise the control's handler only on a
 * real change. Most user... methods drop input a person could not give (hidden or disabled
 * control) and run the change through userEvent. RadioButton keeps one button on per window by
 * walking the window's controls. Timer registers with its window when built and schedules through
 * the current Application, which calls fire when the timer is due.
 */
#include "platform/Controls.h"

#include "platform/Application.h"
#include "platform/Window.h"

namespace fw {

void StaticText::SetText(const std::string& t) {
  // Equal text returns before notify and textChanged, so setting the same text does nothing.
  if (t == text_) return;
  text_ = t;
  notify(Prop::Text);
  textChanged();
}

void PushButton::SetCaption(const std::string& c) {
  caption_ = c;
  notify(Prop::Caption);
  textChanged();
}

void PushButton::userPush() {
  if (!Visible() || !Enabled()) return;
  userEvent([this] { raise(onAction); });
}

const std::string& BevelButton::List(int i) const {
  if (i < 0 || i >= ListCount()) throw OutOfBoundsException(Name() + ".List(" + std::to_string(i) + ")");
  return rows_[i];
}

void BevelButton::userChooseRow(int row) {
  // A row of -1 (dismissed) fails the range check, so MenuValue keeps its last value and no Action
  // is raised.
  if (row < 0 || row >= ListCount() || !Enabled()) return;
  userEvent([this, row] {
    menuValue_ = row;  // set before Action, which reads it
    raise(onAction);
  });
}

void RadioButton::SetValue(bool v) {
  // Turning off only notifies, and only when the button was on.
  if (!v) {
    if (value_) {
      value_ = false;
      notify(Prop::Value);
    }
    return;
  }
  if (value_) return;
  // The other buttons of the window go off without raising their Action; only this one raises
  // Action, after its own value is set.
  for (Control* c : window().controls())
    if (auto* other = dynamic_cast<RadioButton*>(c); other && other != this && other->value_)
      other->setValueSilently(false);
  value_ = true;
  notify(Prop::Value);
  raise(onAction);
}

void RadioButton::userClick() {
  if (!Visible() || !Enabled()) return;
  // Clicking a button already on does nothing, since SetValue(true) returns early.
  userEvent([this] { SetValue(true); });
}

void CheckBox::userClick() {
  if (!Visible() || !Enabled()) return;
  userEvent([this] {
    // Action is raised here, not in SetValue, so code that sets Value raises nothing.
    SetValue(!Value());
    raise(onAction);
  });
}

void PopupMenu::AddRow(const std::string& text) {
  rows_.push_back(text);
  notify(Prop::Rows);
}

void PopupMenu::DeleteAllRows() {
  rows_.clear();
  // With three rows and index 1, clearing sets -1 and raises Change; with no selection only Rows
  // is notified.
  const bool hadSelection = index_ != -1;
  index_ = -1;
  notify(Prop::Rows);
  if (hadSelection) raise(onChange);
}

const std::string& PopupMenu::List(int i) const {
  if (i < 0 || i >= ListCount()) throw OutOfBoundsException(Name() + ".List(" + std::to_string(i) + ")");
  return rows_[i];
}

void PopupMenu::SetListIndex(int i) {
  // -1 is accepted and means no selection.
  if (i < -1 || i >= ListCount()) throw OutOfBoundsException(Name() + ".ListIndex = " + std::to_string(i));
  if (i == index_) return;
  index_ = i;
  notify(Prop::Selection);
  raise(onChange);
}

void PopupMenu::userSelect(int i) {
  if (!Enabled() || i < 0 || i >= ListCount()) return;
  userEvent([this, i] { SetListIndex(i); });
}

void TextField::SetText(const std::string& t) {
  if (t == text_) return;
  text_ = t;
  notify(Prop::Text);
  raise(onTextChange);
}

void TextField::userType(const std::string& text) {
  if (!Visible() || !Enabled() || ReadOnly) return;
  if (tooLongForAField(text)) {
    if (Application* app = Application::current()) app->userTextTooLong();
    return;
  }
  userEvent([this, text] { SetText(text); });
}

void Canvas::userMouseDown(int x, int y, bool contextual) {
  if (!Visible() || !Enabled()) return;
  userEvent([this, x, y, contextual] {
    Application* app = Application::current();
    if (app) app->setContextualClick(contextual);
    // The contextual flag holds only while onMouseDown runs; with no handler the press is not
    // taken.
    pressTaken_ = onMouseDown && onMouseDown(x, y);
    if (app) app->setContextualClick(false);
  });
}

void Canvas::userMouseUp(int x, int y) {
  // Cleared before the handler, so a second release is dropped too.
  if (!pressTaken_) return;
  pressTaken_ = false;
  userEvent([this, x, y] {
    if (onMouseUp) onMouseUp(x, y);
  });
}

void Canvas::userPaint(Graphics& g) {
  if (onPaint) userEvent([&] { onPaint(g); });
}

void ContextualMenu::Open() {
  const int chosen = driver().popUpMenu(rows_);
  // A dismissal returns -1 and raises nothing.
  if (chosen < 0 || chosen >= ListCount()) return;
  if (onAction) onAction(rows_[chosen]);
}

Timer::Timer(Window* w, std::string name) : Control(w, std::move(name)) {
  SetVisible(false);
  w->addTimer(*this);
}

Timer::~Timer() {
  if (Application* app = Application::current()) app->cancelTimer(*this);
}

void Timer::SetMode(ModeKind m) {
  mode_ = m;
  Application* app = Application::current();
  if (!app) return;
  // Any mode but Off schedules from now: Period 1000 at 5000 makes it due at 6000, restarting a
  // running period.
  if (m == ModeKind::Off)
    app->cancelTimer(*this);
  else
    app->scheduleTimer(*this, app->driver().nowMs() + Period);
}

void Timer::fire() {
  if (mode_ == ModeKind::Off) return;
  // Single turns Off before Action, so the handler may set Mode again; Multiple schedules its next
  // run before Action.
  if (mode_ == ModeKind::Single)
    mode_ = ModeKind::Off;
  else if (Application* app = Application::current())
    app->scheduleTimer(*this, app->driver().nowMs() + Period);
  raise(onAction);
}

}  // namespace fw

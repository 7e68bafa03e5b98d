#pragma once
// The simple control kinds. A change made from code raises the same event as the person's action,
// synchronously and only on a real change; user entry goes through the user... methods.
#include <functional>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"

namespace fw {

enum class Align { Left, Centre, Right };

class StaticText : public Control {
public:
  using Control::Control;
  const std::string& Text() const { return text_; }
  void SetText(const std::string& t);
  Align Alignment = Align::Left;
  bool Multiline = false;
  // The text is, or holds, a name or a text from outside the program (a file's or a project's
  // name, what a person typed): where it has no room it is shown cut, with both its ends. The
  // program's own words are never cut: a window makes the room they need as it shows.
  bool OutsideText = false;
  Color TextColor{};

private:
  std::string text_;
};

class PushButton : public Control {
public:
  PushButton(Window* w, std::string name) : Control(w, std::move(name)) { AcceptFocus = true; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c);
  bool Default = false;  // pressed by Return
  bool Cancel = false;   // pressed by Escape
  std::function<void()> onAction;
  // Ignored when the button is hidden or disabled, as a person could not press it.
  void userPush();
  void Push() { raise(onAction); }

private:
  std::string caption_;
};

class BevelButton : public Control {
public:
  using Control::Control;
  Ref<Picture> Icon;
  void SetIcon(Ref<Picture> p) { Icon = std::move(p); notify(Prop::Picture); }
  void AddRow(const std::string& text) { rows_.push_back(text); notify(Prop::Rows); }
  int ListCount() const { return static_cast<int>(rows_.size()); }
  const std::string& List(int i) const;
  const std::vector<std::string>& rows() const { return rows_; }
  int MenuValue() const { return menuValue_; }
  std::function<void()> onAction;
  // The person chose row `row` of the button's menu (-1: dismissed, no action).
  void userChooseRow(int row);

private:
  std::vector<std::string> rows_;
  int menuValue_ = -1;
};

// The radio buttons of a window form one group.
class RadioButton : public Control {
public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c) {
    caption_ = c;
    notify(Prop::Caption);
    textChanged();
  }
  bool Value() const { return value_; }
  // Turning one on turns the others off silently and raises Action; turning off raises nothing.
  void SetValue(bool v);
  std::function<void()> onAction;
  void userClick();
  void setValueSilently(bool v) { value_ = v; notify(Prop::Value); }

private:
  std::string caption_;
  bool value_ = false;
};

class CheckBox : public Control {
public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& c) {
    caption_ = c;
    notify(Prop::Caption);
    textChanged();
  }
  bool Value() const { return value_; }
  void SetValue(bool v) { value_ = v; notify(Prop::Value); }
  std::function<void()> onAction;  // the person's click only
  void userClick();

private:
  std::string caption_;
  bool value_ = false;
};

class PopupMenu : public Control {
public:
  PopupMenu(Window* w, std::string name) : Control(w, std::move(name)) { AcceptFocus = true; }
  void AddRow(const std::string& text);
  void DeleteAllRows();
  int ListCount() const { return static_cast<int>(rows_.size()); }
  const std::string& List(int i) const;
  const std::vector<std::string>& rows() const { return rows_; }
  int ListIndex() const { return index_; }
  void SetListIndex(int i);  // raises Change on a real change; out of range throws
  std::string Text() const { return index_ >= 0 ? rows_[index_] : std::string(); }
  std::function<void()> onChange;
  void userSelect(int i);

private:
  std::vector<std::string> rows_;
  int index_ = -1;
};

// A single-line text field.
class TextField : public Control {
public:
  TextField(Window* w, std::string name) : Control(w, std::move(name)) { AcceptFocus = true; }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& t);
  bool ReadOnly = false;
  bool Password = false;
  bool Border = true;
  std::function<void()> onTextChange;
  // The person replaces the field's text (typing, pasting). A text too long for a field
  // (tooLongForAField) is refused whole: the field keeps its text and the person is told.
  void userType(const std::string& text);

private:
  std::string text_;
};

class Canvas : public Control {
public:
  using Control::Control;
  Ref<Picture> Backdrop;
  void SetBackdrop(Ref<Picture> p) { Backdrop = std::move(p); notify(Prop::Picture); }
  void Refresh() const { notify(Prop::Redraw); }
  std::function<bool(int x, int y)> onMouseDown;  // true: the canvas takes the click
  std::function<void(int x, int y)> onMouseUp;
  std::function<void(Graphics&)> onPaint;
  // A press and its release; the release goes to the canvas only when its press was taken.
  void userMouseDown(int x, int y, bool contextual = false);
  void userMouseUp(int x, int y);
  void userClick(int x = 1, int y = 1) { userMouseDown(x, y); userMouseUp(x, y); }
  void userPaint(Graphics& g);

private:
  bool pressTaken_ = false;
};

class Separator : public Control {
public:
  using Control::Control;
  bool Vertical = false;
};

// A menu with no view of its own, popped up at the mouse.
class ContextualMenu : public Control {
public:
  ContextualMenu(Window* w, std::string name) : Control(w, std::move(name)) { SetVisible(false); }
  void AddRow(const std::string& text) { rows_.push_back(text); }
  void DeleteAllRows() { rows_.clear(); }
  int ListCount() const { return static_cast<int>(rows_.size()); }
  const std::vector<std::string>& rows() const { return rows_; }
  // Pops the menu up through the driver; a chosen row raises Action with its text.
  void Open();
  std::function<void(const std::string& item)> onAction;

private:
  std::vector<std::string> rows_;
};

// A timer of a window. Single mode fires Action once, Period ms later, through the event queue.
class Timer : public Control {
public:
  enum class ModeKind { Off, Single, Multiple };
  Timer(Window* w, std::string name);
  ~Timer() override;
  ModeKind Mode() const { return mode_; }
  void SetMode(ModeKind m);
  int Period = 1000;
  std::function<void()> onAction;

  // Internal to the framework: the application fires it when due.
  void fire();

private:
  ModeKind mode_ = ModeKind::Off;
};

}  // namespace fw

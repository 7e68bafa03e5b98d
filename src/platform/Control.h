#pragma once
// The common part of every control: name, place, locks, visibility, enabling, font and the open step.
#include <functional>
#include <string>
#include <string_view>

#include "platform/Peer.h"

namespace fw {

class Window;

// The most characters a person's typing or pasting may leave in a single-line field, or in a list's
// cell being edited in place: the desktop's line editor lays its whole text out again at every key,
// about 40 ms at 100,000 characters and twice that at 200,000, past which typing lags. An edit that would go past it is refused
// whole, never cut, and the application's Event_TextTooLong tells the person. A text the program
// itself puts in a field may be longer; the field then shows its beginning only and keeps it whole.
inline constexpr int kMostFieldCharacters = 100000;
// Whether a text has more characters (code points) than that.
bool tooLongForAField(std::string_view text);

class Control {
public:
  Control(Window* window, std::string name);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  Window& window() const { return *window_; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { setBounds(v, top_, width_, height_); }
  void SetTop(int v) { setBounds(left_, v, width_, height_); }
  void SetWidth(int v) { setBounds(left_, top_, v, height_); }
  void SetHeight(int v) { setBounds(left_, top_, width_, v); }
  void setBounds(int left, int top, int width, int height);

  bool LockLeft = false, LockTop = false, LockRight = false, LockBottom = false;
  void setLocks(bool left, bool top, bool right, bool bottom) {
    LockLeft = left; LockTop = top; LockRight = right; LockBottom = bottom;
  }

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);

  // "System", "SmallSystem" or a family name; 0 is the default size. Both read back as set.
  const std::string& TextFont() const { return font_; }
  void SetTextFont(const std::string& f);
  int TextSize() const { return size_; }
  void SetTextSize(int s);

  // The control a design nests this one in; setting none makes it stand directly on the window.
  Control* Parent() const { return parent_; }
  void SetParent(Control* p);

  // Whether the control takes the keyboard focus.
  bool AcceptFocus = false;
  bool HasFocus() const;
  void SetFocus();

  // Events.
  std::function<void()> onOpen;
  std::function<void()> onGotFocus;
  std::function<void()> onLostFocus;

  // User entry: the person moves the focus here.
  void userFocus();
  // A standard edit (Cut, Undo...) done by the control's view on its own text; false when the
  // control has no view that does it.
  bool standardEdit(EditCommand command) { return peer_ && peer_->edit(command); }

  // Internal to the framework.
  void setPeer(ControlPeer* p) { peer_ = p; }
  ControlPeer* peer() const { return peer_; }
  void notify(Prop p) const {
    if (peer_) peer_->modelChanged(p);
  }
  void windowResized(int dw, int dh);

protected:
  static void raise(const std::function<void()>& event) {
    if (event) event();
  }
  // Its text or caption changed: the window makes room for it if it needs more.
  void textChanged();

private:
  Window* window_;
  std::string name_;
  int left_ = 0, top_ = 0, width_ = 80, height_ = 20;
  bool visible_ = true;
  bool enabled_ = true;
  std::string font_ = "System";
  int size_ = 0;
  Control* parent_ = nullptr;
  ControlPeer* peer_ = nullptr;
};

}  // namespace fw

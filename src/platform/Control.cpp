#include "platform/Control.h"

#include "platform/Application.h"
#include "platform/Strings.h"
#include "platform/Window.h"

namespace fw {

bool tooLongForAField(std::string_view text) {
  // Every character takes at least one byte and at most four.
  if (text.size() <= size_t(kMostFieldCharacters)) return false;
  return text.size() > 4 * size_t(kMostFieldCharacters) || Len(text) > kMostFieldCharacters;
}

Control::Control(Window* window, std::string name) : window_(window), name_(std::move(name)) {
  if (!window_) throw NilObjectException("control " + name_ + " has no window");
  window_->addControl(*this);
}

void Control::setBounds(int left, int top, int width, int height) {
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  notify(Prop::Geometry);
}

void Control::windowResized(int dw, int dh) {
  int left = left_, top = top_, width = width_, height = height_;
  if (LockRight) {
    if (LockLeft)
      width += dw;
    else
      left += dw;
  }
  if (LockBottom) {
    if (LockTop)
      height += dh;
    else
      top += dh;
  }
  setBounds(left, top, width, height);
}

void Control::SetVisible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  notify(Prop::Visible);
}

void Control::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  notify(Prop::Enabled);
}

void Control::SetTextFont(const std::string& f) {
  font_ = f;
  notify(Prop::Font);
}

void Control::SetTextSize(int s) {
  size_ = s;
  notify(Prop::Font);
}

void Control::textChanged() {
  if (window_) window_->ownWordsChanged();
}

void Control::SetParent(Control* p) {
  parent_ = p;
  notify(Prop::Geometry);
}

bool Control::HasFocus() const { return window_->focusedControl() == this; }

void Control::SetFocus() {
  if (!AcceptFocus) return;
  // The control may have its window's focus already while the person works in another window:
  // the peer hears of it again and takes the keys there.
  if (HasFocus()) notify(Prop::Focus);
  window_->moveFocus(this);
}

void Control::userFocus() {
  Application::current()->boundary([this] { window_->moveFocus(this); });
}

}  // namespace fw

#pragma once
// What the element sheets share: laying out their labels, fields and pop-ups from the design values,
// the numbers their fields stand for, and closing a sheet when the command that used it ends.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary::markup {

void designLabel(fw::StaticText& text, int left, int top, int width, int height, const std::string& content,
                 fw::Align align = fw::Align::Left, int size = 0);
void designField(fw::TextField& field, int left, int top, int width, int height, const std::string& content = "",
                 int size = 0);
// The rows, the first chosen. No handler is bound yet, so choosing it raises nothing.
void designPopup(fw::PopupMenu& popup, int left, int top, int width, std::initializer_list<const char*> rows,
                 int size = 0);
void designSeparator(fw::Separator& line, int left, int top, int width, int height);
void designCheckBox(fw::CheckBox& box, int left, int top, int width, int height, const std::string& caption,
                    bool on, int size = 0);
void designButton(fw::PushButton& button, int left, int top, int width, int height, const std::string& caption);

// The whole number a field's text stands for: digits alone, with blanks around them allowed; none
// for an empty text, a sign, a fraction, letters or a number past the 32-bit range.
std::optional<int> wholeNumber(const std::string& text);

// Whether a picture or movie of this size, as its file states it, can go into a page: each side
// from 1 to 1,000,000 pixels. A file claiming more, or nothing, is taken for no picture at all.
inline bool placeableSize(int64_t width, int64_t height) {
  constexpr int64_t kMostSide = 1'000'000;
  return width >= 1 && width <= kMostSide && height >= 1 && height <= kMostSide;
}

// Closes the window when the scope ends, by whatever way it ends, so that the next use of the sheet
// starts from its design. A window already closed is left alone.
class ClosedAtEnd {
public:
  explicit ClosedAtEnd(fw::Window& w) : window_(w) {}
  ~ClosedAtEnd() {
    if (!window_.isClosed()) window_.Close();
  }
  ClosedAtEnd(const ClosedAtEnd&) = delete;
  ClosedAtEnd& operator=(const ClosedAtEnd&) = delete;

private:
  fw::Window& window_;
};

}  // namespace tessary::markup

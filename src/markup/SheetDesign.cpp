/*
 * Lays out the element sheets' controls from their design numbers and reads the whole numbers
 * typed into their fields. Each design helper sets the bounds first and then the text and font, so
 * a sheet's constructor places each control with one call, while wholeNumber is the one parse the
 * sheets share.
 */
#include "markup/SheetDesign.h"

#include <cctype>
#include <climits>

namespace tessary::markup {

void designLabel(fw::StaticText& text, int left, int top, int width, int height, const std::string& content,
                 fw::Align align, int size) {
  text.setBounds(left, top, width, height);
  text.SetText(content);
  text.Alignment = align;
  text.TextColor = fw::RGB(0, 0, 0);
  text.SetTextFont("System");
  text.SetTextSize(size);
}

void designField(fw::TextField& field, int left, int top, int width, int height, const std::string& content,
                 int size) {
  field.setBounds(left, top, width, height);
  field.Border = true;
  field.SetText(content);
  field.SetTextFont("System");
  field.SetTextSize(size);
}

void designPopup(fw::PopupMenu& popup, int left, int top, int width, std::initializer_list<const char*> rows,
                 int size) {
  popup.setBounds(left, top, width, 20);
  for (const char* row : rows) popup.AddRow(row);
  popup.SetListIndex(0);
  popup.SetTextFont("System");
  popup.SetTextSize(size);
}

void designSeparator(fw::Separator& line, int left, int top, int width, int height) {
  line.setBounds(left, top, width, height);
  // Taller than wide is drawn vertical: a 3 by 55 line stands upright, and a 430 by 4 one lies
  // flat.
  line.Vertical = height > width;
}

void designCheckBox(fw::CheckBox& box, int left, int top, int width, int height, const std::string& caption, bool on,
                    int size) {
  box.setBounds(left, top, width, height);
  box.SetCaption(caption);
  box.SetValue(on);
  box.SetTextSize(size);
}

void designButton(fw::PushButton& button, int left, int top, int width, int height, const std::string& caption) {
  button.setBounds(left, top, width, height);
  button.SetCaption(caption);
}

std::optional<int> wholeNumber(const std::string& text) {
  size_t i = 0, end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  // A text of blanks alone counts as empty.
  if (i == end) return std::nullopt;
  long long value = 0;
  for (; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so value is at most INT_MAX before the next multiply and the long
    // long never overflows; "2147483648" fails on its last digit, while " 42 " gives 42.
    if (value > INT_MAX) return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace tessary::markup

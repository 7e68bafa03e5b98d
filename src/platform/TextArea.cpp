#include "platform/TextArea.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/Strings.h"

namespace fw {

namespace {

// The editors hold CR line ends only; LF and CR LF from outside become CR.
std::u32string withCRLineEnds(std::u32string s) {
  if (s.find(U'\n') == std::u32string::npos) return s;
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U'\r' && i + 1 < s.size() && s[i + 1] == U'\n') {
      out.push_back(U'\r');
      ++i;
    } else if (s[i] == U'\n') {
      out.push_back(U'\r');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

const std::string& TextArea::Text() const {
  if (!utf8Valid_) {
    utf8_ = toUtf8(text_);
    utf8Valid_ = true;
  }
  return utf8_;
}

void TextArea::replace(int start, int removed, const std::u32string& inserted, Color colour) {
  text_.replace(start, removed, inserted);
  colors_.erase(colors_.begin() + start, colors_.begin() + start + removed);
  colors_.insert(colors_.begin() + start, inserted.size(), colour);
  utf8Valid_ = false;
  invalidateLines();
  ++revision_;
}

void TextArea::SetText(const std::string& text) {
  std::u32string u = withCRLineEnds(toUtf32(text));
  if (u == text_) return;
  text_ = std::move(u);
  colors_.assign(text_.size(), defaultColor_);
  utf8Valid_ = false;
  invalidateLines();
  ++revision_;
  scroll_ = 0;
  const bool selMoved = selStart_ != 0 || selLength_ != 0;
  selStart_ = 0;
  selLength_ = 0;
  notify(Prop::Text);
  raise(onTextChange);
  if (selMoved) raise(onSelChange);
}

void TextArea::setSelection(int start, int length, bool raiseEvent) {
  start = std::clamp(start, 0, Length());
  length = std::clamp(length, 0, Length() - start);
  if (start == selStart_ && length == selLength_) return;
  selStart_ = start;
  selLength_ = length;
  notify(Prop::Selection);
  if (raiseEvent) raise(onSelChange);
}

void TextArea::SetSelStart(int pos) { setSelection(pos, 0, true); }
void TextArea::SetSelLength(int len) { setSelection(selStart_, len, true); }
void TextArea::select(int start, int length) { setSelection(start, length, true); }

std::string TextArea::SelText() const {
  return toUtf8(std::u32string_view(text_).substr(selStart_, selLength_));
}

void TextArea::SetSelText(const std::string& text) {
  std::u32string u = withCRLineEnds(toUtf32(text));
  if (u.empty() && selLength_ == 0) return;
  const int start = selStart_;
  replace(start, selLength_, u, defaultColor_);
  selStart_ = start + static_cast<int>(u.size());
  selLength_ = 0;
  notify(Prop::Text);
  raise(onTextChange);
  raise(onSelChange);
}

void TextArea::SetTextColor(Color c) {
  defaultColor_ = c;
  colorRange(0, Length(), c);
}

void TextArea::SetSelTextColor(Color c) { colorRange(selStart_, selLength_, c); }

void TextArea::colorRange(int start, int length, Color c) {
  start = std::clamp(start, 0, Length());
  length = std::clamp(length, 0, Length() - start);
  if (length == 0) return;
  std::fill(colors_.begin() + start, colors_.begin() + start + length, c);
  if (colorBatch_ > 0)
    colorsDirty_ = true;
  else
    notify(Prop::Colors);
}

void TextArea::endColorUpdate() {
  if (colorBatch_ > 0 && --colorBatch_ == 0 && colorsDirty_) {
    colorsDirty_ = false;
    notify(Prop::Colors);
  }
}

Color TextArea::colorAt(int pos) const {
  if (pos < 0 || pos >= Length()) return defaultColor_;
  return colors_[pos];
}

void TextArea::buildLines() const {
  if (linesValid_) return;
  lineStarts_.clear();
  lineStarts_.push_back(0);
  for (size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == U'\r') lineStarts_.push_back(static_cast<int>(i + 1));
  linesValid_ = true;
}

int TextArea::LineNumAtCharPos(int pos) const {
  buildLines();
  pos = std::clamp(pos, 0, Length());
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
  return static_cast<int>(it - lineStarts_.begin()) - 1;
}

int TextArea::lineCount() const {
  buildLines();
  return static_cast<int>(lineStarts_.size());
}

int TextArea::lineStart(int line) const {
  buildLines();
  if (line < 0 || line >= static_cast<int>(lineStarts_.size()))
    throw OutOfBoundsException(Name() + ": line " + std::to_string(line));
  return lineStarts_[line];
}

void TextArea::SetScrollPosition(int line) {
  line = std::clamp(line, 0, std::max(0, lineCount() - 1));
  if (line == scroll_) return;
  scroll_ = line;
  notify(Prop::Scroll);
}

void TextArea::userType(const std::string& text) {
  if (!Visible() || !Enabled()) return;
  userEvent([this, text] {
    std::u32string u = withCRLineEnds(toUtf32(text));
    peerEdited(selStart_, selLength_, u, selStart_ + static_cast<int>(u.size()), 0);
  });
}

void TextArea::userSelect(int start, int length) {
  userEvent([this, start, length] { select(start, length); });
}

bool TextArea::userMouseDown(int x, int y, int pos, bool contextual) {
  if (!Visible() || !Enabled()) return true;
  bool taken = false;
  userEvent([&] {
    Application* app = Application::current();
    if (app) app->setContextualClick(contextual);
    taken = onMouseDown && onMouseDown(x, y);
    if (app) app->setContextualClick(false);
    if (!taken) {
      if (!HasFocus()) SetFocus();
      select(pos, 0);
    }
  });
  return taken;
}

void TextArea::userDropText(const std::string& text, int pos) {
  if (!Visible() || !Enabled()) return;
  userEvent([this, text, pos] {
    const int at = std::clamp(pos, 0, Length());
    std::u32string u = withCRLineEnds(toUtf32(text));
    peerEdited(at, 0, u, at, static_cast<int>(u.size()));
  });
}

void TextArea::userMouseEnter() {
  userEvent([this] { raise(onMouseEnter); });
}

void TextArea::peerEdited(int start, int removed, const std::u32string& inserted, int selStart, int selLength) {
  start = std::clamp(start, 0, Length());
  removed = std::clamp(removed, 0, Length() - start);
  const std::u32string clean = withCRLineEnds(inserted);
  if (removed > 0 || !clean.empty()) {
    replace(start, removed, clean, defaultColor_);
    notify(Prop::Text);
    raise(onTextChange);
  }
  setSelection(selStart, selLength, true);
}

}  // namespace fw

#include "platform/TextArea.h"

#include <algorithm>
#include <cstring>

#include "platform/Application.h"
#include "platform/Strings.h"

namespace fw {

namespace {

// The editors hold CR line ends only; LF and CR LF from outside become CR.
std::u32string withCRLineEnds(std::u32string s) {
  if (s.find(U'\n') == std::u32string::npos) return s;
  std::u32string out;
  out.reserve(s.capacity());  // the room the caller made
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

// Colours are three bytes, which a plain fill writes a byte at a time; colour coding fills many
// runs, one of them the whole page. Eight colours make 24 bytes, written as three whole words.
void fillColors(Color* p, size_t n, Color c) {
  static_assert(sizeof(Color) == 3);
  unsigned char eight[24];
  for (size_t k = 0; k < 8; ++k) std::memcpy(eight + 3 * k, &c, 3);
  unsigned char* d = reinterpret_cast<unsigned char*>(p);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) std::memcpy(d + 3 * i, eight, 24);
  std::fill(p + i, p + n, c);
}

// The gap grows by an eighth of the text, at least kMinGap places and at most kMostGap, so that
// growing it (which moves the text after it) stays rare, while no key pays for filling megabytes
// of room at once: the room SetText makes is taken up a piece at a time.
constexpr size_t kMinGap = 256;
constexpr size_t kMostGap = size_t{1} << 16;

// A snapshot's record of edits may always hold this much, however short the text.
constexpr size_t kRecordFloor = 4096;

}  // namespace

const std::string& TextArea::Text() const {
  if (!utf8Valid_) {
    // Read around the gap, which stays where the last edit left it.
    const GappedText all = gapped();
    utf8_ = toUtf8(all.front);
    if (!all.back.empty()) utf8_ += toUtf8(all.back);
    utf8Valid_ = true;
  }
  return utf8_;
}

GappedText TextArea::gapped() const {
  const std::u32string_view all(text_);
  return {all.substr(0, gapAt_), all.substr(gapAt_ + gapLen_)};
}

TextArea::~TextArea() {
  if (recorder_) recorder_->keep(std::move(text_), gapAt_, gapLen_);
}

// ---- Snapshots

GappedText TextArea::Snapshot::now() const {
  if (area_) return area_->gapped();
  const std::u32string_view all(kept_);
  return {all.substr(0, keptGapAt_), all.substr(keptGapAt_ + keptGapLen_)};
}

std::u32string TextArea::Snapshot::chars(size_t room) const { return record_.textBefore(now(), room); }

std::string TextArea::Snapshot::text() const { return toUtf8(chars(0)); }

void TextArea::Snapshot::clear() {
  if (area_) area_->recorder_ = nullptr;
  area_ = nullptr;
  std::u32string().swap(kept_);
  keptGapAt_ = keptGapLen_ = 0;
  record_.clear();
  length_ = 0;
}

void TextArea::Snapshot::keepCopy() {
  std::u32string copy = chars(0);
  const size_t size = copy.size();
  keep(std::move(copy), size, 0);
  record_.clear();
}

void TextArea::Snapshot::keep(std::u32string&& chars, size_t gapAt, size_t gapLen) {
  area_->recorder_ = nullptr;
  area_ = nullptr;
  kept_ = std::move(chars);
  keptGapAt_ = gapAt;
  keptGapLen_ = gapLen;
}

void TextArea::takeSnapshot(Snapshot& s) {
  if (recorder_ == &s) {
    // Taken again, as at every click: the record starts afresh.
    s.record_.clear();
  } else {
    s.clear();
    if (recorder_) recorder_->keepCopy();
    s.area_ = this;
    recorder_ = &s;
  }
  s.length_ = Length();
}

void TextArea::restore(Snapshot& s) {
  if (s.area_ != this) {
    const size_t room = static_cast<size_t>(s.length()) / 8 + kMinGap;
    setChars(s.chars(room), room);
    // The text is the snapshot's now: it records from here, and lets its own characters go.
    takeSnapshot(s);
    return;
  }
  // The text is the snapshot's where every stretch the edits replaced holds what it held.
  bool same = true, last = true;
  size_t from = 0, to = 0;
  std::ptrdiff_t grown = 0;
  s.record_.eachFromLast([&](size_t start, size_t length, std::u32string_view old) {
    if (last) to = start + length;
    last = false;
    from = start;
    grown += static_cast<std::ptrdiff_t>(old.size()) - static_cast<std::ptrdiff_t>(length);
    same = same && length == old.size();
    for (size_t i = 0; same && i < length; ++i) same = charAt(start + i) == old[i];
  });
  if (same) {
    s.record_.clear();
    return;  // the same text
  }
  // Each stretch put back in place, the last first: the gap goes once from the last to the first,
  // moving the characters between them once, and the text is neither copied nor built whole.
  // Putting the text back is no edit to record: the text is the snapshot's again.
  s.record_.eachFromLast([this](size_t start, size_t length, std::u32string_view old) {
    putInGap(start, length, old, defaultColor_);
  });
  s.record_.clear();
  fillColors(colors_.data(), colors_.size(), defaultColor_);
  ++revision_;
  const int span = static_cast<int>(to - from);
  lastChange_ = {revision_, static_cast<int>(from), span, span + static_cast<int>(grown)};
  textSetWhole();
}

// ---- The characters

const std::u32string& TextArea::chars() const {
  closeGap();
  return text_;
}

const std::vector<Color>& TextArea::colors() const {
  closeGap();
  return colors_;
}

std::u32string_view TextArea::charsFrom(int pos) const {
  const size_t at = static_cast<size_t>(std::clamp(pos, 0, Length()));
  // With the gap just before `at`, everything from `at` on lies in one piece after it.
  if (gapLen_ > 0 && at != gapAt_) moveGap(at);
  const size_t physical = at < gapAt_ || gapLen_ == 0 ? at : at + gapLen_;
  return std::u32string_view(text_).substr(physical);
}

void TextArea::moveGap(size_t to) const {
  if (gapLen_ == 0 || to == gapAt_) {
    gapAt_ = to;
    return;
  }
  std::u32string& text = text_;
  if (to < gapAt_) {
    std::move_backward(text.begin() + to, text.begin() + gapAt_, text.begin() + gapAt_ + gapLen_);
    std::move_backward(colors_.begin() + to, colors_.begin() + gapAt_, colors_.begin() + gapAt_ + gapLen_);
  } else {
    std::move(text.begin() + gapAt_ + gapLen_, text.begin() + to + gapLen_, text.begin() + gapAt_);
    std::move(colors_.begin() + gapAt_ + gapLen_, colors_.begin() + to + gapLen_, colors_.begin() + gapAt_);
  }
  gapAt_ = to;
}

void TextArea::closeGap() const {
  if (gapLen_ == 0) return;
  text_.erase(gapAt_, gapLen_);
  colors_.erase(colors_.begin() + gapAt_, colors_.begin() + gapAt_ + gapLen_);
  gapLen_ = 0;
  gapAt_ = text_.size();
}

void TextArea::replace(int start, int removed, std::u32string_view inserted, Color colour) {
  const size_t n = inserted.size();
  if (recorder_) recorder_->record_.edited(gapped(), static_cast<size_t>(start), static_cast<size_t>(removed), n);
  if (linesValid_) {
    bool lineEnds = inserted.find(U'\r') != std::u32string_view::npos;
    for (int i = start; i < start + removed && !lineEnds; ++i) lineEnds = charAt(i) == U'\r';
    if (lineEnds)
      invalidateLines();
    else if (const int delta = static_cast<int>(inserted.size()) - removed; delta != 0)
      shiftLines(start, delta);
  }
  putInGap(static_cast<size_t>(start), static_cast<size_t>(removed), inserted, colour);
  utf8Valid_ = false;
  ++revision_;
  lastChange_ = {revision_, start, removed, static_cast<int>(n)};
  // Colours not yet taken move with their characters; the new characters' own colour the view
  // knows (it is the text colour).
  if (colorsChangedFrom_ < colorsChangedTo_) {
    const auto moved = [&](int p) { return p >= start + removed ? p - removed + static_cast<int>(n) : std::min(p, start); };
    colorsChangedFrom_ = moved(colorsChangedFrom_);
    colorsChangedTo_ = std::max(moved(colorsChangedTo_), colorsChangedFrom_);
  }
  // A record that would hold more than a copy of the text gives way to the copy.
  if (recorder_) {
    const size_t copy = static_cast<size_t>(recorder_->length_) * sizeof(char32_t);
    if (recorder_->record_.bytes() > std::max(copy, kRecordFloor)) recorder_->keepCopy();
  }
}

void TextArea::putInGap(size_t start, size_t removed, std::u32string_view inserted, Color colour) {
  moveGap(start);
  gapLen_ += removed;  // the removed characters become gap
  const size_t n = inserted.size();
  if (n > gapLen_) {
    const size_t grow = n - gapLen_ + std::clamp((text_.size() - gapLen_) / 8, kMinGap, kMostGap);
    text_.insert(gapAt_, grow, U'\0');
    colors_.insert(colors_.begin() + static_cast<std::ptrdiff_t>(gapAt_), grow, Color{});
    gapLen_ += grow;
  }
  std::copy(inserted.begin(), inserted.end(), text_.begin() + static_cast<std::ptrdiff_t>(gapAt_));
  fillColors(colors_.data() + gapAt_, n, colour);
  gapAt_ += n;
  gapLen_ -= n;
}

void TextArea::colorsChanged(int from, int to) {
  if (colorsChangedFrom_ >= colorsChangedTo_) {
    colorsChangedFrom_ = from;
    colorsChangedTo_ = to;
  } else {
    colorsChangedFrom_ = std::min(colorsChangedFrom_, from);
    colorsChangedTo_ = std::max(colorsChangedTo_, to);
  }
}

bool TextArea::takeColorChanges(int& from, int& to) {
  from = std::clamp(colorsChangedFrom_, 0, Length());
  to = std::clamp(colorsChangedTo_, from, Length());
  colorsChangedFrom_ = colorsChangedTo_ = 0;
  return from < to;
}

void TextArea::SetText(const std::string& text) {
  // With room for the gap the first edit makes: growing a full string copies the whole page to
  // memory the system must first provide, a long pause at the first key in a large page.
  const size_t room = text.size() / 8 + kMinGap;
  setChars(withCRLineEnds(toUtf32(text, room)), room);
}

TextArea::Characters TextArea::charactersOf(std::string_view utf8, Color colour) {
  const size_t room = utf8.size() / 8 + kMinGap;
  Characters c{withCRLineEnds(toUtf32(utf8, room)), {}, colour, {}};
  c.colors.reserve(c.chars.size() + room);
  c.colors.resize(c.chars.size());
  fillColors(c.colors.data(), c.colors.size(), colour);
  return c;
}

void TextArea::swapCharacters(Characters& c) {
  // The one room asked for here, before anything changes: colours for the text to come, unless it
  // brings its own.
  std::vector<Color> colours;
  if (c.colors.size() == c.chars.size()) {
    colours = std::move(c.colors);
  } else {
    colours.reserve(c.chars.size() + c.chars.size() / 8 + kMinGap);
    colours.resize(c.chars.size());
    fillColors(colours.data(), colours.size(), c.textColor.value_or(defaultColor_));
  }
  // A snapshot recording this area keeps a copy of its text: the characters go with `c`.
  if (recorder_) recorder_->keepCopy();
  closeGap();
  const int before = Length();
  const Characters::Place place = c.place;
  c.place = {selStart_, selLength_, scroll_};
  std::swap(text_, c.chars);
  c.colors = std::move(colors_);
  colors_ = std::move(colours);
  const Color textColour = c.textColor.value_or(defaultColor_);
  c.textColor = defaultColor_;
  defaultColor_ = textColour;
  gapAt_ = text_.size();
  gapLen_ = 0;
  ++revision_;
  lastChange_ = {revision_, 0, before, Length()};
  textSetWhole();
  if (place.scroll != 0) SetScrollPosition(place.scroll);
  if (place.selStart != 0 || place.selLength != 0) select(place.selStart, place.selLength);
}

namespace {

size_t commonPrefix(std::u32string_view a, std::u32string_view b) {
  const size_t n = std::min(a.size(), b.size());
  return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + n, b.begin()).first - a.begin());
}

size_t commonSuffix(std::u32string_view a, std::u32string_view b) {
  const size_t n = std::min(a.size(), b.size());
  return static_cast<size_t>(std::mismatch(a.rbegin(), a.rbegin() + n, b.rbegin()).first - a.rbegin());
}

}  // namespace

void TextArea::setChars(std::u32string u, size_t room) {
  // The text before, read around its gap where it stands.
  const GappedText before = gapped();
  const std::u32string_view front = before.front, back = before.back;
  const size_t beforeSize = before.size();
  // The part that differs is the change a view needs to show: setting a page back as it was
  // before one edit (undo) changes one place, not the page.
  size_t prefix = commonPrefix(front, u);
  if (prefix == front.size()) prefix += commonPrefix(back, std::u32string_view(u).substr(prefix));
  if (prefix == u.size() && beforeSize == u.size()) return;  // the same text
  size_t suffix = commonSuffix(back, u);
  if (suffix == back.size()) suffix += commonSuffix(front, std::u32string_view(u).substr(0, u.size() - suffix));
  suffix = std::min(suffix, std::min(beforeSize, u.size()) - prefix);
  const int removed = static_cast<int>(beforeSize - prefix - suffix);
  // A snapshot recording this area keeps the characters that go, as they stand, with its record of
  // them: no copy. Otherwise their memory goes now.
  if (recorder_)
    recorder_->keep(std::move(text_), gapAt_, gapLen_);
  text_ = std::move(u);
  gapAt_ = text_.size();
  gapLen_ = 0;
  if (colors_.capacity() > 2 * (text_.size() + room)) std::vector<Color>().swap(colors_);
  colors_.clear();
  colors_.reserve(text_.size() + room);
  colors_.assign(text_.size(), defaultColor_);
  ++revision_;
  lastChange_ = {revision_, static_cast<int>(prefix), removed, static_cast<int>(text_.size() - prefix - suffix)};
  textSetWhole();
}

void TextArea::textSetWhole() {
  std::string().swap(utf8_);
  utf8Valid_ = false;
  invalidateLines();
  colorsChanged(0, Length());  // every character takes the text colour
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
  std::u32string selected;
  selected.reserve(selLength_);
  for (int i = selStart_; i < selStart_ + selLength_; ++i) selected.push_back(charAt(i));
  return toUtf8(selected);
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
  // The part before the gap, then the part after it.
  const size_t from = start, to = static_cast<size_t>(start) + length;
  if (from < gapAt_) fillColors(colors_.data() + from, std::min(to, gapAt_) - from, c);
  if (to > gapAt_) {
    const size_t after = std::max(from, gapAt_);
    fillColors(colors_.data() + after + gapLen_, to - after, c);
  }
  colorsChanged(start, start + length);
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
  return colors_[static_cast<size_t>(pos) < gapAt_ ? pos : pos + gapLen_];
}

void TextArea::buildLines() const {
  if (linesValid_) return;
  lineStarts_.clear();
  lineStarts_.push_back(0);
  // The characters before the gap, then those after it, each read straight through: a page of
  // millions of characters is read at every opening.
  auto scan = [this](const char32_t* from, const char32_t* to, size_t first) {
    for (const char32_t* c = from; c != to; ++c)
      if (*c == U'\r') lineStarts_.push_back(static_cast<int>(first + (c - from) + 1));
  };
  const char32_t* t = text_.data();
  scan(t, t + gapAt_, 0);
  scan(t + gapAt_ + gapLen_, t + text_.size(), gapAt_);
  shiftFrom_ = lineStarts_.size();
  shift_ = 0;
  linesValid_ = true;
}

int TextArea::lineStartAt(size_t line) const { return lineStarts_[line] + (line >= shiftFrom_ ? shift_ : 0); }

void TextArea::shiftLines(int pos, int delta) {
  // The first line that starts after pos; it and every later one move.
  size_t lo = 1, hi = lineStarts_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (lineStartAt(mid) > pos)
      hi = mid;
    else
      lo = mid + 1;
  }
  // Whichever stretch is shorter is brought up to date, so that edits going forward through the
  // text, or back, touch each line start about once.
  const size_t count = lineStarts_.size();
  if (lo >= shiftFrom_) {
    for (size_t i = shiftFrom_; i < lo; ++i) lineStarts_[i] += shift_;
    shiftFrom_ = lo;
    shift_ += delta;
  } else if (shiftFrom_ - lo <= count - shiftFrom_) {
    for (size_t i = lo; i < shiftFrom_; ++i) lineStarts_[i] += delta;
    shift_ += delta;
  } else {
    for (size_t i = shiftFrom_; i < count; ++i) lineStarts_[i] += shift_;
    shiftFrom_ = lo;
    shift_ = delta;
  }
}

int TextArea::LineNumAtCharPos(int pos) const {
  buildLines();
  pos = std::clamp(pos, 0, Length());
  // The last line that starts at or before pos.
  size_t lo = 1, hi = lineStarts_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (lineStartAt(mid) > pos)
      hi = mid;
    else
      lo = mid + 1;
  }
  return static_cast<int>(lo) - 1;
}

int TextArea::lineCount() const {
  buildLines();
  return static_cast<int>(lineStarts_.size());
}

int TextArea::lineStart(int line) const {
  buildLines();
  if (line < 0 || line >= static_cast<int>(lineStarts_.size()))
    throw OutOfBoundsException(Name() + ": line " + std::to_string(line));
  return lineStartAt(static_cast<size_t>(line));
}

void TextArea::SetScrollPosition(int line) {
  // The first line needs no line count: the line starts of a page just set are left unbuilt, as
  // an opening puts its page back at the top.
  line = line <= 0 ? 0 : std::min(line, std::max(0, lineCount() - 1));
  // Told to the view also when the line is the same: a caret set from code may have moved the view
  // to show it, and the program asks for this line at the top all the same.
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

bool TextArea::userMouseDown(int x, int y, int pos, bool contextual, bool keepSelection) {
  if (!Visible() || !Enabled()) return true;
  bool taken = false;
  userEvent([&] {
    Application* app = Application::current();
    if (app) app->setContextualClick(contextual);
    taken = onMouseDown && onMouseDown(x, y);
    if (app) app->setContextualClick(false);
    if (!taken) {
      if (!HasFocus()) SetFocus();
      if (!keepSelection) select(pos, 0);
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

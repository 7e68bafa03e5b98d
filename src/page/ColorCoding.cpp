#include "page/ColorCoding.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <climits>
#include <string>

#include "page/FoldedScan.h"
#include "platform/Strings.h"
#include "platform/TextArea.h"

namespace tessary {

namespace {

// One pattern of the scheme in one text, searched ignoring letter case as InStr does; the pattern
// is lower-case ASCII. The passes search again and again from where they stopped, often only a few
// characters on, so the finder works on blocks of 64 places: for each block it marks, once, the
// places where both the first and the last character of the pattern pass the quick test (prose is
// full of the letters that begin "img" or "embed", but seldom with the last one at the right
// distance), and each search then only reads the marks from its start on. Each block is marked at
// most once, so a whole pass costs one reading of the text.
class Finder {
public:
  Finder(std::u32string_view text, std::u32string_view lowerAscii)
      : d_(text.data()), n_(text.size()), p_(lowerAscii), end_(p_.size() > n_ ? 0 : n_ - p_.size() + 1),
        first_(p_.front()), last_(p_.back())
#ifdef __SSE2__
        , firstLanes_(first_), lastLanes_(last_)
#endif
  {
  }

  // The 1-based search of the passes: the position of the first match at or after `start` (a start
  // below 1 counts as 1), 0 when there is none.
  int inStr(int start) {
    const size_t at = find(start < 1 ? 0 : static_cast<size_t>(start - 1));
    return at == kNone ? 0 : static_cast<int>(at) + 1;
  }

private:
  static constexpr size_t kNone = std::u32string_view::npos;

  size_t find(size_t from) {
    for (size_t base = from & ~size_t{63}; base < end_ && from < end_; base += 64) {
      if (base != markedBase_) {
        marks_ = candidates(base);
        markedBase_ = base;
      }
      uint64_t mask = marks_;
      if (from > base) mask &= ~uint64_t{0} << (from - base);
      for (; mask; mask &= mask - 1) {
        const size_t at = base + static_cast<size_t>(std::countr_zero(mask));
        if (matchesAt(at)) return at;
      }
    }
    return kNone;
  }

  // Bit k: a match may start at base + k.
  uint64_t candidates(size_t base) const {
    const size_t m = p_.size();
    uint64_t mask = 0;
#ifdef __SSE2__
    if (base + 64 <= end_) {
      for (size_t k = 0; k < 64; k += 16) mask |= uint64_t{firstLanes_.sixteen(d_ + base + k)} << k;
      if (m > 1 && mask) {
        uint64_t lastMask = 0;
        for (size_t k = 0; k < 64; k += 16) lastMask |= uint64_t{lastLanes_.sixteen(d_ + base + k + m - 1)} << k;
        mask &= lastMask;
      }
      return mask;
    }
#endif
    for (size_t k = 0; k < 64 && base + k < end_; ++k)
      if (first_.pass(d_[base + k]) && last_.pass(d_[base + k + m - 1])) mask |= uint64_t{1} << k;
    return mask;
  }

  bool matchesAt(size_t at) const {
    for (size_t k = 0; k < p_.size(); ++k)
      if (fold(d_[at + k]) != p_[k]) return false;
    return true;
  }

  const char32_t* d_;
  size_t n_;
  std::u32string_view p_;
  size_t end_;  // past the last place a match can start
  CharTest first_, last_;
#ifdef __SSE2__
  CharLanes firstLanes_, lastLanes_;
#endif
  size_t markedBase_ = kNone;
  uint64_t marks_ = 0;
};

// Which stretch a pass paints once it has s (the match, moved by the pass's offset) and e (its end
// mark): the whole of it, marks included, or what lies between them.
enum class Span { Through, Between };

struct Pass {
  std::u32string_view pattern;
  int offset;
  std::u32string_view endMark;
  Span span;
  fw::Color color;
};

// One pass: every search starts where the previous one ended, so the pass reads the text once.
// `stopAfter`: a match starting after this position ends the pass (the style pass's "</style>").
template <class Paint>
void runPass(std::u32string_view text, const Pass& pass, Paint& paint, int stopAfter = INT_MAX) {
  Finder pattern(text, pass.pattern), endMark(text, pass.endMark);
  int e = 1;
  for (;;) {
    int s = pattern.inStr(e);
    if (s < e || stopAfter < s) return;
    s += pass.offset;
    e = endMark.inStr(s);
    if (e <= s) return;
    if (pass.span == Span::Through)
      paint(s - 1, e - s + 1, pass.color);
    else if (e - s - 1 > 0)
      paint(s, e - s - 1, pass.color);
  }
}

template <class Paint>
void paintPage(std::u32string_view chars, CodedEditor editor, Paint&& paint) {
  using namespace codeColors;
  paint(0, static_cast<int>(chars.size()), baseColor(editor));
  if (editor == CodedEditor::Head) {
    // Only rule bodies opening before the first "</style>"; none when there is no "</style>".
    const int styleEnd = Finder(chars, U"</style>").inStr(1);
    runPass(chars, {U"{", 0, U"}", Span::Through, Maroon}, paint, styleEnd);
    runPass(chars, {U"function", 7, U"(", Span::Between, Purple}, paint);
  } else {
    runPass(chars, {U"<", 0, U">", Span::Through, Black}, paint);
    runPass(chars, {U"href=", 4, U">", Span::Between, Purple}, paint);
    runPass(chars, {U"id=", 2, U">", Span::Between, Maroon}, paint);
    // Starting one character early means a ">" just before the word ends the pass.
    runPass(chars, {U"embed", -1, U">", Span::Between, Orange}, paint);
    runPass(chars, {U"img", -1, U">", Span::Between, Green}, paint);
  }
}

}  // namespace

fw::Color baseColor(CodedEditor editor) {
  return editor == CodedEditor::Head ? codeColors::Black : codeColors::Blue;
}

std::vector<ColorRun> colorRuns(std::u32string_view text, CodedEditor editor) {
  std::vector<ColorRun> runs;
  paintPage(text, editor, [&](int start, int length, fw::Color c) { runs.push_back({start, length, c}); });
  return runs;
}

void colorCharacters(std::u32string_view text, CodedEditor editor, std::span<fw::Color> colours) {
  paintPage(text, editor, [colours](int start, int length, fw::Color c) {
    std::fill_n(colours.begin() + start, length, c);
  });
}

void applyColorCoding(fw::TextArea& area, CodedEditor editor) {
  struct Batch {
    fw::TextArea& a;
    explicit Batch(fw::TextArea& area) : a(area) { a.beginColorUpdate(); }
    ~Batch() { a.endColorUpdate(); }
  } batch(area);
  bool first = true;
  paintPage(area.chars(), editor, [&](int start, int length, fw::Color c) {
    if (first) {
      area.SetTextColor(c);  // also the colour of what is typed next
      first = false;
    } else {
      area.colorRange(start, length, c);
    }
  });
}

}  // namespace tessary

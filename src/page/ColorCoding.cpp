#include "page/ColorCoding.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/Strings.h"
#include "platform/TextArea.h"

namespace tessary {

namespace {

// Folding as the program's InStr folds, with ASCII kept out of the function call: pages are mostly
// ASCII, and this runs once per character per pattern.
inline char32_t fold(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
  return fw::foldCase(c);
}

// First index at or after i where pred holds, or n. Sixteen characters are tested together before
// any is looked at alone: a branch-free test the compiler can run in vector registers, which keeps
// a pass over text without matches close to the speed of reading it.
template <class Pred>
size_t scan(const char32_t* d, size_t n, size_t i, Pred pred) {
  constexpr size_t kBlock = 16;
  while (i < n) {
    if (i + kBlock <= n) {
      unsigned any = 0;
      for (size_t k = 0; k < kBlock; ++k) any |= pred(d[i + k]);
      if (!any) {
        i += kBlock;
        continue;
      }
    }
    const size_t stop = std::min(n, i + kBlock);
    for (; i < stop; ++i)
      if (pred(d[i])) return i;
  }
  return n;
}

// A pattern of the scheme, searched ignoring letter case as InStr does. Every pattern here is
// lower-case ASCII; its first character is found with a cheap test that may also let through
// characters outside ASCII (one of them, long s, folds to "s"), which are then folded properly.
class Pattern {
public:
  explicit Pattern(std::u32string_view lowerAscii) : p_(lowerAscii) {}

  // 0-based index of the first match at or after `from`, or npos.
  size_t find(std::u32string_view text, size_t from) const {
    const char32_t* d = text.data();
    const size_t n = text.size(), m = p_.size();
    const char32_t first = p_[0];
    const bool letter = first >= U'a' && first <= U'z';
    for (size_t i = from; i + m <= n; ++i) {
      if (letter)
        i = scan(d, n, i, [first](char32_t c) -> unsigned { return ((c | 0x20) == first) | (c >= 0x80); });
      else
        i = scan(d, n, i, [first](char32_t c) -> unsigned { return c == first; });
      if (i + m > n) break;
      if (fold(d[i]) != first) continue;
      size_t k = 1;
      while (k < m && fold(d[i + k]) == p_[k]) ++k;
      if (k == m) return i;
    }
    return std::u32string_view::npos;
  }

private:
  std::u32string_view p_;
};

// The 1-based search of the passes: the position of the first match at or after `start` (a start
// below 1 counts as 1), 0 when there is none.
struct Text {
  std::u32string_view chars;
  int inStr(int start, const Pattern& p) const {
    const size_t from = start < 1 ? 0 : static_cast<size_t>(start - 1);
    if (from > chars.size()) return 0;
    const size_t at = p.find(chars, from);
    return at == std::u32string_view::npos ? 0 : static_cast<int>(at) + 1;
  }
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
void runPass(const Text& t, const Pass& pass, Paint& paint, int stopAfter = INT_MAX) {
  const Pattern pattern(pass.pattern), endMark(pass.endMark);
  int e = 1;
  for (;;) {
    int s = t.inStr(e, pattern);
    if (s < e || stopAfter < s) return;
    s += pass.offset;
    e = t.inStr(s, endMark);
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
  const Text t{chars};
  paint(0, static_cast<int>(chars.size()), baseColor(editor));
  if (editor == CodedEditor::Head) {
    // Only rule bodies opening before the first "</style>"; none when there is no "</style>".
    const int styleEnd = t.inStr(1, Pattern(U"</style>"));
    runPass(t, {U"{", 0, U"}", Span::Through, Maroon}, paint, styleEnd);
    runPass(t, {U"function", 7, U"(", Span::Between, Purple}, paint);
  } else {
    runPass(t, {U"<", 0, U">", Span::Through, Black}, paint);
    runPass(t, {U"href=", 4, U">", Span::Between, Purple}, paint);
    runPass(t, {U"id=", 2, U">", Span::Between, Maroon}, paint);
    // Starting one character early means a ">" just before the word ends the pass.
    runPass(t, {U"embed", -1, U">", Span::Between, Orange}, paint);
    runPass(t, {U"img", -1, U">", Span::Between, Green}, paint);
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

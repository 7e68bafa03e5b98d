/*
 * Searches text for a pattern folded once by the constructor: find screens each start with a
 * first-character test, sixteen starts at a time under SSE2, then checks candidates with
 * matchesAt.
 */
#include "page/TextFinder.h"

#include "page/FoldedScan.h"

namespace tessary {

TextFinder::TextFinder(std::u32string_view pattern) : folded_(pattern) {
  for (char32_t& c : folded_) c = fold(c);
}

bool TextFinder::matchesAt(const char32_t* at) const {
  for (size_t k = 0; k < folded_.size(); ++k)
    if (fold(at[k]) != folded_[k]) return false;
  return true;
}

size_t TextFinder::find(std::u32string_view text, size_t from) const {
  const size_t m = folded_.size();
  // Example: text 10 long, pattern 3: starts 0 to 7 can match, so from 8 gives npos.
  if (m == 0 || text.size() < m || from > text.size() - m) return npos;
  const size_t end = text.size() - m + 1;  // past the last place a match can start
  const char32_t* d = text.data();
  const CharTest first(folded_[0]);
  size_t i = from;
#ifdef __SSE2__
  const CharLanes lanes(first);
  for (; i + 16 <= end; i += 16) {
    unsigned hits = lanes.sixteen(d + i);
    // Bit k marks start i+k; clearing the lowest bit tries starts in order, so the earliest match
    // returns.
    for (; hits; hits &= hits - 1) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(hits));
      if (matchesAt(d + at)) return at;
    }
  }
#endif
  for (; i < end; ++i)
    if (first.pass(d[i]) && matchesAt(d + i)) return i;
  return npos;
}

}  // namespace tessary

#include "page/TextFinder.h"

#include "platform/Strings.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tessary {

namespace {

// Pages are mostly ASCII: fold it without the call.
inline char32_t fold(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
  return fw::foldCase(c);
}

// Which characters can fold to the find text's first character. Outside ASCII only another
// character outside ASCII can (folding maps ASCII to ASCII); an ASCII letter has its two cases and,
// since long s folds to "s", anything outside ASCII; any other ASCII character only itself. The
// characters let through are then compared folded.
struct FirstTest {
  enum Kind { Exact, Letter, Wide } kind;
  char32_t c;
  explicit FirstTest(char32_t folded)
      : kind(folded >= 0x80 ? Wide : (folded >= U'a' && folded <= U'z') ? Letter : Exact), c(folded) {}
  bool pass(char32_t x) const {
    switch (kind) {
      case Exact: return x == c;
      case Letter: return (x | 0x20) == c || x >= 0x80;
      default: return x >= 0x80;
    }
  }
};

#ifdef __SSE2__
// The same test on four characters at once, as the low four bits. Characters stay below 2^31, so
// the signed comparison with 0x7F is the unsigned one.
struct FirstLanes {
  FirstTest::Kind kind;
  __m128i want = _mm_set1_epi32(0), caseBit = _mm_set1_epi32(0x20), ascii = _mm_set1_epi32(0x7F);
  explicit FirstLanes(FirstTest t) : kind(t.kind), want(_mm_set1_epi32(static_cast<int>(t.c))) {}
  unsigned four(const char32_t* p) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit;
    switch (kind) {
      case FirstTest::Exact: hit = _mm_cmpeq_epi32(v, want); break;
      case FirstTest::Letter:
        hit = _mm_or_si128(_mm_cmpeq_epi32(_mm_or_si128(v, caseBit), want), _mm_cmpgt_epi32(v, ascii));
        break;
      default: hit = _mm_cmpgt_epi32(v, ascii); break;
    }
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(hit)));
  }
};
#endif

}  // namespace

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
  if (m == 0 || text.size() < m || from > text.size() - m) return npos;
  const size_t end = text.size() - m + 1;  // past the last place a match can start
  const char32_t* d = text.data();
  const FirstTest first(folded_[0]);
  size_t i = from;
#ifdef __SSE2__
  const FirstLanes lanes(first);
  for (; i + 16 <= end; i += 16) {
    unsigned hits = lanes.four(d + i) | lanes.four(d + i + 4) << 4 | lanes.four(d + i + 8) << 8 |
                    lanes.four(d + i + 12) << 12;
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

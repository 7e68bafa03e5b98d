#pragma once
// The pieces both page searches share: folding as the program's InStr folds, and a quick test of
// whether a character can fold to a given one, also on sixteen characters at once. The characters a
// quick test lets through are then compared folded.
#include "platform/Strings.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tessary {

// Pages are mostly ASCII: fold it without the call.
inline char32_t fold(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
  return fw::foldCase(c);
}

// Which characters can fold to `c` (itself folded). Outside ASCII only another character outside
// ASCII can (folding maps ASCII to ASCII); an ASCII letter has its two cases and, since long s
// folds to "s", anything outside ASCII; any other ASCII character only itself. Put without
// branches: a character passes when it equals `same` once `caseBit` is set in it, or when it lies
// outside ASCII and `wide` lets those through.
struct CharTest {
  char32_t same;
  char32_t caseBit;
  bool wide;
  explicit CharTest(char32_t folded) {
    const bool letter = folded >= U'a' && folded <= U'z';
    same = folded >= 0x80 ? char32_t(0xFFFFFFFF) : folded;  // no character reads as all ones
    caseBit = letter ? 0x20 : 0;
    wide = letter || folded >= 0x80;
  }
  bool pass(char32_t x) const { return (x | caseBit) == same || (wide && x >= 0x80); }
};

#ifdef __SSE2__
// The same test on four characters at once, as the low four bits. Characters stay below 2^31, so
// the signed comparison with 0x7F is the unsigned one.
struct CharLanes {
  __m128i same, caseBit, ascii = _mm_set1_epi32(0x7F);
  bool wide;
  explicit CharLanes(CharTest t)
      : same(_mm_set1_epi32(static_cast<int>(t.same))),
        caseBit(_mm_set1_epi32(static_cast<int>(t.caseBit))),
        wide(t.wide) {}
  unsigned four(const char32_t* p) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_cmpeq_epi32(_mm_or_si128(v, caseBit), same);
    // Most patterns begin and end with markup, not letters: they skip the second test.
    if (wide) hit = _mm_or_si128(hit, _mm_cmpgt_epi32(v, ascii));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(hit)));
  }
  unsigned sixteen(const char32_t* p) const { return four(p) | four(p + 4) << 4 | four(p + 8) << 8 | four(p + 12) << 12; }
};
#endif

}  // namespace tessary

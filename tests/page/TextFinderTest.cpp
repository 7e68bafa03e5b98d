// The find text's search: the same place as InStr finds, letter case ignored character for
// character, wherever the match lies in the text and whatever characters the text holds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "page/TextFinder.h"
#include "platform/Strings.h"

using tessary::TextFinder;

namespace {

// InStr's answer as a 0-based place.
size_t byInStr(const std::u32string& text, const std::u32string& pattern, size_t from) {
  // InStr takes a 1-based start and answers a 1-based place, or 0 for none, so from 0 becomes
  // start 1 and an answer of 4 becomes index 3.
  const int at = fw::InStr(static_cast<int>(from) + 1, text, pattern);
  return at == 0 ? TextFinder::npos : static_cast<size_t>(at - 1);
}

}  // namespace

// Each case is checked against both TextFinder and InStr, so one expected place ties the two to
// the same answer.
TEST(TextFinder, FindsWhatInStrFinds) {
  struct Case {
    const char* what;
    std::u32string text, pattern;
    size_t from;
    size_t at;
  };
  const Case cases[] = {
      {"letter case", U"<P>Hello</P>", U"hello", 0, 3},
      {"from after a match", U"aXa", U"A", 1, 2},
      {"at the very end", std::u32string(40, U'x') + U"End", U"END", 0, 40},
      {"across a block of sixteen", std::u32string(14, U'-') + U"needle", U"Needle", 0, 14},
      {"long s folds to s", U"Kiſſ", U"kiss", 0, 0},
      {"Greek and Cyrillic", U"ΑΒΓ Москва", U"αβγ МОСКВА", 0, 0},
      {"Cyrillic capitals", U"город МОСКВА", U"москва", 0, 6},
      {"a first character outside ASCII", std::u32string(20, U'e') + U"Été", U"éTÉ", 0, 20},
      {"longer than the text", U"ab", U"abc", 0, TextFinder::npos},
      {"from past the end", U"abc", U"c", 9, TextFinder::npos},
      {"empty find text", U"abc", U"", 0, TextFinder::npos},
      {"a line end in the text", U"a\rb", U"\rB", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(TextFinder(c.pattern).find(c.text, c.from), c.at);
    EXPECT_EQ(byInStr(c.text, c.pattern, c.from), c.at);
  }
}

TEST(TextFinder, AgreesWithInStrOnMixedText) {
  // The alphabet mixes case pairs, the long s beside s and S, a CR, Greek, Cyrillic and a
  // character beyond 16 bits, so random texts test folding across scripts.
  const std::u32string alphabet = U"aAbB<>sSſ éÉ\rκΚжЖ😀";
  // The fixed seed draws the same 2000 cases on every run, so a failure repeats.
  std::mt19937 rnd(11);
  auto randomText = [&](size_t n) {
    std::u32string t;
    for (size_t i = 0; i < n; ++i) t += alphabet[rnd() % alphabet.size()];
    return t;
  };
  for (int round = 0; round < 2000; ++round) {
    const std::u32string text = randomText(rnd() % 80);
    // Patterns are 1 to 3 characters long; the empty find text is covered only by the table above.
    const std::u32string pattern = randomText(1 + rnd() % 3);
    // From runs up to the text's size plus one, so starts at and past the end are checked too: a
    // text of 5 gives 0 to 6.
    const size_t from = rnd() % (text.size() + 2);
    ASSERT_EQ(TextFinder(pattern).find(text, from), byInStr(text, pattern, from))
        << fw::toUtf8(text) << " / " << fw::toUtf8(pattern) << " from " << from;
  }
}

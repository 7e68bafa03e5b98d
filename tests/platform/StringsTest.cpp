/*
 * Checks the text helpers of platform/Strings.h against fixed tables of cases: UTF-8 decoding and
 * checking, line-end conversion to CR, character-counted substrings, case folding, case-blind
 * comparison and search, number reading and rounding, field splitting, and the one-line echo of a
 * text. Most tables run each case through two functions that must agree, such as toUtf32 and Len,
 * toCRLineEnds in place and withCRLineEnds as a copy, or InStr on UTF-8 and on UTF-32. The tests
 * share no state, so they can run in any order.
 */
#include "platform/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace fw;

TEST(Utf8, BadBytesReadAsOneReplacementEach) {
  struct Case {
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"a\xFF" "b", U"a\uFFFDb"},
      {"\xE2\x82", U"\uFFFD\uFFFD"},                  // sequence cut off at the end
      {"\xE2\x82x", U"\uFFFD\uFFFDx"},                // cut off by an ASCII byte
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                  // overlong "/"
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},        // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xEF\xBF\xBD", U"\uFFFD"},                    // a real U+FFFD is one character
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUtf32(c.bytes), c.chars) << c.bytes;
    // Len must match the decoded length, so Len also counts each bad byte as one character:
    // "\xF4\x90\x80\x80" is 4.
    EXPECT_EQ(Len(c.bytes), static_cast<int>(c.chars.size())) << c.bytes;
  }
  // The result is a byte offset: "o", "k", " " are 0 to 2, "\xC3\xA9" is 3 and 4, the space is 5,
  // and the lone "\xC3" before "(" stands at 6.
  EXPECT_EQ(firstInvalidUtf8Byte("ok \xC3\xA9 \xC3("), 6);
  EXPECT_EQ(firstInvalidUtf8Byte("ok \xC3\xA9"), -1);
  EXPECT_EQ(toUtf8(U"h\u00E9\u20AC\U0001F600"), "h\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A lone surrogate code point is written as the three bytes of U+FFFD.
  EXPECT_EQ(toUtf8(char32_t(0xD800)), "\xEF\xBF\xBD");
}

TEST(Utf8, TheFirstBadByteIsFoundWhereverItStandsInALongText) {
  // Long ASCII stretches are passed over several bytes at a time: a bad byte, or a good sequence,
  // at every place in and around such a stretch.
  const std::string ascii(40, 'a');
  // The bound is inclusive, so the inserted bytes also land just after the last ASCII byte.
  for (size_t at = 0; at <= ascii.size(); ++at) {
    SCOPED_TRACE(at);
    std::string bad = ascii;
    bad.insert(at, "\xFF");
    EXPECT_EQ(firstInvalidUtf8Byte(bad), static_cast<long long>(at));
    std::string good = ascii;
    good.insert(at, "\xC3\xA9");
    EXPECT_EQ(firstInvalidUtf8Byte(good), -1);
    // good is 42 bytes here, so the cut-off sequence goes in at the mirrored place 42 - at; the
    // earlier "\xC3\xA9" holds no "\xE2", so find gives the only bad place.
    good.insert(good.size() - at, "\xE2\x82");  // cut off
    EXPECT_EQ(firstInvalidUtf8Byte(good), static_cast<long long>(good.find("\xE2")));
  }
}

TEST(LineEnds, LFAndCRLFBecomeCRInPlaceAsInACopy) {
  struct Case {
    std::string text, cr;
  } cases[] = {
      {"", ""},
      {"no ends", "no ends"},
      {"a\nb\r\nc\rd", "a\rb\rc\rd"},
      {"\n\n\r\n\r\r\n", "\r\r\r\r\r"},
      {"\r\n\r\n", "\r\r"},
      {"\n\r", "\r\r"},
      {"line one\r\nline two\r\n", "line one\rline two\r"},
      {"\nstarts and ends\n", "\rstarts and ends\r"},
      {"caf\xC3\xA9\r\n\xE2\x82\xAC\n", "caf\xC3\xA9\r\xE2\x82\xAC\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    toCRLineEnds(text);
    EXPECT_EQ(text, c.cr);
    // The in-place and copying forms must give the same text for every case.
    EXPECT_EQ(withCRLineEnds(c.text), c.cr);
  }
}

// Found a window at a time: a line end just inside or past a window's edge, one kind of line end
// far after the other, or only one kind in the text, is found where the plain set search finds it.
TEST(LineEnds, NextLineEndFoundWhereverItStands) {
  const std::string far(10000, 'x');
  std::vector<std::string> texts{"", "x", "\r", "\n", "a\r\nb", "a\n\rb", far, far + "\r", far + "\n"};
  for (size_t at : {size_t{0}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{8191}, size_t{9999}}) {
    for (const char* end : {"\r", "\n", "\r\n"}) {
      std::string text = far;
      text.replace(at, std::strlen(end), end);
      texts.push_back(text);
    }
    std::string both = far;
    both[at] = '\n';
    // min keeps the CR inside the text: at 9999 it lands on the LF's own byte and overwrites it.
    both[std::min<size_t>(at + 5000, both.size() - 1)] = '\r';  // CR beyond the LF's window
    texts.push_back(both);
    // This leaves only the CR far ahead; for at 9999 the CR had already replaced the LF, so that
    // text has no line end at all.
    both[at] = 'x';
    texts.push_back(both);
  }
  for (const std::string& text : texts)
    for (size_t from : {size_t{0}, size_t{1}, size_t{4096}, size_t{5000}, text.size(), text.size() + 1}) {
      SCOPED_TRACE(std::to_string(text.size()) + " characters, from " + std::to_string(from));
      // find_first_of is the reference, so findLineEnd must return npos when no CR or LF follows
      // from.
      EXPECT_EQ(findLineEnd(text, from), std::string_view(text).find_first_of("\r\n", from));
    }
}

TEST(Substrings, CountCharactersAndClamp) {
  const std::string t = "Ça été";  // 6 characters, 9 bytes
  EXPECT_EQ(Len(t), 6);
  // Counts are in characters: "Ça é" is 4 characters but 6 bytes.
  EXPECT_EQ(Left(t, 4), "Ça é");
  EXPECT_EQ(Left(t, 0), "");
  EXPECT_EQ(Left(t, -3), "");
  EXPECT_EQ(Left(t, 99), t);
  EXPECT_EQ(Right(t, 3), "été");
  EXPECT_EQ(Right(t, 99), t);
  EXPECT_EQ(Right(t, 0), "");
  // Positions are 1-based: Mid(t, 4) starts at the fourth character, Mid(t, 6, 10) keeps only the
  // last one, and Mid(t, 7) starts past the end.
  EXPECT_EQ(Mid(t, 4), "été");
  EXPECT_EQ(Mid(t, 2, 3), "a é");
  EXPECT_EQ(Mid(t, 0, 2), "Ça");
  EXPECT_EQ(Mid(t, 6, 10), "é");
  EXPECT_EQ(Mid(t, 7), "");
  EXPECT_EQ(Mid(t, 99, 2), "");
  EXPECT_EQ(Mid(t, 2, 0), "");
  // Bad bytes count as one character each and come back untouched.
  EXPECT_EQ(Mid("a\xFF\xFE" "b", 2, 2), "\xFF\xFE");
}

TEST(CaseFolding, OneCharacterToOne) {
  struct Case {
    char32_t in, out;
  } cases[] = {
      {U'A', U'a'}, {U'z', U'z'}, {U'[', U'['},
      {U'É', U'é'}, {U'Þ', U'þ'}, {U'×', U'×'}, {U'ß', U'ß'}, {U'ÿ', U'ÿ'},
      {U'Ā', U'ā'}, {U'ā', U'ā'}, {U'Ł', U'ł'}, {U'Ŋ', U'ŋ'}, {U'Ž', U'ž'}, {U'Ÿ', U'ÿ'}, {U'ſ', U's'},
      {U'İ', U'İ'}, {U'ı', U'ı'},
      {U'Σ', U'σ'}, {U'ς', U'σ'}, {U'Ά', U'ά'}, {U'Ώ', U'ώ'}, {U'Ϋ', U'ϋ'},
      {U'Ж', U'ж'}, {U'Ё', U'ё'}, {U'Ѣ', U'ѣ'}, {U'Ӂ', U'ӂ'}, {U'Ӑ', U'ӑ'},
      {U'中', U'中'},
  };
  // Folding maps one code point to one: ß stays ß, İ and ı stay as they are, and final ς folds to
  // σ like Σ.
  for (const auto& c : cases) EXPECT_EQ(foldCase(c.in), c.out) << toUtf8(c.in);

  // The bad byte passes through lowerCase unchanged rather than becoming U+FFFD.
  EXPECT_EQ(lowerCase("ÉTÉ à ΑΘΗΝΑ \xFF"), "été à αθηνα \xFF");
}

TEST(CaseFolding, TextEqualityIgnoresCaseOnly) {
  EXPECT_TRUE(textEquals("Café", "CAFÉ"));
  EXPECT_TRUE(textEquals("ΟΔΟΣ", "οδος"));
  EXPECT_TRUE(textEquals("", ""));
  // Because folding is one-to-one, ß never matches the two letters "SS".
  EXPECT_FALSE(textEquals("Straße", "STRASSE"));
  EXPECT_FALSE(textEquals("abc", "abcd"));
  EXPECT_FALSE(textEquals("abcd", "abc"));
  EXPECT_FALSE(textEquals("café", "cafe"));
  EXPECT_TRUE(textEquals("Project 12", "PROJECT 12"));
  EXPECT_FALSE(textEquals("Project 12", "Project 13"));
  EXPECT_FALSE(textEquals("Project [", "Project {"));  // 0x5B and 0x7B are 0x20 apart, yet no letters
  // An ASCII letter and a character beyond ASCII that folds to it.
  EXPECT_TRUE(textEquals("ſun", "SUN"));
  EXPECT_TRUE(textEquals("SUN", "ſun"));
}

TEST(InStr, FindsIgnoringCaseAtCharacterPositions) {
  const std::string text = "Ça été ÉTÉ, ça.";
  struct Case {
    int start;
    std::string pattern;
    int found;
  } cases[] = {
      {1, "été", 4},   {4, "été", 4},   {5, "été", 8},  {9, "été", 0},
      {1, "ÇA", 1},    {2, "ÇA", 13},   {0, "ça", 1},   {-5, "ça", 1},
      {1, ".", 15},    {15, ".", 15},   {16, ".", 0},   {99, "a", 0},
      {1, "", 0},      {1, "ÉTÉS", 0},  {1, "Ça été ÉTÉ, ça.!", 0},
  };
  const std::u32string text32 = toUtf32(text);
  for (const auto& c : cases) {
    // InStr counts 1-based characters and returns 0 for no match; a start below 1 acts as 1, a
    // start past the 15 characters finds nothing, and an empty pattern gives 0. {5, "été", 8}
    // finds "ÉTÉ" with case ignored.
    EXPECT_EQ(InStr(c.start, text, c.pattern), c.found) << c.start << " " << c.pattern;
    EXPECT_EQ(InStr(c.start, std::u32string_view(text32), toUtf32(c.pattern)), c.found) << c.start << " " << c.pattern;
  }
  // Without a start, the search begins at the first character.
  EXPECT_EQ(InStr(text, "ÉTÉ"), 4);
}

TEST(InStr, PartialMatchesFallBackCorrectly) {
  // Patterns whose prefixes recur, where a search that gives up too far ahead misses the match.
  struct Case {
    std::string text, pattern;
    int found;
  } cases[] = {
      {"aaab", "aab", 2},
      {"abababac", "ababac", 3},
      {"xABCABD", "abcabd", 2},
      {"aabaabaaab", "aabaaab", 4},
      {"abcabc", "cab", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InStr(1, c.text, c.pattern), c.found) << c.text << " " << c.pattern;
    EXPECT_EQ(InStr(1, std::u32string_view(toUtf32(c.text)), toUtf32(c.pattern)), c.found) << c.text;
  }
}

TEST(InStr, FoldingThatChangesByteLengthKeepsPositions) {
  // "ſ" (2 bytes) folds to "s" (1 byte): fields cut at a match must still fall on its bytes.
  EXPECT_EQ(InStr(1, "Meſſe", "MESSE"), 1);
  // "S" matches "ſ" through folding, and the cut falls around both of its bytes, so "a" and "b"
  // come back whole.
  EXPECT_EQ(Split("aſb", "S"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Split("xſſy", "ss"), (std::vector<std::string>{"x", "y"}));
}

TEST(Val, ReadsTheNumberAtTheStart) {
  struct Case {
    std::string text;
    double value;
  } cases[] = {
      {"42", 42},        {"  -3.5 px", -3.5}, {"\t+7", 7},     {".5", 0.5},       {"5.", 5},
      {"-.25e2", -25},   {"1e3", 1000},       {"1E-2", 0.01},  {"2e", 2},         {"2e+", 2},
      {"2ex", 2},        {"12abc", 12},       {"1,234", 1},    {"1.2.3", 1.2},    {"0x1A", 0},
      {"", 0},           {"abc", 0},          {"-", 0},        {".", 0},          {"- 5", 0},
      {"inf", 0},        {"nan", 0},          {"\n5", 0},      {"007", 7},
  };
  // Spaces and tabs before the number are skipped, but "\n5" gives 0; an exponent counts only with
  // digits after it ("2e+" is 2); hex, "inf" and "nan" read as 0.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
  // A value too large for a double reads as infinity, not 0.
  EXPECT_TRUE(std::isinf(Val("1e999")));
}

TEST(Numbers, RoundHalfAwayFromZero) {
  struct Case {
    double x;
    int32_t clong;
    std::string twoDigits, oneDigit, plain;
  } cases[] = {
      {0, 0, "00", "0", "0"},
      {7, 7, "07", "7", "7"},
      {2.5, 3, "03", "3", "3"},
      {-2.5, -3, "-03", "-3", "-3"},
      {2.4999, 2, "02", "2", "2"},
      {-0.4, 0, "00", "0", "0"},
      {123.6, 124, "124", "124", "124"},
  };
  for (const auto& c : cases) {
    // Halves round away from zero (2.5 to 3, -2.5 to -3), and -0.4 gives "0", with no minus sign.
    EXPECT_EQ(CLong(c.x), c.clong) << c.x;
    EXPECT_EQ(Format(c.x, "xx00"), c.twoDigits) << c.x;
    EXPECT_EQ(Format(c.x, "xx0"), c.oneDigit) << c.x;
    EXPECT_EQ(Format(c.x, "#"), c.plain) << c.x;
    EXPECT_EQ(Format(c.x, "0"), c.plain) << c.x;
  }
  // CLong clamps to the int32 range and gives 0 for NaN.
  EXPECT_EQ(CLong(1e12), INT32_MAX);
  EXPECT_EQ(CLong(-1e12), INT32_MIN);
  EXPECT_EQ(CLong(NAN), 0);
  // Str keeps every digit of a 64-bit value.
  EXPECT_EQ(Str(-1234567890123LL), "-1234567890123");
}

TEST(Fields, SplitAtSeparators) {
  struct Case {
    std::string text, separator;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,,c", ",", {"a", "b", "", "c"}},
      {"a,", ",", {"a", ""}},
      {",", ",", {"", ""}},
      {"one", ",", {"one"}},
      {"", ",", {}},
      {"line 1\rline 2\r", "\r", {"line 1", "line 2", ""}},
      {"a\tb", "\t", {"a", "b"}},
      {"/site/é/x.html", "/", {"", "site", "é", "x.html"}},
      {"a--b---c", "--", {"a", "b", "-c"}},
      {"aXbxc", "x", {"a", "b", "c"}},
      {"abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    // A trailing separator yields a last empty field, an empty text yields none, and an empty
    // separator leaves the text whole. Matching ignores case ("x" cuts at "X") and runs left to
    // right without overlap, so "---" leaves "-" on "c".
    EXPECT_EQ(Split(c.text, c.separator), c.fields) << c.text;
    EXPECT_EQ(CountFields(c.text, c.separator), static_cast<int>(c.fields.size())) << c.text;
    for (size_t i = 0; i < c.fields.size(); ++i)
      EXPECT_EQ(NthField(c.text, c.separator, static_cast<int>(i) + 1), c.fields[i]) << c.text << " " << i + 1;
    // NthField is 1-based; field 0 and the field past the last both give "".
    EXPECT_EQ(NthField(c.text, c.separator, static_cast<int>(c.fields.size()) + 1), "") << c.text;
    EXPECT_EQ(NthField(c.text, c.separator, 0), "") << c.text;
  }
}

TEST(Echoed, ATextIsShownOnOneLineAndALongOneCutToItsTwoEnds) {
  EXPECT_EQ(echoed("index.html"), "index.html");
  // A tab shows as ⇥, and each CR LF, lone CR or lone LF shows as one ↵.
  EXPECT_EQ(echoed("tab\there\r\nand\rthere\n"), "tab⇥here↵and↵there↵");
  // The bad byte 0xE9 shows as U+FFFD.
  EXPECT_EQ(echoed("caf\xE9"), "caf\uFFFD");
  const std::string exactly(kMostEchoedCharacters, 'a');
  // A text of exactly the limit is shown whole, with no "…".
  EXPECT_EQ(echoed(exactly), exactly);

  std::string wide;
  for (int i = 0; i < 3000; ++i) wide += "é€😀";
  struct Case {
    const char* what;
    std::string text;
    std::string begins;
  } cases[] = {
      {"words", std::string(5000, 'w') + " the end", "ww"},
      {"a long text", std::string(100000, 'x') + " the end", "xx"},
      {"wide characters", wide + " the end", "é€😀"},
      {"line ends on the seams", std::string(4000, '\r') + "\r\n\r\n the end", "↵↵"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = echoed(c.text);
    EXPECT_EQ(firstInvalidUtf8Byte(shown), -1);
    // A longer text comes out as valid UTF-8 of exactly the limit in characters, even when it is
    // cut in wide characters or between a CR and its LF.
    EXPECT_EQ(Len(shown), kMostEchoedCharacters);
    EXPECT_EQ(shown.rfind(c.begins, 0), 0u) << shown;
    EXPECT_EQ(Right(shown, 8), " the end") << shown;
    // "…" stands at character limit - 30, so exactly the text's last 30 characters follow it.
    EXPECT_EQ(Mid(shown, kMostEchoedCharacters - 30, 1), "…") << shown;
  }
}

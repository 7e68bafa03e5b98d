#pragma once
// Text helpers. All program text is UTF-8 in std::string, and every position or length these
// helpers take or give counts characters (code points), never bytes, so that they agree with the
// positions of the text controls.
//
// Bytes that are not valid UTF-8 are read as U+FFFD, one replacement character per bad byte. That
// keeps counting stable: a bad byte is one character wherever it sits, and Left/Mid/Right hand the
// original bytes back untouched.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// `spare`: room for that many more characters, so that a text that will grow need not be copied.
std::u32string toUtf32(std::string_view utf8, size_t spare = 0);
std::string toUtf8(std::u32string_view text);  // surrogates and values past U+10FFFF become U+FFFD
std::string toUtf8(char32_t c);
// Byte offset of the first byte that is not valid UTF-8; -1 when the text is valid.
long long firstInvalidUtf8Byte(std::string_view text);
// The text with every malformed byte read as U+FFFD, exactly as toUtf8(toUtf32(text)) gives it, but
// a run of valid bytes copied at once: a page of hundreds of megabytes with one bad byte takes what
// a copy takes.
std::string withReplacements(std::string_view text);

int Len(std::string_view text);
// 1-based; counts are clamped to the text, so these never throw.
std::string Left(std::string_view text, int n);
std::string Right(std::string_view text, int n);
std::string Mid(std::string_view text, int start, int length = -1);  // length < 0: to the end

// Case folding, one character to one character so that positions in folded and unfolded text
// match: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic. Characters whose folding would change
// the length (ß, İ...) are left as they are.
char32_t foldCase(char32_t c);
std::string lowerCase(std::string_view text);  // invalid bytes are kept as they are

// The one rule for comparing texts: equal ignoring case. File paths are not texts in this sense and
// compare exactly (letter case counts on Linux).
bool textEquals(std::string_view a, std::string_view b);
// The text as textEquals compares it, character by character: two texts are textEquals exactly when
// their folded forms are equal, so the folded form can key a lookup that ignores case.
std::u32string foldedUtf32(std::string_view text);

// 1-based character position of the first match of pattern at or after start, ignoring case;
// 0 when there is none. A start below 1 counts as 1. An empty pattern finds nothing (0): no caller
// wants "found at once" from an empty search.
int InStr(int start, std::string_view text, std::string_view pattern);
inline int InStr(std::string_view text, std::string_view pattern) { return InStr(1, text, pattern); }
// The same on decoded text. Searching UTF-8 has to walk the text from its beginning to reach start;
// a caller searching a large text again and again keeps it decoded once and uses this one, which
// walks only from start. The text need not be folded: both sides are folded as they are read.
int InStr(int start, std::u32string_view text, std::u32string_view pattern);

// Where the next line end (CR or LF) is at or after `from`; npos when there is none. Reads a line
// of any length at memchr's pace, where find_first_of("\r\n") tests the set at every byte.
size_t findLineEnd(std::string_view text, size_t from = 0);

// A person's text, a name or a path as a notice or a question echoes it: on one line (TAB as "⇥",
// each line end as "↵", each byte that is not UTF-8 as "�"), and a text of more than
// kMostEchoedCharacters cut to that many: its beginning and its end, which tell it best, around
// the "…" that marks the cut. However long the name or the text typed, the notice keeps to a few
// lines and fits the screen.
inline constexpr int kMostEchoedCharacters = 100;
std::string echoed(std::string_view text);

// LF and CR LF become CR, the line end of the editors and of the program's own files.
std::string withCRLineEnds(std::string_view text);
// The same in place, for a text too large to copy: a page of many megabytes.
void toCRLineEnds(std::string& text);

// The number at the start of the text: leading blanks, a sign, digits, a fraction and an exponent;
// 0 when the text does not start with a number. Always reads "." as the decimal point.
double Val(std::string_view text);
std::string Str(long long n);
// Rounds to the nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3), and clamps to
// the 32-bit range; NaN gives 0.
int32_t CLong(double x);
// Whole numbers only: the value is rounded as CLong rounds, and written with at least as many
// digits as the mask holds '0's ("xx00": 7 -> "07", 123 -> "123"); other mask characters stand for
// optional digits. At least one digit is always written.
std::string Format(double x, std::string_view mask);

// Fields between separators, 1-based. The separator is matched ignoring case, like every text
// comparison. An empty text has no fields; a missing field reads as "". An empty separator makes
// the whole text one field.
std::string NthField(std::string_view text, std::string_view separator, int n);
int CountFields(std::string_view text, std::string_view separator);
std::vector<std::string> Split(std::string_view text, std::string_view separator);

}  // namespace fw

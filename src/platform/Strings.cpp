#include "platform/Strings.h"

#include "platform/Threads.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace fw {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t c;
  int length;  // bytes taken
  bool valid;
};

// Reads one character at byte i. Anything malformed (a stray continuation byte, a cut sequence, an
// overlong form, a surrogate, a value past U+10FFFF) takes exactly one byte and reads as U+FFFD.
Decoded decodeAt(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  const Decoded bad{kReplacement, 1, false};
  int n;
  char32_t c, min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return bad;
  }
  if (i + n > s.size()) return bad;
  for (int k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return bad;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return bad;
  return {c, n, true};
}

void appendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Byte offset where character number `chars` (0-based) starts, or the text's size past the end.
size_t byteOffsetOf(std::string_view s, size_t from, long long chars) {
  size_t i = from;
  while (chars > 0 && i < s.size()) {
    i += decodeAt(s, i).length;
    --chars;
  }
  return i;
}


// Knuth-Morris-Pratt over folded characters fed one at a time, so that a search never looks back
// at the text and stays linear whatever the pattern.
class Matcher {
public:
  explicit Matcher(std::u32string foldedPattern) : p_(std::move(foldedPattern)), fail_(p_.size(), 0) {
    for (size_t i = 1, k = 0; i < p_.size(); ++i) {
      while (k > 0 && p_[i] != p_[k]) k = fail_[k - 1];
      if (p_[i] == p_[k]) ++k;
      fail_[i] = k;
    }
  }
  size_t size() const { return p_.size(); }
  // True when this character completes a match; the next match starts afresh after it.
  bool feed(char32_t foldedChar) {
    while (k_ > 0 && p_[k_] != foldedChar) k_ = fail_[k_ - 1];
    if (p_[k_] == foldedChar) ++k_;
    if (k_ == p_.size()) {
      k_ = 0;
      return true;
    }
    return false;
  }

private:
  std::u32string p_;
  std::vector<size_t> fail_;
  size_t k_ = 0;
};

// Finds a separator or pattern in UTF-8 text, giving byte ranges. The pattern may fold to other
// byte lengths than the text holds (ſ and s), so the start of a match is remembered per character
// rather than worked out from the pattern.
class ByteFinder {
public:
  explicit ByteFinder(std::string_view pattern) : m_(foldedUtf32(pattern)), starts_(m_.size()) {}
  // Byte range [first, second) of the first match at or after byte `from`; npos when none.
  std::pair<size_t, size_t> next(std::string_view text, size_t from) {
    size_t count = 0;
    for (size_t i = from; i < text.size();) {
      const Decoded d = decodeAt(text, i);
      starts_[count % starts_.size()] = i;
      ++count;
      i += d.length;
      if (m_.feed(foldCase(d.c))) return {starts_[(count - m_.size()) % starts_.size()], i};
    }
    return {std::string_view::npos, std::string_view::npos};
  }

private:
  Matcher m_;
  std::vector<size_t> starts_;
};

}  // namespace

std::u32string toUtf32(std::string_view utf8, size_t spare) {
  // A page is mostly ASCII: its bytes are its characters. No text has more characters than bytes.
  // Cut to size, the string keeps its room, which is not written.
  std::u32string out;
  out.reserve(utf8.size() + spare);
  out.resize(utf8.size());
  size_t n = 0;
  for (size_t i = 0, look = 0; i < utf8.size();) {
    if (i >= look) {
      stopPoint();
      look = i + kStopPointStretch;
    }
    if (const auto byte = static_cast<unsigned char>(utf8[i]); byte < 0x80) {
      out[n++] = byte;
      ++i;
      continue;
    }
    const Decoded d = decodeAt(utf8, i);
    out[n++] = d.c;
    i += d.length;
  }
  out.resize(n);
  return out;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

std::string toUtf8(char32_t c) {
  std::string out;
  appendUtf8(out, c);
  return out;
}

long long firstInvalidUtf8Byte(std::string_view text) {
  for (size_t i = 0, look = 0; i < text.size();) {
    if (i >= look) {
      stopPoint();
      look = i + kStopPointStretch;
    }
    // A page is mostly ASCII: eight bytes at a time while none has its high bit set.
    for (const size_t to = std::min(text.size(), look); i + 8 <= to;) {
      uint64_t eight;
      std::memcpy(&eight, text.data() + i, 8);
      if (eight & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i == text.size()) break;
    const Decoded d = decodeAt(text, i);
    if (!d.valid) return static_cast<long long>(i);
    i += d.length;
  }
  return -1;
}

std::string withReplacements(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    const long long bad = firstInvalidUtf8Byte(text.substr(i));
    const size_t run = bad < 0 ? text.size() - i : static_cast<size_t>(bad);
    out.append(text.substr(i, run));
    i += run;
    if (i == text.size()) break;
    appendUtf8(out, kReplacement);  // a malformed byte is one byte
    ++i;
  }
  return out;
}

std::string echoed(std::string_view text) {
  // Only the characters that are shown are decoded: a text of megabytes is read at its two ends.
  constexpr size_t kEnd = 30;
  constexpr size_t kMost = kMostEchoedCharacters;
  std::u32string shown;
  auto oneLine = [&shown](std::string_view part) {
    const std::u32string chars = toUtf32(part);
    for (size_t i = 0; i < chars.size(); ++i) {
      const char32_t c = chars[i];
      if (c == U'\t') {
        shown += U'⇥';
      } else if (c == U'\r' || c == U'\n') {
        shown += U'↵';
        if (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
      } else {
        shown += c;
      }
    }
  };
  // No character takes more than 4 bytes: the first and last bytes enough for the characters kept,
  // and a few more so that a CR LF on the seam is not read as two.
  constexpr size_t kAround = 4 * (kMost + 2);
  if (text.size() <= 2 * kAround) {
    oneLine(text);
    if (shown.size() <= kMost) return toUtf8(shown);
  } else {
    oneLine(text.substr(0, kAround));
  }
  std::u32string cut = shown.substr(0, kMost - kEnd - 1) + U'…';
  shown.clear();
  oneLine(text.substr(text.size() - std::min(text.size(), kAround)));
  return toUtf8(cut + shown.substr(shown.size() - std::min(shown.size(), kEnd)));
}

int Len(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); i += decodeAt(text, i).length) ++n;
  return n;
}

std::string Left(std::string_view text, int n) {
  if (n <= 0) return {};
  return std::string(text.substr(0, byteOffsetOf(text, 0, n)));
}

std::string Right(std::string_view text, int n) {
  if (n <= 0) return {};
  const int len = Len(text);
  if (n >= len) return std::string(text);
  return std::string(text.substr(byteOffsetOf(text, 0, len - n)));
}

std::string Mid(std::string_view text, int start, int length) {
  if (start < 1) start = 1;
  const size_t begin = byteOffsetOf(text, 0, start - 1);
  if (length < 0) return std::string(text.substr(begin));
  const size_t end = byteOffsetOf(text, begin, length);
  return std::string(text.substr(begin, end - begin));
}

char32_t foldCase(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  if (c < 0x100) return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
  if (c < 0x180) {
    // Latin Extended-A pairs capitals with small letters; the runs differ in which of the pair is
    // even. U+0130 (İ), U+0131, U+0138 and U+0149 have no one-character partner.
    if ((c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x178) return 0xFF;  // Ÿ
    if (c == 0x17F) return 's';   // long s
    return c;
  }
  if (c >= 0x370 && c < 0x400) {
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    if (c == 0x3C2) return 0x3C3;  // final sigma reads as sigma
    return c;
  }
  if (c >= 0x400 && c < 0x530) {
    if (c <= 0x40F) return c + 0x50;
    if (c <= 0x42F) return c + 0x20;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0)) return (c % 2 == 0) ? c + 1 : c;
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 1) ? c + 1 : c;
    return c;
  }
  return c;
}

std::string lowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Decoded d = decodeAt(text, i);
    if (d.valid)
      appendUtf8(out, foldCase(d.c));
    else
      out += text[i];
    i += d.length;
  }
  return out;
}

bool textEquals(std::string_view a, std::string_view b) {
  if (a == b) return true;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // ASCII on both sides, as most names are, is compared as it stands: selecting a project
    // compares its name with the project of every record in the library.
    const auto p = static_cast<unsigned char>(a[i]), q = static_cast<unsigned char>(b[j]);
    if ((p | q) < 0x80) {
      if (p != q && foldCase(p) != foldCase(q)) return false;
      ++i;
      ++j;
      continue;
    }
    const Decoded x = decodeAt(a, i), y = decodeAt(b, j);
    if (foldCase(x.c) != foldCase(y.c)) return false;
    i += x.length;
    j += y.length;
  }
  return i == a.size() && j == b.size();
}

std::u32string foldedUtf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const Decoded d = decodeAt(s, i);
    out += foldCase(d.c);
    i += d.length;
  }
  return out;
}

int InStr(int start, std::string_view text, std::string_view pattern) {
  if (pattern.empty()) return 0;
  if (start < 1) start = 1;
  Matcher m(foldedUtf32(pattern));
  size_t i = byteOffsetOf(text, 0, start - 1);
  int position = start - 1;  // characters read so far
  while (i < text.size()) {
    const Decoded d = decodeAt(text, i);
    i += d.length;
    ++position;
    if (m.feed(foldCase(d.c))) return position - static_cast<int>(m.size()) + 1;
  }
  return 0;
}

int InStr(int start, std::u32string_view text, std::u32string_view pattern) {
  if (pattern.empty()) return 0;
  if (start < 1) start = 1;
  std::u32string folded(pattern);
  for (char32_t& c : folded) c = foldCase(c);
  Matcher m(std::move(folded));
  for (size_t i = start - 1; i < text.size(); ++i)
    if (m.feed(foldCase(text[i]))) return static_cast<int>(i + 2 - m.size());
  return 0;
}

size_t findLineEnd(std::string_view text, size_t from) {
  // CR and LF are looked for a window at a time, so that a text of LF lines is not read to its end
  // for a CR at every line.
  constexpr size_t kWindow = 4096;
  const char* t = text.data();
  while (from < text.size()) {
    const size_t end = std::min(text.size(), from + kWindow);
    const void* cr = std::memchr(t + from, '\r', end - from);
    const size_t stop = cr ? static_cast<size_t>(static_cast<const char*>(cr) - t) : end;
    if (const void* lf = std::memchr(t + from, '\n', stop - from)) return static_cast<size_t>(static_cast<const char*>(lf) - t);
    if (cr) return stop;
    from = end;
  }
  return std::string_view::npos;
}

std::string withCRLineEnds(std::string_view text) {
  std::string out(text);
  toCRLineEnds(out);
  return out;
}

void toCRLineEnds(std::string& text) {
  // LF is a byte of its own in UTF-8, never part of a longer character. The text between LFs moves
  // back as a block over the LFs dropped so far; everything from `read` on is still as it was.
  char* t = text.data();
  const size_t n = text.size();
  size_t write = 0, read = 0, look = 0;
  for (;;) {
    if (read >= look) {
      stopPoint();
      look = read + kStopPointStretch;
    }
    const void* hit = std::memchr(t + read, '\n', n - read);
    const size_t lf = hit ? static_cast<size_t>(static_cast<const char*>(hit) - t) : n;
    const bool afterCR = lf > read && t[lf - 1] == '\r';
    if (write != read) std::memmove(t + write, t + read, lf - read);
    write += lf - read;
    if (lf == n) break;
    // CR LF is the CR just kept; a lone LF becomes CR.
    if (!afterCR) t[write++] = '\r';
    read = lf + 1;
  }
  text.resize(write);
}

double Val(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const size_t begin = i;
  auto digits = [&] {
    const size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return 0;
  // An exponent counts only when it has digits: "2e" and "2e+" read as 2.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    const size_t mark = i;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) i = mark;
  }
  // strtod follows the process locale (Qt sets it from the environment), so read with C's own.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string number(text.substr(begin, i - begin));
  return strtod_l(number.c_str(), nullptr, cLocale);
}

std::string Str(long long n) { return std::to_string(n); }

int32_t CLong(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (r >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

std::string Format(double x, std::string_view mask) {
  const auto zeros = static_cast<size_t>(std::count(mask.begin(), mask.end(), '0'));
  double r = std::round(x);
  if (r == 0) r = 0;  // no "-0"
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(r));
  std::string digits = buffer;
  if (digits.size() < zeros) digits.insert(0, zeros - digits.size(), '0');
  return r < 0 ? "-" + digits : digits;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> fields;
  if (text.empty()) return fields;
  if (separator.empty()) {
    fields.emplace_back(text);
    return fields;
  }
  ByteFinder finder(separator);
  size_t from = 0;
  for (;;) {
    const auto [first, last] = finder.next(text, from);
    if (first == std::string_view::npos) break;
    fields.emplace_back(text.substr(from, first - from));
    from = last;
  }
  fields.emplace_back(text.substr(from));
  return fields;
}

int CountFields(std::string_view text, std::string_view separator) {
  if (text.empty()) return 0;
  if (separator.empty()) return 1;
  ByteFinder finder(separator);
  int count = 1;
  for (size_t from = 0;; ++count) {
    from = finder.next(text, from).second;
    if (from == std::string_view::npos) return count;
  }
}

std::string NthField(std::string_view text, std::string_view separator, int n) {
  if (n < 1 || text.empty()) return {};
  if (separator.empty()) return n == 1 ? std::string(text) : std::string();
  ByteFinder finder(separator);
  size_t from = 0;
  for (int field = 1;; ++field) {
    const auto [first, last] = finder.next(text, from);
    if (field == n) return std::string(text.substr(from, first == std::string_view::npos ? std::string_view::npos : first - from));
    if (first == std::string_view::npos) return {};
    from = last;
  }
}

}  // namespace fw

#pragma once
// A find text folded once, then found in an editor's characters as InStr finds it: letter case
// ignored, character for character. A search reads only the text from its start to the match, so a
// session of searches that each start after the last match reads the page once in all.
#include <cstddef>
#include <string>
#include <string_view>

namespace tessary {

class TextFinder {
public:
  static constexpr size_t npos = std::u32string_view::npos;

  explicit TextFinder(std::u32string_view pattern);

  // 0-based place of the first match in `text` at or after `from`; npos when there is none. An
  // empty find text finds nothing, as InStr's empty pattern does.
  size_t find(std::u32string_view text, size_t from = 0) const;
  // The length of a match, in characters: folding keeps lengths, so it is the find text's.
  size_t length() const { return folded_.size(); }

private:
  bool matchesAt(const char32_t* at) const;

  std::u32string folded_;
};

}  // namespace tessary

#pragma once
// Large pages for the benchmarks: hand-written markup repeated to the size wanted.
#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace bench {

// Markup of a hand-written page: tags, links, ids, images and an embed on every few lines, with
// some style rules and script so that the head scheme has work too.
inline const char* const kLines[] = {
    "<p class=\"note\">Some text with <a href=\"pages/item.html\" id=\"l1\">a link</a> in it.</p>\r",
    "<img src=\"img/dot.gif\" width=8 height=8 alt=\"\"> <b>bold</b> and <i>italic</i> words\r",
    "<div id=\"menu\"><embed src=\"movies/intro.mov\" width=320 height=240></div>\r",
    "p.note { color: #333; margin: 0 } function showMenu(which) { return which; }\r",
    "plain words of a paragraph that holds no markup at all, as prose does.\r",
};

// A page of `megabytes` million characters: short lines, or the same text as one line. Made once.
inline const std::string& pageText(int megabytes, bool oneLine) {
  static std::map<std::pair<int, bool>, std::string> pages;
  std::string& text = pages[{megabytes, oneLine}];
  if (text.empty()) {
    const size_t size = static_cast<size_t>(megabytes) * 1000 * 1000;
    for (size_t i = 0; text.size() < size; ++i) text += kLines[i % std::size(kLines)];
    text.resize(size);
    if (oneLine) std::replace(text.begin(), text.end(), '\r', ' ');
  }
  return text;
}

}  // namespace bench

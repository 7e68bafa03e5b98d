#pragma once
// The page file: the head text, the page parts block that lists the page's function, style and
// element names, and the body text, in one plain file that a browser still shows as the page.
//
//   head text CR
//   "<!--" CR "Functions" CR names... "Styles" CR names... "Objects" CR names... "-->" CR
//   body text (no line end of its own)
//
// Style sheets and scripts are head-only: the file is the head text and one CR.
//
// These are pure text functions; reading and writing the bytes, and the encodings, are the caller's.
// Texts are UTF-8 and every line end they produce is CR.
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

struct PageParts {
  std::string head;
  // The names lists in the main window's own form, so that they can be assigned as they stand:
  // entry 0 holds no name and is never written, names follow from entry 1. `functions` is the main
  // window's `javascript` list (its keyword in the file is "Functions"), `elements` the "Objects".
  std::vector<std::string> functions{""};
  std::vector<std::string> styles{""};
  std::vector<std::string> elements{""};
  std::string body;

  friend bool operator==(const PageParts&, const PageParts&) = default;
};

// A name holding ".css" or ".js" anywhere, letter case ignored, names a style sheet or a script.
// Deliberately no extension test: page.jsp and feed.json are head-only too.
bool isHeadOnlyName(std::string_view fileName);

// Splits a page file's decoded text. LF and CR LF become CR first. A head-only file is all head.
//
// A page the writer wrote reads back as it was written, provided its head ends with its first
// "</head>", its body begins with the file's first "<body", and no name holds a line end, "<body"
// or a keyword. Any other file still opens with each of its characters in exactly one of head and
// body (nothing dropped, nothing doubled), except the one line end that may separate "</head>" from
// "<body", which the writer puts back:
//  - the head runs to the end of the first "</head>" that comes before the first "<body"; text
//    between them that is neither the parts block nor that lone line end stays at the end of the
//    head. Without such a "</head>" the head is everything before the first "<body";
//  - the parts block is recognised line by line: the last "<!--" line followed by a "Functions"
//    line, then the names up to a "Styles" line, up to an "Objects" line, up to the last "-->" line
//    before "<body" (so names holding a keyword stay whole). A block that does not complete is
//    ordinary text;
//  - a file without "<body" is all head, unless it holds a parts block: then the text after the
//    block is the body, as the writer wrote it.
PageParts splitPage(std::string_view fileText, bool headOnly);

// The file text as it is written, before conversion to the save encoding. A head-only name writes
// the head and one CR only while the body is empty: a body is never dropped, so a page named like
// menu.js.html that has one is written whole.
std::string joinPage(const PageParts& page, bool headOnly);

}  // namespace tessary

#pragma once
// The page file: the head text, the page parts block that lists the page's function, style and
// element names, and the body text, in one plain file that a browser still shows as the page.
//
//   head text LE
//   "<!--" LE "Functions" LE names... "Styles" LE names... "Objects" LE names... "-->" LE
//   body text (no line end of its own)
//
// LE is the page's own line end: the one its file was read with, CR for a new page. A page that
// another program wrote without a parts block keeps the one line end (or nothing) it had between
// "</head>" and "<body" until it gets a name. Style sheets and scripts are head-only: the file is
// the head text, and one line end when the file had one.
//
// These are pure text functions; reading and writing the bytes, and the encodings, are the caller's.
// Texts are UTF-8, and the editors' texts hold CR line ends.
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

// What File > New puts in the editors.
inline const std::string kNewPageHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r<html>\r<head>\r<title></title>\r</head>";
inline const std::string kNewPageBody = "<body>\r</body>\r</html>";

enum class LineEnd { CR, LF, CRLF };

// How a page's file was laid out beyond its texts and names, kept from reading to writing so that
// a file saved without an edit keeps its bytes. The defaults are a new page's.
struct PageLayout {
  // The file's first line end; a file without one, like a new page, uses CR.
  LineEnd lineEnd = LineEnd::CR;
  // What stood between the head and the body.
  enum class Between { Block, LineEnd, Nothing };
  Between between = Between::Block;
  // A head-only file ended with a line end, which the head text leaves out.
  bool finalLineEnd = true;

  friend bool operator==(const PageLayout&, const PageLayout&) = default;
};

struct PageParts {
  std::string head;
  // The names lists in the main window's own form, so that they can be assigned as they stand:
  // entry 0 holds no name and is never written, names follow from entry 1. `functions` is the main
  // window's `javascript` list (its keyword in the file is "Functions"), `elements` the "Objects".
  std::vector<std::string> functions{""};
  std::vector<std::string> styles{""};
  std::vector<std::string> elements{""};
  std::string body;
  PageLayout layout;

  friend bool operator==(const PageParts&, const PageParts&) = default;
};

// A name holding ".css" or ".js" anywhere, letter case ignored, names a style sheet or a script.
// Deliberately no extension test: page.jsp and feed.json are head-only too.
bool isHeadOnlyName(std::string_view fileName);

// Splits a page file's decoded text. LF and CR LF become CR first. A head-only file is all head.
//
// The body starts at the first "<body" that starts a tag (followed by white space, ">" or "/") and
// is not inside a closed comment or a closed script, style or title element: a "<body" in a comment
// or a script's string is head text. An unclosed comment or element hides nothing.
//
// A page the writer wrote reads back as it was written, provided its head ends with its first
// "</head>" and no name holds a line end or a keyword. Any other file still opens with each of its
// characters in exactly one of head and body (nothing dropped, nothing doubled), except the one
// stretch between "</head>" and "<body" that the writer puts back: the parts block, one line end,
// or nothing:
//  - the head runs to the end of the first "</head>" that comes before the body; text between them
//    that is neither the parts block nor a lone line end stays at the end of the head. Without such
//    a "</head>" the head is everything before the body;
//  - the parts block is recognised line by line: the last "<!--" line followed by a "Functions"
//    line, then the names up to a "Styles" line, up to an "Objects" line, up to the last "-->" line
//    before the body (so names holding a keyword stay whole). A block that does not complete is
//    ordinary text;
//  - a file without a body is all head, unless it holds a parts block: then the text after the
//    block is the body, as the writer wrote it.
PageParts splitPage(std::string_view fileText, bool headOnly);
// The same, taking the text: its line ends change in place, and the larger of head and body keeps
// its memory, so that a page of many megabytes is not copied on its way to the editors.
PageParts splitPage(std::string&& fileText, bool headOnly);

// Whether a page under a head-only name is written as its head alone: while its body is empty or the
// New page's untouched template.
bool writesHeadOnly(const PageParts& page, bool headOnlyName);

// The file text as it is written, before conversion to the save encoding, every line end in the
// page's style. A head-only name writes the head alone (and its final line end) while the body is
// empty or the New page's untouched template; any other body is never dropped, so a page named
// like menu.js.html that has one is written whole. The parts block is written when the page had
// one, has a name, or would not read back as it is without one.
std::string joinPage(const PageParts& page, bool headOnly);

}  // namespace tessary

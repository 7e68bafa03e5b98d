#include "page/PageFile.h"

#include <iterator>
#include <optional>

#include "platform/Strings.h"
#include "platform/Threads.h"

namespace tessary {

namespace {

constexpr size_t npos = std::string_view::npos;

// The marks and keywords are ASCII, and HTML matches them without regard to letter case.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool wordAt(std::string_view t, size_t at, std::string_view lowerWord) {
  if (at > t.size() || t.size() - at < lowerWord.size()) return false;
  for (size_t k = 0; k < lowerWord.size(); ++k)
    if (lower(t[at + k]) != lowerWord[k]) return false;
  return true;
}

// A mark such as "<body" that starts a tag, not a longer name such as "<bodyguard".
bool tagAt(std::string_view t, size_t at, std::string_view lowerOpen) {
  if (!wordAt(t, at, lowerOpen) || at + lowerOpen.size() >= t.size()) return false;
  switch (t[at + lowerOpen.size()]) {
    case ' ': case '\t': case '\r': case '\n': case '\f': case '>': case '/': return true;
    default: return false;
  }
}

size_t findTag(std::string_view t, std::string_view lowerOpen, size_t from) {
  for (size_t i = t.find('<', from); i != npos; i = t.find('<', i + 1))
    if (tagAt(t, i, lowerOpen)) return i;
  return npos;
}

// What one reading of a page's tags finds.
struct Marks {
  // The first "<body" tag that no closed comment, script, style or title hides. A "<body" in a
  // comment or in a script's string is the head's; an unclosed one hides nothing, as the writer
  // would otherwise put the parts block inside it.
  size_t body = npos;
  // The first "</head>" and the last "<!--" before the body, hidden or not.
  size_t headClose = npos;
  size_t lastCommentOpen = npos;
};

Marks findMarks(std::string_view t) {
  struct Hiding {
    std::string_view open, close;
  };
  static constexpr Hiding hiding[] = {{"<script", "</script"}, {"<style", "</style"}, {"<title", "</title"}};
  // A close that is not there after one opening is not there after any later one: each kind is
  // looked for to the end once at most, or a crafted page of many unclosed openings would take
  // time in the square of its length.
  bool commentUnclosed = false;
  bool unclosed[std::size(hiding)] = {};
  Marks m;
  size_t hiddenTo = 0;  // the '<'s before it are inside a closed comment or element
  size_t look = 0;
  for (size_t i = t.find('<'); i != npos; i = t.find('<', i + 1)) {
    if (i >= look) {
      fw::stopPoint();
      look = i + fw::kStopPointStretch;
    }
    switch (i + 1 < t.size() ? lower(t[i + 1]) : '\0') {
      case '/':
        if (m.headClose == npos && wordAt(t, i, "</head>")) m.headClose = i;
        break;
      case '!':
        if (!wordAt(t, i, "<!--")) break;
        m.lastCommentOpen = i;
        if (i < hiddenTo || commentUnclosed) break;
        if (const size_t close = t.find("-->", i + 4); close != npos)
          hiddenTo = close + 3;
        else
          commentUnclosed = true;
        break;
      case 'b':
        if (i >= hiddenTo && tagAt(t, i, "<body")) {
          m.body = i;
          return m;
        }
        break;
      case 's':
      case 't':
        if (i < hiddenTo) break;
        for (size_t k = 0; k < std::size(hiding); ++k) {
          if (!tagAt(t, i, hiding[k].open)) continue;
          if (unclosed[k]) break;
          if (const size_t close = findTag(t, hiding[k].close, i + hiding[k].open.size()); close != npos)
            hiddenTo = close + hiding[k].close.size();
          else
            unclosed[k] = true;
          break;
        }
        break;
      default:
        break;
    }
  }
  return m;
}

LineEnd firstLineEnd(std::string_view t) {
  const size_t at = fw::findLineEnd(t);
  if (at == npos) return LineEnd::CR;
  if (t[at] == '\n') return LineEnd::LF;
  return at + 1 < t.size() && t[at + 1] == '\n' ? LineEnd::CRLF : LineEnd::CR;
}

std::string_view lineEndText(LineEnd e) {
  switch (e) {
    case LineEnd::LF: return "\n";
    case LineEnd::CRLF: return "\r\n";
    default: return "\r";
  }
}

// Appends `text` with each of its line ends (CR, LF or CR LF) written as `lineEnd`.
void appendLines(std::string& out, std::string_view text, std::string_view lineEnd) {
  for (size_t i = 0; i < text.size();) {
    const size_t at = fw::findLineEnd(text, i);
    if (at == npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    out.append(lineEnd);
    i = at + (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1);
  }
}

using fw::toCRLineEnds;
using fw::withCRLineEnds;

bool lineIs(std::string_view line, std::string_view lowerWord) {
  return line.size() == lowerWord.size() && wordAt(line, 0, lowerWord);
}

struct Block {
  size_t begin = 0;  // the CR that ends the line before "<!--", when there is one
  size_t end = 0;    // past the CR that ends the "-->" line, when there is one
  std::vector<std::string_view> functions, styles, elements;
};

// The parts block in `text`, read line by line. `lastCloser`: the elements run to the last "-->"
// line (the block is followed by the body, and an element may be named "-->"); otherwise to the
// first, since what follows is body text, where a comment may well close on a line of its own.
std::optional<Block> findBlock(std::string_view text, bool lastCloser) {
  struct Line {
    size_t begin, end;
  };
  std::vector<Line> lines;
  for (size_t begin = 0;;) {
    const size_t cr = text.find('\r', begin);
    const size_t end = cr == npos ? text.size() : cr;
    lines.push_back({begin, end});
    if (cr == npos) break;
    begin = cr + 1;
  }
  auto line = [&](size_t i) { return text.substr(lines[i].begin, lines[i].end - lines[i].begin); };

  // The last opener: text before it is head text that merely looks like a block (a block that once
  // failed to complete is kept as text, and the writer then adds the real one after it).
  size_t open = lines.size();
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (line(i) == "<!--" && lineIs(line(i + 1), "functions")) open = i;
  if (open == lines.size()) return std::nullopt;

  auto next = [&](size_t from, std::string_view word) {
    for (size_t i = from; i < lines.size(); ++i)
      if (lineIs(line(i), word)) return i;
    return lines.size();
  };
  const size_t fn = open + 1;
  const size_t st = next(fn + 1, "styles");
  if (st == lines.size()) return std::nullopt;
  const size_t ob = next(st + 1, "objects");
  if (ob == lines.size()) return std::nullopt;
  size_t close = lines.size();
  for (size_t i = ob + 1; i < lines.size(); ++i) {
    if (line(i) == "-->") {
      close = i;
      if (!lastCloser) break;
    }
  }
  if (close == lines.size()) return std::nullopt;

  Block b;
  b.begin = lines[open].begin > 0 ? lines[open].begin - 1 : 0;
  b.end = lines[close].end < text.size() ? lines[close].end + 1 : text.size();
  for (size_t i = fn + 1; i < st; ++i) b.functions.push_back(line(i));
  for (size_t i = st + 1; i < ob; ++i) b.styles.push_back(line(i));
  for (size_t i = ob + 1; i < close; ++i) b.elements.push_back(line(i));
  return b;
}

void appendNames(std::vector<std::string>& list, const std::vector<std::string_view>& names) {
  for (std::string_view n : names) list.emplace_back(n);
}

bool hasNames(const PageParts& page) {
  return page.functions.size() > 1 || page.styles.size() > 1 || page.elements.size() > 1;
}

}  // namespace

bool isHeadOnlyName(std::string_view fileName) {
  return fw::InStr(fileName, ".css") > 0 || fw::InStr(fileName, ".js") > 0;
}

namespace {

// Where a page's text splits: the head is [0, headEnd), the body [bodyFrom, end); what lies between
// is the parts block or the writer's line end.
struct Cut {
  size_t headEnd, bodyFrom;
};

// Splits `text`, which has CR line ends only: the names and the layout go into `page`, its head and
// body are left for the caller to take where `Cut` says.
Cut cutPage(std::string_view text, bool headOnly, PageParts& page) {
  if (headOnly) {
    page.layout.finalLineEnd = text.ends_with('\r');
    return {text.size() - (page.layout.finalLineEnd ? 1 : 0), text.size()};
  }

  const Marks marks = findMarks(text);
  const bool hasBody = marks.body != npos;
  const size_t b = hasBody ? marks.body : text.size();
  // The head mark counts only before the body; a "</head>" inside the body is body text.
  size_t h = 0;
  bool headMarked = false;
  if (marks.headClose != npos) {
    h = marks.headClose + 7;
    headMarked = true;
  }
  const std::string_view between = text.substr(h, b - h);

  const bool commentBetween = marks.lastCommentOpen != npos && marks.lastCommentOpen >= h;
  if (const std::optional<Block> block = commentBetween ? findBlock(between, hasBody) : std::nullopt) {
    appendNames(page.functions, block->functions);
    appendNames(page.styles, block->styles);
    appendNames(page.elements, block->elements);
    // The block is the one stretch that neither editor holds: whatever stood between it and the
    // body tag starts the body, so that no text changes places.
    page.layout.between = PageLayout::Between::Block;
    return {h + block->begin, h + block->end};
  }

  // No block. The one line end between "</head>" and the body is the writer's, and it writes it
  // again; any other text there is the head's.
  const bool loneLineEnd = headMarked && hasBody && between == "\r";
  page.layout.between = loneLineEnd ? PageLayout::Between::LineEnd : PageLayout::Between::Nothing;
  return {loneLineEnd ? h : b, b};
}

}  // namespace

PageParts splitPage(std::string_view fileText, bool headOnly) {
  // Most files need no change of line ends, and so no copy of the whole.
  if (fileText.find('\n') != npos) return splitPage(std::string(fileText), headOnly);
  PageParts page;
  page.layout.lineEnd = firstLineEnd(fileText);
  const Cut cut = cutPage(fileText, headOnly, page);
  page.head = fileText.substr(0, cut.headEnd);
  page.body = fileText.substr(cut.bodyFrom);
  return page;
}

PageParts splitPage(std::string&& fileText, bool headOnly) {
  PageParts page;
  page.layout.lineEnd = firstLineEnd(fileText);
  toCRLineEnds(fileText);
  const Cut cut = cutPage(fileText, headOnly, page);
  // The larger part keeps the text's own memory; only the smaller is copied.
  if (cut.headEnd >= fileText.size() - cut.bodyFrom) {
    page.body = fileText.substr(cut.bodyFrom);
    fileText.resize(cut.headEnd);
    page.head = std::move(fileText);
  } else {
    page.head = fileText.substr(0, cut.headEnd);
    fileText.erase(0, cut.bodyFrom);
    page.body = std::move(fileText);
  }
  return page;
}

bool writesHeadOnly(const PageParts& page, bool headOnlyName) {
  return headOnlyName && (page.body.empty() || page.body == kNewPageBody);
}

std::string joinPage(const PageParts& page, bool headOnly) {
  const std::string_view le = lineEndText(page.layout.lineEnd);
  std::string out;
  out.reserve(page.head.size() + page.body.size() + 64);
  if (writesHeadOnly(page, headOnly)) {
    appendLines(out, page.head, le);
    if (page.layout.finalLineEnd) out += le;
    return out;
  }

  if (!hasNames(page) && page.layout.between != PageLayout::Between::Block) {
    appendLines(out, page.head, le);
    if (page.layout.between == PageLayout::Between::LineEnd) out += le;
    appendLines(out, page.body, le);
    // Edits may have moved the marks the reader goes by: without a block, the file must still
    // split where the editors do, or the next opening would move text from one editor to the other.
    const PageParts back = splitPage(out, false);
    auto same = [](const std::string& read, const std::string& given) {
      return given.find('\n') == npos ? read == given : read == withCRLineEnds(given);
    };
    if (!hasNames(back) && same(back.head, page.head) && same(back.body, page.body)) return out;
    out.clear();
  }

  appendLines(out, page.head, le);
  auto line = [&](std::string_view text) {
    appendLines(out, text, le);
    out += le;
  };
  out += le;
  line("<!--");
  line("Functions");
  for (size_t i = 1; i < page.functions.size(); ++i) line(page.functions[i]);
  line("Styles");
  for (size_t i = 1; i < page.styles.size(); ++i) line(page.styles[i]);
  line("Objects");
  for (size_t i = 1; i < page.elements.size(); ++i) line(page.elements[i]);
  line("-->");
  appendLines(out, page.body, le);
  return out;
}

}  // namespace tessary

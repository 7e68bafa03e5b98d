#include "page/PageFile.h"

#include <optional>

#include "platform/Strings.h"

namespace tessary {

namespace {

constexpr char32_t CR = U'\r';

std::u32string withCRLineEnds(std::u32string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == U'\n') {
      out.push_back(CR);
    } else {
      out.push_back(s[i]);
      if (s[i] == CR && i + 1 < s.size() && s[i + 1] == U'\n') ++i;
    }
  }
  return out;
}

// The same on UTF-8: LF is a byte of its own there, never part of a longer character.
std::string withCRLineEnds(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\n') {
      out.push_back('\r');
    } else {
      out.push_back(s[i]);
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    }
  }
  return out;
}

// 0-based index of the first match, ignoring case as every search of the program does.
std::optional<size_t> find(std::u32string_view text, std::u32string_view pattern, size_t from = 0) {
  const int at = fw::InStr(static_cast<int>(from) + 1, text, pattern);
  if (at == 0) return std::nullopt;
  return static_cast<size_t>(at - 1);
}

bool lineIs(std::u32string_view line, std::u32string_view word) {
  if (line.size() != word.size()) return false;
  for (size_t i = 0; i < line.size(); ++i)
    if (fw::foldCase(line[i]) != fw::foldCase(word[i])) return false;
  return true;
}

struct Block {
  size_t begin = 0;  // the CR that ends the line before "<!--", when there is one
  size_t end = 0;    // past the CR that ends the "-->" line, when there is one
  std::vector<std::u32string_view> functions, styles, elements;
};

// The parts block in `text`, read line by line. `lastCloser`: the elements run to the last "-->"
// line (the block is followed by "<body", and an element may be named "-->"); otherwise to the
// first, since what follows is body text, where a comment may well close on a line of its own.
std::optional<Block> findBlock(std::u32string_view text, bool lastCloser) {
  struct Line {
    size_t begin, end;
  };
  std::vector<Line> lines;
  for (size_t begin = 0;;) {
    const size_t cr = text.find(CR, begin);
    const size_t end = cr == std::u32string_view::npos ? text.size() : cr;
    lines.push_back({begin, end});
    if (cr == std::u32string_view::npos) break;
    begin = cr + 1;
  }
  auto line = [&](size_t i) { return text.substr(lines[i].begin, lines[i].end - lines[i].begin); };

  // The last opener: text before it is head text that merely looks like a block (a block that once
  // failed to complete is kept as text, and the writer then adds the real one after it).
  size_t open = lines.size();
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (line(i) == U"<!--" && lineIs(line(i + 1), U"Functions")) open = i;
  if (open == lines.size()) return std::nullopt;

  auto next = [&](size_t from, std::u32string_view word) {
    for (size_t i = from; i < lines.size(); ++i)
      if (lineIs(line(i), word)) return i;
    return lines.size();
  };
  const size_t fn = open + 1;
  const size_t st = next(fn + 1, U"Styles");
  if (st == lines.size()) return std::nullopt;
  const size_t ob = next(st + 1, U"Objects");
  if (ob == lines.size()) return std::nullopt;
  size_t close = lines.size();
  for (size_t i = ob + 1; i < lines.size(); ++i) {
    if (line(i) == U"-->") {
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

void appendNames(std::vector<std::string>& list, const std::vector<std::u32string_view>& names) {
  for (std::u32string_view n : names) list.push_back(fw::toUtf8(n));
}

void writeLines(std::string& out, const std::vector<std::string>& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    out += withCRLineEnds(list[i]);
    out += '\r';
  }
}

}  // namespace

bool isHeadOnlyName(std::string_view fileName) {
  return fw::InStr(fileName, ".css") > 0 || fw::InStr(fileName, ".js") > 0;
}

PageParts splitPage(std::string_view fileText, bool headOnly) {
  const std::u32string t = withCRLineEnds(fw::toUtf32(fileText));
  const std::u32string_view text(t);
  PageParts page;
  if (headOnly) {
    page.head = fw::toUtf8(text);
    return page;
  }

  const std::optional<size_t> bodyAt = find(text, U"<body");
  const size_t b = bodyAt.value_or(text.size());
  // The head mark counts only before the body; a "</head>" inside the body is body text.
  size_t h = 0;
  bool headMarked = false;
  if (const auto closer = find(text, U"</head>"); closer && *closer < b) {
    h = *closer + 7;
    headMarked = true;
  }
  const std::u32string_view between = text.substr(h, b - h);

  if (const std::optional<Block> block = findBlock(between, bodyAt.has_value())) {
    appendNames(page.functions, block->functions);
    appendNames(page.styles, block->styles);
    appendNames(page.elements, block->elements);
    std::u32string head(text.substr(0, h));
    head += between.substr(0, block->begin);
    if (bodyAt) {
      // Whatever stood between the block and "<body" has nowhere else to go.
      head += between.substr(block->end);
      page.body = fw::toUtf8(text.substr(b));
    } else {
      page.body = fw::toUtf8(between.substr(block->end));
    }
    page.head = fw::toUtf8(head);
    return page;
  }

  // No block. The one line end between "</head>" and "<body" is the writer's, and it writes it
  // again; any other text there is the head's.
  const bool loneLineEnd = headMarked && bodyAt && between == U"\r";
  page.head = fw::toUtf8(text.substr(0, loneLineEnd ? h : b));
  page.body = fw::toUtf8(text.substr(b));
  return page;
}

std::string joinPage(const PageParts& page, bool headOnly) {
  std::string out = withCRLineEnds(page.head);
  out += '\r';
  if (headOnly && page.body.empty()) return out;
  out += "<!--\rFunctions\r";
  writeLines(out, page.functions);
  out += "Styles\r";
  writeLines(out, page.styles);
  out += "Objects\r";
  writeLines(out, page.elements);
  out += "-->\r";
  out += withCRLineEnds(page.body);
  return out;
}

}  // namespace tessary

// The page file: what each kind of file opens as, that saving what was opened and opening it again
// gives the same page (nothing lost, nothing doubled), and the bytes the writer lays out.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <thread>

#include "page/PageFile.h"

using namespace tessary;

namespace tessary {
// Line ends shown, so that a failure says which CR went missing.
void PrintTo(const PageParts& p, std::ostream* os) {
  auto text = [&](const std::string& s) {
    *os << '"';
    for (char c : s) {
      if (c == '\r')
        *os << "\\r";
      else if (c == '\n')
        *os << "\\n";
      else
        *os << c;
    }
    *os << '"';
  };
  auto list = [&](const char* name, const std::vector<std::string>& l) {
    *os << ' ' << name << '[';
    for (const auto& n : l) {
      text(n);
      *os << ',';
    }
    *os << ']';
  };
  *os << "head ";
  text(p.head);
  list("functions", p.functions);
  list("styles", p.styles);
  list("elements", p.elements);
  *os << " body ";
  text(p.body);
}
}  // namespace tessary

namespace {

PageParts page(std::string head, std::vector<std::string> functions, std::vector<std::string> styles,
               std::vector<std::string> elements, std::string body) {
  PageParts p;
  p.head = std::move(head);
  p.functions.insert(p.functions.end(), functions.begin(), functions.end());
  p.styles.insert(p.styles.end(), styles.begin(), styles.end());
  p.elements.insert(p.elements.end(), elements.begin(), elements.end());
  p.body = std::move(body);
  return p;
}

const std::string kEmptyBlock = "\r<!--\rFunctions\rStyles\rObjects\r-->\r";

struct FileCase {
  const char* what;
  std::string file;
  bool headOnly;
  PageParts opens;
  // What saving what opened writes; "" for the file's own bytes.
  std::string saved;
};

PageParts withLayout(PageParts p, PageLayout::Between between, LineEnd lineEnd = LineEnd::CR, bool finalLineEnd = true) {
  p.layout = {lineEnd, between, finalLineEnd};
  return p;
}

using B = PageLayout::Between;

const FileCase kFiles[] = {
    // Within the limits of the format: read exactly as written.
    {"page with names",
     "<html><head><title>T</title></head>\r<!--\rFunctions\rinit\rshowMenu\rStyles\r.nav\rObjects\rlayer1\r-->\r"
     "<body bgcolor=\"white\">\r<p>Hi</p>\r</body></html>",
     false,
     page("<html><head><title>T</title></head>", {"init", "showMenu"}, {".nav"}, {"layer1"},
          "<body bgcolor=\"white\">\r<p>Hi</p>\r</body></html>"),
     ""},
    {"three empty lists", "<head></head>" + kEmptyBlock + "<body></body>", false,
     page("<head></head>", {}, {}, {}, "<body></body>"), ""},
    {"empty names keep their places", "</head>\r<!--\rFunctions\r\rStyles\r\rObjects\r\r-->\r<body>", false,
     page("</head>", {""}, {""}, {""}, "<body>"), ""},
    {"markers in capitals", "<HEAD></HEAD>\r<!--\rFUNCTIONS\rf\rstyles\rs\rObJeCtS\ro\r-->\r<BODY BGCOLOR=red>x",
     false, page("<HEAD></HEAD>", {"f"}, {"s"}, {"o"}, "<BODY BGCOLOR=red>x"),
     "<HEAD></HEAD>\r<!--\rFunctions\rf\rStyles\rs\rObjects\ro\r-->\r<BODY BGCOLOR=red>x"},
    {"an element named -->", "</head>\r<!--\rFunctions\rStyles\rObjects\r-->\r-->\r<body>", false,
     page("</head>", {}, {}, {"-->"}, "<body>"), ""},
    {"names outside ASCII", "<title>Café</title></head>\r<!--\rFunctions\rgrüße\rStyles\rΩ\rObjects\r-->\r<body>ö",
     false, page("<title>Café</title></head>", {"grüße"}, {"Ω"}, {}, "<body>ö"), ""},
    {"keywords inside names stay whole",
     "</head>\r<!--\rFunctions\rapplyStyles\rStyles\rmyObjects\rObjects\rFunctionsTable\r-->\r<body>", false,
     page("</head>", {"applyStyles"}, {"myObjects"}, {"FunctionsTable"}, "<body>"), ""},
    {"a <body in a name is no body", "</head>\r<!--\rFunctions\rmy<body>fn\rStyles\rObjects\r-->\r<body>x", false,
     page("</head>", {"my<body>fn"}, {}, {}, "<body>x"), ""},
    {"LF line ends, the block's too", "</head>\n<!--\nFunctions\nf\nStyles\nObjects\n-->\n<body>\na", false,
     withLayout(page("</head>", {"f"}, {}, {}, "<body>\ra"), B::Block, LineEnd::LF), ""},
    {"mixed line ends take the first one's style", "</head>\r\n<!--\nFunctions\nf\r\nStyles\rObjects\n-->\n<body>\na",
     false, withLayout(page("</head>", {"f"}, {}, {}, "<body>\ra"), B::Block, LineEnd::CRLF),
     "</head>\r\n<!--\r\nFunctions\r\nf\r\nStyles\r\nObjects\r\n-->\r\n<body>\r\na"},

    // Written elsewhere, without a block: what stood between head and body is written back.
    {"one CR between", "<head></head>\r<body>x", false,
     withLayout(page("<head></head>", {}, {}, {}, "<body>x"), B::LineEnd), ""},
    {"one CR LF between", "</head>\r\n<body>\r\n", false,
     withLayout(page("</head>", {}, {}, {}, "<body>\r"), B::LineEnd, LineEnd::CRLF), ""},
    {"nothing between", "</head><body>", false, withLayout(page("</head>", {}, {}, {}, "<body>"), B::Nothing), ""},
    {"two line ends between", "</head>\r\r<body>", false,
     withLayout(page("</head>\r\r", {}, {}, {}, "<body>"), B::Nothing), ""},
    {"other text between", "</head>\r<script>go()</script>\r<body>", false,
     withLayout(page("</head>\r<script>go()</script>\r", {}, {}, {}, "<body>"), B::Nothing), ""},
    {"no </head>", "<title>T</title>\r<body>x", false,
     withLayout(page("<title>T</title>\r", {}, {}, {}, "<body>x"), B::Nothing), ""},
    {"no <body", "<head></head>\r<p>hi</p>", false,
     withLayout(page("<head></head>\r<p>hi</p>", {}, {}, {}, ""), B::Nothing), ""},
    {"empty file", "", false, withLayout(page("", {}, {}, {}, ""), B::Nothing), ""},
    {"<body before </head>", "<body>a</head>b", false,
     withLayout(page("", {}, {}, {}, "<body>a</head>b"), B::Nothing), ""},

    // Where the body starts: a "<body" tag that no closed comment, script, style or title hides.
    {"<body in a comment", "<head><!-- <body> -->\r</head>\r<body>x", false,
     withLayout(page("<head><!-- <body> -->\r</head>", {}, {}, {}, "<body>x"), B::LineEnd), ""},
    {"<body in a script string", "<script>w('<BODY>')</script></head>\r<body>x", false,
     withLayout(page("<script>w('<BODY>')</script></head>", {}, {}, {}, "<body>x"), B::LineEnd), ""},
    {"<body in a style and a title", "<style>/*<body>*/</style><title><body/></title></head>\r<body>", false,
     withLayout(page("<style>/*<body>*/</style><title><body/></title></head>", {}, {}, {}, "<body>"), B::LineEnd), ""},
    {"an unclosed comment hides nothing", "<!-- </head>\r<body>x", false,
     withLayout(page("<!-- </head>", {}, {}, {}, "<body>x"), B::LineEnd), ""},
    {"each of two scripts hides its own <body", "<script>a()</script><script>w('<body>')</script></head>\r<body>x",
     false,
     withLayout(page("<script>a()</script><script>w('<body>')</script></head>", {}, {}, {}, "<body>x"), B::LineEnd), ""},
    {"openings left unclosed hide nothing", "<script><style><title><script><!--<!--<body>x", false,
     withLayout(page("<script><style><title><script><!--<!--", {}, {}, {}, "<body>x"), B::Nothing), ""},
    {"a </head> in a closed comment still ends the head", "<!-- </head> -->\r<body>x", false,
     withLayout(page("<!-- </head> -->\r", {}, {}, {}, "<body>x"), B::Nothing), ""},
    {"a block inside a script is still the block", "</head><script>" + kEmptyBlock + "</script><body>", false,
     page("</head><script>", {}, {}, {}, "</script><body>"), ""},
    {"a longer tag name is no body", "</head>\r<bodyguard>\r<body\tid=a>", false,
     withLayout(page("</head>\r<bodyguard>\r", {}, {}, {}, "<body\tid=a>"), B::Nothing), ""},

    // Blocks that are not quite one: every character in exactly one of head and body.
    {"text after the block starts the body", "</head>" + kEmptyBlock + "<!-- note -->\r<body>", false,
     page("</head>", {}, {}, {}, "<!-- note -->\r<body>"), ""},
    {"text before the block", "</head>junk" + kEmptyBlock + "<body>", false,
     page("</head>junk", {}, {}, {}, "<body>"), ""},
    {"incomplete block is text", "</head>\r<!--\rFunctions\rf\r-->\r<body>", false,
     withLayout(page("</head>\r<!--\rFunctions\rf\r-->\r", {}, {}, {}, "<body>"), B::Nothing), ""},
    {"block written after a text that looks like one",
     "</head>\r<!--\rFunctions\rf\r-->\r" + kEmptyBlock + "<body>", false,
     page("</head>\r<!--\rFunctions\rf\r-->\r", {}, {}, {}, "<body>"), ""},
    {"body without its tag, after the block", "<head></head>" + kEmptyBlock + "Hello\r<!-- a\r-->\r", false,
     page("<head></head>", {}, {}, {}, "Hello\r<!-- a\r-->\r"), ""},

    // Head-only files: all of the text is head, once, but for a final line end, which is kept aside.
    {"style sheet", "p { color: red }\r", true, page("p { color: red }", {}, {}, {}, ""), ""},
    {"script with LF", "var a;\nvar b;\n", true,
     withLayout(page("var a;\rvar b;", {}, {}, {}, ""), B::Block, LineEnd::LF), ""},
    {"script without a final line end", "var a;\r\nvar b;", true,
     withLayout(page("var a;\rvar b;", {}, {}, {}, ""), B::Block, LineEnd::CRLF, false), ""},
    {"only the last line end is kept aside", "a\r\r", true, page("a\r", {}, {}, {}, ""), ""},
    {"whole page in a head-only file", "</head>" + kEmptyBlock + "<body>x", true,
     withLayout(page("</head>" + kEmptyBlock + "<body>x", {}, {}, {}, ""), B::Block, LineEnd::CR, false), ""},
};

TEST(PageFile, OpensEachFileAsItsTextsAndSavesItBack) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.what);
    const PageParts opened = splitPage(c.file, c.headOnly);
    EXPECT_EQ(opened, c.opens);
    const std::string saved = joinPage(opened, c.headOnly);
    EXPECT_EQ(saved, c.saved.empty() ? c.file : c.saved);
    EXPECT_EQ(splitPage(saved, c.headOnly), opened);
  }
}

TEST(PageFile, WritesTheLayout) {
  EXPECT_EQ(joinPage(page("<head></head>", {"a", "b"}, {}, {"", "x"}, "<body>\r</body>"), false),
            "<head></head>\r<!--\rFunctions\ra\rb\rStyles\rObjects\r\rx\r-->\r<body>\r</body>");
  // Line ends from outside the editors are written in the page's style too.
  EXPECT_EQ(joinPage(page("a\nb", {}, {}, {}, "c\r\nd"), false), "a\rb" + kEmptyBlock + "c\rd");
  EXPECT_EQ(joinPage(withLayout(page("a\rb", {"f"}, {}, {}, "c\rd"), B::Block, LineEnd::CRLF), false),
            "a\r\nb\r\n<!--\r\nFunctions\r\nf\r\nStyles\r\nObjects\r\n-->\r\nc\r\nd");
  // An entry 0 is never written, and neither is a list without one.
  PageParts bare = page("h", {}, {}, {}, "");
  bare.functions.clear();
  EXPECT_EQ(joinPage(bare, false), "h" + kEmptyBlock);
}

TEST(PageFile, APageWithoutABlockGetsOneWhenItNeedsOne) {
  // A name has nowhere else to go.
  EXPECT_EQ(joinPage(withLayout(page("</head>", {}, {".a"}, {}, "<body>"), B::LineEnd, LineEnd::LF), false),
            "</head>\n<!--\nFunctions\nStyles\n.a\nObjects\n-->\n<body>");
  // Edited so that the file would no longer split where the editors do: a body that lost its tag.
  EXPECT_EQ(joinPage(withLayout(page("</head>", {}, {}, {}, "text"), B::LineEnd), false),
            "</head>" + kEmptyBlock + "text");
  EXPECT_EQ(joinPage(withLayout(page("<title>a</title>", {}, {}, {}, "x"), B::Nothing), false),
            "<title>a</title>" + kEmptyBlock + "x");
}

TEST(PageFile, HeadOnlyNamesWriteTheHeadWhileTheBodyIsEmptyOrTheNewPages) {
  EXPECT_EQ(joinPage(page("p {}", {"f"}, {".s"}, {}, ""), true), "p {}\r");
  EXPECT_EQ(joinPage(page("p {}", {}, {}, {}, kNewPageBody), true), "p {}\r");
  EXPECT_EQ(joinPage(withLayout(page("p {}", {}, {}, {}, ""), B::Block, LineEnd::LF, false), true), "p {}");
  // Any other body is never dropped: menu.js.html with a body is written whole.
  EXPECT_EQ(joinPage(page("h", {"f"}, {}, {}, "<body>x"), true), "h\r<!--\rFunctions\rf\rStyles\rObjects\r-->\r<body>x");
  EXPECT_EQ(joinPage(page("h", {}, {}, {}, kNewPageBody + " "), true), "h" + kEmptyBlock + kNewPageBody + " ");
}

TEST(PageFile, HeadOnlyNames) {
  for (const char* name : {"site.css", "menu.js", "page.jsp", "feed.json", "print.CSS.html", "menu.js.html", "A.Js"})
    EXPECT_TRUE(isHeadOnlyName(name)) << name;
  for (const char* name : {"js-intro.html", "index.html", "css", "notes.txt", "jscss"})
    EXPECT_FALSE(isHeadOnlyName(name)) << name;
}

// Every page of up to five pieces, each piece a mark, a line end, a word the reader looks for or a
// whole parts block: all of them, about four million, not a sample.
class EveryPage {
public:
  // Failures found, the first few spelled out.
  long failures = 0;
  std::string report;

  // The pages that begin with the given first pieces (all pieces when empty), the empty page with them.
  void run(const std::vector<size_t>& firstPieces) {
    std::string file;
    check(file);
    for (size_t i : firstPieces) {
      file = pieces[i];
      walk(file, 1);
    }
  }
  size_t pieceCount() const { return pieces.size(); }

private:
  static std::string block(const char* le, bool objects) {
    std::string b;
    for (const char* line : {"", "<!--", "Functions", "f", "Styles", "s", "Objects", "e", "-->"}) {
      if (!objects && (std::string_view(line) == "Objects" || std::string_view(line) == "e")) continue;
      b += line;
      b += le;
    }
    return b;
  }
  const std::string blockCR = block("\r", true), blockLF = block("\n", true);
  const std::vector<std::string> pieces{"<",      "</head>",  "<body>",    "<body",     "\r",       "\n",   "\r\n",
                                        "<!--",   "-->",      "Functions", "Styles",    "Objects",  "<title>",
                                        "</title>", "x",      "<script>",  "</script>", "<style>",  blockCR,
                                        blockLF,  block("\r", false)};

  void walk(std::string& file, int depth) {
    check(file);
    if (depth == 5) return;
    const size_t size = file.size();
    for (const std::string& piece : pieces) {
      file += piece;
      walk(file, depth + 1);
      file.resize(size);
    }
  }

  void fail(const std::string& file, const std::string& what) {
    if (++failures > 10) return;
    report += what + " in \"";
    for (char c : file) report += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    report += "\"\n";
  }

  static std::string withCR(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      out += s[i] == '\n' ? '\r' : s[i];
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    }
    return out;
  }

  static std::string blockOf(const PageParts& p) {
    std::string b = "\r<!--\rFunctions\r";
    for (size_t i = 1; i < p.functions.size(); ++i) b += p.functions[i] + "\r";
    b += "Styles\r";
    for (size_t i = 1; i < p.styles.size(); ++i) b += p.styles[i] + "\r";
    b += "Objects\r";
    for (size_t i = 1; i < p.elements.size(); ++i) b += p.elements[i] + "\r";
    return b + "-->\r";
  }

  // One line-end style throughout, "</head>" once before the first "<body", and between them the
  // parts block or one line end.
  bool inTheFormat(const std::string& file) const {
    std::string style;
    for (size_t i = 0; i < file.size(); ++i) {
      if (file[i] != '\r' && file[i] != '\n') continue;
      const std::string le = file.compare(i, 2, "\r\n") == 0 ? "\r\n" : std::string(1, file[i]);
      if (style.empty()) style = le;
      if (le != style) return false;
      i += le.size() - 1;
    }
    const size_t body = file.find("<body");
    const size_t head = file.find("</head>");
    if (body == std::string::npos || head == std::string::npos || head > body) return false;
    if (file.find("</head>", head + 1) < body) return false;
    const std::string between = file.substr(head + 7, body - head - 7);
    return between == style || (between == blockCR && style == "\r") || (between == blockLF && style == "\n");
  }

  void check(const std::string& file) {
    const PageParts first = splitPage(file, false);
    // Head and body are the file, line ends made CR, with one stretch cut out between them.
    const std::string text = withCR(file);
    if (first.head.size() + first.body.size() > text.size() || !text.starts_with(first.head) ||
        !text.ends_with(first.body))
      return fail(file, "head and body are not the file's");
    const std::string cut = text.substr(first.head.size(), text.size() - first.head.size() - first.body.size());
    const bool noNames = first.functions.size() == 1 && first.styles.size() == 1 && first.elements.size() == 1;
    if (cut.empty() || cut == "\r") {
      if (!noNames) return fail(file, "names without a block");
    } else {
      // The block as the writer writes it; read from a file, it may lack its first or last line end.
      const std::string b = blockOf(first);
      if (cut != b && cut != b.substr(1) && cut != b.substr(0, b.size() - 1) && cut != b.substr(1, b.size() - 2))
        return fail(file, "the text cut out is not the block of the names read");
    }
    const std::string saved = joinPage(first, false);
    if (saved == file) return;  // and so opens again as it opened
    if (splitPage(saved, false) != first) return fail(file, "opened again it differs");
    if (inTheFormat(file)) return fail(file, "saved to other bytes");
  }
};

TEST(PageFile, EveryPageOfUpToFivePiecesSavesAndOpensAgainAsItWasRead) {
  // Shared out by first piece among the machine's cores.
  const size_t pieces = EveryPage().pieceCount();
  const size_t workers = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, pieces);
  std::vector<EveryPage> parts(workers);
  std::vector<std::thread> threads;
  for (size_t w = 0; w < workers; ++w) {
    std::vector<size_t> first;
    for (size_t i = w; i < pieces; i += workers) first.push_back(i);
    threads.emplace_back([&part = parts[w], first] { part.run(first); });
  }
  for (std::thread& t : threads) t.join();
  for (const EveryPage& part : parts) EXPECT_EQ(part.failures, 0) << part.report;
}

}  // namespace

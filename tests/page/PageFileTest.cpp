// The page file: what each kind of file opens as, that saving what was opened and opening it again
// gives the same page (nothing lost, nothing doubled), and the bytes the writer lays out.
#include <gtest/gtest.h>

#include <ostream>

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
  bool savedAsIs;  // saving what opened writes the very same text
};

const FileCase kFiles[] = {
    // Within the limits of the format: read exactly as written.
    {"page with names",
     "<html><head><title>T</title></head>\r<!--\rFunctions\rinit\rshowMenu\rStyles\r.nav\rObjects\rlayer1\r-->\r"
     "<body bgcolor=\"white\">\r<p>Hi</p>\r</body></html>",
     false,
     page("<html><head><title>T</title></head>", {"init", "showMenu"}, {".nav"}, {"layer1"},
          "<body bgcolor=\"white\">\r<p>Hi</p>\r</body></html>"),
     true},
    {"three empty lists", "<head></head>" + kEmptyBlock + "<body></body>", false,
     page("<head></head>", {}, {}, {}, "<body></body>"), true},
    {"empty names keep their places", "</head>\r<!--\rFunctions\r\rStyles\r\rObjects\r\r-->\r<body>", false,
     page("</head>", {""}, {""}, {""}, "<body>"), true},
    {"markers in capitals", "<HEAD></HEAD>\r<!--\rFUNCTIONS\rf\rstyles\rs\rObJeCtS\ro\r-->\r<BODY BGCOLOR=red>x",
     false, page("<HEAD></HEAD>", {"f"}, {"s"}, {"o"}, "<BODY BGCOLOR=red>x"), false},
    {"an element named -->", "</head>\r<!--\rFunctions\rStyles\rObjects\r-->\r-->\r<body>", false,
     page("</head>", {}, {}, {"-->"}, "<body>"), true},
    {"names outside ASCII", "<title>Café</title></head>\r<!--\rFunctions\rgrüße\rStyles\rΩ\rObjects\r-->\r<body>ö",
     false, page("<title>Café</title></head>", {"grüße"}, {"Ω"}, {}, "<body>ö"), true},
    {"Functions after <body> only", "</head>\r<body>Functions\rStyles", false,
     page("</head>", {}, {}, {}, "<body>Functions\rStyles"), false},
    {"written elsewhere: one CR between", "<head></head>\r<body>x", false, page("<head></head>", {}, {}, {}, "<body>x"),
     false},
    {"written elsewhere: one LF between", "</head>\n<body>", false, page("</head>", {}, {}, {}, "<body>"), false},
    {"written elsewhere: CR LF between", "</head>\r\n<body>", false, page("</head>", {}, {}, {}, "<body>"), false},
    {"written elsewhere: nothing between", "</head><body>", false, page("</head>", {}, {}, {}, "<body>"), false},

    // Outside the limits: every character in exactly one of head and body.
    {"two line ends between", "</head>\r\r<body>", false, page("</head>\r\r", {}, {}, {}, "<body>"), false},
    {"other text between", "</head>\r<script>go()</script>\r<body>", false,
     page("</head>\r<script>go()</script>\r", {}, {}, {}, "<body>"), false},
    {"no </head>", "<title>T</title>\r<body>x", false, page("<title>T</title>\r", {}, {}, {}, "<body>x"), false},
    {"no <body", "<head></head>\r<p>hi</p>", false, page("<head></head>\r<p>hi</p>", {}, {}, {}, ""), false},
    {"neither mark", "just text", false, page("just text", {}, {}, {}, ""), false},
    {"empty file", "", false, page("", {}, {}, {}, ""), false},
    {"<body before </head>", "<body>a</head>b", false, page("", {}, {}, {}, "<body>a</head>b"), false},
    {"<body inside a name",
     "</head>\r<!--\rFunctions\rmy<body>fn\rStyles\rObjects\r-->\r<body>x", false,
     page("</head>\r<!--\rFunctions\rmy", {}, {}, {}, "<body>fn\rStyles\rObjects\r-->\r<body>x"), false},
    {"keywords inside names stay whole",
     "</head>\r<!--\rFunctions\rapplyStyles\rStyles\rmyObjects\rObjects\rFunctionsTable\r-->\r<body>", false,
     page("</head>", {"applyStyles"}, {"myObjects"}, {"FunctionsTable"}, "<body>"), true},
    {"LF and CR LF line ends", "</head>\n<!--\nFunctions\nf\r\nStyles\nObjects\n-->\n<body>\na\r\nb", false,
     page("</head>", {"f"}, {}, {}, "<body>\ra\rb"), false},
    {"text after the block", "</head>" + kEmptyBlock + "<!-- note -->\r<body>", false,
     page("</head><!-- note -->\r", {}, {}, {}, "<body>"), false},
    {"text before the block", "</head>junk" + kEmptyBlock + "<body>", false,
     page("</head>junk", {}, {}, {}, "<body>"), true},
    {"incomplete block is text", "</head>\r<!--\rFunctions\rf\r-->\r<body>", false,
     page("</head>\r<!--\rFunctions\rf\r-->\r", {}, {}, {}, "<body>"), false},
    {"block written after a text that looks like one",
     "</head>\r<!--\rFunctions\rf\r-->\r" + kEmptyBlock + "<body>", false,
     page("</head>\r<!--\rFunctions\rf\r-->\r", {}, {}, {}, "<body>"), true},
    {"body without its tag, after the block", "<head></head>" + kEmptyBlock + "Hello\r<!-- a\r-->\r", false,
     page("<head></head>", {}, {}, {}, "Hello\r<!-- a\r-->\r"), true},
    {"head without </head>, block, body", "<title>T</title>" + kEmptyBlock + "<body>", false,
     page("<title>T</title>", {}, {}, {}, "<body>"), true},

    // Head-only files: all of the text is head, once.
    {"style sheet", "p { color: red }\r", true, page("p { color: red }\r", {}, {}, {}, ""), false},
    {"script with LF", "var a;\nvar b;\n", true, page("var a;\rvar b;\r", {}, {}, {}, ""), false},
    {"whole page in a head-only file", "</head>" + kEmptyBlock + "<body>x", true,
     page("</head>" + kEmptyBlock + "<body>x", {}, {}, {}, ""), false},
};

TEST(PageFile, OpensEachFileAndSavesItBackWithoutLosingText) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.what);
    const PageParts opened = splitPage(c.file, c.headOnly);
    EXPECT_EQ(opened, c.opens);

    const std::string saved = joinPage(opened, c.headOnly);
    if (c.savedAsIs) {
      EXPECT_EQ(saved, c.file);
    }
    PageParts reopened = splitPage(saved, c.headOnly);
    if (c.headOnly) {
      // Each save of a head-only file ends its head text with one more CR, as the format has it.
      EXPECT_EQ(reopened.head, opened.head + "\r");
      reopened.head = opened.head;
    }
    EXPECT_EQ(reopened, opened);
  }
}

TEST(PageFile, WritesTheLayout) {
  EXPECT_EQ(joinPage(page("<head></head>", {"a", "b"}, {}, {"", "x"}, "<body>\r</body>"), false),
            "<head></head>\r<!--\rFunctions\ra\rb\rStyles\rObjects\r\rx\r-->\r<body>\r</body>");
  // Line ends from outside the editors are written as CR too.
  EXPECT_EQ(joinPage(page("a\nb", {}, {}, {}, "c\r\nd"), false), "a\rb" + kEmptyBlock + "c\rd");
  // An entry 0 is never written, and neither is a list without one.
  PageParts bare = page("h", {}, {}, {}, "");
  bare.functions.clear();
  EXPECT_EQ(joinPage(bare, false), "h" + kEmptyBlock);
}

TEST(PageFile, HeadOnlyNamesWriteTheHeadWhileTheBodyIsEmpty) {
  EXPECT_EQ(joinPage(page("p {}", {"f"}, {".s"}, {}, ""), true), "p {}\r");
  // A body is never dropped: menu.js.html with a body is written whole.
  EXPECT_EQ(joinPage(page("h", {"f"}, {}, {}, "<body>x"), true), "h\r<!--\rFunctions\rf\rStyles\rObjects\r-->\r<body>x");
}

TEST(PageFile, HeadOnlyNames) {
  for (const char* name : {"site.css", "menu.js", "page.jsp", "feed.json", "print.CSS.html", "menu.js.html", "A.Js"})
    EXPECT_TRUE(isHeadOnlyName(name)) << name;
  for (const char* name : {"js-intro.html", "index.html", "css", "notes.txt", "jscss"})
    EXPECT_FALSE(isHeadOnlyName(name)) << name;
}

}  // namespace

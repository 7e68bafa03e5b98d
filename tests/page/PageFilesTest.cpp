// Page files on disk, opened into the editors and saved back: what every kind of file opens as,
// that no text is lost or doubled on the way, the head-only files, and the four encodings byte for
// byte.
#include <gtest/gtest.h>

#include "page/PageFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

const std::string kBlock = "\r<!--\rFunctions\rStyles\rObjects\r-->\r";

struct FileCase {
  const char* what;
  std::string name;
  std::string bytes;
  std::string head, body;
  std::vector<std::string> functions, styles, elements;  // without the empty entry 0
  std::string saved;  // "": the file's own bytes
};

std::string lines(const std::vector<std::string>& l, const std::string& le) {
  std::string out;
  for (size_t i = 0; i < l.size(); ++i) out += (i ? le : "") + l[i];
  return out;
}

const std::vector<std::string> kHeadLines{"<html>", "<head>", "<title>T</title>", "</head>"};
const std::vector<std::string> kBodyLines{"<body>", "<p>Hi</p>", "</body>", "</html>", ""};

const FileCase kFiles[] = {
    // Pages that other programs wrote keep their line ends, and their bytes when nothing is edited.
    {"an LF page", "page.html", lines(kHeadLines, "\n") + "\n" + lines(kBodyLines, "\n"), lines(kHeadLines, "\r"),
     lines(kBodyLines, "\r"), {}, {}, {}, ""},
    {"a CR LF page", "page.html", lines(kHeadLines, "\r\n") + "\r\n" + lines(kBodyLines, "\r\n"),
     lines(kHeadLines, "\r"), lines(kBodyLines, "\r"), {}, {}, {}, ""},
    {"a CR page", "page.html", lines(kHeadLines, "\r") + "\r" + lines(kBodyLines, "\r"), lines(kHeadLines, "\r"),
     lines(kBodyLines, "\r"), {}, {}, {}, ""},
    {"an LF page with names", "page.html",
     "<head></head>\n<!--\nFunctions\ninit\nStyles\n.nav\nObjects\nlayer1\n-->\n<body>\n<p>Hi</p>",
     "<head></head>", "<body>\r<p>Hi</p>", {"init"}, {".nav"}, {"layer1"}, ""},
    {"a <body in a comment of the head", "page.html", "<head><!-- <body> -->\n</head>\n<body>x",
     "<head><!-- <body> -->\r</head>", "<body>x", {}, {}, {}, ""},
    {"a <body in a script string", "page.html", "<script>document.write('<body>')</script></head>\r\n<body>x",
     "<script>document.write('<body>')</script></head>", "<body>x", {}, {}, {}, ""},
    {"no line end between head and body", "page.html", "<head></head><body>x", "<head></head>", "<body>x", {}, {}, {},
     ""},
    // Style sheets and scripts, with and without a final line end.
    {"a style sheet", "site.css", "p { color: red }\n", "p { color: red }", "", {}, {}, {}, ""},
    {"a style sheet without a final line end", "site.css", "p {}\r\nb {}", "p {}\rb {}", "", {}, {}, {}, ""},
    {"a script in capitals", "MENU.JS", "var a;\r\nvar b;\r\n", "var a;\rvar b;", "", {}, {}, {}, ""},
    {"a script without a final line end", "menu.js", "var a;", "var a;", "", {}, {}, {}, ""},
    {"a whole page under a head-only name", "menu.js.html", "</head>" + kBlock + "<body>x",
     "</head>" + kBlock + "<body>x", "", {}, {}, {}, ""},
    // Outside the limits of the format, every character still in exactly one editor.
    {"a <body inside a name", "page.html", "</head>\r<!--\rFunctions\rmy<body>fn\rStyles\rObjects\r-->\r<body>x",
     "</head>", "<body>x", {"my<body>fn"}, {}, {}, ""},
    {"mixed line ends become the first one's", "page.html",
     "</head>\n<!--\nFunctions\nf\r\nStyles\nObjects\n-->\n<body>\na\r\nb", "</head>", "<body>\ra\rb", {"f"}, {},
     {}, "</head>\n<!--\nFunctions\nf\nStyles\nObjects\n-->\n<body>\na\nb"},
};

std::vector<std::string> names(const std::vector<std::string>& list) { return {list.begin() + 1, list.end()}; }

// Opens the file as a recorded page of Shop, so that neither a prompt nor Get Info comes up.
MainWindow& startWithPage(TestApp& app, const std::filesystem::path& page) {
  writeLibrary(app, "Shop\r" + kFreshSettings + recordLine("Shop", page));
  app.start();
  app.user.openDocument(page);
  return MainWindow::get();
}

void save(TestApp& app) {
  asEvent(app, [] { MainWindow::get().saveFile(); });
}

}  // namespace

TEST(PageFiles, EveryFileOpensWithNothingLostOrDoubledAndSavesBack) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    const auto page = app.temp.write("site/" + c.name, c.bytes);
    MainWindow& main = startWithPage(app, page);
    EXPECT_EQ(main.Head.Text(), c.head);
    EXPECT_EQ(main.Body.Text(), c.body);
    EXPECT_EQ(names(main.javascript), c.functions);
    EXPECT_EQ(names(main.styles), c.styles);
    EXPECT_EQ(names(main.elements), c.elements);

    save(app);
    EXPECT_EQ(readFile(page), c.saved.empty() ? c.bytes : c.saved);
    EXPECT_FALSE(main.DataHasChanged);

    // What was saved opens as what was open.
    app.user.openDocument(page);
    EXPECT_EQ(main.Head.Text(), c.head);
    EXPECT_EQ(main.Body.Text(), c.body);
    EXPECT_EQ(names(main.javascript), c.functions);
    EXPECT_TRUE(app.user.scriptDone());
  }
}

TEST(PageFiles, AHeadOnlyNameNeverDropsABody) {
  TestApp app(false);
  const auto page = app.temp.write("site/menu.js.html", "var x;");
  MainWindow& main = startWithPage(app, page);
  EXPECT_EQ(main.Head.Text(), "var x;");
  EXPECT_EQ(main.Body.Text(), "");

  main.BodyButton.userClick();
  typeAt(main.Body, 0, "<body>hi");
  app.user.chooseMenuItem("FileSave");
  // Written whole, the body included; opened again, every character of it is in Head, once.
  EXPECT_EQ(readFile(page), "var x;" + kBlock + "<body>hi");
  app.user.openDocument(page);
  EXPECT_EQ(main.Head.Text(), "var x;" + kBlock + "<body>hi");
  EXPECT_EQ(main.Body.Text(), "");
}

TEST(PageFiles, RoundTripsInEachEncodingByteForByte) {
  struct Case {
    const fw::TextEncoding& (*encoding)();
    std::string headText, bodyText;  // UTF-8
    std::string headBytes, bodyBytes;  // in the encoding
  };
  const Case cases[] = {
      {fw::Encodings::SystemDefault, "<title>Café → 😀</title></head>", "<body>ñ",
       "<title>Café → 😀</title></head>", "<body>ñ"},
      {fw::Encodings::UTF8, "<title>Grüße Ω</title></head>", "<body>€", "<title>Grüße Ω</title></head>", "<body>€"},
      {fw::Encodings::MacRoman, "<title>Café Δ◊ﬁ</title></head>", "<body>ü", "<title>Caf\x8E \xC6\xD7\xDE</title></head>",
       "<body>\x9F"},
      // With two of the five bytes the code page leaves undefined, which browsers read as controls.
      {fw::Encodings::WindowsLatin1, "<title>Café €‘’Ÿ\u0081</title></head>", "<body>ü\u009D",
       "<title>Caf\xE9 \x80\x91\x92\x9F\x81</title></head>", "<body>\xFC\x9D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding().internetName() + (c.encoding().id() == fw::TextEncoding::Id::SystemDefault ? " (system)" : ""));
    TestApp app(false);
    const std::string bytes =
        c.headBytes + "\r<!--\rFunctions\rgo\rStyles\r.nav\rObjects\rmenu\r-->\r" + c.bodyBytes;
    const auto page = app.temp.write("site/page.html", bytes);
    writeLibrary(app, "Shop\r" + kFreshSettings + recordLine("Shop", page));
    app.start();
    MainWindow& main = MainWindow::get();
    main.openTextEncoding = &c.encoding();
    main.saveTextEncoding = &c.encoding();

    app.user.openDocument(page);
    EXPECT_EQ(main.Head.Text(), c.headText);
    EXPECT_EQ(main.Body.Text(), c.bodyText);
    save(app);
    EXPECT_EQ(readFile(page), bytes);
  }
}

TEST(PageFiles, EditsAndNewNamesAreWrittenInThePagesLineEnds) {
  TestApp app(false);
  const auto page = app.temp.write("site/page.html", "<head></head>\n<body>\n<p>Hi</p>\n");
  MainWindow& main = startWithPage(app, page);
  main.BodyButton.userClick();
  typeAt(main.Body, 7, "<p>New</p>\r");
  asEvent(app, [&] { main.addStyle(".nav"); });
  save(app);
  EXPECT_EQ(readFile(page),
            "<head></head>\n<!--\nFunctions\nStyles\n.nav\nObjects\n-->\n<body>\n<p>New</p>\n<p>Hi</p>\n");
}

TEST(PageFiles, ANewPageSavedAsAStyleSheetIsTheStyleSheetAlone) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  app.user.chooseMenuItem("FileNew");
  main.Head.userSelect(0, main.Head.Length());
  main.Head.userType("p { color: red }");
  const auto sheet = app.folder("site") / "site.css";
  app.user.willSaveAs(sheet);
  willRecordThroughGetInfo(app);
  app.user.chooseMenuItem("FileSaveAs");
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_EQ(readFile(sheet), "p { color: red }\r");
}

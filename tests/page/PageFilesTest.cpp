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
  std::string saved;
};

const FileCase kFiles[] = {
    // Within the limits of the format: read exactly as written, written back the same.
    {"a page with names", "page.html",
     "<head></head>\r<!--\rFunctions\rinit\rStyles\r.nav\rObjects\rlayer1\r-->\r<body>\r<p>Hi</p>",
     "<head></head>", "<body>\r<p>Hi</p>", {"init"}, {".nav"}, {"layer1"},
     "<head></head>\r<!--\rFunctions\rinit\rStyles\r.nav\rObjects\rlayer1\r-->\r<body>\r<p>Hi</p>"},
    {"a keyword inside a name stays whole", "page.html",
     "</head>\r<!--\rFunctions\rapplyStyles\rStyles\rmyObjects\rObjects\rFunctionsTable\r-->\r<body>", "</head>",
     "<body>", {"applyStyles"}, {"myObjects"}, {"FunctionsTable"},
     "</head>\r<!--\rFunctions\rapplyStyles\rStyles\rmyObjects\rObjects\rFunctionsTable\r-->\r<body>"},
    // Written elsewhere: the lone line end between the head and the body is dropped, the block put there.
    {"a lone CR between", "page.html", "<head></head>\r<body>x", "<head></head>", "<body>x", {}, {}, {},
     "<head></head>" + kBlock + "<body>x"},
    {"a lone LF between", "page.html", "<head></head>\n<body>x", "<head></head>", "<body>x", {}, {}, {},
     "<head></head>" + kBlock + "<body>x"},
    {"a lone CR LF between", "page.html", "<head></head>\r\n<body>x", "<head></head>", "<body>x", {}, {}, {},
     "<head></head>" + kBlock + "<body>x"},
    // Outside the limits: every character in exactly one editor.
    {"other text between stays with the head", "page.html", "</head>\r<script>go()</script>\r<body>",
     "</head>\r<script>go()</script>\r", "<body>", {}, {}, {}, "</head>\r<script>go()</script>\r" + kBlock + "<body>"},
    {"no </head>", "page.html", "<title>T</title>\r<body>x", "<title>T</title>\r", "<body>x", {}, {}, {},
     "<title>T</title>\r" + kBlock + "<body>x"},
    {"no <body", "page.html", "<head></head>\r<p>hi</p>", "<head></head>\r<p>hi</p>", "", {}, {}, {},
     "<head></head>\r<p>hi</p>" + kBlock},
    {"<body before </head>", "page.html", "<body>a</head>b", "", "<body>a</head>b", {}, {}, {},
     kBlock + "<body>a</head>b"},
    {"<body inside a name", "page.html", "</head>\r<!--\rFunctions\rmy<body>fn\rStyles\rObjects\r-->\r<body>x",
     "</head>\r<!--\rFunctions\rmy", "<body>fn\rStyles\rObjects\r-->\r<body>x", {}, {}, {},
     "</head>\r<!--\rFunctions\rmy" + kBlock + "<body>fn\rStyles\rObjects\r-->\r<body>x"},
    {"LF and CR LF become CR", "page.html", "</head>\n<!--\nFunctions\nf\r\nStyles\nObjects\n-->\n<body>\na\r\nb",
     "</head>", "<body>\ra\rb", {"f"}, {}, {}, "</head>\r<!--\rFunctions\rf\rStyles\rObjects\r-->\r<body>\ra\rb"},
    // Head-only names: all of the text in Head, once; each save ends it with one more CR.
    {"a style sheet", "site.css", "p { color: red }", "p { color: red }", "", {}, {}, {}, "p { color: red }\r"},
    {"a script in capitals", "MENU.JS", "var a;\nvar b;", "var a;\rvar b;", "", {}, {}, {}, "var a;\rvar b;\r"},
    {"a whole page under a head-only name", "menu.js.html", "</head>" + kBlock + "<body>x",
     "</head>" + kBlock + "<body>x", "", {}, {}, {}, "</head>" + kBlock + "<body>x\r"},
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
    EXPECT_EQ(readFile(page), c.saved);
    EXPECT_FALSE(main.DataHasChanged);

    // What was saved opens as what was open: the same texts, a head-only head one CR longer.
    app.user.openDocument(page);
    EXPECT_EQ(main.Head.Text(), c.head + (c.name == "page.html" ? "" : "\r"));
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
      {fw::Encodings::WindowsLatin1, "<title>Café €‘’Ÿ</title></head>", "<body>ü",
       "<title>Caf\xE9 \x80\x91\x92\x9F</title></head>", "<body>\xFC"},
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

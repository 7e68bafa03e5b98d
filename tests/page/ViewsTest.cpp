// The head and body views: what a switch shows, hides and enables, where the editor stands, and
// colour coding of the opened page and of the editor shown.
#include <gtest/gtest.h>

#include "page/PageFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

std::string rep(char c, int n) { return std::string(n, c); }

MainWindow& openPage(TestApp& app, const std::string& head, const std::string& body) {
  const Site site = startWithSite(app, head + "\r<!--\rFunctions\rStyles\rObjects\r-->\r" + body);
  app.user.openDocument(site.about);
  return MainWindow::get();
}

// The editing buttons, in the order FunctionButton, StyleButton, Left, Center, Right, <p>, <br>,
// HeadButton, BodyButton: 1 enabled, 0 not.
std::string editingButtons(const MainWindow& m) {
  std::string s;
  for (const fw::Control* c : std::initializer_list<const fw::Control*>{
           &m.FunctionButton, &m.StyleButton, &m.LeftButton, &m.CenterButton, &m.RightButton, &m.ParagraphTag,
           &m.BreakTag, &m.HeadButton, &m.BodyButton})
    s += c->Enabled() ? '1' : '0';
  return s;
}

}  // namespace

TEST(Views, EachViewShowsItsEditorAndEnablesItsButtons) {
  TestApp app(false);
  MainWindow& main = openPage(app, "<title>A</title></head>", "<body>x");
  EXPECT_EQ(editingButtons(main), "110000011");

  main.BodyButton.userClick();
  EXPECT_TRUE(main.Body.Visible());
  EXPECT_FALSE(main.Head.Visible());
  EXPECT_FALSE(main.HeadButton.Value());
  EXPECT_EQ(editingButtons(main), "011111111");
  // The switch ran the enabling pass itself.
  EXPECT_TRUE(menuItem("FormsForm").Enabled);

  main.Library.userSelectRow(0);  // back to the lists
  EXPECT_FALSE(main.Body.Visible());
  EXPECT_EQ(editingButtons(main), "000000000");
}

TEST(Views, SwitchingBackAndForthKeepsTextsSelectionsAndTheChangeMark) {
  TestApp app(false);
  MainWindow& main = openPage(app, "<title>A</title></head>", "<body>x");
  typeAt(main.Head, 0, "h");
  main.Head.userSelect(2, 3);
  main.BodyButton.userClick();
  main.Body.userSelect(1, 4);
  main.HeadButton.userClick();
  EXPECT_EQ(main.Head.Text(), "h<title>A</title></head>");
  EXPECT_EQ(main.Head.SelStart(), 2);
  EXPECT_EQ(main.Head.SelLength(), 3);
  main.BodyButton.userClick();
  EXPECT_EQ(main.Body.Text(), "<body>x");
  EXPECT_EQ(main.Body.SelStart(), 1);
  EXPECT_EQ(main.Body.SelLength(), 4);
  EXPECT_TRUE(main.DataHasChanged);
  EXPECT_FALSE(app.user.isEnabled("EditUndo"));
  EXPECT_EQ(main.theFocus, "Head");  // a switch moves no focus
}

TEST(Views, TheEditorTakesTheRecordListsWidthAndTheProjectListsHeight) {
  TestApp app(false);
  MainWindow& main = openPage(app, "</head>", "<body>");
  main.Library.userSelectRow(0);
  app.user.chooseMenuItem("EditShowBrowser");
  main.userResize(900, 600);
  ASSERT_EQ(main.LibraryItems.Top(), 206);
  ASSERT_TRUE(main.Pages.Visible());

  // From the lists in browser mode: every list and pane hidden, the editor at the top, full height.
  app.user.chooseMenuItem("FileNew");
  for (const fw::Control* c : std::initializer_list<const fw::Control*>{&main.LibraryItems, &main.ProjectList,
                                                                        &main.Pages, &main.Images})
    EXPECT_FALSE(c->Visible()) << c->Name();
  EXPECT_EQ(main.Head.Top(), 58);
  EXPECT_EQ(main.Head.Width(), main.LibraryItems.Width());
  EXPECT_EQ(main.Head.Height(), main.Library.Height());
  EXPECT_EQ(main.Head.Left(), 145);
  main.BodyButton.userClick();
  EXPECT_EQ(main.Body.Top(), 58);
  EXPECT_EQ(main.Body.Width(), main.LibraryItems.Width());
  EXPECT_EQ(main.Body.Height(), main.Library.Height());
}

TEST(Views, ASwitchCalledDirectlyLeavesTheRadioButtonsAlone) {
  TestApp app(false);
  MainWindow& main = openPage(app, "</head>", "<body>");
  main.BodyButton.userClick();
  asEvent(app, [&] { main.displayHead(); });
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_TRUE(main.BodyButton.Value());
  EXPECT_FALSE(main.HeadButton.Value());
}

TEST(ColorCodingOfThePage, AnOpenedPageIsColouredInTheSchemesColours) {
  struct Case {
    const char* what;
    std::string head, body;
    std::string headColours, bodyColours;  // blacK Maroon Purple Blue Orange Green
  };
  const Case cases[] = {
      {"a style rule and a link", "<style>p{a}</style></head>", "<body><a href=\"x\">go</a>",
       rep('k', 8) + "mmm" + rep('k', 15), rep('k', 14) + "ppp" + "k" + "bb" + "kkkk"},
      {"a function and no </style>", "<script>function go(a){}</script></head>", "<BODY><IMG ID=\"p\" SRC=\"a.gif\">",
       rep('k', 16) + "ppp" + rep('k', 21), rep('k', 7) + rep('g', 22) + "k"},
      {"an embed and an id", "</head>", "<body id=a><embed src=m>",
       rep('k', 7), rep('k', 9) + "m" + "k" + "k" + rep('o', 11) + "k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    MainWindow& main = openPage(app, c.head, c.body);
    EXPECT_EQ(colourLetters(main.Head), c.headColours);
    EXPECT_EQ(colourLetters(main.Body), c.bodyColours);
  }
}

TEST(ColorCodingOfThePage, TheButtonRecoloursTheEditorShownAndIsNoEdit) {
  TestApp app(false);
  MainWindow& main = openPage(app, "</head>", "<body>x");
  main.BodyButton.userClick();
  typeAt(main.Body, 7, "<b>");
  EXPECT_EQ(colourLetters(main.Body), rep('k', 6) + "b" + "bbb");  // typed text takes the base colour
  main.Body.userSelect(2, 3);
  fw::userEvent([&] { main.DataHasChanged = false; });

  main.Canvas2.userClick();
  EXPECT_EQ(colourLetters(main.Body), rep('k', 6) + "b" + "kkk");
  // No edit: the page is not marked changed, and undo is as it was.
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_EQ(main.Body.Text(), "<body>x<b>");
  app.user.chooseMenuItem("EditUndo");
  EXPECT_EQ(main.Body.Text(), "<body>x");

  // The hidden editor is left as it is; with the lists shown the button does nothing.
  fw::userEvent([&] { main.Head.SetSelText("<style>{}</style>"); });
  main.Canvas2.userClick();
  EXPECT_EQ(colourLetters(main.Head), rep('k', 24));
  willAnswerUnsaved(app, "Dont");
  main.Library.userSelectRow(0);
  fw::userEvent([&] { main.Body.SetText("<p>new"); });
  main.Canvas2.userClick();
  EXPECT_EQ(colourLetters(main.Body), "bbbbbb");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(ColorCodingOfThePage, TheBodysPutsBothCaretsAtTheStartTheHeadsLeavesItsSelection) {
  std::string head, body;
  for (int i = 0; i < 60; ++i) head += "<meta name=\"m" + std::to_string(i) + "\">\r";
  for (int i = 0; i < 60; ++i) body += "<p>line " + std::to_string(i) + "</p>\r";
  auto sel = [](const fw::TextArea& e) { return std::pair(e.SelStart(), e.SelLength()); };
  TestApp app(false);
  MainWindow& main = openPage(app, head + "</head>", "<body>\r" + body);
  EXPECT_EQ(sel(main.Head), std::pair(0, 0));  // opening coloured the body last
  EXPECT_EQ(sel(main.Body), std::pair(0, 0));

  // The head alone: its selection stays, so the next key replaces only what the person selected.
  main.Head.userSelect(30, 4);
  main.Head.SetScrollPosition(20);
  main.Canvas2.userClick();
  EXPECT_EQ(sel(main.Head), std::pair(30, 4));
  EXPECT_EQ(main.Head.ScrollPosition(), 20);

  // The body: both carets at the start, each editor still showing the lines it showed.
  main.BodyButton.userClick();
  main.Body.userSelect(50, 6);
  main.Body.SetScrollPosition(40);
  main.Canvas2.userClick();
  EXPECT_EQ(sel(main.Head), std::pair(0, 0));
  EXPECT_EQ(sel(main.Body), std::pair(0, 0));
  EXPECT_EQ(main.Head.ScrollPosition(), 20);
  EXPECT_EQ(main.Body.ScrollPosition(), 40);
  EXPECT_FALSE(main.DataHasChanged);
}

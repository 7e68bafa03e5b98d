// The page parts lists: names added once whatever their letter case, the drawer's Tags list
// following the kind it shows, the editors' contextual menu, and the names the page file could not
// give back, which are refused.
#include <gtest/gtest.h>

#include "page/PageFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

using Names = std::vector<std::string>;

MainWindow& openShop(TestApp& app, const std::string& page = kShopPage) {
  const Site site = startWithSite(app, page);
  app.user.openDocument(site.about);
  return MainWindow::get();
}

Names tagRows() {
  Names rows;
  const fw::ListBox& tags = PartsDrawer::get().Tags;
  for (int r = 0; r < tags.ListCount(); ++r) rows.push_back(tags.Cell(r, 0));
  return rows;
}

// The person selects [start, start + length) of the editor and chooses a row of its contextual menu;
// `then` scripts what comes after the choice.
void addThroughMenu(TestApp& app, fw::TextArea& editor, int start, int length, const std::string& row,
                    const std::function<void()>& then = {}) {
  editor.userSelect(start, length);
  app.user.willChooseContextualRow(row);
  if (then) then();
  editor.userMouseDown(1, 1, 0, true);
}

}  // namespace

TEST(PageParts, ANameIsAddedOnceLetterCaseIgnoredAndTheDrawerListFollows) {
  TestApp app(false);
  MainWindow& main = openShop(app);
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.PartsSelect.userSelect(2);  // "Styles"
  EXPECT_EQ(tagRows(), Names{".nav"});
  fw::userEvent([&] { main.DataHasChanged = false; });

  asEvent(app, [&] {
    main.addStyle(".NAV");  // there already
    main.addStyle("");      // entry 0 is empty
    main.addStyle(".top");
    main.addFunction("show");  // not the kind shown: the drawer's list stays
    main.addObject("Menu");
  });
  EXPECT_EQ(main.styles, (Names{"", ".nav", ".top"}));
  EXPECT_EQ(main.javascript, (Names{"", "go", "show"}));
  EXPECT_EQ(main.elements, (Names{"", "menu"}));
  EXPECT_EQ(tagRows(), (Names{".nav", ".top"}));
  // The callers mark the page changed, not the add operations.
  EXPECT_FALSE(main.DataHasChanged);

  drawer.PartsSelect.userSelect(3);  // "Functions"
  EXPECT_EQ(tagRows(), (Names{"go", "show"}));
  drawer.PartsSelect.userSelect(4);  // "Elements"
  EXPECT_EQ(tagRows(), Names{"menu"});
  drawer.PartsSelect.userSelect(0);  // "Clips": a new name leaves Tags alone
  asEvent(app, [&] { main.addObject("form1"); });
  EXPECT_EQ(tagRows(), Names{"menu"});
}

TEST(PageParts, ANameListedTwiceByThePageFileIsNotAddedAThirdTime) {
  TestApp app(false);
  MainWindow& main =
      openShop(app, "<title>x</title></head>\r<!--\rFunctions\rStyles\r.a\r.A\rObjects\r-->\r<body>");
  EXPECT_EQ(main.styles, (Names{"", ".a", ".A"}));
  asEvent(app, [&] { main.addStyle(".a"); });
  EXPECT_EQ(main.styles, (Names{"", ".a", ".A"}));
}

TEST(PageParts, TheContextualMenuAddsTheSelectionOfEitherEditorAndMarksThePageChanged) {
  TestApp app(false);
  MainWindow& main = openShop(app, "<title>About</title></head>\r<!--\rFunctions\rStyles\rObjects\r-->\r"
                                   "<body><form name=\"order\">");
  // Any row in the head editor: a word selected there becomes an element.
  addThroughMenu(app, main.Head, 1, 5, "Add to Elements");
  ASSERT_EQ(app.user.contextualMenus.size(), 1u);
  EXPECT_EQ(app.user.contextualMenus[0], (Names{"Add to Styles", "Add to Functions", "Add to Elements"}));
  EXPECT_EQ(main.elements, (Names{"", "title"}));

  main.BodyButton.userClick();
  addThroughMenu(app, main.Body, 18, 5, "Add to Functions");
  EXPECT_EQ(app.user.contextualMenus.back(), app.user.contextualMenus.front());
  EXPECT_EQ(main.javascript, (Names{"", "order"}));
  // The hidden head editor's selection is no one's choice now.
  EXPECT_EQ(main.elements, (Names{"", "title"}));

  // Nothing selected: nothing added, and still the page counts as changed.
  fw::userEvent([&] { main.DataHasChanged = false; });
  addThroughMenu(app, main.Body, 3, 0, "Add to Styles");
  EXPECT_EQ(main.styles, Names{""});
  EXPECT_TRUE(main.DataHasChanged);
  EXPECT_TRUE(app.user.isEnabled("FileSave"));

  // Dismissed: nothing runs.
  fw::userEvent([&] { main.DataHasChanged = false; });
  app.user.willDismissContextualMenu();
  main.Body.userMouseDown(1, 1, 0, true);
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(PageParts, NamesThePageFileCouldNotReadBackAreRefusedWithANotice) {
  struct Case {
    std::string name;
    std::string said;
  };
  const Case refused[] = {
      {"a\rb", "“a↵b” cannot be added to Styles. A name must fit on one line"},
      {"a\nb", "must fit on one line"},
      {"Functions", "“Functions” is a line of the page file's own list of names."},
      {"STYLES", "“Styles” is a line"},
      {"objects", "“Objects” is a line"},
      {"<!--", "“<!--” is a line"},
      {"-->", "“-->” is a line"},
      {"x<BODY", "“<body” in a name as the start of the page's body"},
      {"a</head>", "“</head>” in a name as the end of the page's head"},
      // A browser ends the head's comment at the first "-->", wherever it stands.
      {"x -->", "“x -->” cannot be added to Styles. “-->” in a name would end the page file's list of names"},
      {"a-->b", "which a browser would then show as text"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    TestApp app(false);
    MainWindow& main = openShop(app);
    PartsDrawer::get().PartsSelect.userSelect(2);
    std::string said;
    willAcknowledgeNotice(app, &said);
    asEvent(app, [&] { main.addStyle(c.name); });
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(main.styles, (Names{"", ".nav"}));
    EXPECT_EQ(tagRows(), Names{".nav"});
  }

  // Through the menu, a selection of a whole page is told by its beginning; the other two lists say
  // their own names.
  TestApp app(false);
  MainWindow& main = openShop(app);
  fw::userEvent([&] { main.Head.SetText(std::string(30, 'a') + "\r" + std::string(30, 'b')); });
  std::string said;
  addThroughMenu(app, main.Head, 0, 61, "Add to Elements", [&] { willAcknowledgeNotice(app, &said); });
  EXPECT_EQ(said.substr(0, said.find('.') + 1),
            "“" + std::string(30, 'a') + "↵" + std::string(9, 'b') + "…” cannot be added to Elements.");
  addThroughMenu(app, main.Head, 0, 61, "Add to Functions", [&] { willAcknowledgeNotice(app, &said); });
  EXPECT_NE(said.find("cannot be added to Functions."), std::string::npos) << said;
  EXPECT_EQ(main.elements, (Names{"", "menu"}));
  EXPECT_EQ(main.javascript, (Names{"", "go"}));
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(PageParts, NamesThatComeCloseToTheFilesOwnLinesAreKeptAndReadBackTheSame) {
  TestApp app(false);
  const Site site = startWithSite(app, "<title>x</title>\r<!--\rFunctions\rStyles\rObjects\r-->\r<body>x");
  app.user.openDocument(site.about);
  MainWindow& main = MainWindow::get();
  const Names functions{"", "Functions2", " Styles", "body"};
  const Names elements{"", "<!-- x", "x --", "head>"};
  asEvent(app, [&] {
    for (size_t i = 1; i < functions.size(); ++i) main.addFunction(functions[i]);
    for (size_t i = 1; i < elements.size(); ++i) main.addObject(elements[i]);
  });
  EXPECT_EQ(main.javascript, functions);
  EXPECT_EQ(main.elements, elements);
  main.DataHasChanged = true;
  app.user.chooseMenuItem("FileSave");

  app.user.openDocument(site.index);
  app.user.openDocument(site.about);
  EXPECT_EQ(main.javascript, functions);
  EXPECT_EQ(main.elements, elements);
  EXPECT_EQ(main.Head.Text(), "<title>x</title>");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(PageParts, ANameIsNewAgainOnceItsListNoLongerHoldsIt) {
  // The add operations know each list's names without reading it: a list cut by "X", or replaced by
  // another page's, is read afresh.
  TestApp app(false);
  const Site site = startWithSite(app, kShopPage);
  app.user.openDocument(site.about);
  MainWindow& main = MainWindow::get();
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.PartsSelect.userSelect(2);  // "Styles"
  asEvent(app, [&] { main.addStyle(".top"); });
  ASSERT_EQ(tagRows(), (Names{".nav", ".top"}));

  drawer.Tags.userSelectRow(1);
  drawer.PushButton1.userPush();
  asEvent(app, [&] { main.addStyle(".TOP"); });
  EXPECT_EQ(main.styles, (Names{"", ".nav", ".TOP"}));
  EXPECT_EQ(tagRows(), (Names{".nav", ".TOP"}));
  EXPECT_EQ(drawer.Tags.ListIndex(), -1);

  // Another page whose list is as long: ".TOP" is not among its names.
  app.temp.write("site/index.html", "<title>x</title></head>\r<!--\rFunctions\rStyles\r.a\r.b\rObjects\r-->\r<body>");
  fw::userEvent([&] { main.DataHasChanged = false; });
  app.user.openDocument(site.index);
  ASSERT_EQ(main.styles, (Names{"", ".a", ".b"}));
  asEvent(app, [&] {
    main.addStyle(".top");
    main.addStyle(".B");
  });
  EXPECT_EQ(main.styles, (Names{"", ".a", ".b", ".top"}));
  drawer.PartsSelect.userSelect(2);
  EXPECT_EQ(tagRows(), (Names{".a", ".b", ".top"}));
}

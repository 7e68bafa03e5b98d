// The page's names in the drawer: the list following the add operations and the contextual menu,
// names dropped on it, names dragged out into the editors, and "X" removing a name from the page.
#include <gtest/gtest.h>

#include "parts/DrawerFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

struct Kind {
  int row;              // of PartsSelect
  const char* menuRow;  // of the editors' contextual menu
  void (MainWindow::*add)(const std::string&);
  std::vector<std::string> MainWindow::*names;
};
const Kind kKinds[] = {{2, "Add to Styles", &MainWindow::addStyle, &MainWindow::styles},
                       {3, "Add to Functions", &MainWindow::addFunction, &MainWindow::javascript},
                       {4, "Add to Elements", &MainWindow::addObject, &MainWindow::elements}};

const std::string kPage =
    "<title>Shop</title></head>\r<!--\rFunctions\rgo\rStyles\r.nav\r.top\r.nav\rObjects\rmenu\r-->\r"
    "<body>\r<p>Hi</p>\r</body>";

std::string partsBlockOf(const std::filesystem::path& page) {
  const std::string text = readFile(page);
  const size_t from = text.find("<!--"), to = text.find("-->");
  return from == std::string::npos || to == std::string::npos ? "" : text.substr(from, to + 3 - from);
}

}  // namespace

TEST(PageNames, TheListFollowsTheAddOperationsAndTheContextualMenuForTheKindShown) {
  TestApp app(false);
  MainWindow& main = openShopPage(app);
  PartsDrawer& drawer = PartsDrawer::get();
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.menuRow);
    drawer.PartsSelect.userSelect(kind.row);
    asEvent(app, [&] { (main.*kind.add)("added"); });
    main.Head.userSelect(1, 4);  // "html"
    app.user.willChooseContextualRow(kind.menuRow);
    main.Head.userMouseDown(1, 1, 2, true);
    const std::vector<std::string>& names = main.*kind.names;
    EXPECT_EQ(names.back(), "html");
    EXPECT_EQ(columnOf(drawer.Tags), std::vector<std::string>(names.begin() + 1, names.end()));
  }
}

TEST(PageNames, TextDroppedWhileAnEditorWasLastUsedBecomesANameOfTheKindShown) {
  TestApp app(false);
  MainWindow& main = openShopPage(app, kPage);
  PartsDrawer& drawer = PartsDrawer::get();
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.menuRow);
    drawer.PartsSelect.userSelect(kind.row);
    const std::vector<std::string>& names = main.*kind.names;
    const std::vector<std::string> before = names;
    auto unchanged = [&] {
      EXPECT_EQ(names, before);
      EXPECT_EQ(columnOf(drawer.Tags), std::vector<std::string>(before.begin() + 1, before.end()));
      EXPECT_FALSE(main.DataHasChanged);
    };

    main.Library.userFocus();  // a library list last: nothing
    drawer.Tags.userDrop(textDrag("shop"));
    unchanged();
    main.Body.userFocus();
    drawer.Tags.userDrop(textDrag(before[1]));  // there already
    std::string upper = before[1];
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    drawer.Tags.userDrop(textDrag(upper));  // letter case ignored
    unchanged();
    // A name the page file could not give back is refused, and leaves no row behind.
    std::string said;
    willAcknowledgeNotice(app, &said);
    drawer.Tags.userDrop(textDrag("two\nlines"));
    EXPECT_NE(said.find("cannot be added"), std::string::npos) << said;
    unchanged();

    drawer.Tags.userDrop(textDrag("shop"));
    EXPECT_EQ(names.back(), "shop");
    EXPECT_EQ(columnOf(drawer.Tags).back(), "shop");
    EXPECT_EQ(drawer.Tags.ListCount(), static_cast<int>(before.size()));
    EXPECT_TRUE(main.DataHasChanged);
    asEvent(app, [&] { main.DataHasChanged = false; });
  }
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(PageNames, ANameDraggedOutTakesTheFormOfTheEditorShown) {
  TestApp app(false);
  MainWindow& main = openShopPage(app, kPage);
  PartsDrawer& drawer = PartsDrawer::get();
  struct Case {
    bool body;
    int kindRow;
    std::string dragged;
  } cases[] = {
      {true, 2, "<div id=\".nav\">\r\r</div>"}, {true, 3, "go"},  {true, 4, "menu"},
      {false, 2, ".nav"}, {false, 3, "function go() {\r\r}"}, {false, 4, "menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dragged);
    (c.body ? main.BodyButton : main.HeadButton).userClick();
    fw::TextArea& editor = c.body ? main.Body : main.Head;
    drawer.PartsSelect.userSelect(c.kindRow);
    const std::optional<std::string> text = dragOut(drawer.Tags, 0);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.dragged);
    const std::string before = editor.Text();
    editor.userDropText(*text, 0);
    EXPECT_EQ(editor.Text(), c.dragged + before);
  }
  // The row dragged is the one the drag starts on, not the selected one.
  drawer.PartsSelect.userSelect(2);
  drawer.Tags.userSelectRow(0);
  EXPECT_EQ(dragOut(drawer.Tags, 1), ".top");
  // No editor shown, no drag.
  asEvent(app, [&] {
    main.DataHasChanged = false;
    main.displayLibraryList();
    main.addStyle("kept");
  });
  ASSERT_EQ(drawer.Tags.ListCount(), 1);
  EXPECT_EQ(dragOut(drawer.Tags, 0), std::nullopt);
}

TEST(PageNames, XRemovesTheSelectedNameFromThePageWhoseNextSaveLacksIt) {
  TestApp app(false);
  const Site site = startWithSite(app, kPage);
  app.user.openDocument(site.about);
  MainWindow& main = MainWindow::get();
  PartsDrawer& drawer = PartsDrawer::get();
  const std::string head = main.Head.Text();

  drawer.PartsSelect.userSelect(2);  // ".nav", ".top", ".nav": the second ".nav" goes, the first stays
  drawer.Tags.userSelectRow(2);
  drawer.PushButton1.userPush();
  EXPECT_EQ(columnOf(drawer.Tags), (Names{".nav", ".top"}));
  EXPECT_EQ(main.styles, (Names{"", ".nav", ".top"}));
  EXPECT_TRUE(main.DataHasChanged);
  EXPECT_FALSE(drawer.PushButton1.Enabled());
  drawer.PartsSelect.userSelect(3);  // the only function
  drawer.Tags.userSelectRow(0);
  drawer.PushButton1.userPush();
  EXPECT_EQ(main.javascript, Names{""});
  EXPECT_EQ(drawer.Tags.ListCount(), 0);
  drawer.PartsSelect.userSelect(4);
  drawer.Tags.userSelectRow(0);
  drawer.PushButton1.userPush();
  EXPECT_EQ(main.elements, Names{""});
  EXPECT_EQ(main.Head.Text(), head);  // the page's text is not touched

  app.user.chooseMenuItem("FileSave");
  EXPECT_EQ(partsBlockOf(site.about), "<!--\rFunctions\rStyles\r.nav\r.top\rObjects\r-->");
  EXPECT_FALSE(main.DataHasChanged);
  // Opening the page again does not bring the names back.
  app.user.openDocument(site.about);
  EXPECT_EQ(main.styles, (Names{"", ".nav", ".top"}));
  EXPECT_EQ(main.javascript, Names{""});
}

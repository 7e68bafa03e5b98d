// Finding a name of the drawer in the page with "ƒ" or a double-click: the editor switched by kind,
// the first occurrence selected and its line on top, a name the page lacks, and the focus.
#include <gtest/gtest.h>

#include "parts/DrawerFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Head lines: 0 <html><head>, 1 <style>, 2 #navbar, 3 #nav, 4 </style>, 5 <script>, 6 function gone,
// 7 function go, 8 }, 9 </script>, 10 </head>. Body lines: 0 <body>, 1 <p>, 2 <p>, 3 the menu's div,
// 4 </div>, 5 the nav layer, 6 </body>.
const std::string kPage =
    "<html><head>\r<style>\r#navbar { }\r#nav { }\r</style>\r<script>\rfunction gone() {}\rfunction go() {\r}\r"
    "</script>\r</head>\r<!--\rFunctions\rgo\rmissing\rStyles\rnav\rObjects\rmenu\r-->\r"
    "<body>\r<p>a</p>\r<p>b</p>\r<div id=\"menu\">\r</div>\r<div id=\"nav\"></div>\r</body></html>";

enum class View { Head, Body };

struct Found {
  bool headShown;
  int selStart, selLength, scroll;
};

Found found(const MainWindow& main) {
  const fw::TextArea& editor = main.Head.Visible() ? main.Head : main.Body;
  return {main.Head.Visible(), editor.SelStart(), editor.SelLength(), editor.ScrollPosition()};
}

int at(const fw::TextArea& editor, const std::string& text) { return fw::InStr(editor.Text(), text) - 1; }

}  // namespace

TEST(FindingParts, EachKindIsFoundInItsEditorWithItsLineOnTopByTheButtonAndByADoubleClick) {
  TestApp app(false);
  MainWindow& main = openShopPage(app, kPage);
  PartsDrawer& drawer = PartsDrawer::get();
  struct Case {
    View from;
    int kindRow;
    bool headShown;
    std::string selected;
    int line;
  } cases[] = {
      {View::Body, 3, true, "go(", 7},             // a function switches to the head
      {View::Head, 4, false, "\"menu\"", 3},       // an element to the body
      {View::Head, 2, true, "#nav", 2},            // a style where it stands: "#navbar" comes first
      {View::Body, 2, false, "\"nav\"", 5},
  };
  for (bool doubleClick : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.selected + (doubleClick ? " double-clicked" : " with ƒ"));
      (c.from == View::Head ? main.HeadButton : main.BodyButton).userClick();
      main.Library.userFocus();
      drawer.PartsSelect.userSelect(c.kindRow);
      if (doubleClick) {
        drawer.Tags.userDoubleClick(0);
      } else {
        drawer.Tags.userSelectRow(0);
        drawer.PushButton2.userPush();
      }
      const fw::TextArea& editor = c.headShown ? main.Head : main.Body;
      EXPECT_EQ(main.Head.Visible(), c.headShown);
      EXPECT_EQ(main.Body.Visible(), !c.headShown);
      EXPECT_EQ((c.headShown ? main.HeadButton : main.BodyButton).Value(), true);
      EXPECT_EQ(editor.SelText(), c.selected);
      EXPECT_EQ(editor.SelStart(), at(editor, c.selected));
      EXPECT_EQ(editor.ScrollPosition(), c.line);
      // Only the double-click gives the editor the focus.
      EXPECT_EQ(editor.HasFocus(), doubleClick);
      EXPECT_EQ(main.theFocus, doubleClick ? (c.headShown ? "Head" : "Body") : "Library");
    }
  }
}

TEST(FindingParts, AskingAgainFindsTheSamePlaceAndANameThePageLacksMovesNothing) {
  TestApp app(false);
  MainWindow& main = openShopPage(app, kPage);
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.PartsSelect.userSelect(3);
  drawer.Tags.userSelectRow(0);
  drawer.PushButton2.userPush();
  const Found first = found(main);
  main.Head.userSelect(0, 0);
  drawer.PushButton2.userPush();
  const Found again = found(main);
  EXPECT_EQ(again.selStart, first.selStart);
  EXPECT_EQ(again.scroll, first.scroll);

  // "missing" is listed but not written: the view still switches to the head, whose selection and
  // scroll stay as the person left them.
  main.BodyButton.userClick();
  main.Head.userSelect(3, 2);
  asEvent(app, [&] { main.Head.SetScrollPosition(1); });
  drawer.Tags.userSelectRow(1);
  drawer.PushButton2.userPush();
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_EQ(main.Head.SelStart(), 3);
  EXPECT_EQ(main.Head.SelLength(), 2);
  EXPECT_EQ(main.Head.ScrollPosition(), 1);

  // A style while the library lists are shown: no editor to search, nothing changes.
  asEvent(app, [&] {
    main.DataHasChanged = false;
    main.displayLibraryList();
    main.addStyle("nav");
  });
  drawer.PartsSelect.userSelect(2);
  drawer.Tags.userDoubleClick(0);
  EXPECT_FALSE(main.Head.Visible());
  EXPECT_FALSE(main.Body.Visible());
  EXPECT_FALSE(main.Head.HasFocus());
}

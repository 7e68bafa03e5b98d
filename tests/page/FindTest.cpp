// Find and replace through the find window and Edit > Find Again: matches found ignoring letter case
// from the selection or from the top, the "not found" message, replace mode and what a replacement
// leaves selected, and the commands with no editor shown.
#include <gtest/gtest.h>

#include "page/FindDialog.h"
#include "page/PageFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Lines start at 0, 7, 14 and 21; "cat" in some case at 9, 16 and 23.
const std::string kCats = "<body>\rA cat.\rA CAT.\rA Cat.";

MainWindow& openBody(TestApp& app, const std::string& body) {
  const Site site = startWithSite(app, "<title>About</title></head>\r<!--\rFunctions\rStyles\rObjects\r-->\r" + body);
  app.user.openDocument(site.about);
  MainWindow& main = MainWindow::get();
  main.BodyButton.userClick();
  main.Body.userSelect(0, 0);
  return main;
}

// Edit > Find..., then the person types into the window.
FindDialog& findWindow(TestApp& app, const std::string& find, const std::string& replace = "") {
  app.user.chooseMenuItem("EditFind");
  FindDialog* dialog = fw::liveWindow<FindDialog>();
  EXPECT_NE(dialog, nullptr);
  dialog->EditField1.userType(find);
  dialog->EditField2.userType(replace);
  return *dialog;
}

struct Selection {
  int start, length;
  friend bool operator==(const Selection&, const Selection&) = default;
};
Selection selectionOf(const fw::TextArea& e) { return {e.SelStart(), e.SelLength()}; }
std::ostream& operator<<(std::ostream& os, const Selection& s) { return os << s.start << "+" << s.length; }

}  // namespace

TEST(Find, StepsThroughEachMatchIgnoringCaseAndPutsItsLineAtTheTop) {
  TestApp app(false);
  MainWindow& main = openBody(app, kCats);
  FindDialog& find = findWindow(app, "cat");
  EXPECT_TRUE(find.Visible());
  EXPECT_EQ(find.Kind, fw::WindowKind::Floating);
  EXPECT_FALSE(find.ReplaceButton.Enabled());

  find.OKButton.userPush();
  EXPECT_EQ(selectionOf(main.Body), (Selection{9, 3}));
  EXPECT_EQ(main.Body.ScrollPosition(), 1);
  EXPECT_EQ(find.ButtonPressed, "OK");
  // A match, but nothing to replace it with: Replace stays off.
  EXPECT_FALSE(find.ReplaceButton.Enabled());
  app.user.chooseMenuItem("EditFindAgain");
  EXPECT_EQ(selectionOf(main.Body), (Selection{16, 3}));
  EXPECT_EQ(main.Body.ScrollPosition(), 2);
  app.user.chooseMenuItem("EditFindAgain");
  EXPECT_EQ(selectionOf(main.Body), (Selection{23, 3}));
  EXPECT_EQ(main.Body.ScrollPosition(), 3);

  // No wrap to the top: the selection and the scroll stay.
  app.user.willAcknowledgeMessage();
  app.user.chooseMenuItem("EditFindAgain");
  EXPECT_EQ(app.user.messages, std::vector<std::string>{"\"cat\" not found."});
  EXPECT_EQ(selectionOf(main.Body), (Selection{23, 3}));
  EXPECT_EQ(main.Body.ScrollPosition(), 3);

  // "Start from top" serves one Find.
  find.CheckBox1.userClick();
  find.OKButton.userPush();
  EXPECT_EQ(selectionOf(main.Body), (Selection{9, 3}));
  EXPECT_FALSE(find.CheckBox1.Value());
  find.OKButton.userPush();
  EXPECT_EQ(selectionOf(main.Body), (Selection{16, 3}));
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Find, AMatchOnlyBeforeTheSelectionIsFoundFromTheTopAndTheOtherEditorIsLeftAlone) {
  TestApp app(false);
  MainWindow& main = openBody(app, "<body>\rthe end");
  main.HeadButton.userClick();
  main.Head.userSelect(2, 3);
  main.BodyButton.userClick();
  main.Body.userSelect(10, 2);
  FindDialog& find = findWindow(app, "THE");

  app.user.willAcknowledgeMessage();
  find.OKButton.userPush();
  EXPECT_EQ(app.user.messages.back(), "\"THE\" not found.");
  EXPECT_EQ(selectionOf(main.Body), (Selection{10, 2}));
  EXPECT_FALSE(find.CheckBox1.Value());

  find.CheckBox1.userClick();
  find.OKButton.userPush();
  EXPECT_EQ(selectionOf(main.Body), (Selection{7, 3}));
  EXPECT_EQ(selectionOf(main.Head), (Selection{2, 3}));

  // In the head: the body keeps its selection.
  main.HeadButton.userClick();
  find.EditField1.userType("title");
  find.OKButton.userPush();
  EXPECT_EQ(selectionOf(main.Head), (Selection{14, 5}));
  EXPECT_EQ(selectionOf(main.Body), (Selection{7, 3}));
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Find, ReplaceSelectsTheReplacementSoFindAgainNeverPilesCopiesUp) {
  TestApp app(false);
  MainWindow& main = openBody(app, kCats);
  FindDialog& find = findWindow(app, "cat", "cats");
  find.OKButton.userPush();
  EXPECT_TRUE(find.ReplaceButton.Enabled());

  // Each replacement holds the find text, and is not found again: the search starts after it.
  find.ReplaceButton.userPush();
  EXPECT_EQ(main.Body.Text(), "<body>\rA cats.\rA CAT.\rA Cat.");
  EXPECT_EQ(selectionOf(main.Body), (Selection{17, 3}));
  app.user.chooseMenuItem("EditFindAgain");  // replace mode goes on
  EXPECT_EQ(selectionOf(main.Body), (Selection{25, 3}));
  app.user.willAcknowledgeMessage();
  app.user.chooseMenuItem("EditFindAgain");
  const std::string allReplaced = "<body>\rA cats.\rA cats.\rA cats.";
  EXPECT_EQ(main.Body.Text(), allReplaced);
  EXPECT_EQ(selectionOf(main.Body), (Selection{25, 4}));  // the replacement, selected
  EXPECT_TRUE(main.DataHasChanged);

  // Pressed again after "not found": the replacement only replaces itself.
  app.user.willAcknowledgeMessage();
  app.user.chooseMenuItem("EditFindAgain");
  app.user.willAcknowledgeMessage();
  find.ReplaceButton.userPush();
  EXPECT_EQ(main.Body.Text(), allReplaced);
  EXPECT_EQ(app.user.messages.size(), 3u);

  // A new Find ends replace mode.
  find.CheckBox1.userClick();
  find.OKButton.userPush();
  app.user.chooseMenuItem("EditFindAgain");
  EXPECT_EQ(selectionOf(main.Body), (Selection{17, 3}));
  EXPECT_EQ(main.Body.Text(), allReplaced);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Find, ReplaceTakesWhateverIsSelectedAndTheFindTextOfTheLastFind) {
  TestApp app(false);
  MainWindow& main = openBody(app, "<body>one two one");
  FindDialog& find = findWindow(app, "one", "1");
  find.OKButton.userPush();
  EXPECT_EQ(selectionOf(main.Body), (Selection{6, 3}));

  // Not a match, replaced all the same; then the next match.
  main.Body.userSelect(10, 3);
  find.ReplaceButton.userPush();
  EXPECT_EQ(main.Body.Text(), "<body>one 1 one");
  EXPECT_EQ(selectionOf(main.Body), (Selection{12, 3}));

  // The find field edited without a Find: the search is still for "one"; the replacement is the
  // field's text as it is now.
  main.Body.userSelect(0, 0);
  find.EditField1.userType("body");
  find.EditField2.userType("ONE");
  find.ReplaceButton.userPush();
  EXPECT_EQ(main.Body.Text(), "ONE<body>one 1 one");
  EXPECT_EQ(selectionOf(main.Body), (Selection{9, 3}));

  // An empty replace field: Replace only moves on.
  find.EditField2.userType("");
  find.ReplaceButton.userPush();
  EXPECT_EQ(main.Body.Text(), "ONE<body>one 1 one");
  EXPECT_EQ(selectionOf(main.Body), (Selection{15, 3}));
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Find, WithNoEditorShownFindAndReplaceDoNothingVisible) {
  TestApp app(false);
  MainWindow& main = openBody(app, kCats);
  FindDialog& find = findWindow(app, "cat", "dog");
  find.OKButton.userPush();
  find.ReplaceButton.userPush();
  willAnswerUnsaved(app, "Dont");
  main.Library.userSelectRow(0);  // back to the lists
  ASSERT_FALSE(main.Body.Visible());
  EXPECT_FALSE(app.user.isEnabled("EditFind"));
  EXPECT_FALSE(app.user.isEnabled("EditFindAgain"));

  find.EditField1.userType("a");
  find.CheckBox1.userClick();
  find.OKButton.userPush();
  find.ReplaceButton.userPush();
  EXPECT_TRUE(app.user.messages.empty());
  EXPECT_TRUE(find.CheckBox1.Value());
  EXPECT_EQ(main.theString, "a");
  EXPECT_EQ(main.Body.Text(), "<body>\rA dog.\rA CAT.\rA Cat.");
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Find, FindAgainWithTheWindowClosedOpensAFreshOneAndOnlySearches) {
  TestApp app(false);
  MainWindow& main = openBody(app, kCats);
  // Before any Find there is nothing to find.
  app.user.willAcknowledgeMessage();
  app.user.chooseMenuItem("EditFindAgain");
  EXPECT_EQ(app.user.messages.back(), "\"\" not found.");

  FindDialog& find = findWindow(app, "cat", "dog");
  find.OKButton.userPush();
  find.ReplaceButton.userPush();
  find.CancelButton.userPush();
  EXPECT_EQ(fw::liveWindow<FindDialog>(), nullptr);

  app.user.chooseMenuItem("EditFindAgain");
  FindDialog* fresh = fw::liveWindow<FindDialog>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->Visible());
  EXPECT_FALSE(fresh->replaceFlag);
  EXPECT_EQ(fresh->EditField1.Text(), "");
  EXPECT_FALSE(fresh->ReplaceButton.Enabled());
  EXPECT_EQ(main.Body.Text(), "<body>\rA dog.\rA CAT.\rA Cat.");
  EXPECT_EQ(selectionOf(main.Body), (Selection{23, 3}));
  EXPECT_TRUE(app.user.scriptDone());
}

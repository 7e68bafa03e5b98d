// Every insert command and editing button as a person uses it: the view, the selection, the answers,
// the text that takes the selection's place, the names recorded, the page marked changed, undo, and
// the markup and names kept through a save and a reopening.
#include <gtest/gtest.h>

#include <functional>

#include "markup/MarkupFixtures.h"
#include "platform/Strings.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Closes the attributes of the expected markup; writing the quote once keeps the case table
// readable.
const std::string Q = "\"";

// One insert command as a person uses it in one view. The three name lists hold only what the
// command adds; the window's own lists also start with an empty entry, which added() puts in
// front.
struct Case {
  std::string command;  // a menu item's name, or an editing button's
  bool body;            // the body view, else the head view
  std::function<void(TestApp&)> answers;
  std::string inserted;  // with the selected word standing as SEL
  Names functions, styles, elements;
};

// Puts the selected word in every place SEL stands. Each pass searches from the start again and
// replaces the first SEL left, so "<a name="SEL">SEL</a>" with "world" becomes "<a
// name="world">world</a>".
std::string withSel(std::string text, const std::string& sel) {
  for (size_t at; (at = text.find("SEL")) != std::string::npos;) text.replace(at, 3, sel);
  return text;
}

// The lambda copies both strings, so it stays usable after the case table's temporaries are gone.
auto prompt(const std::string& question, const std::string& answer) {
  return [=](TestApp& app) { willAnswerPrompt(app, question, answer); };
}

const std::string kStyleRule =
    "#box {position:absolute; left:0; top:0; width:600; height:400; font: normal 16 serif; text-align:left; "
    "visibility:visible}";

// Built on the first call and shared by every test below. The head cases come first, then the body
// cases. A command may appear in both views; the test for the other view depends on that pairing.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // The head view: the word "About" of the title is selected.
      {"HTMLstyle", false, {}, "<style type=" + Q + "text/css" + Q + ">\rSEL\r</style>"},
      {"HTMLstyleid", false, [](TestApp& app) { willAnswerStyle(app, "box"); }, kStyleRule, {}, {"box"}},
      {"StyleButton", false, [](TestApp& app) { willAnswerStyle(app, "box"); }, kStyleRule, {}, {"box"}},
      {"HTMLComment", false, {}, "<!--SEL-->"},
      {"JavaScriptScript", false, {}, "<script language=" + Q + "JavaScript" + Q + ">\rSEL\r</script>"},
      {"JavaScriptFunction", false, prompt("Enter a name for this function:", "show all"), "function show all() {\r\r}",
       {"show all"}},
      {"FunctionButton", false, prompt("Enter a name for this function:", "go"), "function go() {\r\r}", {"go"}},
      {"JavaScriptIf", false, {}, "if ( == ) {\r\r}"},
      {"JavaScriptElse", false, {}, " else {\r\r}"},
      {"JavaScriptFor", false, {}, "for (i = 0; i<x.length; i++) {\r\r}"},
      {"JavascriptWhile", false, {}, "while ( == ) {\r\r}"},
      // The body view: the word "world" is selected.
      {"HTMLParagraph", true, {}, "<p>SEL</p>"},
      {"HTMLBreak", true, {}, "<br>"},
      {"HTMLRule", true, {}, "<hr>"},
      {"HTMLTable", true, [](TestApp& app) { willAnswerTable(app, "2", "1"); },
       "<table align=center>\r<tr valign=top>\r<td width=50% align=center></td>\r<td width=50% align=center></td>\r"
       "</tr>\r</table>\r"},
      // A selection names the anchor; the answer is not used.
      {"HTMLAnchor", true, prompt("Enter a name for this anchor:", "top"), "<a name=" + Q + "SEL" + Q + ">SEL</a>"},
      {"HTMLLink", true, prompt("Enter the URL for this link:", "next.html"), "<a href=" + Q + "next.html" + Q + ">SEL</a>"},
      {"HTMLComment", true, {}, "<!--SEL-->"},
      {"ContentLayer", true, prompt("Enter a name for this layer:", "box"), "<div id=" + Q + "box" + Q + ">\r\r</div>",
       {}, {"box"}},
      {"StyleButton", true, prompt("Enter a name for this layer:", "box"), "<div id=" + Q + "box" + Q + ">\r\r</div>",
       {}, {"box"}},
      {"ContentMap", true, prompt("Enter a name for this image map:", "nav bar"),
       "<map name=" + Q + "nav bar" + Q + ">\rSEL\r</map>", {}, {}, {"nav bar"}},
      {"ContentMapArea", true, prompt("Enter the function name for this area of the map:", "go"),
       "<area href=" + Q + "javascript:go()" + Q + " coords=" + Q + "left,top,right,bottom" + Q + " shape=" + Q +
           "rect" + Q + ">",
       {"go"}},
      {"FormsForm", true, prompt("Enter a name for this form:", "my order"),
       "<form name=" + Q + "myorder" + Q + " method=" + Q + "post" + Q + " action=" + Q + "serverURL" + Q +
           " enctype=" + Q + "multipart/form-data" + Q + " onSubmit=" + Q + "return submitClicked(this)" + Q +
           ">\r\r</form>",
       {"submitClicked"}, {}, {"myorder"}},
      {"FormsField", true, [](TestApp& app) { willAnswerField(app, "e mail", "30"); },
       "<input type=" + Q + "text" + Q + " name=" + Q + "email" + Q + " size=30>", {}, {}, {"email"}},
      {"FormsTextArea", true, prompt("Enter a name for this field:", "notes"),
       "<textarea name=" + Q + "notes" + Q + " rows=20 cols=80></textarea>", {}, {}, {"notes"}},
      {"FormsButton", true, [](TestApp& app) { willAnswerButton(app, "Buy now", false); },
       "<input type=" + Q + "button" + Q + " name=" + Q + "Buynow" + Q + " value=" + Q + "Buy now" + Q + " onClick=" +
           Q + "BuynowClicked()" + Q + ">",
       {"BuynowClicked"}, {}, {"Buynow"}},
      {"FormsButton", true, [](TestApp& app) { willAnswerButton(app, "Send it", true); },
       "<input type=" + Q + "submit" + Q + " value=" + Q + "Send it" + Q + ">", {}, {}, {"submit"}},
      {"FormsRadio", true, prompt("Enter a name for this radio button:", "big size"),
       "<input type=" + Q + "radio" + Q + " name=" + Q + "bigsize" + Q + " value=" + Q + "bigsize" + Q + ">big size",
       {}, {}, {"bigsize"}},
      {"FormsCheckBox", true, prompt("Enter a name for this checkbox button:", "gift wrap"),
       "<input type=" + Q + "checkbox" + Q + " name=" + Q + "giftwrap" + Q + " value=" + Q + "giftwrap" + Q +
           ">gift wrap",
       {}, {}, {"giftwrap"}},
      {"FormsSelector", true, prompt("Enter a name for this popup selector:", "colour"),
       "<select name=" + Q + "colour" + Q + " onChange=" + Q + "colourChanged(this.value)" + Q + ">\r\r</select>\r",
       {}, {}, {"colour"}},
      {"FormsOption", true, prompt("Enter a name for this popup option:", "dark red"),
       "<option value= " + Q + "darkred" + Q + ">dark red"},
      {"JavaScriptScript", true, {}, "<script language=" + Q + "JavaScript" + Q + ">\rSEL\r</script>"},
      {"JavaScriptIf", true, {}, "if ( == ) {\r\r}"},
      {"JavaScriptElse", true, {}, " else {\r\r}"},
      {"JavaScriptFor", true, {}, "for (i = 0; i<x.length; i++) {\r\r}"},
      {"JavascriptWhile", true, {}, "while ( == ) {\r\r}"},
      {"LeftButton", true, {}, "<left>SEL</left>"},
      {"CenterButton", true, {}, "<center>SEL</center>"},
      {"RightButton", true, {}, "<right>SEL</right>"},
      {"ParagraphTag", true, {}, "<p>"},
      {"BreakTag", true, {}, "<br>"},
  };
  return all;
}

// The window's function, style and element lists always begin with an empty entry, so the expected
// list is that entry followed by the case's names; a case with no names expects Names{""}.
Names added(const Names& names) {
  Names list{""};
  list.insert(list.end(), names.begin(), names.end());
  return list;
}

// Runs the command: a button is pushed, a menu item chosen. False when it could not run.
bool run(TestApp& app, const std::string& command) {
  // An editing button is found by its control name, and the dynamic_cast yields null for anything
  // that is no push button, which falls through to the menu. A disabled button reports false, just
  // as a menu item that cannot run does.
  if (auto* button = dynamic_cast<fw::PushButton*>(MainWindow::get().findControl(command))) {
    if (!button->Enabled()) return false;
    button->userPush();
    return true;
  }
  return app.user.chooseMenuItem(command);
}

// The editor of the view in use and the word selected in it, which SEL stands for.
struct Shown {
  fw::TextArea* editor;
  std::string word;
};

// Shows the case's view, clicks into its editor and selects its word.
Shown showAndSelect(MainWindow& main, bool body) {
  // The head view is the one shown when the page opens, so only the body needs its button.
  if (body) main.BodyButton.userClick();
  Shown s{body ? &main.Body : &main.Head, body ? "world" : "About"};
  // at is the offset the selection uses, so one less than InStr's position. For "world" in
  // "<body>hello world</body>" InStr gives 13 and at is 12.
  const int at = fw::InStr(s.editor->Text(), s.word) - 1;
  // Clicks into the editor first, as a person would, then selects the word from at.
  s.editor->userMouseDown(1, 1, at);
  s.editor->userSelect(at, fw::Len(s.word));
  return s;
}

}  // namespace

// Each case gets a fresh app and page, so names, the changed flag and undo from one command never
// reach the next.
TEST(InsertCommands, EachReplacesTheSelectionRecordsItsNamesAndSurvivesUndoSaveAndReopen) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.command + (c.body ? " in the body" : " in the head"));
    TestApp app(false);
    const Site site = openPlainPage(app);
    MainWindow& main = MainWindow::get();
    Shown shown = showAndSelect(main, c.body);
    const std::string before = shown.editor->Text();
    const int at = shown.editor->SelStart();
    const std::string inserted = withSel(c.inserted, shown.word);
    // The text expected after the command. With "world" at 12, Left keeps "<body>hello " and Mid,
    // starting at 12 + 5 + 1 = 18, keeps "</body>"; the inserted text goes between them.
    const std::string after = fw::Left(before, at) + inserted + fw::Mid(before, at + fw::Len(shown.word) + 1);

    // The answers are queued before the command runs, because the command asks while it runs.
    if (c.answers) c.answers(app);
    ASSERT_TRUE(run(app, c.command));
    EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
    EXPECT_EQ(shown.editor->Text(), after);
    // The caret ends just after the inserted text, with nothing selected.
    EXPECT_EQ(shown.editor->SelStart(), at + fw::Len(inserted));
    EXPECT_EQ(shown.editor->SelLength(), 0);
    EXPECT_EQ(main.javascript, added(c.functions));
    EXPECT_EQ(main.styles, added(c.styles));
    EXPECT_EQ(main.elements, added(c.elements));
    EXPECT_TRUE(main.DataHasChanged);

    // Undo must restore the exact text from before.
    ASSERT_TRUE(app.user.chooseMenuItem("EditUndo"));
    EXPECT_EQ(shown.editor->Text(), before);

    // Again, then kept: saved and opened anew, the page holds the markup and its names.
    shown = showAndSelect(main, c.body);
    if (c.answers) c.answers(app);
    ASSERT_TRUE(run(app, c.command));
    ASSERT_TRUE(app.user.chooseMenuItem("FileSave"));
    // Saving clears the changed mark that the insertion set.
    EXPECT_FALSE(main.DataHasChanged);
    app.user.openDocument(site.about);
    EXPECT_EQ((c.body ? main.Body : main.Head).Text(), after);
    EXPECT_EQ(main.javascript, added(c.functions));
    EXPECT_EQ(main.styles, added(c.styles));
    EXPECT_EQ(main.elements, added(c.elements));
    EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
  }
}

// A command meant only for the other view, or any command while the library is shown, must report
// that it cannot run and leave both texts and the changed mark as they were.
TEST(InsertCommands, CommandsOfTheOtherViewAndOfTheLibraryViewDoNothing) {
  TestApp app(false);
  openPlainPage(app);
  MainWindow& main = MainWindow::get();
  const std::string head = main.Head.Text(), body = main.Body.Text();
  // Tries every case the filter accepts, then checks that neither view's text changed and that the
  // page is not marked changed.
  auto nothingRuns = [&](const std::string& view, auto&& applies) {
    for (const Case& c : cases()) {
      if (!applies(c)) continue;
      SCOPED_TRACE(c.command + " in the " + view);
      EXPECT_FALSE(run(app, c.command));
    }
    EXPECT_EQ(main.Head.Text(), head);
    EXPECT_EQ(main.Body.Text(), body);
    EXPECT_FALSE(main.DataHasChanged);
  };
  // The commands of both views (Comment, Script, the skeletons, the style button) run in either.
  auto inBoth = [](const std::string& command) {
    // True when the command has both a body case and a head case. HTMLComment has both and is
    // skipped, while HTMLParagraph has only a body case, so it must fail in the head view.
    for (const Case& other : cases())
      if (other.command == command && other.body) {
        for (const Case& head : cases())
          if (head.command == command && !head.body) return true;
      }
    return false;
  };
  nothingRuns("head view", [&](const Case& c) { return c.body && !inBoth(c.command); });
  main.BodyButton.userClick();
  nothingRuns("body view", [&](const Case& c) { return !c.body && !inBoth(c.command); });
  // Selecting the library's first row shows the library view, where the filter accepts every case.
  main.Library.userSelectRow(0);
  nothingRuns("library view", [](const Case&) { return true; });
}

// Each prompt command is run twice. The first time, something is typed and then cancelled; the
// second time, OK is pushed with the field empty, and the field must not carry the earlier typing.
TEST(InsertCommands, CancelOrAnEmptyAnswerInsertsNothingAndEveryPromptStartsAfresh) {
  TestApp app(false);
  openPlainPage(app);
  MainWindow& main = MainWindow::get();
  main.BodyButton.userClick();
  const std::string body = main.Body.Text();
  for (const char* command : {"HTMLAnchor", "HTMLLink", "ContentLayer", "ContentMap", "ContentMapArea", "FormsForm",
                              "FormsTextArea", "FormsRadio", "FormsCheckBox", "FormsSelector", "FormsOption"}) {
    SCOPED_TRACE(command);
    app.user.willAnswer<AskDialog>([](AskDialog& d) {
      d.EditField1.userType("left over");
      d.CancelButton.userPush();
    });
    ASSERT_TRUE(run(app, command));
    // The next prompt shows an empty field again; OK with it empty is a refusal.
    app.user.willAnswer<AskDialog>([](AskDialog& d) {
      EXPECT_EQ(d.EditField1.Text(), "");
      d.OKButton.userPush();
    });
    ASSERT_TRUE(run(app, command));
  }
  // The field sheet with a size but no name. OK still gives Cancel, because the name is what
  // counts.
  app.user.willAnswer<FieldDialog>([](FieldDialog& d) {
    d.fieldSize.userType("30");
    d.OKButton.userPush();
  });
  ASSERT_TRUE(run(app, "FormsField"));
  // A button sheet left empty is refused in the same way.
  app.user.willAnswer<ButtonDialog>([](ButtonDialog& d) { d.OKButton.userPush(); });
  ASSERT_TRUE(run(app, "FormsButton"));
  app.user.willAnswer<TableDialog>([](TableDialog& d) {
    d.colCount.userType("2");
    d.rowCount.userType("2");
    d.PushButton2.userPush();
  });
  ASSERT_TRUE(run(app, "HTMLTable"));
  // After all the refusals, no text, no name and no changed mark remain, and every dialog has
  // gone.
  EXPECT_EQ(main.Body.Text(), body);
  EXPECT_EQ(main.elements, Names{""});
  EXPECT_EQ(main.javascript, Names{""});
  EXPECT_EQ(main.styles, Names{""});
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_FALSE(fw::liveWindow<AskDialog>());
  EXPECT_FALSE(fw::liveWindow<FieldDialog>());
  EXPECT_FALSE(fw::liveWindow<ButtonDialog>());
  EXPECT_FALSE(fw::liveWindow<TableDialog>());
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

// Without a selection, the anchor's answer serves as both its name and its text.
TEST(InsertCommands, AnchorWithoutSelectionUsesTheAnswerTwiceAndNamesAreRecordedOnce) {
  TestApp app(false);
  openPlainPage(app);
  MainWindow& main = MainWindow::get();
  main.BodyButton.userClick();
  // Places the caret just after "<body>", at offset 6.
  main.Body.userMouseDown(1, 1, 6);
  willAnswerPrompt(app, "Enter a name for this anchor:", "top");
  ASSERT_TRUE(run(app, "HTMLAnchor"));
  EXPECT_EQ(main.Body.Text(), "<body><a name=\"top\">top</a>hello world</body>");
  // A second form records its own name but not submitClicked again; a name of spaces only is no name.
  for (const char* form : {"one", "two", "   "}) {
    willAnswerPrompt(app, "Enter a name for this form:", form);
    ASSERT_TRUE(run(app, "FormsForm"));
  }
  EXPECT_EQ(main.elements, (Names{"", "one", "two"}));
  EXPECT_EQ(main.javascript, (Names{"", "submitClicked"}));
  EXPECT_NE(main.Body.Text().find("<form name=\"\" method"), std::string::npos);
  // A layer named like a style already listed, in another letter case, adds no second entry.
  willAnswerPrompt(app, "Enter a name for this layer:", "Box");
  ASSERT_TRUE(run(app, "ContentLayer"));
  willAnswerPrompt(app, "Enter a name for this layer:", "BOX");
  ASSERT_TRUE(run(app, "ContentLayer"));
  EXPECT_EQ(main.styles, (Names{"", "Box"}));
}

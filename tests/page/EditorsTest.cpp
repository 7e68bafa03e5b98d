// The head and body editors: what marks the page changed, the one-level undo in each editor and
// after a view switch, the contextual click, and Select All.
#include <gtest/gtest.h>

#include "page/FindDialog.h"
#include "page/PageFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

// A page open from a site: head "<title>About</title>", body "<body>abc".
MainWindow& openAbout(TestApp& app) {
  const Site site = startWithSite(app, "<title>About</title></head>\r<body>abc");
  app.user.openDocument(site.about);
  return MainWindow::get();
}

}  // namespace

TEST(Editors, EveryChangeOfEitherTextMarksThePageChanged) {
  struct Change {
    const char* what;
    std::function<void(MainWindow&)> make;
    bool undoable;  // the editor had been clicked, so Undo has its text to put back
  };
  const Change changes[] = {
      {"typing in the head", [](MainWindow& m) { typeAt(m.Head, 0, "x"); }, true},
      {"typing in the body",
       [](MainWindow& m) {
         m.BodyButton.userClick();
         typeAt(m.Body, 0, "x");
       },
       true},
      {"a drop on the body",
       [](MainWindow& m) {
         m.BodyButton.userClick();
         m.Body.userDropText("<b>", 2);
       },
       false},
      {"an insertion by code", [](MainWindow& m) { fw::userEvent([&] { m.Body.SetSelText("<br>"); }); }, false},
      {"a text that is what was saved",
       [](MainWindow& m) {
         typeAt(m.Head, 0, "x");
         fw::userEvent([&] { m.DataHasChanged = false; });
         m.Head.userSelect(0, 1);
         m.Head.userType("");
       },
       true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    MainWindow& main = openAbout(app);
    ASSERT_FALSE(main.DataHasChanged);
    c.make(main);
    EXPECT_TRUE(main.DataHasChanged);
    EXPECT_TRUE(app.user.isEnabled("FileSave"));
    EXPECT_EQ(app.user.isEnabled("EditUndo"), c.undoable);
  }
}

TEST(Editors, UndoInTheHeadPutsBackTheTextOfTheClick) {
  TestApp app(false);
  MainWindow& main = openAbout(app);
  typeAt(main.Head, 7, "abc");
  ASSERT_EQ(main.Head.Text(), "<title>abcAbout</title></head>");
  app.user.pressShortcut("Cmd+Z");
  EXPECT_EQ(main.Head.Text(), "<title>About</title></head>");
  EXPECT_EQ(main.Head.SelStart(), 7);
  EXPECT_EQ(main.Head.SelLength(), 0);
  EXPECT_FALSE(app.user.isEnabled("EditUndo"));
  EXPECT_TRUE(main.DataHasChanged);

  // The snapshot stays: typing again and undoing comes back to the same text.
  main.Head.userType("zz");
  app.user.chooseMenuItem("EditUndo");
  EXPECT_EQ(main.Head.Text(), "<title>About</title></head>");
}

TEST(Editors, UndoInTheBodyTakesBackOnlyWhatWasTypedSinceTheLastClick) {
  TestApp app(false);
  MainWindow& main = openAbout(app);
  main.BodyButton.userClick();
  typeAt(main.Body, 6, "1");
  typeAt(main.Body, 9, "2");
  ASSERT_EQ(main.Body.Text(), "<body>1ab2c");
  app.user.chooseMenuItem("EditUndo");
  EXPECT_EQ(main.Body.Text(), "<body>1abc");
  // The caret from before the first typing, not the place of the second click.
  EXPECT_EQ(main.Body.SelStart(), 6);

  // A caret remembered past the end of the restored text stands at its end.
  typeAt(main.Body, 10, "xyz");
  main.Body.userSelect(0, 13);
  main.Body.userType("");
  main.Body.userMouseDown(1, 1, 0);
  app.user.chooseMenuItem("EditUndo");
  EXPECT_EQ(main.Body.Text(), "");
  EXPECT_EQ(main.Body.SelStart(), 0);
}

TEST(Editors, UndoAfterAClickPutsItsTextBackWhateverTheChangeWas) {
  // The click's snapshot shares the page's text until the first change, of whatever kind.
  struct Change {
    const char* what;
    std::function<void(TestApp&, MainWindow&)> make;
  };
  const Change changes[] = {
      {"typing", [](TestApp&, MainWindow& m) { m.Body.userType("x"); }},
      {"a menu insert", [](TestApp& app, MainWindow&) { app.user.chooseMenuItem("HTMLBreak"); }},
      {"a drop", [](TestApp&, MainWindow& m) { m.Body.userDropText("<b>", 2); }},
      {"a replace",
       [](TestApp& app, MainWindow&) {
         app.user.chooseMenuItem("EditFind");
         FindDialog& find = *fw::liveWindow<FindDialog>();
         find.EditField1.userType("abc");
         find.EditField2.userType("xyz");
         find.OKButton.userPush();
         app.user.willAcknowledgeMessage();  // the next one, after the replacement
         find.ReplaceButton.userPush();
         find.Close();
       }},
      {"code", [](TestApp&, MainWindow& m) { fw::userEvent([&] { m.Body.SetSelText("<br>"); }); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    MainWindow& main = openAbout(app);
    main.BodyButton.userClick();
    main.Body.userMouseDown(1, 1, 3);
    const std::string clicked = main.Body.Text();
    c.make(app, main);
    ASSERT_NE(main.Body.Text(), clicked);
    app.user.chooseMenuItem("EditUndo");
    EXPECT_EQ(main.Body.Text(), clicked);
  }
}

TEST(Editors, AGotFocusWhileAnEditIsPendingEndsUndoUntilTheNextEdit) {
  TestApp app(false);
  MainWindow& main = openAbout(app);
  typeAt(main.Head, 0, "a");
  main.Filename.userFocus();
  main.Head.userFocus();
  EXPECT_FALSE(app.user.isEnabled("EditUndo"));
  // The next edit's undo goes back to the older snapshot, from before "a".
  main.Head.userType("b");
  app.user.chooseMenuItem("EditUndo");
  EXPECT_EQ(main.Head.Text(), "<title>About</title></head>");
  EXPECT_EQ(main.theFocus, "Head");
}

TEST(Editors, AfterAViewSwitchUndoOnlyTakesBackWhatTheShownEditorHad) {
  TestApp app(false);
  MainWindow& main = openAbout(app);
  typeAt(main.Head, 0, "h");
  main.BodyButton.userClick();
  EXPECT_FALSE(app.user.isEnabled("EditUndo"));

  // An insertion before any click in the body: there is no snapshot of the body to go back to, and
  // the head's text must not land in it, so Undo stays off rather than be on for nothing.
  fw::userEvent([&] { main.Body.SetSelText("<p>"); });
  EXPECT_FALSE(app.user.isEnabled("EditUndo"));
  asEvent(app, [&] { main._EditUndo_Action(); });
  EXPECT_EQ(main.Body.Text(), "<p><body>abc");
  EXPECT_EQ(main.Head.Text(), "h<title>About</title></head>");

  // Back in the head view, the same: the snapshot taken there went with the switch.
  main.HeadButton.userClick();
  fw::userEvent([&] { main.Head.SetSelText("x"); });  // at the caret, after the "h"
  EXPECT_FALSE(app.user.isEnabled("EditUndo"));
  EXPECT_EQ(main.Head.Text(), "hx<title>About</title></head>");

  // Once the shown editor has been clicked, undo works again.
  typeAt(main.Head, 0, "y");
  app.user.chooseMenuItem("EditUndo");
  EXPECT_EQ(main.Head.Text(), "hx<title>About</title></head>");
}

TEST(Editors, UndoIsOnOnlyWhileItCanPutTheFocusedEditorBack) {
  TestApp app(false);
  MainWindow& main = openAbout(app);
  typeAt(main.Head, 0, "h");
  ASSERT_TRUE(app.user.isEnabled("EditUndo"));
  // The project list takes the focus: Undo would act on it, and has nothing of it to put back.
  main.Library.userFocus();
  EXPECT_EQ(main.theFocus, "Library");
  EXPECT_FALSE(app.user.isEnabled("EditUndo"));
}

TEST(Editors, AContextualClickOpensTheMenuAndLeavesTheSelection) {
  TestApp app(false);
  MainWindow& main = openAbout(app);
  main.Head.userMouseDown(1, 1, 0);
  main.Head.userSelect(1, 5);
  main.Head.userType("T");  // an edit pending, its snapshot from the first click
  main.Head.userSelect(0, 2);
  app.user.willDismissContextualMenu();
  EXPECT_TRUE(main.Head.userMouseDown(1, 1, 9, true));
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_EQ(app.user.contextualMenus.size(), 1u);
  EXPECT_EQ(main.Head.SelStart(), 0);
  EXPECT_EQ(main.Head.SelLength(), 2);
  // It took no snapshot: undo goes back to the text of the ordinary click.
  app.user.chooseMenuItem("EditUndo");
  EXPECT_EQ(main.Head.Text(), "<title>About</title></head>");
  EXPECT_EQ(main.Head.SelStart(), 1);
}

TEST(Editors, SelectAllSelectsTheWholeTextOfTheEditorShown) {
  TestApp app(false);
  MainWindow& main = openAbout(app);
  main.Body.userSelect(1, 1);
  app.application().boundary([&] { main.SetFocus(); });
  app.user.pressShortcut("Cmd+A");
  EXPECT_EQ(main.Head.SelStart(), 0);
  EXPECT_EQ(main.Head.SelLength(), 27);  // characters, "</head>" included
  EXPECT_EQ(main.Body.SelStart(), 1);     // the hidden editor keeps its own
  EXPECT_EQ(main.Body.SelLength(), 1);
  EXPECT_FALSE(main.Head.HasFocus());     // and the focus stays where it was

  main.BodyButton.userClick();
  app.user.chooseMenuItem("EditSelectAll");
  EXPECT_EQ(main.Body.SelStart(), 0);
  EXPECT_EQ(main.Body.SelLength(), 9);
  EXPECT_FALSE(main.DataHasChanged);
}

// Preview: the button colours, saves and then opens the page's file; the menu command only saves and
// opens a page that has a file; a page that is not saved is never opened.
#include <gtest/gtest.h>

#include "page/PageFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

using Paths = std::vector<std::string>;

// Opens the site's index page and clicks BodyButton, so later typing goes into Body rather than
// Head; returns the window that MainWindow::get() yields.
MainWindow& openIndex(TestApp& app, const Site& site) {
  app.user.openDocument(site.index);
  MainWindow& main = MainWindow::get();
  main.BodyButton.userClick();
  return main;
}

}  // namespace

TEST(Preview, TheButtonColoursAndSavesThePageThenOpensItsFile) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = openIndex(app, site);
  // Typing at offset 0 puts "<i>" at the very start of Body. The saved file below shows it right
  // after the comment block and before "<body>", so the file is the head, then the block, then the
  // body text.
  typeAt(main.Body, 0, "<i>");
  // The colour letters are read before the click so the check after the click shows that the
  // button itself changed them.
  EXPECT_EQ(colourLetters(main.Body).substr(0, 4), "bbbk");

  main.Canvas1.userClick();
  // Lines in the saved page are separated by carriage returns. The block between head and body
  // lists, under Functions, Styles and Objects, the page's entries "go", ".nav" and "menu".
  EXPECT_EQ(readFile(site.index), "<html><head><title>Shop</title></head>\r<!--\rFunctions\rgo\rStyles\r.nav\rObjects\r"
                                  "menu\r-->\r<i><body>\r<p>Hi</p>\r</body></html>");
  // launched records each path handed to the desktop's opener. A single entry means the page was
  // opened once, after it was written.
  EXPECT_EQ(app.user.launched, Paths{site.index.string()});
  EXPECT_EQ(colourLetters(main.Body).substr(0, 4), "kkkk");
  EXPECT_FALSE(main.DataHasChanged);

  // Nothing edited: the file is written again all the same, once the person agrees to replace what
  // another program wrote meanwhile.
  app.temp.write("site/index.html", "changed on disk");
  // The changed-on-disk question is scripted before the click. Answering true lets the save write
  // over "changed on disk".
  willAnswerChangedOnDisk(app, true);
  main.Canvas1.userClick();
  // The file starts with "<html>" again, so the editor's text replaced the foreign text.
  EXPECT_EQ(readFile(site.index).substr(0, 6), "<html>");
  // A second entry shows the page is opened on every click, even with nothing edited.
  EXPECT_EQ(app.user.launched.size(), 2u);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Preview, TheMenuCommandSavesAndOpensWithoutColouring) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = openIndex(app, site);
  typeAt(main.Body, 0, "<u>");
  // Cmd+R stands for the menu command here, and it saves and launches like the button.
  app.user.pressShortcut("Cmd+R");
  // find gives the index of "-->\r", the end of the comment block. Adding 4 skips those four
  // characters, so the next 9 must be the typed "<u>" followed by "<body>".
  EXPECT_EQ(readFile(site.index).substr(readFile(site.index).find("-->\r") + 4, 9), "<u><body>");
  EXPECT_EQ(app.user.launched, Paths{site.index.string()});
  // The letters are the same as before the command, so the menu command leaves the colouring
  // alone.
  EXPECT_EQ(colourLetters(main.Body).substr(0, 4), "bbbk");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Preview, ANewPageIsOpenedOnlyOnceTheButtonHasSavedIt) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  app.user.chooseMenuItem("FileNew");

  // The menu command leaves a page without a file alone.
  app.user.chooseMenuItem("WindowPreviewwithBrowser");
  // No file dialog was recorded, so the menu command did not try to save the untitled page.
  EXPECT_TRUE(app.user.fileDialogs.empty());

  // The save dialog cancelled: nothing written, nothing opened, nothing said.
  typeAt(main.Head, 0, "x");
  app.user.willCancelFileDialog();
  main.Canvas1.userClick();
  // With the dialog cancelled, the page still has no file and still counts as changed.
  EXPECT_TRUE(main.currentFile.isNil());
  EXPECT_TRUE(main.DataHasChanged);

  const auto file = site.folder / "new.html";
  app.user.willSaveAs(file);
  // The handler runs while the Get Info sheet is up. Finding launched empty there shows the opener
  // is called only once the sheet is done.
  app.user.willAnswer<FileInfo>([&](FileInfo& f) {
    EXPECT_TRUE(app.user.launched.empty());  // opened after the sheet, not before
    f.UpdateBtn.userPush();
  });
  main.Canvas1.userClick();
  EXPECT_EQ(app.user.launched, Paths{file.string()});
  // The typed "x" leads the written file.
  EXPECT_EQ(readFile(file).substr(0, 1), "x");
  EXPECT_TRUE(app.user.messages.empty());
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Preview, WhatTheDesktopCannotOpenIsNamedInANotice) {
  struct Case {
    const char* what;
    std::function<void(TestApp&, const Site&)> run;
    std::string headline;
  };
  const Case cases[] = {
      {"preview", [](TestApp& app, const Site& site) { openIndex(app, site).Canvas1.userClick(); },
       "“index.html” could not be shown in a web browser."},
      {"movie",
       [](TestApp& app, const Site&) { app.user.openDocument(app.temp.write("site/clip.mov", "")); },
       "“clip.mov” could not be opened."},
      {"reference page", [](TestApp&, const Site&) { MainWindow::get().BevelButton1.userChooseRow(2); },
       "The page https://www.htmlhelp.com/reference/css/ could not be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    const Site site = startWithSite(app);
    // With launchSucceeds false, the launch fails and the notice's second line carries
    // launchFailure. Each case starts from its own TestApp, so one case's failure cannot reach the
    // next.
    app.user.launchSucceeds = false;
    app.user.willAnswer<HelpMessage>([&](HelpMessage& m) {
      EXPECT_EQ(m.StaticText1.Text(), c.headline);
      EXPECT_EQ(m.StaticText2.Text(), app.user.launchFailure);
      m.OKButton.userPush();
    });
    c.run(app, site);
    EXPECT_TRUE(app.user.scriptDone());
  }
}

// The desktop's opener may fail after the command has gone on (it ran a while before giving up).
TEST(Preview, AFailureTheDesktopReportsLateIsNamedInANotice) {
  TestApp app(false);
  const Site site = startWithSite(app);
  std::vector<std::string> headlines;
  for (const std::string target : {site.index.string(), std::string("https://www.htmlhelp.com/")}) {
    // The handler is scripted again on each pass, because each one answers exactly one notice.
    app.user.willAnswer<HelpMessage>([&](HelpMessage& m) {
      headlines.push_back(m.StaticText1.Text());
      EXPECT_EQ(m.StaticText2.Text(), "No program to open it with was found.");
      m.OKButton.userPush();
    });
    // userOpenFailed is called directly, as the desktop would report it later, and processEvents
    // then lets the notice appear.
    fw::Application::current()->userOpenFailed(target, "No program to open it with was found.");
    app.user.processEvents();
  }
  // A path is named by its file name alone, while an address is named whole.
  EXPECT_EQ(headlines, (std::vector<std::string>{"“index.html” could not be opened.",
                                                 "“https://www.htmlhelp.com/” could not be opened."}));
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Preview, WithTheListsShownTheButtonSaysNoPageIsOpen) {
  // The default TestApp starts with the library lists shown and no page open.
  TestApp app;
  MainWindow& main = MainWindow::get();
  app.user.willAnswer<HelpMessage>([](HelpMessage& m) {
    EXPECT_EQ(m.StaticText1.Text(), "A web page is not currently open.");
    EXPECT_EQ(m.StaticText2.Text(), "To view a web page, please open it's HTML first.");
    // The notice offers only OK.
    EXPECT_FALSE(m.CancelButton.Visible());
    m.OKButton.userPush();
  });
  main.Canvas1.userClick();
  // The menu item is disabled in this state, so only the button reaches the notice.
  EXPECT_FALSE(app.user.isEnabled("WindowPreviewwithBrowser"));
  EXPECT_TRUE(app.user.launched.empty());
  EXPECT_TRUE(app.user.fileDialogs.empty());
  EXPECT_EQ(fw::liveWindow<HelpMessage>(), nullptr);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Preview, APageThatCannotBeSavedIsToldAndNotOpened) {
  struct Command {
    const char* what;
    std::function<void(TestApp&, MainWindow&)> run;
  };
  const Command commands[] = {
      {"the button", [](TestApp&, MainWindow& m) { m.Canvas1.userClick(); }},
      {"the menu", [](TestApp& a, MainWindow&) { a.user.chooseMenuItem("WindowPreviewwithBrowser"); }},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    const Site site = startWithSite(app);
    MainWindow& main = openIndex(app, site);
    // Mac OS Roman cannot hold "→", so the edit below makes every save refuse.
    main.saveTextEncoding = &fw::Encodings::MacRoman();
    typeAt(main.Body, 0, "→");
    std::string said;
    // willAcknowledgeNotice stores the notice's text in said.
    willAcknowledgeNotice(app, &said);
    c.run(app, main);
    // find is used because said may hold more than this sentence.
    EXPECT_NE(said.find("“index.html” was not saved."), std::string::npos) << said;
    // The file on disk is the page as it was: opening it would show what the person did not write.
    EXPECT_TRUE(app.user.launched.empty());
    // The file still equals kShopPage, the content it had before the edit.
    EXPECT_EQ(readFile(site.index), kShopPage);
    EXPECT_TRUE(main.DataHasChanged);
    EXPECT_TRUE(app.user.scriptDone());
  }
}

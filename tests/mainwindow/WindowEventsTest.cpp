// The main window's open, resize and close steps, and a second main window after a close.
#include <gtest/gtest.h>

#include "app/AskDialog.h"
#include "library/FileInfo.h"
#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "library/LibraryFiles.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Runs the main window through its open, resize and close steps, usually writing a library file
// between constructing TestApp with false and calling start. The open step reads that file into
// the Library and LibraryItems lists, the window size, the two encodings and the fonts of the list
// and editor controls. Resize lays out the lists and panes from the window size and the record
// list's top. Close asks about an unsaved page through AskDialog, writes the library when
// libraryHasChanged is set, and asks again when that write fails. Scripted answers are queued with
// willAnswer and given in order, and scriptDone is expected true once all have been used.
const std::string kShop =
    "Shop\r"
    "Blog\r"
    "LibraryItems\tMonaco\t11\tCourier\t14\t900\t500\tmacintosh\twindows-1252\r"
    "index.html\tShop\ttext/html\t/site/index.html\tfront page\r"
    "logo.gif\tShop\timage/gif\t/site/logo.gif\t\r"
    "post.php\tBlog\ttext/php\t/blog/post.php\t\r";

}  // namespace

// kShop holds two project rows, a settings line (Monaco 11 for the lists, Courier 14 for the
// editors, a 900 by 500 window, then the two encodings), and three records, the first with a note
// as its fifth field.
TEST(OpenStep, ReadsTheLibraryAppliesItsFontsAndShowsTheWholeLibrary) {
  TestApp app(false);
  writeLibrary(app, kShop);
  app.start();
  MainWindow& main = MainWindow::get();

  // The stored size replaces the one chosen by the screen.
  EXPECT_EQ(main.Width(), 900);
  EXPECT_EQ(main.Height(), 500);
  // windowSettings keeps the size as width, tab, height: the same two fields the library line
  // stores.
  EXPECT_EQ(main.windowSettings, "900\t500");
  EXPECT_FALSE(main.libraryHasChanged);
  EXPECT_EQ(main.openTextEncoding, &fw::Encodings::MacRoman());
  EXPECT_EQ(main.saveTextEncoding, &fw::Encodings::WindowsLatin1());

  // Library row 0 is the whole library, followed by each project row in file order, so two
  // projects give 3 rows.
  ASSERT_EQ(main.Library.ListCount(), 3);
  EXPECT_EQ(main.Library.List(1), "Shop");
  EXPECT_EQ(main.Library.List(2), "Blog");
  // With row 0 selected, every record of every project is listed, here 3.
  ASSERT_EQ(main.LibraryItems.ListCount(), 3);
  EXPECT_EQ(main.LibraryItems.rowCells(0),
            (std::vector<std::string>{"index.html", "Shop", "text/html", "/site/index.html", "front page"}));

  // All seven list-side controls take the stored list font and size, and Head and Body take the
  // editor font and size.
  for (fw::Control* c : std::initializer_list<fw::Control*>{&main.Library, &main.LibraryItems, &main.ProjectList,
                                                            &main.Pages, &main.Images, &main.StaticText1,
                                                            &main.Filename}) {
    EXPECT_EQ(c->TextFont(), "Monaco") << c->Name();
    EXPECT_EQ(c->TextSize(), 11) << c->Name();
  }
  for (fw::TextArea* editor : {&main.Head, &main.Body}) {
    EXPECT_EQ(editor->TextFont(), "Courier");
    EXPECT_EQ(editor->TextSize(), 14);
  }
  // The drawer, built by this step, takes the list font as its lists open.
  PartsDrawer* drawer = fw::liveWindow<PartsDrawer>();
  ASSERT_NE(drawer, nullptr);
  EXPECT_FALSE(drawer->Visible());
  EXPECT_EQ(drawer->Clips.TextFont(), "Monaco");
  EXPECT_EQ(drawer->Images.TextSize(), 11);

  // "Library" selected: the whole library in the list view, nothing of a page.
  EXPECT_EQ(main.Library.ListIndex(), 0);
  EXPECT_TRUE(main.LibraryItems.Visible());
  EXPECT_FALSE(main.ProjectList.Visible());
  EXPECT_FALSE(main.Head.Visible());
  EXPECT_FALSE(main.Body.Visible());
  // With no page open the status text prompts for a choice, and the head and function buttons stay
  // off.
  EXPECT_EQ(main.Filename.Text(), "Select a project or a file.");
  EXPECT_EQ(main.StaticText1.Text(), "");
  EXPECT_FALSE(main.HeadButton.Enabled());
  EXPECT_FALSE(main.FunctionButton.Enabled());
  EXPECT_EQ(drawer->PartsSelect.Text(), "Clips");
  EXPECT_TRUE(app.user.messages.empty());
}

TEST(OpenStep, WithoutALibraryFileKeepsTheDefaultsAndCountsAsChanged) {
  // A screen of 800 gives the designed width of 640, and one of 801 gives a width of 800; the
  // height is 441 either way.
  for (auto [screen, width] : {std::pair{800, 640}, {801, 800}}) {
    TestApp app(false);
    app.user.screen = screen;
    app.start();
    MainWindow& main = MainWindow::get();
    EXPECT_EQ(main.Width(), width) << screen;
    EXPECT_EQ(main.Height(), 441);
    EXPECT_EQ(main.openTextEncoding, &fw::Encodings::SystemDefault());
    EXPECT_EQ(main.saveTextEncoding, &fw::Encodings::SystemDefault());
    // A missing file counts as a changed library, so the first close writes one; no file may exist
    // yet after start.
    EXPECT_TRUE(main.libraryHasChanged);
    EXPECT_EQ(main.Library.ListCount(), 1);
    EXPECT_EQ(main.LibraryItems.ListCount(), 0);
    EXPECT_EQ(main.Library.TextFont(), "Helvetica");
    EXPECT_EQ(main.Head.TextSize(), 13);
    EXPECT_FALSE(std::filesystem::exists(libraryPath(app)));
  }
}

TEST(ResizeStep, LaysOutTheListsAndPanesInBothModes) {
  TestApp app(false);
  app.user.screen = 800;  // the window opens at its designed size
  app.start();
  MainWindow& main = MainWindow::get();
  ASSERT_EQ(main.Width(), 640);

  struct Case {
    const char* mode;
    int width, height;
    int top, listHeight, paneWidth, imagesLeft;
    bool panes;
  };
  // The cases show the layout rules. List mode puts the lists' top at 58 and browser mode at 206.
  // List height grows one for one with window height (331 at 441, 390 at 500). Pane width grows by
  // half the width gained (232 at 640, 232 + 192 = 424 at 1024, 232 + 80 = 312 at 800).
  // Images.Left is always the pane width plus 150.
  for (const Case& c : {Case{"list", 640, 441, 58, 331, 232, 382, false},
                        Case{"browser", 640, 441, 206, 186, 232, 382, true},
                        Case{"browser", 1024, 650, 206, 395, 424, 574, true},
                        Case{"list", 800, 500, 58, 390, 312, 462, false}}) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.width));
    // Setting the record list's top is how each case picks the mode the resize step sees.
    main.LibraryItems.SetTop(std::string(c.mode) == "browser" ? 206 : 58);
    main.userResize(c.width, c.height);
    for (fw::ListBox* list : {&main.LibraryItems, &main.ProjectList}) {
      EXPECT_EQ(list->Top(), c.top);
      EXPECT_EQ(list->Height(), c.listHeight);
    }
    EXPECT_EQ(main.Pages.Width(), c.paneWidth);
    EXPECT_EQ(main.Images.Left(), c.imagesLeft);
    EXPECT_EQ(main.Images.Width(), c.paneWidth);
    EXPECT_EQ(main.Pages.Visible(), c.panes);
    EXPECT_EQ(main.Images.Visible(), c.panes);
    EXPECT_EQ(main.theFocus, "LibraryItems");  // the visible record list takes the focus
  }

  // The limits of the design hold, and the locked controls follow.
  main.LibraryItems.SetTop(58);
  // 2000 by 100 is held to 1024 by 441. Controls locked to the right edge move by the 384 gained
  // over 640, while BevelButton1 and the Library list keep their left and width.
  main.userResize(2000, 100);
  EXPECT_EQ(main.Width(), 1024);
  EXPECT_EQ(main.Height(), 441);
  EXPECT_EQ(main.BreakTag.Left(), 508 + 384);
  EXPECT_EQ(main.BreakTag.Top(), 401);
  EXPECT_EQ(main.BevelButton1.Left(), 20);
  EXPECT_EQ(main.PushButton1.Left(), 551 + 384);
  EXPECT_EQ(main.Library.Width(), 113);
}

TEST(ResizeStep, GivesTheFocusToTheProjectListWhenAProjectIsSelected) {
  TestApp app(false);
  writeLibrary(app, kShop);
  app.start();
  MainWindow& main = MainWindow::get();
  main.Library.userSelectRow(1);
  ASSERT_TRUE(main.ProjectList.Visible());
  main.Library.userFocus();
  ASSERT_EQ(main.theFocus, "Library");
  // With a project selected, the project list is the visible record list, so resize moves the
  // focus to it even from Library.
  main.userResize(900, 600);
  EXPECT_EQ(main.theFocus, "ProjectList");
  EXPECT_TRUE(main.ProjectList.HasFocus());
}

TEST(ResizeStep, WithAnEditorShownLeavesPanesAndFocusAlone) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  app.application().boundary([&] { main.HeadButton.SetValue(true); });
  ASSERT_TRUE(main.Head.Visible());
  main.theFocus = "Head";
  main.LibraryItems.SetTop(206);  // browser mode, as the lists left it
  main.userResize(900, 600);
  EXPECT_FALSE(main.Pages.Visible());
  EXPECT_FALSE(main.Images.Visible());
  EXPECT_EQ(main.theFocus, "Head");
  // The list still follows the height while an editor shows: a top of 206 plus 345 leaves 49 below
  // on a 600-high window, the same margin as in the browser cases.
  EXPECT_EQ(main.LibraryItems.Height(), 490 - 145);
}

TEST(ResizeStep, OnlyANewSizeChangesTheLibrary) {
  TestApp app(false);
  writeLibrary(app, "LibraryItems\tHelvetica\t13\tHelvetica\t13\t700\t500\tUTF-8\tUTF-8\r");
  app.start();
  MainWindow& main = MainWindow::get();
  ASSERT_FALSE(main.libraryHasChanged);

  // Resizing to the size already stored leaves the library unchanged; one pixel wider marks it
  // changed and records the new size.
  main.userResize(700, 500);
  EXPECT_FALSE(main.libraryHasChanged);
  main.userResize(701, 500);
  EXPECT_TRUE(main.libraryHasChanged);
  EXPECT_EQ(main.windowSettings, "701\t500");

  // The first size known is only noted.
  main.windowSettings.clear();
  main.libraryHasChanged = false;
  main.userResize(720, 520);
  EXPECT_EQ(main.windowSettings, "720\t520");
  EXPECT_FALSE(main.libraryHasChanged);
}

TEST(CloseStep, UnsavedPageQuestion) {
  struct Case {
    const char* answer;
    bool closed;
  };
  // Cancel keeps the window and its unsaved state. Don't Save closes without writing the page, but
  // the library is still written.
  for (const Case& c : {Case{"Cancel", false}, Case{"Dont", true}}) {
    SCOPED_TRACE(c.answer);
    TestApp app;
    MainWindow& main = MainWindow::get();
    main.Filename.SetText("untitled");
    main.DataHasChanged = true;
    // The drawer is shown so that its hiding on close can be checked below.
    main.PushButton1.userPush();  // drawer shown
    ASSERT_TRUE(app.user.isEnabled("WindowParts"));
    std::string question;
    app.user.willAnswer<AskDialog>([&](AskDialog& d) {
      question = d.StaticText1.Text();
      EXPECT_FALSE(d.EditField1.Visible());
      EXPECT_TRUE(d.DontSaveButton.Visible());
      EXPECT_EQ(d.OKButton.Caption(), "Save");
      (std::string(c.answer) == "Cancel" ? d.CancelButton : d.DontSaveButton).userPush();
    });
    app.user.chooseMenuItem("FileClose");
    EXPECT_EQ(question, "Save changes before closing the document \"untitled\"?");
    EXPECT_TRUE(app.user.scriptDone());

    const PartsDrawer& drawer = PartsDrawer::get();
    EXPECT_EQ(fw::liveWindow<MainWindow>() == nullptr, c.closed);
    EXPECT_EQ(drawer.Visible(), !c.closed);
    EXPECT_EQ(menuItem("WindowParts").Enabled, !c.closed);
    EXPECT_EQ(menuItem("EditShowBrowser").Enabled, !c.closed);
    // No library file before: the close that goes through writes the first one.
    EXPECT_EQ(std::filesystem::exists(libraryPath(app)), c.closed);
    // A cancelled close leaves both flags set: the page edits and the library are still unwritten.
    if (!c.closed) {
      EXPECT_TRUE(main.DataHasChanged);
      EXPECT_TRUE(main.libraryHasChanged);
    }
  }
}

TEST(CloseStep, WritesTheLibraryOnlyWhenItChanged) {
  // Line ends a rewrite would turn into CR: the file is untouched only if it was not written.
  const std::string lf = "Shop\nLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\n";
  TestApp app(false);
  writeLibrary(app, lf);
  app.start();
  // Nothing changed since start, so the close leaves the LF file exactly as written.
  MainWindow::get().userClose();
  EXPECT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  EXPECT_EQ(readLibrary(app), lf);

  // WindowTessary opens a new main window, which reads the same file.
  app.user.chooseMenuItem("WindowTessary");
  MainWindow::get().libraryHasChanged = true;
  MainWindow::get().userClose();
  // The forced write turns the LF lines into CR lines, with a settings line equal to
  // kFreshSettings.
  EXPECT_EQ(readLibrary(app), "Shop\r" + kFreshSettings);
}

TEST(CloseStep, ASecondMainWindowReadsTheFileAgain) {
  TestApp app(false);
  writeLibrary(app, kShop);
  app.start();
  MainWindow* first = &MainWindow::get();
  first->DataHasChanged = false;
  // Per-window state of the first window; the checks below show it does not reach the second.
  first->javascript.push_back("go");
  first->userClose();
  ASSERT_EQ(fw::liveWindow<MainWindow>(), nullptr);

  // The file is replaced while no main window is open, so the second window's contents can only
  // come from reading it again.
  writeLibrary(app, "Zoo\r" + kFreshSettings + "cat.png\tZoo\timage/png\t/zoo/cat.png\t\r");
  EXPECT_TRUE(app.user.chooseMenuItem("WindowTessary"));
  MainWindow& second = MainWindow::get();
  EXPECT_TRUE(second.Visible());
  ASSERT_EQ(second.Library.ListCount(), 2);
  EXPECT_EQ(second.Library.List(1), "Zoo");
  EXPECT_EQ(second.LibraryItems.ListCount(), 1);
  EXPECT_EQ(second.Width(), 800);
  EXPECT_EQ(second.openTextEncoding, &fw::Encodings::UTF8());
  EXPECT_EQ(second.Library.TextFont(), "Helvetica");
  // A new window starts with one empty script entry and no current file.
  EXPECT_EQ(second.javascript, std::vector<std::string>{""});
  EXPECT_TRUE(second.currentFile.isNil());
}

TEST(CloseStep, AFailedWriteAsksBeforeTheChangesAreLost) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  main.PushButton1.userPush();
  // The application folder is gone: no file can be made there.
  std::filesystem::remove_all(app.appFolder());

  std::string label;
  app.user.willAnswer<AskDialog>([&](AskDialog& d) {
    label = d.StaticText1.Text();
    EXPECT_FALSE(d.EditField1.Visible());
    EXPECT_FALSE(d.DontSaveButton.Visible());
    // After a failed write the question offers Close or Cancel, with no Don't Save and no name
    // field.
    EXPECT_EQ(d.OKButton.Caption(), "Close");
    d.CancelButton.userPush();
  });
  main.userClose();
  EXPECT_NE(label.find("could not save the library"), std::string::npos) << label;
  // The label carries the system's error text for the missing folder.
  EXPECT_NE(label.find("No such file or directory"), std::string::npos) << label;
  EXPECT_NE(label.find("will be lost"), std::string::npos) << label;
  // Cancel keeps the window, the changed flag and the shown drawer, so the close can be tried
  // again.
  ASSERT_EQ(fw::liveWindow<MainWindow>(), &main);
  EXPECT_TRUE(main.libraryHasChanged);
  EXPECT_TRUE(PartsDrawer::get().Visible());

  // Once the folder is back, the next close writes.
  std::filesystem::create_directories(app.appFolder());
  main.userClose();
  EXPECT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  // The default library has no project rows, so the written file is the settings line alone.
  EXPECT_EQ(readLibrary(app), kFreshSettings);
}

// Regression: "Don't Save" counted the edits as saved although the close it answered was cancelled
// after all; a later Quit ended without asking, and the edits on screen were lost.
TEST(CloseStep, AQuitCancelledAfterDontSaveKeepsTheEditsUnsaved) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  main.Filename.SetText("untitled");
  main.Head.SetText("<title>Draft</title>");
  main.DataHasChanged = true;
  main.libraryHasChanged = true;
  std::filesystem::remove_all(app.appFolder());
  // Answers are given in queue order: Don't Save for the page, then Cancel for the library write
  // that fails because the folder is gone.
  app.user.willAnswer<AskDialog>([](AskDialog& d) { d.DontSaveButton.userPush(); });
  app.user.willAnswer<AskDialog>([](AskDialog& d) { d.CancelButton.userPush(); });  // the library was not saved
  app.user.chooseMenuItem("FileQuit");
  ASSERT_EQ(fw::liveWindow<MainWindow>(), &main);
  // Cancelling the close keeps the page marked unsaved, and its edits stay on screen.
  EXPECT_TRUE(main.DataHasChanged);
  EXPECT_EQ(main.Head.Text(), "<title>Draft</title>");

  // With the folder back, Quit asks about the edits again.
  std::filesystem::create_directories(app.appFolder());
  std::string asked;
  app.user.willAnswer<AskDialog>([&](AskDialog& d) {
    asked = d.StaticText1.Text();
    d.DontSaveButton.userPush();
  });
  app.user.chooseMenuItem("FileQuit");
  // Only one answer is queued here, for the page question; the library write then succeeds and
  // Quit closes the window.
  EXPECT_EQ(asked, "Save changes before closing the document \"untitled\"?");
  EXPECT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(CloseStep, ClosingAnywayAfterAFailedWriteLeavesTheOldFileWhole) {
  TestApp app(false);
  // A folder where the file should be can neither be read nor replaced.
  std::filesystem::create_directories(libraryPath(app));
  app.temp.write("app/Tessary Library/keep", "x");
  std::string notice;
  // At start the read failure is only reported, in a notice with OK alone, and the window then
  // opens on the defaults.
  app.user.willAnswer<HelpMessage>([&](HelpMessage& m) {
    notice = m.StaticText1.Text() + " " + m.StaticText2.Text();
    EXPECT_FALSE(m.CancelButton.Visible());
    m.OKButton.userPush();
  });
  app.start();
  EXPECT_NE(notice.find("could not be read"), std::string::npos) << notice;
  EXPECT_NE(notice.find("is a folder"), std::string::npos) << notice;

  MainWindow& main = MainWindow::get();
  EXPECT_EQ(main.Library.ListCount(), 1);
  EXPECT_EQ(main.saveTextEncoding, &fw::Encodings::SystemDefault());
  // Forces a write, so the close meets the folder that stands where the file should be.
  main.libraryHasChanged = true;
  std::string label;
  app.user.willAnswer<AskDialog>([&](AskDialog& d) {
    label = d.StaticText1.Text();
    // OK closes the window even though the library was not written.
    d.OKButton.userPush();
  });
  main.userClose();
  EXPECT_NE(label.find("is a folder"), std::string::npos) << label;
  EXPECT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  // The folder and the file inside it survive the failed write.
  EXPECT_EQ(readFile(libraryPath(app) / "keep"), "x");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(CloseStep, SaveWritesThePageAndACancelledSaveKeepsTheWindow) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  main.Filename.SetText("untitled");
  main.Head.SetText("<title>Café</title>");
  main.Body.SetText("<p>hi</p>");
  main.DataHasChanged = true;
  auto answerSave = [](AskDialog& d) { d.OKButton.userPush(); };

  // The save dialog cancelled: nothing is written and nothing is dropped.
  app.user.willAnswer<AskDialog>(answerSave);
  // The unsaved question is answered Save, and then the file dialog is cancelled.
  app.user.willCancelFileDialog();
  main.userClose();
  ASSERT_EQ(fw::liveWindow<MainWindow>(), &main);
  EXPECT_TRUE(main.DataHasChanged);
  // The save dialog was offered the page's name from Filename.
  EXPECT_EQ(app.user.fileDialogs.back(), "save::untitled");

  const auto page = app.folder("site") / "index.html";
  app.user.willAnswer<AskDialog>(answerSave);
  app.user.willSaveAs(page);
  // A page the library does not know yet is recorded through Get Info before the save is done.
  app.user.willAnswer<FileInfo>([](FileInfo& f) { f.UpdateBtn.userPush(); });
  main.userClose();
  EXPECT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  // The saved page is the head text, then a comment block of Functions, Styles and Objects, then
  // the body, with CR between the parts.
  EXPECT_EQ(readFile(page), "<title>Café</title>\r<!--\rFunctions\rStyles\rObjects\r-->\r<p>hi</p>");
  EXPECT_TRUE(app.user.scriptDone());
}

// Add to Library: the project prompt, the files lying directly in the chosen folder, and the item
// type a file's name gives.
#include <gtest/gtest.h>

#include "app/AskDialog.h"
#include "library/LibraryLists.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Schedules the answer to the next project prompt; the lambda captures the pointers by value, so
// the strings they point to must outlive the menu choice that shows the prompt. It records the
// prompt's text and preset only when asked, expects no Don't Save button, then types the name and
// confirms.
void answerProject(TestApp& app, const std::string& name, std::string* label = nullptr,
                   std::string* preset = nullptr) {
  app.user.willAnswer<AskDialog>([=](AskDialog& d) {
    if (label) *label = d.StaticText1.Text();
    if (preset) *preset = d.EditField1.Text();
    EXPECT_FALSE(d.DontSaveButton.Visible());
    d.EditField1.userType(name);
    d.OKButton.userPush();
  });
}

// Schedules a Cancel for the next project prompt, leaving its field untouched.
void cancelProject(TestApp& app) {
  app.user.willAnswer<AskDialog>([](AskDialog& d) { d.CancelButton.userPush(); });
}

}  // namespace

// The expectations show that each extension is looked for anywhere in the name and without regard
// to case, and that where two match, the later check wins: "notes.txt.html" gives text/plain,
// "intro.mov.js" video/quicktime, and "feed.json" text/js because it holds ".js". ".jpeg" and
// ".qt" match nothing, so those names fall back to "text", as an empty name does.
TEST(AddToLibrary, TheNameGivesTheItemTypeTheLastMatchWinning) {
  TestApp app;
  const MainWindow& main = MainWindow::get();
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html"},       {"INDEX.HTM", "text/html"},         {"run.php", "text/php"},
      {"site.css", "text/css"},          {"menu.js", "text/js"},             {"app.hqx", "binhex"},
      {"read.txt", "text/plain"},        {"photo.jpg", "image/jpeg"},        {"photo.jpeg", "text"},
      {"logo.GIF", "image/gif"},         {"icon.png", "image/png"},          {"clip.mov", "video/quicktime"},
      {"clip.qt", "text"},               {"notes.txt.html", "text/plain"},   {"intro.mov.js", "video/quicktime"},
      {"feed.json", "text/js"},          {"", "text"},                       {"README", "text"},
  };
  for (const auto& [name, type] : cases) EXPECT_EQ(main.filetypeFromDotExtension(name), type) << name;
}

TEST(AddToLibrary, RecordsTheFilesLyingDirectlyInTheFolderUnderTheProjectTyped) {
  // Started late so the library file written below, with one project "Blog", is read at start.
  TestApp app(false);
  writeLibrary(app, "Blog\r" + kFreshSettings);
  app.start();
  const auto site = app.folder("site", {"index.html", "INDEX2.HTM", "photo.jpeg", "clip.qt", "a.gif", ".hidden.html",
                                        "notes.txt", "archive.zip"});
  app.temp.folder("site/sub", {"inner.html"});
  app.temp.folder("site/pages.html");  // a folder, whatever its name
  MainWindow& main = MainWindow::get();

  // Of the eight files, only five are expected as records; the hidden file, notes.txt,
  // archive.zip, the sub-folder's file and the folder named like a page are all left out.
  std::string label, preset;
  app.user.willChooseFolder(site);
  answerProject(app, "Shop", &label, &preset);
  app.user.chooseMenuItem("FileAddtoLibrary");
  // The prompt names the chosen folder and offers that folder's name as the project.
  EXPECT_EQ(label, "Add \"site\" to library project:");
  EXPECT_EQ(preset, "site");

  const std::string at = site.string() + "/";
  // Rows sort by byte, so "INDEX2.HTM" comes before the lowercase names; the fifth column starts
  // empty.
  EXPECT_EQ(rowsOf(main.LibraryItems), (Rows{{"INDEX2.HTM", "Shop", "text/html", at + "INDEX2.HTM", ""},
                                             {"a.gif", "Shop", "image/gif", at + "a.gif", ""},
                                             {"clip.qt", "Shop", "text", at + "clip.qt", ""},
                                             {"index.html", "Shop", "text/html", at + "index.html", ""},
                                             {"photo.jpeg", "Shop", "text", at + "photo.jpeg", ""}}));
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Blog", "Shop"}));
  // Row 0 is "Library" and Blog is 1, so index 2 shows that the new project is selected and its
  // page view shown.
  EXPECT_EQ(main.Library.ListIndex(), 2);
  EXPECT_TRUE(main.ProjectList.Visible());
  EXPECT_FALSE(main.LibraryItems.Visible());
  EXPECT_EQ(columnOf(main.ProjectList), (std::vector<std::string>{"INDEX2.HTM", "index.html"}));
  // Whether a file is a page follows its file type, not the type its name test gave.
  EXPECT_EQ(columnOf(PartsDrawer::get().Images), (std::vector<std::string>{"a.gif", "clip.qt", "photo.jpeg"}));
  EXPECT_TRUE(main.libraryHasChanged);
  expectFileShowsLists(app);

  // The same folder again: every file a second time, under the project chosen in another case.
  app.user.willChooseFolder(site);
  // "SHOP" matches the existing "Shop" without regard to case: no third project, and the new
  // records take the stored spelling.
  answerProject(app, "SHOP");
  app.user.chooseMenuItem("FileAddtoLibrary");
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Blog", "Shop"}));
  // Five records from each add make 10, and two pages from each make 4 in the project list.
  EXPECT_EQ(main.LibraryItems.ListCount(), 10);
  EXPECT_EQ(main.LibraryItems.Cell(9, 1), "Shop");
  EXPECT_EQ(main.ProjectList.ListCount(), 4);
  expectViewsInStep(main);
  expectFileShowsLists(app);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(AddToLibrary, LibraryOrACancelledPromptKeepTheWholeLibrary) {
  // Typing "library" and cancelling the prompt both still add the files, under the "Library" row.
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "Library");
    TestApp app;
    const auto site = app.folder("site", {"index.html", "logo.png"});
    MainWindow& main = MainWindow::get();
    app.user.willChooseFolder(site);
    if (cancel)
      cancelProject(app);
    else
      answerProject(app, "library");
    app.user.chooseMenuItem("FileAddtoLibrary");
    // The records go to the row selected: "Library", which adds no project row.
    EXPECT_EQ(main.Library.ListCount(), 1);
    EXPECT_EQ(main.Library.ListIndex(), 0);
    EXPECT_EQ(columnOf(main.LibraryItems, 1), (std::vector<std::string>{"Library", "Library"}));
    EXPECT_TRUE(main.LibraryItems.Visible());
    EXPECT_EQ(main.ProjectList.ListCount(), 0);
    EXPECT_EQ(PartsDrawer::get().Images.ListCount(), 0);
    expectFileShowsLists(app);
  }
}

// Four answers queue in order: each refused name shows a notice and then the prompt again. TAB and
// line break are refused because the library file separates fields with "\t" and records with
// "\r", as the library text written in these tests shows.
TEST(AddToLibrary, ANameNoProjectCanHaveIsAskedAgain) {
  TestApp app;
  const auto site = app.folder("site", {"index.html"});
  MainWindow& main = MainWindow::get();
  std::vector<std::string> said(3);
  app.user.willChooseFolder(site);
  answerProject(app, "LibraryItems");
  willAcknowledgeNotice(app, &said[0]);
  answerProject(app, "Shop\tFront");
  willAcknowledgeNotice(app, &said[1]);
  answerProject(app, "Shop\rFront");
  willAcknowledgeNotice(app, &said[2]);
  answerProject(app, "Shop");
  app.user.chooseMenuItem("FileAddtoLibrary");
  EXPECT_NE(said[0].find("“LibraryItems” is the name under which the library file keeps its settings"),
            std::string::npos)
      << said[0];
  EXPECT_NE(said[1].find("cannot hold a TAB"), std::string::npos) << said[1];
  EXPECT_NE(said[2].find("cannot hold a line break"), std::string::npos) << said[2];
  EXPECT_EQ(projectsOf(main), std::vector<std::string>{"Shop"});
  EXPECT_EQ(columnOf(main.LibraryItems, 1), std::vector<std::string>{"Shop"});
  EXPECT_TRUE(app.user.scriptDone());
}

// Six files, two kept: the TAB, newline and two non-UTF-8 names are refused and listed in one
// notice.
TEST(AddToLibrary, FilesWhosePathTheLibraryCannotKeepAreNamedTogether) {
  TestApp app;
  // Names are bytes to the system, and need not be UTF-8 text.
  const auto site =
      app.folder("site", {"ok.html", "tab\there.html", "line\nbreak.gif", "caf\xE9.html", "\xFF\xFE.gif", "é.png"});
  MainWindow& main = MainWindow::get();
  std::string said;
  app.user.willChooseFolder(site);
  answerProject(app, "Shop");
  willAcknowledgeNotice(app, &said);
  app.user.chooseMenuItem("FileAddtoLibrary");
  EXPECT_EQ(columnOf(main.LibraryItems), (std::vector<std::string>{"ok.html", "é.png"}));
  EXPECT_NE(said.find("4 files were not added"), std::string::npos) << said;
  // Refused names are shown with visible marks for TAB and line break, and each invalid byte as
  // U+FFFD.
  EXPECT_NE(said.find("tab⇥here.html"), std::string::npos) << said;
  EXPECT_NE(said.find("line↵break.gif"), std::string::npos) << said;
  EXPECT_NE(said.find("not UTF-8 text"), std::string::npos) << said;
  EXPECT_NE(said.find("caf\uFFFD.html"), std::string::npos) << said;
  EXPECT_NE(said.find("\uFFFD\uFFFD.gif"), std::string::npos) << said;
  EXPECT_TRUE(app.user.scriptDone());
  expectFileShowsLists(app);
}

TEST(AddToLibrary, AFolderOfManyRefusedFilesNamesTheFirstFewInTheNotice) {
  TestApp app;
  const auto site = app.folder("site", {"ok.html"});
  // Each call puts one more refused file into the same folder, for 12 in all.
  for (int i = 0; i < 12; ++i) app.folder("site", {"tab\there " + std::to_string(i) + ".html"});
  std::string said;
  app.user.willChooseFolder(site);
  answerProject(app, "Shop");
  willAcknowledgeNotice(app, &said);
  app.user.chooseMenuItem("FileAddtoLibrary");
  EXPECT_NE(said.find("12 files were not added"), std::string::npos) << said;
  // The notice names three files and counts the rest: 12 - 3 = 9 more.
  EXPECT_NE(said.find(".html and 9 more."), std::string::npos) << said;
  size_t named = 0;
  for (size_t at = said.find("tab⇥here"); at != std::string::npos; at = said.find("tab⇥here", at + 1)) ++named;
  EXPECT_EQ(named, 3u) << said;
}

// No prompt is scripted, so scriptDone also shows that nothing else was asked.
TEST(AddToLibrary, ACancelledFolderDialogAddsNothing) {
  TestApp app;
  app.user.willCancelFileDialog();
  app.user.chooseMenuItem("FileAddtoLibrary");
  EXPECT_EQ(MainWindow::get().LibraryItems.ListCount(), 0);
  EXPECT_TRUE(app.user.scriptDone());
}

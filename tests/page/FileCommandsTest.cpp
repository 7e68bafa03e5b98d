// The File menu's New, Open..., New Project... and Add to Library....
#include <gtest/gtest.h>

#include "page/ImageView.h"
#include "page/PageFixtures.h"

using namespace tessary;
using namespace testsupport;

// File > New is chosen from the body view of an open page, with a row added to the parts drawer's
// Tags list, and must reset the editors, the name, the file, the elements and the tags while
// leaving the library's selected row and its item count as opening the page left them.
TEST(FileNew, StartsANewPageInTheHeadViewFromEitherView) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  app.user.openDocument(site.index);
  main.BodyButton.userClick();
  PartsDrawer::get().Tags.AddRow("menu");

  app.user.chooseMenuItem("FileNew");
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_FALSE(main.Body.Visible());
  EXPECT_TRUE(main.HeadButton.Value());
  EXPECT_EQ(main.Filename.Text(), "untitled");
  EXPECT_TRUE(main.currentFile.isNil());
  // After New the elements list holds one empty string, not nothing.
  EXPECT_EQ(main.elements, std::vector<std::string>{""});
  EXPECT_EQ(PartsDrawer::get().Tags.ListCount(), 0);
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_FALSE(app.user.isEnabled("EditUndo"));
  // The library is not touched.
  EXPECT_EQ(main.Library.ListIndex(), 1);
  EXPECT_EQ(main.LibraryItems.ListCount(), 2);
}

// Each case selects in the lists and then chooses Open: either the selected record's page,
// about.html, opens directly, or a file dialog comes up and is answered with index.html, so the
// head text shows which path was taken.
TEST(FileOpen, TakesTheSelectedRecordOfTheListThatLastHadTheFocus) {
  struct Case {
    const char* what;
    std::function<void(MainWindow&)> select;
    bool dialog;
  };
  const Case cases[] = {
      {"a record of the whole library",
       [](MainWindow& m) {
         m.LibraryItems.userFocus();
         m.LibraryItems.userSelectRow(1);
       },
       false},
      {"the whole library, nothing selected", [](MainWindow& m) { m.LibraryItems.userFocus(); }, true},
      {"a record of the project",
       [](MainWindow& m) {
         m.Library.userSelectRow(1);
         m.ProjectList.userFocus();
         m.ProjectList.userSelectRow(1);
       },
       false},
      {"a project record without a Location",
       [](MainWindow& m) {
         m.Library.userSelectRow(1);
         m.ProjectList.userFocus();
         m.ProjectList.userSelectRow(2);
       },
       true},
      {"a record whose Location is no absolute path",
       [](MainWindow& m) {
         m.LibraryItems.userFocus();
         m.LibraryItems.userSelectRow(3);
       },
       true},
      {"a record whose file is gone",
       [](MainWindow& m) {
         m.LibraryItems.userFocus();
         m.LibraryItems.userSelectRow(4);
       },
       true},
      {"the project list last", [](MainWindow& m) { m.Library.userSelectRow(1); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    const auto about = app.temp.write("site/about.html", "<title>About</title>");
    const auto index = app.temp.write("site/index.html", "<title>Index</title>");
    // The two hand-written lines add a Shop record with an empty Location and a Misc record with
    // the relative Location about.html; in the whole-library list these and the missing gone.html
    // are the rows the cases reach as 2, 3 and 4.
    writeLibrary(app, "Shop\r" + kFreshSettings + recordLine("Shop", index) + recordLine("Shop", about) +
                          "blank\tShop\ttext/html\t\t\r" + "here\tMisc\ttext/html\tabout.html\t\r" +
                          recordLine("Misc", app.temp.path() / "gone.html"));
    // A relative Location must not find this file beside the application.
    app.temp.write("app/about.html", "<title>Wrong</title>");
    app.start();
    MainWindow& main = MainWindow::get();
    c.select(main);
    // Only the cases that expect a dialog script a file choice, so an unexpected dialog leaves
    // scriptDone false and an expected one that never opens leaves the answer unused.
    if (c.dialog) app.user.willChooseFile(index);
    app.user.chooseMenuItem("FileOpen");
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_EQ(app.user.fileDialogs.size(), c.dialog ? 1u : 0u);
    EXPECT_EQ(main.Head.Text(), c.dialog ? "<title>Index</title>" : "<title>About</title>");
  }
}

// Row 0 has a relative Location and row 1 an empty one; neither may open the decoy file written
// beside the application, and a double click never falls back to a file dialog.
TEST(FileOpen, ADoubleClickOnARecordWithoutAnAbsoluteLocationOpensNothing) {
  TestApp app(false);
  app.temp.write("app/about.html", "<title>Wrong</title>");
  writeLibrary(app, "Shop\r" + kFreshSettings + "here\tShop\ttext/html\tabout.html\t\r" + "blank\tShop\ttext/html\t\t\r");
  app.start();
  MainWindow& main = MainWindow::get();
  main.LibraryItems.userDoubleClick(0);
  main.LibraryItems.userDoubleClick(1);
  EXPECT_FALSE(main.Head.Visible());
  EXPECT_TRUE(app.user.fileDialogs.empty());
}

TEST(FileOpen, AnImageRecordOpensAViewerAndACancelledDialogAsksNothing) {
  TestApp app(false);
  const auto image = app.temp.write("site/logo.png", greyPng(1, 1, 0x10));
  writeLibrary(app, "Shop\r" + kFreshSettings + recordLine("Shop", image, "image/png"));
  app.start();
  MainWindow& main = MainWindow::get();
  // The page is marked changed so that any question about unsaved changes would have to be
  // answered; none is scripted.
  main.DataHasChanged = true;
  main.LibraryItems.userFocus();
  main.LibraryItems.userSelectRow(0);
  app.user.chooseMenuItem("FileOpen");
  // An image record opens an ImageView as the front window instead of loading into the page
  // editors.
  EXPECT_EQ(dynamic_cast<ImageView*>(App().frontWindow()) != nullptr, true);

  // With the focus name set to the head editor no record list is the one that last had focus, so
  // Open shows the file dialog, which is then cancelled.
  main.theFocus = "Head";
  app.user.willCancelFileDialog();
  app.user.chooseMenuItem("FileOpen");
  EXPECT_TRUE(app.user.scriptDone());
  // The cancelled dialog leaves the page's changed state as it was.
  EXPECT_TRUE(main.DataHasChanged);
}

TEST(FileNewProject, MakesTheProjectsFolderInTheChosenFolderAndSelectsIt) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  app.user.openDocument(site.index);
  const auto sites = app.folder("Sites");

  // Only from the library view: the command is off while a page is shown.
  EXPECT_FALSE(app.user.isEnabled("FileNewProject"));
  // Row 0 is the whole library; choosing it leaves the page for the lists, where New Project can
  // be used.
  main.Library.userSelectRow(0);

  std::string label;
  // The scripted ask dialog checks that the name field is shown and empty and that Don't Save is
  // hidden, then answers Garden.
  app.user.willAnswer<AskDialog>([&](AskDialog& d) {
    label = d.StaticText1.Text();
    EXPECT_TRUE(d.EditField1.Visible());
    EXPECT_EQ(d.EditField1.Text(), "");
    EXPECT_FALSE(d.DontSaveButton.Visible());
    d.EditField1.userType("Garden");
    d.OKButton.userPush();
  });
  app.user.willChooseFolder(sites);
  app.user.chooseMenuItem("FileNewProject");
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_EQ(label, "Enter a name for the new project:");
  EXPECT_EQ(app.user.fileDialogs.back(), "folder:Create a folder for the project \"Garden\"?");
  EXPECT_TRUE(std::filesystem::is_directory(sites / "Garden"));
  // The new project is appended after Shop and Blog; row 0 being the whole library, Garden sits at
  // index 3 and is selected.
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Shop", "Blog", "Garden"}));
  EXPECT_EQ(main.Library.ListIndex(), 3);
  EXPECT_TRUE(main.ProjectList.Visible());
  EXPECT_EQ(main.Filename.Text(), "Garden");
  EXPECT_TRUE(main.libraryHasChanged);
  expectFileShowsLists(app);
}

// The answer "shop" matches the existing project Shop, which is selected at row 1 instead of being
// added again, and the existing folder of that name is used with its file kept.
TEST(FileNewProject, AnExistingFolderIsUsedAndAnExistingProjectSelectedNotDoubled) {
  TestApp app(false);
  startWithSite(app);
  MainWindow& main = MainWindow::get();
  const auto sites = app.folder("Sites");
  app.temp.write("Sites/shop/keep.html", "kept");
  willAnswerProject(app, "shop");
  app.user.willChooseFolder(sites);
  app.user.chooseMenuItem("FileNewProject");
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_EQ(readFile(sites / "shop" / "keep.html"), "kept");
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Shop", "Blog"}));
  EXPECT_EQ(main.Library.ListIndex(), 1);
}

TEST(FileNewProject, RefusesNamesItCannotUseAndAsksAgain) {
  // Each pair is a refused name and a part of the notice that must explain why.
  const std::pair<const char*, const char*> cases[] = {
      {"a/b", "cannot hold “/”"},
      {".", "“.” cannot be a project name"},
      {"..", "“..” cannot be a project name"},
      {"library", "stands for the whole library"},
      {"LibraryItems", "keeps its settings"},
      {"a\tb", "cannot hold a TAB"},
  };
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    TestApp app;
    MainWindow& main = MainWindow::get();
    const auto sites = app.folder("Sites");
    std::string said, preset;
    willAnswerProject(app, name);
    willAcknowledgeNotice(app, &said);
    // The second ask dialog shows the refused name again and is cancelled, ending the command
    // without a folder dialog.
    app.user.willAnswer<AskDialog>([&](AskDialog& d) {
      preset = d.EditField1.Text();
      d.CancelButton.userPush();
    });
    app.user.chooseMenuItem("FileNewProject");
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_NE(said.find(why), std::string::npos) << said;
    EXPECT_EQ(preset, name);  // ready to be put right
    EXPECT_TRUE(app.user.fileDialogs.empty());
    // The library keeps only its one row and the chosen Sites folder stays empty.
    EXPECT_EQ(main.Library.ListCount(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(sites));
  }

  // An empty name with OK counts as Cancel, as does a cancelled folder dialog.
  TestApp app;
  // The first run answers with an empty name, the second with Garden and a cancelled folder
  // dialog; neither adds a project.
  willAnswerProject(app, "");
  app.user.chooseMenuItem("FileNewProject");
  willAnswerProject(app, "Garden");
  app.user.willCancelFileDialog();
  app.user.chooseMenuItem("FileNewProject");
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_EQ(MainWindow::get().Library.ListCount(), 1);
}

TEST(FileNewProject, AFolderThatCannotBeMadeIsReportedAndAddsNoProject) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  const auto sites = app.folder("Sites");
  // A plain file named Garden stands where the project folder would be made, so making it fails.
  app.temp.write("Sites/Garden", "a file in the way");
  std::string said;
  willAnswerProject(app, "Garden");
  app.user.willChooseFolder(sites);
  willAcknowledgeNotice(app, &said);
  app.user.chooseMenuItem("FileNewProject");
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_NE(said.find("The project “Garden” was not added."), std::string::npos) << said;
  EXPECT_NE(said.find("could not be made"), std::string::npos) << said;
  EXPECT_EQ(main.Library.ListCount(), 1);
  // The file in the way is left as it was.
  EXPECT_EQ(readFile(sites / "Garden"), "a file in the way");
}

// Add to Library is run twice on the same folder while the page is marked changed: cancelling the
// unsaved question stops it, answering Don't Save goes on to the project-name question.
TEST(FileAddToLibrary, RecordsTheFolderUnderItsProjectAfterTheQuestion) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  // Of the folder's files only b.html is expected in the project list and a.gif among the drawer's
  // images; notes.doc and the subfolder's deep.html appear in neither.
  const auto photos = app.folder("Photos", {"a.gif", "b.html", "notes.doc"});
  app.folder("Photos/sub", {"deep.html"});
  main.DataHasChanged = true;

  // Cancelling the question stops it.
  app.user.willChooseFolder(photos);
  willAnswerUnsaved(app, "Cancel");
  app.user.chooseMenuItem("FileAddtoLibrary");
  // The cancelled run adds no record, the list keeping its two, and leaves the page marked
  // changed.
  EXPECT_EQ(main.LibraryItems.ListCount(), 2);
  EXPECT_TRUE(main.DataHasChanged);

  app.user.willChooseFolder(photos);
  willAnswerUnsaved(app, "Dont");
  std::string preset;
  // The project name offered is preset to the chosen folder's name.
  willAnswerProject(app, "Photos", &preset);
  app.user.chooseMenuItem("FileAddtoLibrary");
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_EQ(preset, "Photos");
  EXPECT_EQ(main.Library.List(main.Library.ListIndex()), "Photos");
  EXPECT_EQ(columnOf(main.ProjectList), std::vector<std::string>{"b.html"});
  EXPECT_EQ(columnOf(PartsDrawer::get().Images), std::vector<std::string>{"a.gif"});
  EXPECT_TRUE(main.ProjectList.Visible());
  EXPECT_FALSE(main.LibraryItems.Visible());
  expectViewsInStep(main);
}

// The program's part of where a file dialog opens; the dialog itself falls back to the folder last
// used, then the home folder.
TEST(FileDialogs, StartInTheOpenPagesFolderElseInThatOfTheSelectedProjectsFirstRecord) {
  // Shop's records are a picture, index.html and notes.html, each in a folder of its own, and
  // Blog's one record has the relative Location drafts/first.html.
  TestApp app(false);
  const auto logo = app.temp.write("art/logo.gif", "GIF89a");
  const auto index = app.temp.write("site/index.html", kShopPage);
  const auto notes = app.temp.write("notes/notes.html", "<p>notes</p>");
  writeLibrary(app, "Shop\rBlog\r" + kFreshSettings + recordLine("Shop", logo, "image/gif") + recordLine("Shop", index) +
                        recordLine("Shop", notes) + recordLine("Blog", "drafts/first.html"));
  app.start();
  MainWindow& main = MainWindow::get();
  const TessaryApplication& tessary = app.application();
  main.Library.userSelectRow(0);
  // Row 0 is the whole library, which has no project and so no folder to start in.
  EXPECT_EQ(tessary.dialogFolder(), std::filesystem::path());  // the whole library: no project
  main.Library.userSelectRow(2);
  EXPECT_EQ(tessary.dialogFolder(), std::filesystem::path());  // Blog's record names no folder
  main.Library.userSelectRow(1);
  EXPECT_EQ(tessary.dialogFolder(), logo.parent_path());  // Shop's first record is a picture

  // Opening notes.html keeps Shop selected, yet the dialog folder becomes that page's folder
  // rather than the one of Shop's first record.
  app.user.openDocument(notes);
  ASSERT_EQ(main.selectedProject(), "Shop");
  EXPECT_EQ(tessary.dialogFolder(), notes.parent_path());
}

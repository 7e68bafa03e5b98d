// Saving the page: File > Save and Save As, recording a new page through Get Info, saves that fail
// or are refused, the question about unsaved edits, and the three states of the open page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "page/PageFixtures.h"
#include "support/FileSizeLimit.h"
#include "support/KilledSave.h"

using namespace tessary;
using namespace testsupport;

namespace {

// The head text that File > New gives a page.
const std::string kNewHead =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r<html>\r<head>\r<title></title>\r</head>";
// The body text that File > New gives a page.
const std::string kNewBody = "<body>\r</body>\r</html>";
// The comment block a new page writes between head and body, with nothing listed under Functions,
// Styles or Objects.
const std::string kEmptyBlock = "\r<!--\rFunctions\rStyles\rObjects\r-->\r";

// Unlike the preview tests' helper, this one does not click BodyButton, so typing goes into Head.
MainWindow& openIndex(TestApp& app, const Site& site) {
  app.user.openDocument(site.index);
  return MainWindow::get();
}

// The names are sorted because directory_iterator's order is unspecified. Entries starting with a
// dot are listed too, so a leftover temporary shows up in any comparison.
std::vector<std::string> filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(Saving, ANewPageIsSavedUnderTheNameTypedAndRecordedThroughGetInfo) {
  struct Case {
    int row;
    std::string proposedProject;
  };
  // Row 0 or row 1 is selected before File > New, and that choice decides the project Get Info
  // proposes: "New Project" or "Shop".
  for (const Case& c : {Case{0, "New Project"}, Case{1, "Shop"}}) {
    SCOPED_TRACE(c.proposedProject);
    TestApp app(false);
    const Site site = startWithSite(app);
    MainWindow& main = MainWindow::get();
    main.Library.userSelectRow(c.row);
    app.user.chooseMenuItem("FileNew");
    typeAt(main.Head, 0, "x");
    const auto file = site.folder / "index";  // used as typed: no extension is added

    app.user.willSaveAs(file);
    std::vector<std::string> shown;
    app.user.willAnswer<FileInfo>([&](FileInfo& f) {
      // The file is written and named before the sheet; the page counts as saved once it is done.
      EXPECT_EQ(readFile(file), "x" + kNewHead + kEmptyBlock + kNewBody);
      EXPECT_EQ(main.Filename.Text(), "index");
      // The page still counts as changed while the sheet is up. It becomes unchanged only after
      // Update, as checked below.
      EXPECT_TRUE(main.DataHasChanged);
      shown = {f.theFile.Text(), f.aProject.Text(), f.theType.Text(), f.thePath.Text()};
      // Cancel is disabled, so the sheet can only be finished with Update.
      EXPECT_FALSE(f.CancelBtn.Enabled());
      EXPECT_EQ(f.UpdateBtn.Caption(), "Update");
      f.UpdateBtn.userPush();
    });
    app.user.chooseMenuItem("FileSave");
    EXPECT_TRUE(app.user.scriptDone());
    // fileDialogs records each dialog as its kind and the name it proposed. An untitled page
    // proposes "untitled".
    EXPECT_EQ(app.user.fileDialogs.back(), "save::untitled");
    // A name with no extension gets an empty type.
    EXPECT_EQ(shown, (std::vector<std::string>{"index", c.proposedProject, "", file.string()}));
    EXPECT_FALSE(main.DataHasChanged);
    ASSERT_FALSE(main.currentFile.isNil());
    EXPECT_EQ(main.currentFile->AbsolutePath(), file.string());
    // The new record is added as the last row, and its fifth column is empty.
    EXPECT_EQ(rowsOf(main.LibraryItems).back(),
              (std::vector<std::string>{"index", c.proposedProject, "", file.string(), ""}));

    // Saved again: the file it has, no dialog, no sheet.
    typeAt(main.Head, 0, "y");
    app.user.chooseMenuItem("FileSave");
    // The second save writes to the same file: "y" lands before the earlier "x", and the dialog
    // count stays at 1.
    EXPECT_EQ(readFile(file), "yx" + kNewHead + kEmptyBlock + kNewBody);
    EXPECT_EQ(app.user.fileDialogs.size(), 1u);
    EXPECT_TRUE(app.user.scriptDone());
  }
}

TEST(Saving, ARecordedPageIsSavedWithoutTheSheetAndItsRecordStays) {
  TestApp app(false);
  const auto page = app.temp.write("site/index.html", kShopPage);
  // The library text holds the project name, the settings and one record. That record's type
  // "text/plain" and "front page" differ from what Get Info would propose, so their surviving the
  // save shows the sheet was skipped.
  writeLibrary(app, "Shop\r" + kFreshSettings + recordLine("Shop", page, "text/plain", "front page"));
  app.start();
  MainWindow& main = MainWindow::get();
  app.user.openDocument(page);
  main.BodyButton.userClick();
  // Offset 6 falls just after the six characters of "<body>", so "!" lands before "\r<p>", as the
  // expected file shows.
  typeAt(main.Body, 6, "!");
  app.user.pressShortcut("Cmd+S");
  EXPECT_EQ(readFile(page), "<html><head><title>Shop</title></head>\r<!--\rFunctions\rgo\rStyles\r.nav\rObjects\rmenu\r-->\r"
                            "<body>!\r<p>Hi</p>\r</body></html>");
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_EQ(rowsOf(main.LibraryItems),
            (Rows{{"index.html", "Shop", "text/plain", page.string(), "front page"}}));
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Saving, APageWhosePathTheLibraryCannotKeepIsSavedWithoutGetInfo) {
  // Get Info, which cannot be cancelled, could never record such a path and would never let go.
  TestApp app;
  MainWindow& main = MainWindow::get();
  app.user.chooseMenuItem("FileNew");
  const auto odd = app.folder("site") / "odd\tname.html";
  app.user.willSaveAs(odd);
  std::string said;
  willAcknowledgeNotice(app, &said);
  app.user.chooseMenuItem("FileSaveAs");
  EXPECT_TRUE(app.user.scriptDone());
  // The notice shows the tab in the name as "⇥". The file is still written and the page counts as
  // saved, but LibraryItems gains no row.
  EXPECT_NE(said.find("“odd⇥name.html” is saved, but cannot be added to the library."), std::string::npos) << said;
  EXPECT_EQ(readFile(odd), kNewHead + kEmptyBlock + kNewBody);
  EXPECT_EQ(main.Filename.Text(), "odd\tname.html");
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_EQ(main.LibraryItems.ListCount(), 0);
}

TEST(Saving, SaveAsProposesTheNameAndMovesThePageOnlyOnceItIsWritten) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = openIndex(app, site);
  typeAt(main.Head, 0, "edited ");

  // Cancelled: nothing changes.
  app.user.willCancelFileDialog();
  app.user.chooseMenuItem("FileSaveAs");
  // Save As on a page with a file proposes its current name.
  EXPECT_EQ(app.user.fileDialogs.back(), "save::index.html");
  EXPECT_TRUE(main.DataHasChanged);
  EXPECT_EQ(main.Filename.Text(), "index.html");

  // To a file the library does not know: Get Info for the new path; the old file and record stay.
  const auto copy = site.folder / "copy.html";
  std::vector<std::string> shown;
  app.user.willSaveAs(copy);
  willRecordThroughGetInfo(app, &shown);
  app.user.chooseMenuItem("FileSaveAs");
  // copy.html is not in the library, so Get Info is shown for it, proposing project "Shop" and
  // type "text/html".
  EXPECT_EQ(shown, (std::vector<std::string>{"copy.html", "Shop", "text/html", copy.string()}));
  EXPECT_EQ(readFile(copy).substr(0, 7), "edited ");
  // The old file keeps kShopPage. The library keeps its two rows and gains a third for the copy.
  EXPECT_EQ(readFile(site.index), kShopPage);
  EXPECT_EQ(main.currentFile->AbsolutePath(), copy.string());
  EXPECT_EQ(main.Filename.Text(), "copy.html");
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_EQ(columnOf(main.LibraryItems, 3),
            (std::vector<std::string>{site.index.string(), site.about.string(), copy.string()}));

  // A new page proposes "untitled".
  app.user.chooseMenuItem("FileNew");
  app.user.willCancelFileDialog();
  app.user.chooseMenuItem("FileSaveAs");
  EXPECT_EQ(app.user.fileDialogs.back(), "save::untitled");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Saving, AFailedSaveSaysWhyKeepsTheEditsAndLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    std::string saveAs;  // in the site folder; "": File > Save with the disk filling up half-way
    std::string said;
  };
  // Each failure must leave the page changed, still on index.html, with the old file unchanged and
  // no temporary left behind.
  const Case cases[] = {
      {"the disk full half-way", "", "File too large"},
      {"Save As onto a folder", "sub", "is a folder."},
      {"Save As into a folder that is not there", "gone/x.html", "No file can be made in its folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    const Site site = startWithSite(app);
    std::filesystem::create_directory(site.folder / "sub");
    MainWindow& main = openIndex(app, site);
    typeAt(main.Head, 0, "edited ");
    std::string said;
    if (c.saveAs.empty()) {
      willAcknowledgeNotice(app, &said);
      // The limit is a scoped object, and it ends with this branch, so the checks after the save
      // read files without it.
      FileSizeLimit limit(16);
      app.user.chooseMenuItem("FileSave");
    } else {
      // "sub" was created as a folder above, and "gone" does not exist, so neither target can be
      // written.
      app.user.willSaveAs(site.folder / c.saveAs);
      willAcknowledgeNotice(app, &said);
      app.user.chooseMenuItem("FileSaveAs");
    }
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_NE(said.find(" was not saved."), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_TRUE(main.DataHasChanged);
    // Even after a failed Save As, the page stays on index.html.
    EXPECT_EQ(main.currentFile->AbsolutePath(), site.index.string());
    EXPECT_EQ(main.Filename.Text(), "index.html");
    EXPECT_EQ(readFile(site.index), kShopPage);
    // No temporary file is left behind.
    EXPECT_EQ(filesIn(site.folder), (std::vector<std::string>{"about.html", "index.html", "sub"}));
  }
}

TEST(Saving, ANewPageWhoseSaveFailsStaysNew) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  app.user.chooseMenuItem("FileNew");
  typeAt(main.Head, 0, "x");
  // An untitled page goes through the save dialog even for File > Save, so willSaveAs answers it.
  app.user.willSaveAs(app.temp.path() / "gone" / "index.html");
  willAcknowledgeNotice(app, nullptr);
  app.user.chooseMenuItem("FileSave");
  // The page gets no file and keeps its "untitled" name.
  EXPECT_TRUE(main.currentFile.isNil());
  EXPECT_EQ(main.Filename.Text(), "untitled");
  EXPECT_TRUE(main.DataHasChanged);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Saving, CharactersTheSaveEncodingCannotHoldRefuseTheSave) {
  struct Case {
    const char* where;
    std::function<void(MainWindow&)> edit;
    std::string said;
  };
  const Case cases[] = {
      {"head", [](MainWindow& m) { typeAt(m.Head, 3, "→"); },
       "The character “→” (U+2192), character 4 of the head, cannot be written in Mac OS Roman, the save encoding."},
      {"body",
       [](MainWindow& m) {
         m.BodyButton.userClick();
         typeAt(m.Body, 6, "😀");
       },
       "The character “😀” (U+1F600), character 7 of the body"},
      {"a style name", [](MainWindow& m) { m.styles.push_back("a→b"); m.DataHasChanged = true; },
       "character 2 of the style name “a→b”"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    TestApp app(false);
    const Site site = startWithSite(app);
    MainWindow& main = openIndex(app, site);
    main.saveTextEncoding = &fw::Encodings::MacRoman();
    c.edit(main);
    std::string said;
    willAcknowledgeNotice(app, &said);
    app.user.chooseMenuItem("FileSave");
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_NE(said.find("“index.html” was not saved."), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(readFile(site.index), kShopPage);
    EXPECT_TRUE(main.DataHasChanged);
  }
}

TEST(Saving, KeepsThePagesPermissionsAndSavesThroughALink) {
  TestApp app(false);
  const Site site = startWithSite(app);
  // The mode is owner read and write only. After the save the mode is still 0600, so the save
  // keeps the page's permissions.
  std::filesystem::permissions(site.index, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const auto link = site.folder / "link.html";
  std::filesystem::create_symlink(site.about, link);

  MainWindow& main = openIndex(app, site);
  typeAt(main.Head, 0, "1");
  app.user.chooseMenuItem("FileSave");
  // Masking st_mode with 0777 keeps only the permission bits.
  struct stat st {};
  ASSERT_EQ(::stat(site.index.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // link.html differs from both library paths, so opening it is scripted to answer the project
  // question with "Shop".
  willAnswerProject(app, "Shop");
  app.user.openDocument(link);
  typeAt(main.Head, 0, "2");
  app.user.chooseMenuItem("FileSave");
  // The link is still a link, and about.html now starts with "2", so the save wrote through to the
  // link's target.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(readFile(site.about), "2<title>About</title>");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(UnsavedChanges, TheThreeAnswersOnNewOpenAProjectSwitchAndClose) {
  // Each trigger scripts the question with `ask` where it comes: Open asks once a file is chosen.
  struct Trigger {
    const char* what;
    std::function<void(TestApp&, const Site&, const std::function<void()>& ask)> act;
    std::function<bool()> wentOn;
  };
  const Trigger triggers[] = {
      {"File > New",
       [](TestApp& app, const Site&, const std::function<void()>& ask) {
         ask();
         app.user.chooseMenuItem("FileNew");
       },
       [] { return MainWindow::get().Filename.Text() == "untitled"; }},
      {"File > Open...",
       [](TestApp& app, const Site& s, const std::function<void()>& ask) {
         app.user.willChooseFile(s.about);
         ask();
         app.user.chooseMenuItem("FileOpen");
       },
       [] { return MainWindow::get().Filename.Text() == "about.html"; }},
      {"a project switch",
       [](TestApp&, const Site&, const std::function<void()>& ask) {
         ask();
         MainWindow::get().Library.userSelectRow(2);
       },
       [] { return MainWindow::get().Filename.Text() == "Blog" && MainWindow::get().ProjectList.Visible(); }},
      {"closing the window",
       [](TestApp&, const Site&, const std::function<void()>& ask) {
         ask();
         MainWindow::get().userClose();
       },
       [] { return fw::liveWindow<MainWindow>() == nullptr; }},
  };
  // Four triggers times three answers gives twelve runs, each on a fresh app.
  for (const Trigger& t : triggers)
    for (const char* answer : {"Save", "Dont", "Cancel"}) {
      SCOPED_TRACE(std::string(t.what) + ", " + answer);
      TestApp app(false);
      const Site site = startWithSite(app);
      MainWindow* main = &openIndex(app, site);
      typeAt(main->Head, 0, "edited ");
      std::string question;
      // ask is passed in so each trigger scripts the question at the point it comes. Open chooses
      // its file first.
      t.act(app, site, [&] { willAnswerUnsaved(app, answer, &question); });
      EXPECT_TRUE(app.user.scriptDone());
      EXPECT_EQ(question, "Save changes before closing the document \"index.html\"?");
      const bool saved = std::string(answer) == "Save";
      const bool cancelled = std::string(answer) == "Cancel";
      // Only the Save answer writes the edits to disk.
      EXPECT_EQ(readFile(site.index).substr(0, 7) == "edited ", saved);
      EXPECT_EQ(t.wentOn(), !cancelled);
      if (cancelled) {
        EXPECT_EQ(main->Head.Text(), "edited <html><head><title>Shop</title></head>");
        EXPECT_TRUE(main->Head.Visible());
        EXPECT_TRUE(main->DataHasChanged);
        // Cancelling keeps the library selection on row 1, not the row 2 that the switch chose.
        EXPECT_EQ(main->Library.ListIndex(), 1);
      }
    }
}

TEST(UnsavedChanges, ASaveThatDoesNotHappenCountsAsCancel) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  app.user.chooseMenuItem("FileNew");
  typeAt(main.Head, 0, "mine ");
  // The save dialog cancelled, then a save that fails: the new page stays each time.
  std::string question;
  // First, Save is answered but the save dialog is cancelled, so File > New does not go ahead.
  willAnswerUnsaved(app, "Save", &question);
  app.user.willCancelFileDialog();
  app.user.chooseMenuItem("FileNew");
  EXPECT_EQ(question, "Save changes before closing the document \"untitled\"?");

  // Next, Save is answered but saving into a missing folder fails. Once the notice is
  // acknowledged, the window stays open.
  willAnswerUnsaved(app, "Save");
  app.user.willSaveAs(app.temp.path() / "gone" / "page.html");
  willAcknowledgeNotice(app, nullptr);
  main.userClose();
  EXPECT_TRUE(app.user.scriptDone());
  // ASSERT stops here if the window is gone, so main is not used after it closes.
  ASSERT_EQ(fw::liveWindow<MainWindow>(), &main);
  EXPECT_EQ(main.Head.Text(), "mine " + kNewHead);
  EXPECT_TRUE(main.DataHasChanged);
}

TEST(PageStates, WhatEachStateShowsAndEnables) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  auto enabled = [&] {
    std::string states;
    // Each item adds one digit, 1 for enabled, in this order: Save, Save As, New Project, Add to
    // Library, Undo.
    for (const char* item : {"FileSave", "FileSaveAs", "FileNewProject", "FileAddtoLibrary", "EditUndo"})
      states += app.user.isEnabled(item) ? '1' : '0';
    return states;
  };

  // No page: the library lists.
  EXPECT_TRUE(main.currentFile.isNil());
  // With no page, only New Project and Add to Library are enabled.
  EXPECT_EQ(enabled(), "00110");

  // A new page: nothing to save until the first edit.
  app.user.chooseMenuItem("FileNew");
  EXPECT_TRUE(main.currentFile.isNil());
  EXPECT_EQ(main.Filename.Text(), "untitled");
  EXPECT_EQ(main.StaticText1.Text(), "File:");
  EXPECT_EQ(main.Head.Text(), kNewHead);
  EXPECT_EQ(main.Body.Text(), kNewBody);
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_EQ(main.javascript.size(), 1u);
  // A new, unedited page allows only Save As. The edit then enables Save and Undo too.
  EXPECT_EQ(enabled(), "01000");
  typeAt(main.Head, 0, "x");
  EXPECT_EQ(enabled(), "11001");

  // A page with a file.
  willAnswerUnsaved(app, "Dont");
  app.user.openDocument(site.index);
  EXPECT_FALSE(main.currentFile.isNil());
  EXPECT_EQ(enabled(), "01000");
  typeAt(main.Head, 0, "x");
  EXPECT_EQ(enabled(), "11001");
  app.user.chooseMenuItem("FileSave");
  // After the save, only Save is disabled again.
  EXPECT_EQ(enabled(), "01001");  // saving is no view switch: Undo still takes the edit back

  // Forgetting the page keeps the editors' texts.
  asEvent(app, [&] { main.makeCurrentFileNil(); });
  EXPECT_TRUE(main.currentFile.isNil());
  EXPECT_EQ(main.Filename.Text(), "");
  EXPECT_EQ(main.Head.Text(), "x<html><head><title>Shop</title></head>");
  EXPECT_EQ(main.javascript.size(), 1u);
  EXPECT_EQ(main.styles.size(), 1u);
  EXPECT_EQ(main.elements.size(), 1u);
  EXPECT_EQ(PartsDrawer::get().Tags.ListCount(), 0);
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Saving, APageThePersonMayNotWriteIsNotReplaced) {
  // Read-only for its owner: without any write bit, so that it holds for an administrator as well.
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = openIndex(app, site);
  // With no write bit left, the save must refuse and name the file as locked or not writable.
  std::filesystem::permissions(site.index, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  typeAt(main.Head, 0, "edited ");
  std::string said;
  willAcknowledgeNotice(app, &said);
  app.user.chooseMenuItem("FileSave");
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_NE(said.find("“index.html” was not saved."), std::string::npos) << said;
  EXPECT_NE(said.find("locked or you may not write it"), std::string::npos) << said;
  EXPECT_EQ(readFile(site.index), kShopPage);
  EXPECT_TRUE(main.DataHasChanged);
  // No temporary is left beside the page.
  EXPECT_EQ(filesIn(site.folder), (std::vector<std::string>{"about.html", "index.html"}));
}

TEST(Saving, APageChangedOnDiskIsSavedOverOnlyWhenThePersonSaysSo) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = openIndex(app, site);
  typeAt(main.Head, 0, "mine ");
  const std::string theirs = "<html>their edit</html>";
  app.temp.write("site/index.html", theirs);

  // Cancel: a save that did not happen.
  std::string question;
  // Answering false cancels, so the file keeps the other program's text.
  willAnswerChangedOnDisk(app, false, &question);
  app.user.chooseMenuItem("FileSave");
  EXPECT_EQ(question, "“index.html” has changed on disk since it was opened. Save over it?");
  EXPECT_EQ(readFile(site.index), theirs);
  EXPECT_TRUE(main.DataHasChanged);
  // Nor does the question about unsaved edits let the page go after it.
  willAnswerUnsaved(app, "Save");
  willAnswerChangedOnDisk(app, false);
  app.user.chooseMenuItem("FileNew");
  EXPECT_EQ(main.Filename.Text(), "index.html");

  // Save: written over, and the next save, with nothing changed on disk, asks nothing.
  willAnswerChangedOnDisk(app, true);
  app.user.chooseMenuItem("FileSave");
  EXPECT_EQ(readFile(site.index).substr(0, 5), "mine ");
  EXPECT_FALSE(main.DataHasChanged);
  typeAt(main.Head, 0, "again ");
  // No question is scripted for this save, because the file has not changed since the last one.
  app.user.chooseMenuItem("FileSave");
  EXPECT_EQ(readFile(site.index).substr(0, 11), "again mine ");

  // A file that is gone counts as changed too.
  std::filesystem::remove(site.index);
  typeAt(main.Head, 0, "3 ");
  willAnswerChangedOnDisk(app, true);
  app.user.chooseMenuItem("FileSave");
  EXPECT_EQ(readFile(site.index).substr(0, 2), "3 ");

  // Save As to another file asks nothing new.
  app.temp.write("site/index.html", theirs);
  typeAt(main.Head, 0, "4 ");
  // Save As onto about.html asks nothing, although index.html has changed on disk, and index.html
  // keeps the other text.
  app.user.willSaveAs(site.about);
  app.user.chooseMenuItem("FileSaveAs");
  EXPECT_EQ(readFile(site.about).substr(0, 2), "4 ");
  EXPECT_EQ(readFile(site.index), theirs);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Saving, APageWhoseNameIsAtTheFileSystemsLimitSaves) {
  TestApp app(false);
  // The name is 250 characters, 245 "p"s plus the 5 of ".html", close to the 255-byte name limit
  // common to file systems. The save must still work and leave only the page in its folder.
  const auto page = app.temp.write("site/" + std::string(245, 'p') + ".html", "<title>Long</title>");
  writeLibrary(app, "Shop\r" + kFreshSettings + recordLine("Shop", page));
  app.start();
  app.user.openDocument(page);
  MainWindow& main = MainWindow::get();
  typeAt(main.Head, 0, "x");
  app.user.chooseMenuItem("FileSave");
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_EQ(readFile(page), "x<title>Long</title>");
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_EQ(filesIn(page.parent_path()), (std::vector<std::string>{page.filename().string()}));
}

// A save killed part-way leaves its temporary beside the page. The next save into that folder
// removes it, but not one that another copy of the program (another data folder, the same site) is
// still writing, nor anything else that only looks like ours.
TEST(Saving, WhatAKilledSaveLeftIsRemovedAtTheNextSaveIntoThatFolderButNotWhatAnotherSaveStillWrites) {
  namespace fs = std::filesystem;
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = openIndex(app, site);

  // The other process saves into the same folder and is still running when this program saves.
  SaveInAnotherProcess other(site.folder / "other.html");
  ASSERT_TRUE(other.started());
  const std::string otherTemporary = newTemporary(site.folder, {});
  std::vector<std::string> before = temporariesIn(site.folder);
  SaveInAnotherProcess killed(site.about);
  ASSERT_TRUE(killed.started());
  // newTemporary is given the names found before the second process started, so the killed
  // process's temporary is told apart from the running one's.
  const std::string killedTemporary = newTemporary(site.folder, before);
  killed.kill();
  ASSERT_FALSE(otherTemporary.empty());
  ASSERT_FALSE(killedTemporary.empty());
  // Only our own names, and only plain files.
  const fs::path mine = app.temp.write("mine.txt", "the person's own");
  // The decoys are a link to a file outside the folder, a folder, a FIFO, and plain files with a
  // name too short and a name too long, each starting ".tessary-save-".
  fs::create_symlink(mine, site.folder / ".tessary-save-link01");
  fs::create_directory(site.folder / ".tessary-save-dir001");
  // mkfifo must succeed, or the FIFO decoy would be missing from the counts below.
  ASSERT_EQ(::mkfifo((site.folder / ".tessary-save-fifo01").c_str(), 0600), 0);
  app.temp.write("site/.tessary-save-x", "short name");
  app.temp.write("site/.tessary-save-toolong", "long name");

  typeAt(main.Head, 0, "1");
  app.user.chooseMenuItem("FileSave");
  EXPECT_TRUE(readFile(site.index).starts_with("1")) << readFile(site.index);
  auto left = temporariesIn(site.folder);
  EXPECT_EQ(std::count(left.begin(), left.end(), killedTemporary), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), otherTemporary), 1);
  // Six are left: the running process's temporary and the five decoys. Only the killed process's
  // temporary is gone.
  EXPECT_EQ(left.size(), 6u);
  // The killed save never reached about.html.
  EXPECT_EQ(readFile(site.about), "<title>About</title>");
  // The linked file outside the folder is unchanged.
  EXPECT_EQ(readFile(mine), "the person's own");

  // Once that save is killed too, its temporary goes at the next save.
  other.kill();
  typeAt(main.Head, 0, "2");
  app.user.chooseMenuItem("FileSave");
  left = temporariesIn(site.folder);
  EXPECT_EQ(std::count(left.begin(), left.end(), otherTemporary), 0);
  // Once the other process is killed, its temporary is removed too, leaving the five decoys.
  EXPECT_EQ(left.size(), 5u);
  EXPECT_TRUE(fs::is_symlink(site.folder / ".tessary-save-link01"));
  EXPECT_TRUE(app.user.scriptDone());
}

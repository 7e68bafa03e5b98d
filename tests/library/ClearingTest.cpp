// Edit > Clear: a record, optionally with its file, or a project with all its records.
#include <gtest/gtest.h>

#include "library/DeleteMessage.h"
#include "library/LibraryLists.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Holds the test folder and its path prefix for building the records' locations.
struct Site {
  std::filesystem::path folder;
  std::string at;  // the folder's path with its "/"
};

// Shop holds page.html, and logo.gif twice (once under "shop"); Blog holds page.html as well.
MainWindow& startWithSite(TestApp& app, Site& site) {
  site.folder = app.folder("site", {"page.html", "logo.gif", "post.html"});
  site.at = site.folder.string() + "/";
  // Each record's fields are name, project, type, location and a free text column, the one column
  // 4 reads below; post.html is filed under lowercase "shop".
  writeLibrary(app, "Shop\rBlog\r" + kFreshSettings + "page.html\tShop\ttext/html\t" + site.at + "page.html\tone\r" +
                        "logo.gif\tShop\timage/gif\t" + site.at + "logo.gif\t\r" + "page.html\tBlog\ttext/html\t" +
                        site.at + "page.html\ttwo\r" + "post.html\tshop\ttext/html\t" + site.at + "post.html\t\r");
  app.start();
  return MainWindow::get();
}

// Captures the sheet's texts before and, when the file is to go, after ticking the box, since
// ticking changes the second line.
void confirm(TestApp& app, bool deleteFile, std::string* texts = nullptr) {
  app.user.willAnswer<DeleteMessage>([=](DeleteMessage& d) {
    if (texts) *texts = d.StaticText1.Text() + " | " + d.StaticText2.Text();
    if (deleteFile) {
      d.CheckBox1.userClick();
      if (texts) *texts += " | " + d.StaticText2.Text();
    }
    d.OKButton.userPush();
  });
}

// Focus decides which list Clear acts on; an ASSERT failing here returns only from this helper.
void clearSelected(TestApp& app, fw::ListBox& list, int row) {
  list.userFocus();
  list.userSelectRow(row);
  ASSERT_TRUE(app.user.isEnabled("EditClear"));
  app.user.chooseMenuItem("EditClear");
}

}  // namespace

TEST(Clearing, ARecordGoesFromBothListsAndItsFileOnlyWhenAsked) {
  for (bool deleteFile : {false, true}) {
    SCOPED_TRACE(deleteFile ? "deleting the file" : "keeping the file");
    TestApp app(false);
    Site site;
    MainWindow& main = startWithSite(app, site);
    // Selecting Shop lists page.html and post.html, the latter filed under "shop", so row 1 is
    // post.html.
    main.Library.userSelectRow(1);
    std::string texts;
    confirm(app, deleteFile, &texts);
    clearSelected(app, main.ProjectList, 1);  // post.html

    const std::string question = "Clear this file from the Library? | Tessary will be able to find this document if it "
                                 "is used in other projects.";
    EXPECT_EQ(texts, deleteFile ? question +
                                      " | Tessary will not be able to find this document if it is used in other "
                                      "projects!"
                                : question);
    EXPECT_EQ(columnOf(main.LibraryItems), (std::vector<std::string>{"page.html", "logo.gif", "page.html"}));
    EXPECT_EQ(columnOf(main.ProjectList), std::vector<std::string>{"page.html"});
    EXPECT_EQ(std::filesystem::exists(site.folder / "post.html"), !deleteFile);
    EXPECT_TRUE(main.libraryHasChanged);
    expectViewsInStep(main);
    expectFileShowsLists(app);
  }
}

// page.html is held by Shop's "one" record and Blog's "two" record; the free text column tells
// which went.
TEST(Clearing, TheSelectedRecordItselfGoesNotTheFirstOfItsFile) {
  // Blog's record of page.html, whose file Shop's first record holds too: from either list.
  for (bool fromProject : {false, true}) {
    SCOPED_TRACE(fromProject ? "ProjectList" : "LibraryItems");
    TestApp app(false);
    Site site;
    MainWindow& main = startWithSite(app, site);
    confirm(app, false);
    if (fromProject) {
      // Blog is row 2, and its only record is project row 0.
      main.Library.userSelectRow(2);
      clearSelected(app, main.ProjectList, 0);
    } else {
      clearSelected(app, main.LibraryItems, 2);
    }
    EXPECT_EQ(columnOf(main.LibraryItems, 4), (std::vector<std::string>{"one", "", ""}));
    EXPECT_EQ(main.ProjectList.ListCount(), 0);
    expectFileShowsLists(app);
  }
}

TEST(Clearing, AFileThatIsNotDeletedKeepsItsRecord) {
  TestApp app(false);
  const auto site = app.folder("site", {"gone.html"});
  // pages.html becomes a folder, and gone.html exists no more when the library is read.
  std::filesystem::create_directories(site / "pages.html");
  std::filesystem::remove(site / "gone.html");
  const std::string at = site.string() + "/";
  writeLibrary(app, "Shop\r" + kFreshSettings + "pages.html\tShop\ttext/html\t" + at + "pages.html\t\r" +
                        "nowhere.html\tShop\ttext/html\t\t\r" + "gone.html\tShop\ttext/html\t" + at + "gone.html\t\r");
  app.start();
  MainWindow& main = MainWindow::get();

  // A folder is never deleted, and no location names no file.
  std::string said;
  confirm(app, true);
  willAcknowledgeNotice(app, &said);
  clearSelected(app, main.LibraryItems, 0);
  EXPECT_NE(said.find("“pages.html” was not deleted. It is a folder"), std::string::npos) << said;
  EXPECT_NE(said.find("The record stays in the library."), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::is_directory(site / "pages.html"));
  confirm(app, true);
  willAcknowledgeNotice(app, &said);
  clearSelected(app, main.LibraryItems, 1);
  EXPECT_NE(said.find("No file was deleted."), std::string::npos) << said;
  EXPECT_EQ(main.LibraryItems.ListCount(), 3);
  // Neither refused deletion changed the library.
  EXPECT_FALSE(main.libraryHasChanged);

  // A file that is gone already is no obstacle.
  confirm(app, true);
  // No notice is scripted here, so scriptDone shows none was shown for a missing file.
  clearSelected(app, main.LibraryItems, 2);
  EXPECT_EQ(columnOf(main.LibraryItems), (std::vector<std::string>{"pages.html", "nowhere.html"}));
  EXPECT_TRUE(app.user.scriptDone());
  expectFileShowsLists(app);
}

TEST(Clearing, CancelChangesNothing) {
  TestApp app(false);
  Site site;
  MainWindow& main = startWithSite(app, site);
  app.user.willAnswer<DeleteMessage>([](DeleteMessage& d) {
    d.CheckBox1.userClick();
    d.CancelButton.userPush();
  });
  clearSelected(app, main.LibraryItems, 0);
  EXPECT_EQ(main.LibraryItems.ListCount(), 4);
  EXPECT_TRUE(std::filesystem::exists(site.folder / "page.html"));
  EXPECT_FALSE(main.libraryHasChanged);
  // The next clear starts from the sheet's design: the box not ticked.
  app.user.willAnswer<DeleteMessage>([](DeleteMessage& d) {
    EXPECT_FALSE(d.CheckBox1.Value());
    d.CancelButton.userPush();
  });
  app.user.chooseMenuItem("EditClear");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Clearing, AProjectGoesWithAllItsRecordsAndKeepsTheirFiles) {
  TestApp app(false);
  Site site;
  MainWindow& main = startWithSite(app, site);
  std::string texts;
  app.user.willAnswer<DeleteMessage>([&](DeleteMessage& d) {
    texts = d.StaticText1.Text() + " | " + d.StaticText2.Text();
    EXPECT_FALSE(d.CheckBox1.Visible());
    d.OKButton.userPush();
  });
  // Clearing Shop also takes post.html, filed under "shop", leaving only Blog's record.
  clearSelected(app, main.Library, 1);
  EXPECT_EQ(texts, "Clear this project and its items from the Library? | Clearing will only remove information from "
                   "the Library.");
  EXPECT_EQ(projectsOf(main), std::vector<std::string>{"Blog"});
  EXPECT_EQ(rowsOf(main.LibraryItems), (Rows{{"page.html", "Blog", "text/html", site.at + "page.html", "two"}}));
  for (const char* f : {"page.html", "logo.gif", "post.html"}) EXPECT_TRUE(std::filesystem::exists(site.folder / f));
  // The whole library is shown once the project's row is gone.
  EXPECT_EQ(main.Library.ListIndex(), 0);
  EXPECT_TRUE(main.LibraryItems.Visible());
  EXPECT_EQ(main.Filename.Text(), "Select a project or a file.");
  expectFileShowsLists(app);
}

TEST(Clearing, TheLibraryRowIsNeverCleared) {
  TestApp app(false);
  Site site;
  MainWindow& main = startWithSite(app, site);
  main.Library.userFocus();
  main.Library.userSelectRow(0);
  EXPECT_FALSE(app.user.isEnabled("EditClear"));
  // Called directly, around the disabled menu item; the counts stay at three rows (Library, Shop,
  // Blog) and four records.
  app.application().boundary([&] { main.clearProject(); });  // nothing is asked, nothing goes
  EXPECT_EQ(main.Library.ListCount(), 3);
  EXPECT_EQ(main.LibraryItems.ListCount(), 4);
  EXPECT_TRUE(app.user.scriptDone());
}

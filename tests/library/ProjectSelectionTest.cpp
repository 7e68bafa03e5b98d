// Selecting the whole library or a project in the project list, the save question on the way, and
// reordering the projects by dragging.
#include <gtest/gtest.h>

#include "app/AskDialog.h"
#include "library/LibraryLists.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Library rows are 0 "Library", then Shop 1, Blog 2 and Empty 3, and each record reads file,
// project, type, location, remark. The records spell "blog", "SHOP" and "TEXT/PHP" so that
// matching a record to its project, and its type to a page, is shown to ignore letter case.
const std::string kLibrary = "Shop\rBlog\rEmpty\r" + kFreshSettings +
                             "index.html\tShop\ttext/html\t/site/index.html\tfront page\r"
                             "logo.gif\tShop\timage/gif\t/site/logo.gif\t\r"
                             "post.php\tblog\tTEXT/PHP\t/blog/post.php\t\r"
                             "about.html\tSHOP\ttext/html\t/site/about.html\t\r"
                             "notes.txt\tShop\ttext/plain\t/site/notes.txt\t\r"
                             "clip.mov\tBlog\tvideo/quicktime\t/blog/clip.mov\t\r";

// The library is written before app.start(), so the app starts with it already on disk.
void startWith(TestApp& app, const std::string& library) {
  writeLibrary(app, library);
  app.start();
}

}  // namespace

TEST(ProjectSelection, ShowsTheWholeLibraryOrOneProject) {
  TestApp app(false);
  startWith(app, kLibrary);
  MainWindow& main = MainWindow::get();
  PartsDrawer& drawer = PartsDrawer::get();

  main.Library.userSelectRow(1);
  // Project and type compare ignoring case; pages to ProjectList, everything else to the drawer.
  EXPECT_EQ(rowsOf(main.ProjectList), (Rows{{"index.html", "Shop", "text/html", "/site/index.html", "front page"},
                                            {"about.html", "SHOP", "text/html", "/site/about.html", ""}}));
  // Shop's logo.gif (image/gif) and notes.txt (text/plain) are not pages, so both go to the
  // drawer, which then shows its Images list.
  EXPECT_EQ(columnOf(drawer.Images), (std::vector<std::string>{"logo.gif", "notes.txt"}));
  EXPECT_EQ(drawer.PartsSelect.Text(), "Images");
  EXPECT_TRUE(drawer.Images.Visible());
  EXPECT_TRUE(main.ProjectList.Visible());
  EXPECT_FALSE(main.LibraryItems.Visible());
  // The label and the read-only Filename field name the selected project, not a file.
  EXPECT_EQ(main.StaticText1.Text(), "Project:");
  EXPECT_EQ(main.Filename.Text(), "Shop");

  main.Library.userSelectRow(3);  // a project without records
  EXPECT_EQ(main.ProjectList.ListCount(), 0);
  EXPECT_EQ(drawer.Images.ListCount(), 0);
  EXPECT_TRUE(main.ProjectList.Visible());
  EXPECT_EQ(main.Filename.Text(), "Empty");

  // Blog's post.php counts as a page although it is typed TEXT/PHP, while clip.mov goes to the
  // drawer.
  main.Library.userSelectRow(2);
  EXPECT_EQ(columnOf(main.ProjectList), std::vector<std::string>{"post.php"});
  EXPECT_EQ(columnOf(drawer.Images), std::vector<std::string>{"clip.mov"});

  // A click below the last row is the whole library.
  main.Library.userSelectRow(99);
  // Row 99 does not exist, so the selection falls back to row 0, and the project views empty and
  // hide.
  EXPECT_EQ(main.Library.ListIndex(), 0);
  EXPECT_EQ(main.ProjectList.ListCount(), 0);
  EXPECT_EQ(drawer.Images.ListCount(), 0);
  EXPECT_EQ(drawer.PartsSelect.Text(), "Clips");
  EXPECT_TRUE(main.LibraryItems.Visible());
  EXPECT_FALSE(main.ProjectList.Visible());
  EXPECT_EQ(main.StaticText1.Text(), "");
  EXPECT_EQ(main.Filename.Text(), "Select a project or a file.");
  EXPECT_FALSE(main.libraryHasChanged);
  EXPECT_TRUE(app.user.scriptDone());
}

// With App().passDisplay set, as while a page opens, selecting Shop still fills both lists with
// its two pages and two other records, but the Head view keeps the window and the label stays
// blank.
TEST(ProjectSelection, WhileAPageOpensTheListsFillButTheViewStays) {
  TestApp app(false);
  startWith(app, kLibrary);
  MainWindow& main = MainWindow::get();
  app.application().boundary([&] { main.HeadButton.SetValue(true); });
  main.Filename.SetText("page.html");
  App().passDisplay = true;
  main.Library.userSelectRow(1);
  // The flag is cleared right after the click, so it holds for that one selection only.
  App().passDisplay = false;
  EXPECT_EQ(main.ProjectList.ListCount(), 2);
  EXPECT_EQ(PartsDrawer::get().Images.ListCount(), 2);
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_FALSE(main.ProjectList.Visible());
  EXPECT_EQ(main.StaticText1.Text(), "");
}

// Each case starts a fresh app with index.html open and edited, then clicks another row; the save
// question must come exactly once whatever the answer.
TEST(ProjectSelection, AnUnsavedPageIsAskedAboutOnce) {
  struct Case {
    const char* answer;
    int click;  // the row clicked; 99 is below the last row
    bool switched;
  };
  // Dont and Save let the click on Blog (row 2) go through; Cancel keeps Shop, whether the click
  // was on Blog or below the last row, which would otherwise mean the whole library.
  for (const Case& c : {Case{"Dont", 2, true}, Case{"Save", 2, true}, Case{"Cancel", 2, false},
                        Case{"Cancel", 99, false}}) {
    SCOPED_TRACE(std::string(c.answer) + " " + std::to_string(c.click));
    TestApp app(false);
    const auto site = app.folder("site");
    app.temp.write("site/index.html", "<title>old</title>");
    const std::string page = (site / "index.html").string();
    // index.html is recorded with its real temporary path so the double-click below opens the file
    // on disk; post.php only has to appear in Blog's list.
    startWith(app, "Shop\rBlog\r" + kFreshSettings + "index.html\tShop\ttext/html\t" + page + "\t\r" +
                       "post.php\tBlog\ttext/php\t/blog/post.php\t\r");
    MainWindow& main = MainWindow::get();
    main.Library.userSelectRow(1);
    main.ProjectList.userDoubleClick(0);
    ASSERT_TRUE(main.Head.Visible());
    ASSERT_EQ(main.Filename.Text(), "index.html");
    // Changing the text and setting DataHasChanged by hand gives the page unsaved edits, which is
    // what raises the question.
    app.application().boundary([&] { main.Head.SetText("<title>new</title>"); });
    main.DataHasChanged = true;

    int asked = 0;
    // The case picks the button: "Dont" pushes DontSaveButton, "Save" OKButton, anything else
    // CancelButton.
    app.user.willAnswer<AskDialog>([&](AskDialog& d) {
      ++asked;
      EXPECT_EQ(d.StaticText1.Text(), "Save changes before closing the document \"index.html\"?");
      std::string a = c.answer;
      (a == "Dont" ? d.DontSaveButton : a == "Save" ? d.OKButton : d.CancelButton).userPush();
    });
    main.Library.userSelectRow(c.click);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(app.user.scriptDone());
    // After a switch the page is closed whichever of Dont or Save was answered: no current file
    // and no unsaved flag.
    if (c.switched) {
      EXPECT_EQ(main.Library.ListIndex(), 2);
      EXPECT_EQ(columnOf(main.ProjectList), std::vector<std::string>{"post.php"});
      EXPECT_TRUE(main.ProjectList.Visible());
      EXPECT_FALSE(main.Head.Visible());
      EXPECT_FALSE(main.DataHasChanged);
      EXPECT_TRUE(main.currentFile.isNil());
    } else {
      // The row whose lists still stand is selected again; the page stays open with its edits.
      EXPECT_EQ(main.Library.ListIndex(), 1);
      EXPECT_EQ(columnOf(main.ProjectList), std::vector<std::string>{"index.html"});
      EXPECT_TRUE(main.Head.Visible());
      EXPECT_TRUE(main.DataHasChanged);
      EXPECT_EQ(main.Filename.Text(), "index.html");
    }
    // The file on disk holds "new" only after Save; Dont and Cancel leave "<title>old</title>" in
    // it.
    const bool saved = readFile(site / "index.html").find("new") != std::string::npos;
    EXPECT_EQ(saved, std::string(c.answer) == "Save");
  }
}

// Row 0 "Library" can neither be dragged nor have a project dragged above it; only moves among
// project rows reorder them and mark the library changed.
TEST(ProjectSelection, ProjectsMoveByDraggingButLibraryStaysFirst) {
  TestApp app(false);
  startWith(app, kLibrary);
  MainWindow& main = MainWindow::get();
  main.Library.userSelectRow(1);

  main.Library.userDragReorder(0, 2);  // "Library" itself, while a project is selected
  main.Library.userDragReorder(2, 0);  // above "Library"
  EXPECT_EQ(main.Library.List(0), "Library");
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Shop", "Blog", "Empty"}));
  EXPECT_FALSE(main.libraryHasChanged);

  // Dragging Empty from row 3 to row 1 gives Empty, Shop, Blog, and the selection follows Shop
  // from row 1 to row 2.
  main.Library.userDragReorder(3, 1);
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Empty", "Shop", "Blog"}));
  EXPECT_EQ(main.Library.ListIndex(), 2);  // Shop, moved down a row, is still the one selected
  EXPECT_TRUE(main.libraryHasChanged);
  expectFileShowsLists(app);
}

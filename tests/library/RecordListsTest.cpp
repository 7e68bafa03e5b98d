// The record lists: striped rows, remarks edited in place, ProjectList's selection mirrored into
// LibraryItems, opening by a double-click, and files dropped on ProjectList.
#include <gtest/gtest.h>

#include "app/AskDialog.h"
#include "library/DeleteMessage.h"
#include "library/FileInfo.h"
#include "library/LibraryLists.h"
#include "platform/Graphics.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Fakes a 120 by 18 cell: each FillRect is kept as {x, y, w, h} and DrawRect is ignored, so the
// test sees exactly what the background painter fills.
class RecordingGraphics : public fw::Graphics {
public:
  int Width() const override { return 120; }
  int Height() const override { return 18; }
  void DrawRect(int, int, int, int) override {}
  void FillRect(int x, int y, int w, int h) override { fills.push_back({x, y, w, h}); }
  std::vector<std::vector<int>> fills;
};

// The project Shop has index.html twice, Blog holds the same file once more, and a path that differs
// only in letter case is another file.
const std::string kLibrary = "Shop\rBlog\r" + kFreshSettings +
                             "index.html\tShop\ttext/html\t/site/index.html\tfirst\r"
                             "index.html\tBlog\ttext/html\t/site/index.html\tblog's\r"
                             "INDEX.html\tShop\ttext/html\t/site/INDEX.html\t\r"
                             "index.html\tShop\ttext/html\t/site/index.html\tsecond\r"
                             "logo.gif\tShop\timage/gif\t/site/logo.gif\t\r";

// Writes the library before starting the app and returns the main window for the test to drive.
MainWindow& startWith(TestApp& app, const std::string& library) {
  writeLibrary(app, library);
  app.start();
  return MainWindow::get();
}

}  // namespace

// For both record lists, any row and each of the five columns, the background handler fills the
// whole cell once and returns false, and so does the text handler.
TEST(RecordLists, RowsAreStripedWhateverTheColumn) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  for (fw::ListBox* list : {&main.LibraryItems, &main.ProjectList}) {
    for (int row : {0, 1, 2}) {
      for (int column = 0; column < 5; ++column) {
        RecordingGraphics g;
        EXPECT_FALSE(list->onCellBackgroundPaint(g, row, column));
        // Even rows are light blue (218, 230, 242) and odd rows white: row 2 gives 2 % 2 == 0, so
        // blue.
        EXPECT_EQ(g.ForeColor, row % 2 ? fw::RGB(255, 255, 255) : fw::RGB(218, 230, 242)) << list->Name() << row;
        EXPECT_EQ(g.fills, (std::vector<std::vector<int>>{{0, 0, 120, 18}}));
        EXPECT_FALSE(list->onCellTextPaint(g, row, column, 2, 12));
      }
    }
  }
}

TEST(RecordLists, EachRowOfAFileAProjectHoldsTwiceActsOnItsOwnRecord) {
  // Shop holds index.html twice (rows 0 and 3 of LibraryItems), as adding a folder twice does.
  TestApp app(false);
  // LibraryItems holds rows 0 Shop "first", 1 Blog "blog's", 2 Shop INDEX.html, 3 Shop "second", 4
  // logo.gif; for Shop, ProjectList shows LibraryItems rows 0, 2 and 3 as its rows 0, 1 and 2.
  MainWindow& main = startWith(app, kLibrary);
  main.Library.userSelectRow(1);
  ASSERT_EQ(columnOf(main.ProjectList, 4), (std::vector<std::string>{"first", "", "second"}));
  // Opens Get Info, reads the remark it shows and cancels, so nothing is written.
  auto remarkOnSheet = [&] {
    std::string remark;
    app.user.willAnswer<FileInfo>([&](FileInfo& f) {
      remark = f.aRemark.Text();
      f.CancelBtn.userPush();
    });
    app.user.chooseMenuItem("FileGetInfo");
    return remark;
  };

  // ProjectList takes the focus first, since Clear and Get Info follow the focused list's
  // selection, as the focus checks in a later test show.
  main.ProjectList.userFocus();
  main.ProjectList.userSelectRow(0);
  EXPECT_EQ(main.LibraryItems.ListIndex(), 0);
  EXPECT_EQ(remarkOnSheet(), "first");
  // ProjectList row 2 is LibraryItems row 3, so its own remark "second" shows, not that of the
  // first record of the same path.
  main.ProjectList.userSelectRow(2);
  EXPECT_EQ(main.LibraryItems.ListIndex(), 3);
  EXPECT_EQ(remarkOnSheet(), "second");

  // The remark lands in LibraryItems row 0, the record behind ProjectList row 0, and that row
  // becomes LibraryItems' selection.
  main.ProjectList.userEditCell(0, 4, "checked");
  EXPECT_EQ(columnOf(main.LibraryItems, 4), (std::vector<std::string>{"checked", "blog's", "", "second", ""}));
  EXPECT_EQ(main.LibraryItems.ListIndex(), 0);
  EXPECT_TRUE(main.libraryHasChanged);
  // The file whose path differs in letter case only has a record of its own.
  main.ProjectList.userEditCell(1, 4, "capitals");
  EXPECT_EQ(columnOf(main.LibraryItems, 4), (std::vector<std::string>{"checked", "blog's", "capitals", "second", ""}));

  // Clearing the first row takes its own record and leaves the other in both lists.
  app.user.willAnswer<DeleteMessage>([](DeleteMessage& d) { d.OKButton.userPush(); });
  // Removing LibraryItems row 0 shifts the rest up; ProjectList keeps capitals and second, and its
  // row 1 is now the "second" record.
  main.ProjectList.userSelectRow(0);
  app.user.chooseMenuItem("EditClear");
  EXPECT_EQ(columnOf(main.LibraryItems, 4), (std::vector<std::string>{"blog's", "capitals", "second", ""}));
  EXPECT_EQ(columnOf(main.ProjectList, 4), (std::vector<std::string>{"capitals", "second"}));
  main.ProjectList.userSelectRow(1);
  EXPECT_EQ(remarkOnSheet(), "second");
  expectViewsInStep(main);

  // Get Info's Update from the editor's view writes the chosen record, not the first of its file.
  app.application().boundary([&] { main.HeadButton.SetValue(true); });
  app.user.willAnswer<FileInfo>([](FileInfo& f) {
    ASSERT_EQ(f.UpdateBtn.Caption(), "Update");
    f.aRemark.userType("updated");
    f.UpdateBtn.userPush();
  });
  app.user.chooseMenuItem("FileGetInfo");
  EXPECT_EQ(columnOf(main.LibraryItems, 4), (std::vector<std::string>{"blog's", "capitals", "updated", ""}));
  EXPECT_TRUE(app.user.scriptDone());
  expectFileShowsLists(app);
}

// Row 1 is Blog's record; editing it in LibraryItems changes that record with no project selected.
TEST(RecordLists, ARemarkEditedInLibraryItemsIsTheRecordItself) {
  TestApp app(false);
  MainWindow& main = startWith(app, kLibrary);
  main.LibraryItems.userEditCell(1, 4, "for the blog");
  EXPECT_EQ(main.LibraryItems.Cell(1, 4), "for the blog");
  EXPECT_TRUE(main.libraryHasChanged);
  expectFileShowsLists(app);
}

// Each remark gets a fresh app. In ProjectList the notice says the remark cannot be kept; in
// LibraryItems it names the character, "a TAB" for the first and "a line break" for the others,
// and no cell, record or change flag moves.
TEST(RecordLists, ARemarkWithATabOrALineBreakIsRefused) {
  for (const char* remark : {"two\tfields", "two\rlines", "two\nlines"}) {
    TestApp app(false);
    MainWindow& main = startWith(app, kLibrary);
    main.Library.userSelectRow(1);
    std::string said;
    willAcknowledgeNotice(app, &said);
    main.ProjectList.userEditCell(0, 4, remark);
    EXPECT_NE(said.find("remark cannot be kept"), std::string::npos) << said;
    EXPECT_EQ(main.ProjectList.Cell(0, 4), "first");

    main.Library.userSelectRow(0);
    willAcknowledgeNotice(app, &said);
    main.LibraryItems.userEditCell(4, 4, remark);
    EXPECT_NE(said.find(std::string(remark).find('\t') != std::string::npos ? "a TAB" : "a line break"),
              std::string::npos)
        << said;
    EXPECT_EQ(main.LibraryItems.Cell(4, 4), "");
    EXPECT_EQ(columnOf(main.LibraryItems, 4), (std::vector<std::string>{"first", "blog's", "", "second", ""}));
    EXPECT_FALSE(main.libraryHasChanged);
    EXPECT_TRUE(app.user.scriptDone());
  }
}

// Blog's only page is the /site/index.html record in LibraryItems row 1; Shop has the same path in
// row 0, so the mirror must match by project too.
TEST(RecordLists, SelectingInProjectListSelectsTheSameRecordInLibraryItems) {
  TestApp app(false);
  MainWindow& main = startWith(app, kLibrary);
  main.Library.userSelectRow(2);
  main.ProjectList.userSelectRow(0);
  EXPECT_EQ(main.LibraryItems.ListIndex(), 1);  // Blog's record, not Shop's of the same file

  main.Library.userSelectRow(1);
  // Shop's row 1 is INDEX.html, LibraryItems row 2: a path differing only in case is not taken for
  // index.html.
  main.ProjectList.userSelectRow(1);
  EXPECT_EQ(main.LibraryItems.ListIndex(), 2);

  // A list losing the focus shows no selection any more; Get Info and Clear follow.
  main.ProjectList.userFocus();
  main.ProjectList.userSelectRow(0);
  EXPECT_TRUE(app.user.isEnabled("EditClear"));
  // Focusing Library clears ProjectList's selection; even with the focus name forced back, Clear
  // and Get Info stay disabled because no row is selected.
  main.Library.userFocus();
  EXPECT_EQ(main.ProjectList.ListIndex(), -1);
  main.theFocus = "ProjectList";
  EXPECT_FALSE(app.user.isEnabled("EditClear"));
  EXPECT_FALSE(app.user.isEnabled("FileGetInfo"));
}

// Four Shop records: a page, a folder typed "text", a movie, and "nowhere" with an empty location.
TEST(RecordLists, ADoubleClickOpensTheRecordsFile) {
  TestApp app(false);
  const auto site = app.folder("site", {"clip.mov"});
  app.temp.write("site/page.html", "<title>Shop</title>");
  std::filesystem::create_directories(site / "images");
  const std::string path = site.string() + "/";
  MainWindow& main = startWith(app, "Shop\r" + kFreshSettings + "page.html\tShop\ttext/html\t" + path +
                                        "page.html\t\r" + "images\tShop\ttext\t" + path + "images\t\r" +
                                        "clip.mov\tShop\tvideo/quicktime\t" + path + "clip.mov\t\r" +
                                        "nowhere\tShop\ttext/html\t\t\r");

  // Nothing selected (a double-click below the last row), and a record without a Location: nothing.
  main.LibraryItems.userDoubleClick(99);
  main.LibraryItems.userDoubleClick(3);
  EXPECT_FALSE(main.Head.Visible());

  // A folder's record only brings up this message, and the movie is launched by its path instead
  // of being opened in the editor.
  app.user.willAcknowledgeMessage();
  main.LibraryItems.userDoubleClick(1);
  EXPECT_EQ(app.user.messages, std::vector<std::string>{"hey, this is a folder, dude."});

  main.LibraryItems.userDoubleClick(2);
  EXPECT_EQ(app.user.launched, std::vector<std::string>{path + "clip.mov"});

  // From ProjectList the page opens in Head, the label turns to "File:" and the project row stays
  // selected.
  main.Library.userSelectRow(1);
  main.ProjectList.userDoubleClick(0);
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_EQ(main.Head.Text(), "<title>Shop</title>");
  EXPECT_EQ(main.Filename.Text(), "page.html");
  EXPECT_EQ(main.StaticText1.Text(), "File:");
  EXPECT_EQ(main.Library.ListIndex(), 1);
  EXPECT_TRUE(app.user.scriptDone());
}

// Only known.html is recorded beforehand, in Blog, and Shop is selected for the drops.
TEST(RecordLists, AFileDroppedOnProjectListIsRecordedOnce) {
  TestApp app(false);
  const auto site =
      app.folder("site", {"new.gif", "new.html", "other.html", "known.html", "bad\tname.html", "caf\xE9.html"});
  const std::string path = site.string() + "/";
  MainWindow& main = startWith(app, "Shop\rBlog\r" + kFreshSettings + "known.html\tBlog\ttext/html\t" + path +
                                        "known.html\t\r");
  main.Library.userSelectRow(1);
  auto drop = [&](std::initializer_list<const char*> names) {
    fw::DragItem item;
    for (const char* n : names) item.Files.push_back(fw::GetFolderItem(path + n));
    main.ProjectList.userDrop(item);
  };

  drop({"new.gif"});
  drop({"new.html", "other.html"});  // only the first of several
  // The drops on Shop add new.gif and new.html after known.html; other.html, second in its drop,
  // is left out.
  EXPECT_EQ(columnOf(main.LibraryItems),
            (std::vector<std::string>{"known.html", "new.gif", "new.html"}));
  EXPECT_EQ(main.LibraryItems.rowCells(1), (std::vector<std::string>{"new.gif", "Shop", "image/gif", path + "new.gif", ""}));
  // ProjectList shows only Shop's pages, so Blog's known.html is absent, and the GIF goes to the
  // drawer's Images.
  EXPECT_EQ(columnOf(main.ProjectList), std::vector<std::string>{"new.html"});
  EXPECT_EQ(columnOf(PartsDrawer::get().Images), std::vector<std::string>{"new.gif"});
  EXPECT_TRUE(main.libraryHasChanged);

  // Recorded already, here or in another project: nothing happens and nothing is said.
  drop({"new.gif"});
  drop({"known.html"});
  EXPECT_EQ(main.LibraryItems.ListCount(), 3);

  // Names the library cannot keep are refused with a notice: a TAB shows as ⇥ and bytes that are
  // not UTF-8 as U+FFFD, and the count stays 3.
  std::string said;
  willAcknowledgeNotice(app, &said);
  drop({"bad\tname.html"});
  EXPECT_NE(said.find("“bad⇥name.html” was not added"), std::string::npos) << said;
  willAcknowledgeNotice(app, &said);
  drop({"caf\xE9.html"});  // a name that is not UTF-8
  EXPECT_NE(said.find("“caf\uFFFD.html” was not added"), std::string::npos) << said;
  EXPECT_EQ(main.LibraryItems.ListCount(), 3);
  expectViewsInStep(main);
  expectFileShowsLists(app);
}

// File > Get Info...: the selected record on the sheet, opened from the library view and updated
// from an editor's view.
#include <gtest/gtest.h>

#include "library/FileInfo.h"
#include "library/LibraryLists.h"

using namespace tessary;
using namespace testsupport;

namespace {

// page.html is a record of Shop and of Blog.
MainWindow& startWithSite(TestApp& app, std::string& at) {
  const auto site = app.folder("site");
  app.temp.write("site/page.html", "<title>page</title>");
  at = site.string() + "/";
  writeLibrary(app, "Shop\rBlog\r" + kFreshSettings + "page.html\tShop\ttext/html\t" + at + "page.html\tshop's\r" +
                        "page.html\tBlog\ttext/html\t" + at + "page.html\tblog's\r");
  app.start();
  return MainWindow::get();
}

void showHead(TestApp& app, MainWindow& main) { app.application().boundary([&] { main.HeadButton.SetValue(true); }); }

}  // namespace

// From the library view, row 1 is Blog's record of page.html. The sheet's button reads Open, and
// pushing it opens the file into Head. The project typed there is dropped: the projects stay as
// they were, the cell still says Blog, and libraryHasChanged stays false.
TEST(GetInfo, InTheLibraryViewOpensTheFileAndKeepsNothingTyped) {
  TestApp app(false);
  std::string at;
  MainWindow& main = startWithSite(app, at);
  main.LibraryItems.userFocus();
  main.LibraryItems.userSelectRow(1);
  std::vector<std::string> shown;
  // The handler runs when the menu choice below shows the sheet. It keeps the fields in the order
  // file, project, type, path, remark, then the button's caption.
  app.user.willAnswer<FileInfo>([&](FileInfo& f) {
    shown = {f.theFile.Text(), f.aProject.Text(), f.theType.Text(), f.thePath.Text(), f.aRemark.Text(),
             f.UpdateBtn.Caption()};
    EXPECT_TRUE(f.CancelBtn.Enabled());
    f.aProject.userType("Elsewhere");
    f.UpdateBtn.userPush();
  });
  app.user.chooseMenuItem("FileGetInfo");
  EXPECT_EQ(shown, (std::vector<std::string>{"page.html", "Blog", "text/html", at + "page.html", "blog's", "Open"}));
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_EQ(main.Head.Text(), "<title>page</title>");
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Shop", "Blog"}));
  EXPECT_EQ(main.LibraryItems.Cell(1, 1), "Blog");
  EXPECT_FALSE(main.libraryHasChanged);
  EXPECT_EQ(fw::liveWindow<FileInfo>(), nullptr);
}

// Library row 2 selects Blog, since row 0 is no project. ProjectList row 0 is then Blog's record,
// which is LibraryItems row 1, so the Update rewrites row 1 and leaves Shop's record in row 0.
TEST(GetInfo, UpdateWritesTheRecordShownAndAddsItsProject) {
  TestApp app(false);
  std::string at;
  MainWindow& main = startWithSite(app, at);
  main.Library.userSelectRow(2);
  main.ProjectList.userSelectRow(0);  // Blog's record of the file both projects hold
  showHead(app, main);
  app.user.willAnswer<FileInfo>([](FileInfo& f) {
    EXPECT_EQ(f.UpdateBtn.Caption(), "Update");
    f.aProject.userType("shop");  // a project row of that name in another case: no new row
    f.aRemark.userType("moved");
    f.UpdateBtn.userPush();
  });
  app.user.chooseMenuItem("FileGetInfo");
  EXPECT_EQ(rowsOf(main.LibraryItems), (Rows{{"page.html", "Shop", "text/html", at + "page.html", "shop's"},
                                             {"page.html", "shop", "text/html", at + "page.html", "moved"}}));
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Shop", "Blog"}));
  EXPECT_TRUE(main.libraryHasChanged);
  expectFileShowsLists(app);

  // The record stays selected, so the sheet opens on row 1 again. A project name that matches no
  // row, in any letter case, is added at the end of the project list, and the Library selection
  // does not move.
  app.user.willAnswer<FileInfo>([](FileInfo& f) {
    f.aProject.userType("Archive");
    f.UpdateBtn.userPush();
  });
  app.user.chooseMenuItem("FileGetInfo");
  EXPECT_EQ(main.LibraryItems.Cell(1, 1), "Archive");
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Shop", "Blog", "Archive"}));
  EXPECT_EQ(main.Library.ListIndex(), 2);
  expectFileShowsLists(app);
}

// Each case is refused with a notice that holds its text in said. The record, the three Library
// rows (a leading row plus Shop and Blog) and the change flag all stay as they were.
TEST(GetInfo, UpdateRefusesWhatTheLibraryFileCannotKeep) {
  struct Case {
    const char* project;
    const char* remark;
    const char* said;
  };
  for (const Case& c : {Case{"LibraryItems", "", "keeps its settings"}, Case{"library", "", "stands for the whole"},
                        Case{"Shop\tFront", "", "The Project field holds a TAB"},
                        Case{"Shop", "two\rlines", "The Remarks field holds a line break"}}) {
    SCOPED_TRACE(c.said);
    TestApp app(false);
    std::string at;
    MainWindow& main = startWithSite(app, at);
    main.LibraryItems.userSelectRow(0);
    showHead(app, main);
    std::string said;
    app.user.willAnswer<FileInfo>([&](FileInfo& f) {
      f.aProject.userType(c.project);
      f.aRemark.userType(c.remark);
      // The handler is set up before the push, so the notice that the push raises is answered and
      // its text is kept.
      willAcknowledgeNotice(app, &said);
      f.UpdateBtn.userPush();
      // Still shown, for the field to be put right; then given up.
      EXPECT_TRUE(f.Visible());
      // Cancel closes the sheet without writing; scriptDone below shows that both handlers ran.
      f.CancelBtn.userPush();
    });
    app.user.chooseMenuItem("FileGetInfo");
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(main.LibraryItems.rowCells(0),
              (std::vector<std::string>{"page.html", "Shop", "text/html", at + "page.html", "shop's"}));
    EXPECT_EQ(main.Library.ListCount(), 3);
    EXPECT_FALSE(main.libraryHasChanged);
    EXPECT_TRUE(app.user.scriptDone());
  }
}

TEST(GetInfo, UpdateKeepsARecordThatIsUnderLibrary) {
  // The program files records under "Library" itself (a folder added with "Library" chosen).
  TestApp app(false);
  const std::string at = app.folder("site").string() + "/";
  // The record already stands under lowercase "library". Typing "Library" here is kept as typed,
  // unlike the refused "library" case above.
  writeLibrary(app, "Shop\r" + kFreshSettings + "page.html\tlibrary\ttext/html\t" + at + "page.html\t\r");
  app.start();
  MainWindow& main = MainWindow::get();
  main.LibraryItems.userSelectRow(0);
  showHead(app, main);
  app.user.willAnswer<FileInfo>([](FileInfo& f) {
    f.aProject.userType("Library");
    f.aRemark.userType("kept");
    f.UpdateBtn.userPush();
  });
  app.user.chooseMenuItem("FileGetInfo");
  EXPECT_EQ(main.LibraryItems.rowCells(0),
            (std::vector<std::string>{"page.html", "Library", "text/html", at + "page.html", "kept"}));
  EXPECT_EQ(projectsOf(main), std::vector<std::string>{"Shop"});  // no project row beside "Library"
  EXPECT_TRUE(app.user.scriptDone());
  expectFileShowsLists(app);
}

TEST(GetInfo, AFileThatIsNoRecordYetIsRecordedByUpdate) {
  // As the save of a new page opens the sheet: no record behind it.
  TestApp app(false);
  std::string at;
  MainWindow& main = startWithSite(app, at);
  main.Library.userSelectRow(1);
  app.user.willAnswer<FileInfo>([](FileInfo& f) { f.UpdateBtn.userPush(); });
  // The sheet is filled and shown modally inside the boundary, with Cancel disabled and the
  // caption Update. Library row 1 selects Shop, so the pushed Update appends the record as row 2
  // with an empty remark and adds New Project.
  app.application().boundary([&] {
    FileInfo& sheet = FileInfo::get();
    sheet.theFile.SetText("new.html");
    sheet.aProject.SetText("New Project");
    sheet.theType.SetText("text/html");
    sheet.thePath.SetText(at + "new.html");
    sheet.CancelBtn.SetEnabled(false);
    sheet.UpdateBtn.SetCaption("Update");
    sheet.ShowModal();
  });
  EXPECT_EQ(main.LibraryItems.rowCells(2),
            (std::vector<std::string>{"new.html", "New Project", "text/html", at + "new.html", ""}));
  // ProjectList was shown: the record stands there too until the next selection.
  EXPECT_EQ(columnOf(main.ProjectList), (std::vector<std::string>{"page.html", "new.html"}));
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Shop", "Blog", "New Project"}));
  expectFileShowsLists(app);
}

// With no record selected, choosing Get Info leaves no FileInfo sheet open and asks nothing of the
// user.
TEST(GetInfo, NothingSelectedShowsNothing) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  showHead(app, main);
  EXPECT_TRUE(app.user.chooseMenuItem("FileGetInfo"));
  EXPECT_EQ(fw::liveWindow<FileInfo>(), nullptr);
  EXPECT_TRUE(app.user.scriptDone());
}

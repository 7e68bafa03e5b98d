// Edit > Show Browser: the panes of every page and every image and movie above the record lists.
#include <gtest/gtest.h>

#include "app/TessaryMenuBar.h"
#include "library/DeleteMessage.h"
#include "library/LibraryLists.h"

using namespace tessary;
using namespace testsupport;

namespace {

MainWindow& startWithSite(TestApp& app, std::string& at) {
  const auto site = app.folder("site", {"clip.mov", "photo.png"});
  app.temp.write("site/index.html", "<title>home</title>");
  at = site.string() + "/";
  writeLibrary(app, "Shop\rBlog\r" + kFreshSettings + "index.html\tShop\ttext/html\t" + at + "index.html\t\r" +
                        "notes.txt\tShop\ttext/plain\t" + at + "notes.txt\t\r" + "photo.png\tShop\tIMAGE/PNG\t" + at +
                        "photo.png\t\r" + "post.php\tBlog\ttext/php\t" + at + "post.php\t\r" +
                        "clip.mov\tBlog\tvideo/quicktime\t" + at + "clip.mov\t\r" + "gone.gif\tBlog\timage/gif\t" +
                        at + "gone.gif\t\r");
  app.start();
  return MainWindow::get();
}

}  // namespace

TEST(BrowserPanes, ShowListEveryPageAndImageOfTheLibraryAndHideEmptiesThem) {
  TestApp app(false);
  std::string at;
  MainWindow& main = startWithSite(app, at);
  main.Library.userSelectRow(1);  // a project shown: the panes list all the same
  main.ProjectList.userFocus();

  app.user.chooseMenuItem("EditShowBrowser");
  EXPECT_EQ(rowsOf(main.Pages), (Rows{{"index.html", "0"}, {"post.php", "3"}}));
  EXPECT_EQ(rowsOf(main.Images), (Rows{{"photo.png", "2"}, {"clip.mov", "4"}, {"gone.gif", "5"}}));
  EXPECT_TRUE(main.Pages.Visible());
  EXPECT_TRUE(main.Images.Visible());
  // The window 800 wide: LibraryItems 635, the panes (635 / 2 - 5) each.
  ASSERT_EQ(main.LibraryItems.Width(), 635);
  EXPECT_EQ(main.Pages.Width(), 312);
  EXPECT_EQ(main.Images.Left(), 145 + 312 + 10);
  EXPECT_EQ(main.Images.Width(), 312);
  for (fw::ListBox* list : {&main.LibraryItems, &main.ProjectList}) {
    EXPECT_EQ(list->Top(), 206);
    EXPECT_EQ(list->Height(), 331 - 145);
  }
  EXPECT_TRUE(menuItem("EditShowBrowser").Checked);

  main.Pages.userFocus();
  app.user.chooseMenuItem("EditShowBrowser");
  EXPECT_EQ(main.Pages.ListCount(), 0);
  EXPECT_EQ(main.Images.ListCount(), 0);
  EXPECT_FALSE(main.Pages.Visible());
  EXPECT_EQ(main.ProjectList.Top(), 58);
  EXPECT_EQ(main.LibraryItems.Height(), 331);
  EXPECT_FALSE(menuItem("EditShowBrowser").Checked);
  EXPECT_EQ(main.theFocus, "ProjectList");  // the list shown takes the focus back
}

TEST(BrowserPanes, AnEntrySelectsAndOpensItsOwnRecordOrNothingOnceItIsCleared) {
  TestApp app(false);
  std::string at;
  MainWindow& main = startWithSite(app, at);
  app.user.chooseMenuItem("EditShowBrowser");

  main.Images.userFocus();
  EXPECT_TRUE(app.user.isEnabled("FileGetInfo"));
  main.Images.userSelectRow(1);
  EXPECT_EQ(main.LibraryItems.ListIndex(), 4);
  main.Images.userDoubleClick(1);
  EXPECT_EQ(app.user.launched, std::vector<std::string>{at + "clip.mov"});
  main.Images.userDoubleClick(2);  // its file is gone: nothing, and nothing said
  EXPECT_EQ(app.user.launched.size(), 1u);

  // photo.png cleared: its entry stays until the panes are shown again, but names no record; the
  // entries after it still find theirs, which moved up a row.
  app.user.willAnswer<DeleteMessage>([](DeleteMessage& d) { d.OKButton.userPush(); });
  main.LibraryItems.userFocus();
  main.LibraryItems.userSelectRow(2);
  app.user.chooseMenuItem("EditClear");
  ASSERT_EQ(main.LibraryItems.ListCount(), 5);
  EXPECT_EQ(main.Images.ListCount(), 3);
  main.LibraryItems.userSelectRow(0);
  main.Images.userDoubleClick(0);
  EXPECT_EQ(main.LibraryItems.ListIndex(), 0);
  EXPECT_EQ(app.user.launched.size(), 1u);
  main.Images.userDoubleClick(1);
  EXPECT_EQ(main.LibraryItems.ListIndex(), 3);
  EXPECT_EQ(app.user.launched.back(), at + "clip.mov");

  // A double-click with no entry selected opens nothing.
  main.Pages.userDoubleClick(7);
  EXPECT_FALSE(main.Head.Visible());
  main.Pages.userDoubleClick(0);
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_EQ(main.Head.Text(), "<title>home</title>");
  EXPECT_FALSE(main.Pages.Visible());

  // Back in the library view, the panes show again with the entries they had.
  main.Library.userSelectRow(2);
  EXPECT_TRUE(main.Pages.Visible());
  EXPECT_EQ(main.Images.ListCount(), 3);
}

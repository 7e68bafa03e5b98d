// The project prompt of opening a page that is no record yet, as far as the library answers it:
// which row it selects, which names it refuses, and which files it never records.
#include <gtest/gtest.h>

#include "app/AskDialog.h"
#include "library/LibraryLists.h"
#include "page/ImageView.h"
#include "page/PageFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

void open(TestApp& app, const std::filesystem::path& file) {
  app.application().boundary([&] { App().openFile(fw::GetFolderItem(file.string())); });
}

void answer(TestApp& app, const std::string& name) {
  app.user.willAnswer<AskDialog>([=](AskDialog& d) {
    EXPECT_EQ(d.EditField1.Text(), "");
    d.EditField1.userType(name);
    d.OKButton.userPush();
  });
}

}  // namespace

TEST(OpeningPrompt, LibraryChoosesTheWholeLibraryAndLibraryItemsIsAskedAgain) {
  TestApp app(false);
  writeLibrary(app, "Shop\r" + kFreshSettings);
  app.start();
  const auto site = app.folder("site", {"a.html", "b.html"});
  MainWindow& main = MainWindow::get();
  main.Library.userSelectRow(1);

  std::string said;
  answer(app, "libraryitems");
  willAcknowledgeNotice(app, &said);
  answer(app, "LIBRARY");
  open(app, site / "a.html");
  EXPECT_NE(said.find("keeps its settings"), std::string::npos) << said;
  EXPECT_EQ(main.Library.ListIndex(), 0);
  EXPECT_EQ(projectsOf(main), std::vector<std::string>{"Shop"});
  EXPECT_EQ(main.LibraryItems.rowCells(0),
            (std::vector<std::string>{"a.html", "LIBRARY", "text/html", (site / "a.html").string(), ""}));
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_EQ(main.Filename.Text(), "a.html");

  // A new name adds its project row and selects it; the record stands in the project's list.
  answer(app, "Blog");
  open(app, site / "b.html");
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Shop", "Blog"}));
  EXPECT_EQ(main.Library.ListIndex(), 2);
  EXPECT_EQ(columnOf(main.ProjectList), std::vector<std::string>{"b.html"});
  EXPECT_FALSE(App().passDisplay);
  expectFileShowsLists(app);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(OpeningPrompt, APageWhosePathTheLibraryCannotKeepOpensUnrecorded) {
  TestApp app;
  const auto site = app.folder("site", {"odd\tname.html"});
  MainWindow& main = MainWindow::get();
  std::string said;
  willAcknowledgeNotice(app, &said);
  open(app, site / "odd\tname.html");
  EXPECT_NE(said.find("“odd⇥name.html” is opened without being added to the library"), std::string::npos) << said;
  EXPECT_EQ(main.LibraryItems.ListCount(), 0);
  EXPECT_EQ(main.Filename.Text(), "odd\tname.html");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(OpeningPrompt, APageWhoseNameIsNotUtf8OpensUnrecordedAndSavesBackToTheSameBytes) {
  // Only the command line or a drop can name such a file.
  TestApp app;
  const std::filesystem::path site = app.folder("site");
  const std::filesystem::path page = app.temp.write("site/caf\xE9.html", "<title>Caf\xC3\xA9</title>");
  MainWindow& main = MainWindow::get();
  std::string said;
  willAcknowledgeNotice(app, &said);  // told once, and no project asked for
  app.user.openDocument(page);
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_NE(said.find("“caf\uFFFD.html” is opened without being added to the library"), std::string::npos) << said;
  EXPECT_NE(said.find("not UTF-8 text"), std::string::npos) << said;
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_EQ(main.Filename.Text(), "caf\uFFFD.html");
  EXPECT_EQ(main.Library.ListIndex(), 0);
  EXPECT_EQ(main.LibraryItems.ListCount(), 0);

  // Edited and saved twice: to those very bytes, with no word about the library again.
  typeAt(main.Head, 0, "<!-- a -->");
  app.user.chooseMenuItem("FileSave");
  typeAt(main.Head, 0, "<!-- b -->");
  app.user.chooseMenuItem("FileSave");
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_TRUE(app.user.fileDialogs.empty());
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_TRUE(readFile(page).starts_with("<!-- b --><!-- a --><title>Caf\xC3\xA9</title>")) << readFile(page);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(site)) names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"caf\xE9.html"});
  EXPECT_EQ(main.LibraryItems.ListCount(), 0);
}

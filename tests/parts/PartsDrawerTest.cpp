// The drawer window: what it holds after start-up, the five kinds and the list each shows, the
// buttons following the selection, File > Close while the drawer is in front, and the window it
// stands against.
#include <gtest/gtest.h>

#include "app/AboutBox.h"
#include "parts/DrawerFixtures.h"

using namespace tessary;
using namespace testsupport;

TEST(PartsDrawer, AfterStartUpItIsHiddenOnClipsWithTheClipsFolderListed) {
  TestApp app(false);
  // Hidden files and names beginning with "." are never listed; a folder is, like a file.
  for (const char* name : {"Tessary Clips/nav", "Tessary Clips/.hidden", "Tessary Clips/footer", "Tessary Clips/old/x"})
    app.temp.write(std::string("app/") + name, "text");
  app.start();
  PartsDrawer* drawer = fw::liveWindow<PartsDrawer>();
  ASSERT_NE(drawer, nullptr);
  EXPECT_FALSE(drawer->Visible());
  EXPECT_EQ(drawer->Title(), "");
  EXPECT_EQ(drawer->Width(), 200);
  EXPECT_EQ(drawer->Height(), 380);
  EXPECT_EQ(drawer->PartsSelect.Text(), "Clips");
  EXPECT_EQ(drawer->PartsSelect.rows(), (Names{"Clips", "Images", "Styles", "Functions", "Elements"}));
  EXPECT_TRUE(drawer->Clips.Visible());
  EXPECT_FALSE(drawer->Images.Visible());
  EXPECT_FALSE(drawer->Tags.Visible());
  EXPECT_EQ(columnOf(drawer->Clips), (Names{"footer", "nav", "old"}));
  EXPECT_EQ(drawer->Images.ListCount(), 0);
  EXPECT_EQ(drawer->Tags.ListCount(), 0);
  EXPECT_EQ(drawer->PushButton1.Caption(), "X");
  EXPECT_EQ(drawer->PushButton2.Caption(), "ƒ");
  EXPECT_FALSE(drawer->PushButton1.Enabled());
  EXPECT_FALSE(drawer->PushButton2.Enabled());
  for (const fw::ListBox* list : {&drawer->Images, &drawer->Clips, &drawer->Tags}) {
    // One rectangle for the three, each standing on the drawer itself, in the library lists' font.
    EXPECT_EQ(list->Left(), 30);
    EXPECT_EQ(list->Top(), 76);
    EXPECT_EQ(list->Width(), 150);
    EXPECT_EQ(list->Height(), 280);
    EXPECT_EQ(list->Parent(), nullptr);
    EXPECT_EQ(list->TextFont(), "Helvetica");
    EXPECT_EQ(list->TextSize(), 13);
  }
}

TEST(PartsDrawer, EachKindShowsItsListWithNothingSelectedAndTheButtonsOff) {
  TestApp app(false);
  MainWindow& main = openShopPage(app, "<title>x</title></head>\r<!--\rFunctions\rgo\rStyles\r.nav\r.top\r.nav\rObjects\rmenu\r-->\r<body>");
  PartsDrawer& drawer = PartsDrawer::get();
  asEvent(app, [&] { drawer.Images.AddRow("logo.gif"); });
  // Opening the page chose "Clips" after the project's "Images", which made the clips folder.
  EXPECT_TRUE(std::filesystem::is_directory(clipsFolder(app)));
  struct Kind {
    int row;
    const fw::ListBox* shown;
    Names rows;
  };
  // Names as the page lists them, in order, duplicates included.
  const Kind kinds[] = {{2, &drawer.Tags, {".nav", ".top", ".nav"}},
                        {3, &drawer.Tags, {"go"}},
                        {4, &drawer.Tags, {"menu"}},
                        {1, &drawer.Images, {"logo.gif"}},
                        {0, &drawer.Clips, {}}};
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(drawer.PartsSelect.List(kind.row));
    // Whatever was selected before, the switch clears it and both buttons go off.
    for (fw::ListBox* list : {&drawer.Tags, &drawer.Clips})
      if (list->Visible() && list->ListCount() > 0) list->userSelectRow(0);
    drawer.PartsSelect.userSelect(kind.row);
    for (const fw::ListBox* list : {&drawer.Images, &drawer.Clips, &drawer.Tags}) {
      EXPECT_EQ(list->Visible(), list == kind.shown);
      EXPECT_EQ(list->ListIndex(), -1);
    }
    EXPECT_EQ(columnOf(*kind.shown), kind.rows);
    EXPECT_FALSE(drawer.PushButton1.Enabled());
    EXPECT_FALSE(drawer.PushButton2.Enabled());
  }
  // Choosing a kind again lists it anew: names the page gained meanwhile, files put in the folder.
  asEvent(app, [&] { main.styles.push_back(".added"); });
  writeClip(app, "sig", "-- Ann");
  drawer.PartsSelect.userSelect(2);
  EXPECT_EQ(columnOf(drawer.Tags), (Names{".nav", ".top", ".nav", ".added"}));
  drawer.PartsSelect.userSelect(0);
  EXPECT_EQ(columnOf(drawer.Clips), Names{"sig"});
}

TEST(PartsDrawer, TheButtonsFollowTheSelectionOfTheListShown) {
  TestApp app(false);
  openShopPage(app);
  writeClip(app, "sig", "-- Ann");
  PartsDrawer& drawer = PartsDrawer::get();
  relistClips(drawer);
  drawer.Clips.userSelectRow(0);  // a clip: "X" only
  EXPECT_TRUE(drawer.PushButton1.Enabled());
  EXPECT_FALSE(drawer.PushButton2.Enabled());
  drawer.Clips.userSelectRow(-1);
  EXPECT_FALSE(drawer.PushButton1.Enabled());

  drawer.PartsSelect.userSelect(3);
  drawer.Tags.userSelectRow(0);  // a name: both
  EXPECT_TRUE(drawer.PushButton1.Enabled());
  EXPECT_TRUE(drawer.PushButton2.Enabled());
  asEvent(app, [&] { drawer.Tags.SetListIndex(-1); });  // from code too
  EXPECT_FALSE(drawer.PushButton1.Enabled());
  EXPECT_FALSE(drawer.PushButton2.Enabled());

  drawer.PartsSelect.userSelect(1);
  asEvent(app, [&] { drawer.Images.AddRow("logo.gif"); });
  drawer.Images.userSelectRow(0);  // an image: neither
  EXPECT_FALSE(drawer.PushButton1.Enabled());
  EXPECT_FALSE(drawer.PushButton2.Enabled());
}

TEST(PartsDrawer, HidingAndShowingKeepsTheKindTheNamesAndTheDraggedClip) {
  TestApp app(false);
  MainWindow& main = openShopPage(app);
  writeClip(app, "sig", "-- Ann");
  PartsDrawer& drawer = PartsDrawer::get();
  relistClips(drawer);
  ASSERT_TRUE(dragOut(drawer.Clips, 0));
  drawer.PartsSelect.userSelect(2);
  main.PushButton1.userPush();  // the main window's "Parts" button shows it
  EXPECT_TRUE(drawer.Visible());
  EXPECT_TRUE(menuItem("WindowParts").Checked);
  app.user.chooseMenuItem("WindowParts");  // and Window > Parts hides it
  EXPECT_FALSE(drawer.Visible());
  EXPECT_FALSE(menuItem("WindowParts").Checked);
  app.user.chooseMenuItem("WindowParts");
  EXPECT_EQ(&PartsDrawer::get(), &drawer);
  EXPECT_EQ(drawer.PartsSelect.Text(), "Styles");
  EXPECT_EQ(columnOf(drawer.Tags), Names{".nav"});
  EXPECT_EQ(drawer.theclip, "-- Ann");
}

TEST(PartsDrawer, FileCloseIsOffWhileTheDrawerIsInFrontAndOnOnceItHasClosed) {
  TestApp app(false);
  openShopPage(app);
  app.user.chooseMenuItem("WindowParts");
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.userActivate();
  ASSERT_EQ(app.application().frontWindow(), &drawer);
  EXPECT_FALSE(app.user.isEnabled("FileClose"));
  EXPECT_FALSE(app.user.chooseMenuItem("FileClose"));
  EXPECT_TRUE(drawer.Visible());

  drawer.theclip = "kept";
  drawer.PartsSelect.userSelect(2);
  drawer.userClose();  // the close box
  EXPECT_TRUE(menuItem("FileClose").Enabled);
  // The next use builds a fresh drawer from its design.
  PartsDrawer& fresh = PartsDrawer::get();
  EXPECT_FALSE(fresh.Visible());
  EXPECT_EQ(fresh.theclip, "");
  EXPECT_EQ(fresh.PartsSelect.Text(), "Clips");
}

TEST(PartsDrawer, ItStandsAgainstTheMainWindowAlsoWhenThatIsBuiltAgainBehindAnother) {
  TestApp app;
  PartsDrawer& drawer = PartsDrawer::get();
  EXPECT_EQ(drawer.parentWindow(), &MainWindow::get());
  EXPECT_FALSE(std::filesystem::exists(clipsFolder(app)));  // start-up lists the folder, makes none
  app.user.chooseMenuItem("AppleAbout");
  MainWindow::get().userClose();
  EXPECT_FALSE(drawer.Visible());  // the main window's close hides it
  EXPECT_EQ(drawer.parentWindow(), nullptr);
  app.user.chooseMenuItem("WindowTessary");  // a fresh main window, the About window still open
  ASSERT_NE(fw::liveWindow<AboutBox>(), nullptr);
  EXPECT_EQ(&PartsDrawer::get(), &drawer);
  EXPECT_EQ(drawer.parentWindow(), &MainWindow::get());
}

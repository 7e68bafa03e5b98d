// The main window's design: every control in creation order with its rectangle, edge locks and design
// values; one window at a time; the controls of the shared rectangle independent of each other.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "mainwindow/MainWindow.h"
#include "support/TestApp.h"

using namespace tessary;
using testsupport::TestApp;

// Each row gives name, rectangle, edge locks as the letters l, t, r, b with '-' for an unlocked
// edge, and the visible and enabled flags; row order is creation order.
TEST(MainWindowDesign, EveryControlInCreationOrder) {
  struct Row {
    const char* name;
    int left, top, width, height;
    const char* locks;  // l, t, r, b
    bool visible, enabled;
  };
  // Head, Body, LibraryItems and ProjectList share the rectangle 145, 58, 475, 331, and of these
  // only LibraryItems and ProjectList start visible.
  const Row rows[] = {
      {"Library", 20, 58, 113, 331, "lt-b", true, true},
      {"Pages", 145, 58, 230, 136, "lt--", false, true},
      {"Images", 390, 58, 230, 136, "lt--", false, true},
      {"Head", 145, 58, 475, 331, "ltrb", false, true},
      {"Body", 145, 58, 475, 331, "ltrb", false, true},
      {"LibraryItems", 145, 58, 475, 331, "ltrb", true, true},
      {"ProjectList", 145, 58, 475, 331, "ltrb", true, true},
      {"ContextualMenu1", 0, 0, 80, 20, "----", false, true},
      {"Canvas1", 40, 14, 32, 32, "----", true, true},
      {"HeadButton", 388, 20, 60, 20, "----", true, true},
      {"BodyButton", 460, 20, 60, 20, "----", true, true},
      {"PushButton1", 551, 20, 69, 20, "-tr-", true, true},
      {"FunctionButton", 187, 401, 30, 20, "--rb", true, true},
      {"StyleButton", 229, 401, 30, 20, "--rb", true, true},
      {"LeftButton", 296, 401, 30, 20, "--rb", true, false},
      {"CenterButton", 338, 401, 30, 20, "--rb", true, false},
      {"RightButton", 380, 401, 30, 20, "--rb", true, false},
      {"ParagraphTag", 446, 401, 50, 20, "--rb", true, false},
      {"BreakTag", 508, 401, 50, 20, "--rb", true, false},
      {"BevelButton1", 20, 400, 65, 22, "l--b", true, true},
      {"Canvas2", 155, 401, 20, 20, "l--b", true, true},
      {"Separator1", 0, 0, 640, 8, "l-r-", true, true},
      {"Filename", 145, 20, 217, 22, "----", true, true},
      {"StaticText1", 84, 20, 55, 20, "----", true, true},
  };
  // Built but not yet opened: the design as it stands before any open step.
  TestApp app(false);
  // startUp builds the application and its window without the open steps, which run at
  // runOpenSteps below.
  std::unique_ptr<TessaryApplication> application = startUp(app.user);
  ASSERT_TRUE(application);
  MainWindow& main = MainWindow::get();
  // The window starts at its minimum size, 640 by 441, and can grow to 1024 by 650.
  EXPECT_EQ(main.Width(), 640);
  EXPECT_EQ(main.Height(), 441);
  EXPECT_EQ(main.MinWidth, 640);
  EXPECT_EQ(main.MinHeight, 441);
  EXPECT_EQ(main.MaxWidth, 1024);
  EXPECT_EQ(main.MaxHeight, 650);
  EXPECT_EQ(main.Title(), "Tessary");
  EXPECT_EQ(main.Kind, fw::WindowKind::Document);
  EXPECT_TRUE(main.Resizable);
  EXPECT_EQ(main.menuBar(), &Menu());

  // Equal counts let the loop check each control by position, so an inserted or reordered control
  // fails.
  ASSERT_EQ(main.controls().size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const fw::Control& c = *main.controls()[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(c.Name(), r.name);
    EXPECT_EQ(c.Left(), r.left);
    EXPECT_EQ(c.Top(), r.top);
    EXPECT_EQ(c.Width(), r.width);
    EXPECT_EQ(c.Height(), r.height);
    // FunctionButton, for example, locked at right and bottom only, gives "--rb".
    const std::string locks = std::string(c.LockLeft ? "l" : "-") + (c.LockTop ? "t" : "-") +
                              (c.LockRight ? "r" : "-") + (c.LockBottom ? "b" : "-");
    EXPECT_EQ(locks, r.locks);
    EXPECT_EQ(c.Visible(), r.visible);
    EXPECT_EQ(c.Enabled(), r.enabled);
  }

  // The project list begins with its single "Library" row.
  EXPECT_EQ(main.Library.ListCount(), 1);
  EXPECT_EQ(main.Library.List(0), "Library");
  EXPECT_EQ(main.Library.TextSize(), 15);
  EXPECT_TRUE(main.Library.EnableDragReorder);
  EXPECT_FALSE(main.Library.HasHeading);
  // Column 3, Location, is 0% wide in both record lists, and ProjectList also gives column 1 no
  // width.
  EXPECT_EQ(main.LibraryItems.ColumnWidths(), "25%,15%,15%,0%,45%");
  EXPECT_EQ(main.ProjectList.ColumnWidths(), "30%,0%,20%,0%,50%");
  for (fw::ListBox* list : {&main.LibraryItems, &main.ProjectList}) {
    ASSERT_EQ(list->ColumnCount(), 5);
    EXPECT_EQ(list->Heading(0), "File");
    EXPECT_EQ(list->Heading(3), "Location");
    EXPECT_EQ(list->Heading(4), "Remarks");
  }
  EXPECT_EQ(main.Pages.Heading(0), "Web Pages");
  EXPECT_EQ(main.Images.Heading(0), "Images");
  EXPECT_EQ(main.Images.ColumnCount(), 2);
  EXPECT_EQ(main.Images.columnPercent(1), 0);
  // Each caption is followed by a space, which is why the expected string ends with one.
  std::string captions;
  for (fw::PushButton* b : {&main.PushButton1, &main.FunctionButton, &main.StyleButton, &main.LeftButton,
                            &main.CenterButton, &main.RightButton, &main.ParagraphTag, &main.BreakTag})
    captions += b->Caption() + " ";
  EXPECT_EQ(captions, "Parts ƒ ¶ [ | ] <p> <br> ");
  EXPECT_EQ(main.HeadButton.Caption(), "Head");
  EXPECT_FALSE(main.BodyButton.Value());
  EXPECT_TRUE(main.Filename.ReadOnly);
  EXPECT_EQ(main.Filename.TextSize(), 13);
  EXPECT_EQ(main.StaticText1.Alignment, fw::Align::Right);
  EXPECT_FALSE(main.Canvas1.Backdrop.isNil());
  EXPECT_FALSE(main.BevelButton1.Icon.isNil());
  EXPECT_EQ(main.BevelButton1.ListCount(), 0);  // its rows come with its open step
  // javascript starts with one empty string, not with no entries.
  EXPECT_EQ(main.javascript, std::vector<std::string>{""});
  // Before the open steps ProjectList is a child of LibraryItems; the open steps put it on the
  // window.
  EXPECT_EQ(main.ProjectList.Parent(), &main.LibraryItems);

  application->runOpenSteps();
  // Opened: every control stands on the window itself.
  for (const fw::Control* c : main.controls()) EXPECT_EQ(c->Parent(), nullptr) << c->Name();
  // After the open steps both canvas backdrops are transparent.
  EXPECT_EQ(main.Canvas1.Backdrop->Transparent, 1);
  EXPECT_EQ(main.Canvas2.Backdrop->Transparent, 1);
}

// MainWindow::get returns the same window each time, and the controls sharing one rectangle show,
// hide and move on their own.
TEST(MainWindowDesign, OneWindowAndIndependentControls) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  EXPECT_EQ(&MainWindow::get(), &main);

  main.Head.SetVisible(true);
  main.Head.SetVisible(false);
  EXPECT_TRUE(main.LibraryItems.Visible());
  // ProjectList stays visible when LibraryItems, its parent before the open steps, hides, and
  // keeps top 58 when LibraryItems moves to 206.
  main.ProjectList.SetVisible(true);
  main.LibraryItems.SetVisible(false);
  EXPECT_TRUE(main.ProjectList.Visible());
  main.LibraryItems.SetTop(206);
  EXPECT_EQ(main.ProjectList.Top(), 58);
}

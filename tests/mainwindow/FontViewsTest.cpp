// The font steps, the "Parts" button and the reference-sites button.
#include <gtest/gtest.h>

#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "support/TestApp.h"

using namespace tessary;
using testsupport::TestApp;

// Pushes the main window's buttons through TestApp's scripted user and checks the resulting
// windows, menu marks and opened URLs. It then calls setBrowserViews and setEditorViews directly
// to see which controls each one restyles. The Parts button and the WindowParts menu item both act
// on the PartsDrawer singleton. The reference button's opened URLs are recorded in app.user.urls,
// and the view methods read their fonts from App() when they run.
TEST(PartsButton, TogglesTheDrawerWithWindowParts) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  main.PushButton1.userPush();
  PartsDrawer& drawer = PartsDrawer::get();
  EXPECT_TRUE(drawer.Visible());
  EXPECT_TRUE(menuItem("WindowParts").Checked);
  main.PushButton1.userPush();
  EXPECT_FALSE(drawer.Visible());
  EXPECT_FALSE(menuItem("WindowParts").Checked);

  // Both read the drawer itself, so they never disagree.
  EXPECT_TRUE(app.user.chooseMenuItem("WindowParts"));
  EXPECT_TRUE(drawer.Visible());
  main.PushButton1.userPush();
  EXPECT_FALSE(drawer.Visible());
  EXPECT_FALSE(menuItem("WindowParts").Checked);
  EXPECT_EQ(&PartsDrawer::get(), &drawer);
}

TEST(ReferenceButton, EachRowOpensItsOwnPage) {
  TestApp app;
  struct Case {
    int row;
    const char* path;
  };
  // The record is cleared before each case, so exactly one URL per case proves that each row opens
  // one page.
  for (const Case& c : {Case{0, "/"}, Case{1, "/reference/html40/"}, Case{2, "/reference/css/"},
                        Case{3, "/manual/en/"}}) {
    app.user.urls.clear();
    MainWindow::get().BevelButton1.userChooseRow(c.row);
    ASSERT_EQ(app.user.urls.size(), 1u) << c.row;
    const std::string& url = app.user.urls[0];
    EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    EXPECT_TRUE(url.ends_with(c.path)) << url;
  }
  // The two references share their site.
  MainWindow::get().BevelButton1.userChooseRow(1);
  MainWindow::get().BevelButton1.userChooseRow(2);
  // The loop left the row 3 URL in the record and rows 1 and 2 were appended after it, so the last
  // two are HTML and CSS and the one before them is the PHP page.
  const std::string html = app.user.urls[app.user.urls.size() - 2], css = app.user.urls.back();
  // Both URLs match up to "/reference/", so they share scheme and host.
  EXPECT_EQ(html.substr(0, html.find("/reference/")), css.substr(0, css.find("/reference/")));
  EXPECT_TRUE(app.user.urls[app.user.urls.size() - 3].find("php.net") != std::string::npos);
}

TEST(ReferenceButton, ASecondMainWindowHasItsOwnFourRows) {
  TestApp app;
  // Closing and then choosing WindowTessary builds a new main window; its button must list the
  // four rows exactly once.
  MainWindow::get().userClose();
  app.user.chooseMenuItem("WindowTessary");
  const fw::BevelButton& button = MainWindow::get().BevelButton1;
  EXPECT_EQ(button.rows(), (std::vector<std::string>{"Tessary", "HTML 4", "CSS", "PHP"}));
}

TEST(FontViews, ApplyTheSettingsToTheirControlsOnly) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  const PartsDrawer& drawer = PartsDrawer::get();
  App().browserFont = "Times";
  App().browserFontSize = 16;
  App().editorFont = "Monaco";
  App().editorFontSize = 0;
  main.setBrowserViews();
  // Every control of the main window is checked: the seven list-side controls must take both the
  // browser font and size, and every other control must have neither.
  for (const fw::Control* c : main.controls()) {
    const std::string name = c->Name();
    SCOPED_TRACE(name);
    const bool listSide = name == "Library" || name == "LibraryItems" || name == "ProjectList" || name == "Pages" ||
                          name == "Images" || name == "StaticText1" || name == "Filename";
    EXPECT_EQ(c->TextFont() == "Times", listSide);
    EXPECT_EQ(c->TextSize() == 16, listSide);
  }
  EXPECT_EQ(main.Head.TextFont(), "Helvetica");
  // The drawer's lists belong to another window and keep their font after setBrowserViews.
  EXPECT_EQ(drawer.Clips.TextFont(), "Helvetica");

  main.setEditorViews();
  EXPECT_EQ(main.Head.TextFont(), "Monaco");
  EXPECT_EQ(main.Body.TextSize(), 0);  // the platform's default size, handed on unchanged
  // setEditorViews leaves the list-side controls with the browser font set above.
  EXPECT_EQ(main.Library.TextFont(), "Times");
}

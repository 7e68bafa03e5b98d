// The About window: one at a time, closed by File > Close, its fonts by system version.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/AboutBox.h"
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "mainwindow/MainWindow.h"
#include "support/TestApp.h"

using namespace tessary;
using testsupport::TestApp;

// Choosing About three times still leaves exactly one About window, which comes to the front. File
// > Close shuts it through its Cmd+W shortcut and leaves the main window open and visible.
TEST(AboutBoxTest, ShownOnceAndClosedByFileClose) {
  TestApp app;
  EXPECT_TRUE(app.user.chooseMenuItem("AppleAbout"));
  AboutBox* about = fw::liveWindow<AboutBox>();
  ASSERT_NE(about, nullptr);
  // Further choices of the item reuse the live window rather than building a second one. The count
  // below checks this by type.
  EXPECT_TRUE(app.user.chooseMenuItem("AppleAbout"));
  EXPECT_TRUE(app.user.chooseMenuItem("AppleAbout"));
  const auto& windows = app.application().windows();
  EXPECT_EQ(std::count_if(windows.begin(), windows.end(), [](fw::Window* w) { return dynamic_cast<AboutBox*>(w); }), 1);
  EXPECT_EQ(app.application().frontWindow(), about);
  EXPECT_EQ(about->Title(), "About");
  EXPECT_EQ(about->Width(), 284);
  EXPECT_EQ(about->Height(), 300);
  EXPECT_EQ(about->StaticText1.Text(), "Tessary");
  EXPECT_EQ(about->StaticText2.Text(), "Version 1.3");
  EXPECT_FALSE(about->StaticText4.Text().empty());

  EXPECT_TRUE(app.user.isEnabled("FileClose"));
  // The shortcut has to be enabled for the front About window, which is why isEnabled is checked
  // first.
  EXPECT_TRUE(app.user.pressShortcut("Cmd+W"));
  EXPECT_EQ(fw::liveWindow<AboutBox>(), nullptr);
  MainWindow* main = fw::liveWindow<MainWindow>();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->Visible());

  // Built afresh the next time.
  EXPECT_TRUE(app.user.chooseMenuItem("AppleAbout"));
  // The earlier close destroyed the window, so liveWindow finds a newly built one here rather than
  // a hidden one.
  EXPECT_NE(fw::liveWindow<AboutBox>(), nullptr);
}

TEST(AboutBoxTest, TextFontsFollowTheSystemVersion) {
  struct Case {
    bool known;
    long version;
    const char* versionFont;
    int versionSize;
    const char* noticeFont;
  };
  // Each case gives a version font, a version size and a notice font. A known 0x1049 gives System
  // 11, and a known 0x0922 gives Helvetica 10. The same 0x0922 marked unknown falls back to System
  // 11, so the fallback follows from versionKnown, not from the number.
  for (const Case& c : {Case{true, 0x1049, "System", 11, "System"}, Case{true, 0x0922, "Helvetica", 10, "Helvetica"},
                        Case{false, 0x0922, "System", 11, "System"}}) {
    TestApp app;
    // The fonts are fixed when the window is built, so the version has to be set before About is
    // chosen.
    app.user.versionKnown = c.known;
    app.user.version = c.version;
    app.user.chooseMenuItem("AppleAbout");
    AboutBox& about = AboutBox::get();
    SCOPED_TRACE(c.version);
    EXPECT_EQ(about.StaticText2.TextFont(), c.versionFont);
    EXPECT_EQ(about.StaticText2.TextSize(), c.versionSize);
    EXPECT_EQ(about.StaticText4.TextFont(), c.noticeFont);
    // The notice size and the title's System 15 stay the same in every case, and only the version
    // line and the notice font vary.
    EXPECT_EQ(about.StaticText4.TextSize(), 11);
    EXPECT_EQ(about.StaticText1.TextFont(), "System");
    EXPECT_EQ(about.StaticText1.TextSize(), 15);
  }
}

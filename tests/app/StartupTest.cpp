// Start-up, the application object's own commands and its report of escaped errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>

#include "app/AboutBox.h"
#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "app/Pictures.h"
#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/FileTypes.h"
#include "support/KilledSave.h"
#include "support/TestApp.h"

using namespace tessary;
using testsupport::TestApp;

namespace {

// Built before the event loop, like the main window: its open step must find the application's
// defaults in place.
class OpenProbe : public fw::Window {
public:
  std::string browserFontAtOpen = "not opened";
  bool clipFolderAtOpen = false;
  void Event_Open() override {
    browserFontAtOpen = App().browserFont;
    clipFolderAtOpen = !App().clipFolder.isNil();
  }
};

// A window whose button fails with whatever error the test gives it.
class Troublemaker : public fw::Window {
public:
  fw::PushButton Fail{this, "Fail"};
  std::function<void()> trouble;
  Troublemaker() {
    Fail.onAction = [this] { trouble(); };
  }
};

int liveAboutBoxes(TestApp& app) {
  const auto& windows = app.application().windows();
  return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](fw::Window* w) {
    return dynamic_cast<AboutBox*>(w) && !w->isClosed();
  }));
}

}  // namespace

TEST(StartUp, ApplicationOpenStepRunsBeforeTheMainWindowOpens) {
  TestApp app(false);
  std::unique_ptr<TessaryApplication> application = startUp(app.user);
  ASSERT_TRUE(application);

  // Steps 1 to 5: types declared, the bare application on the one bar, the main window built but
  // not yet opened or shown.
  EXPECT_EQ(fw::FileTypes::all().size(), 8u);
  EXPECT_EQ(&App(), application.get());
  EXPECT_EQ(application->menuBar(), &Menu());
  EXPECT_EQ(application->browserFont, "");
  EXPECT_EQ(application->editorFontSize, 0);
  EXPECT_EQ(application->df, "");
  EXPECT_TRUE(application->clipFolder.isNil());
  MainWindow* main = fw::liveWindow<MainWindow>();
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(main->isOpened());
  EXPECT_FALSE(main->Visible());
  EXPECT_EQ(main->menuBar(), &Menu());

  OpenProbe& probe = fw::accessor<OpenProbe>();
  EXPECT_EQ(probe.browserFontAtOpen, "not opened");
  application->runOpenSteps();

  EXPECT_EQ(probe.browserFontAtOpen, "Helvetica");
  EXPECT_TRUE(probe.clipFolderAtOpen);
  EXPECT_TRUE(main->isOpened());
  EXPECT_TRUE(main->Visible());
  EXPECT_EQ(main->Title(), "Tessary");
  EXPECT_TRUE(app.user.messages.empty());
}

TEST(StartUp, OpenStepSetsTheDefaults) {
  TestApp app;
  TessaryApplication& a = app.application();
  EXPECT_EQ(a.df, "Helvetica");
  EXPECT_EQ(a.setBrowserFont(), "Helvetica");
  EXPECT_EQ(a.setEditorFont(), "Helvetica");
  EXPECT_EQ(a.setBrowserFontSize(), 13);
  EXPECT_EQ(a.setEditorFontSize(), 13);
  EXPECT_EQ(a.clipFolder->path(), app.appFolder() / "Tessary Clips");
  EXPECT_FALSE(a.clipFolder->Exists());  // neither tested nor made
  EXPECT_TRUE(a.theFile.isNil());
  EXPECT_FALSE(a.passDisplay);
}

TEST(StartUp, MainWindowWidthFollowsTheScreen) {
  for (auto [screen, width] : {std::pair{800, 640}, {801, 800}, {640, 640}, {1920, 800}}) {
    TestApp app(false);
    app.user.screen = screen;
    app.start();
    EXPECT_EQ(MainWindow::get().Width(), width) << "screen " << screen;
    EXPECT_EQ(MainWindow::get().Height(), 441);
  }
}

TEST(StartUp, WholeRunReleasesTheModuleValues) {
  TestApp app(false);
  EXPECT_EQ(run(app.user), 0);
  EXPECT_TRUE(fw::FileTypes::all().empty());
  EXPECT_EQ(fw::Application::current(), nullptr);
  EXPECT_TRUE(app.user.fatalErrors.empty());
}

// A copy killed while it wrote the library or a clip leaves its temporary in the data folder; the
// next start removes it. Only what nobody holds locked goes: a temporary still being written stays.
TEST(StartUp, TemporariesThatKilledWritesLeftInTheDataFolderAreRemoved) {
  namespace fs = std::filesystem;
  TestApp app(false);
  const fs::path clips = app.appFolder() / "Tessary Clips";
  fs::create_directories(clips);
  testsupport::SaveInAnotherProcess library(app.appFolder() / "Tessary Library");
  testsupport::SaveInAnotherProcess clip(clips / "footer");
  ASSERT_TRUE(library.started() && clip.started());
  const std::vector<std::string> killed = testsupport::temporariesIn(app.appFolder());
  ASSERT_EQ(killed.size(), 1u);
  ASSERT_EQ(testsupport::temporariesIn(clips).size(), 1u);
  // Started while the others still write: its own start would clean up after them otherwise.
  testsupport::SaveInAnotherProcess stillWriting(app.appFolder() / "Tessary Library");
  ASSERT_TRUE(stillWriting.started());
  const std::string held = testsupport::newTemporary(app.appFolder(), killed);
  ASSERT_FALSE(held.empty());
  library.kill();
  clip.kill();
  ASSERT_EQ(testsupport::temporariesIn(app.appFolder()).size(), 2u);

  app.start();
  EXPECT_EQ(testsupport::temporariesIn(app.appFolder()), std::vector<std::string>{held});
  EXPECT_TRUE(testsupport::temporariesIn(clips).empty());
  EXPECT_FALSE(fs::exists(app.appFolder() / "Tessary Library"));  // nothing was put in its place
}

// When the session ends nobody can be asked: what went wrong is printed as it is, without the
// number of the error, which tells a person nothing.
TEST(StartUp, ALibraryNotKeptAtTheEndOfTheSessionIsToldWithoutANumber) {
  TestApp app(false);
  std::filesystem::create_directories(app.appFolder() / "Tessary Library");
  app.user.willAnswer<HelpMessage>([](HelpMessage& m) { m.OKButton.userPush(); });  // it cannot be read
  app.start();
  EXPECT_EQ(app.application().userEndSession(),
            "“" + (app.appFolder() / "Tessary Library").string() +
                "” is a folder. It may hold a library that this window never showed, so it is not replaced.");
}

TEST(Application, EnablesItsCommandsWithEveryWindowClosed) {
  TestApp app;
  MainWindow::get().userClose();
  ASSERT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  ASSERT_EQ(app.application().frontWindow(), nullptr);

  for (const char* name : {"AppleAbout", "FileNew", "FileOpen", "WindowTessary", "HelpTessaryHelp"})
    EXPECT_TRUE(app.user.isEnabled(name)) << name;
  for (const char* name : {"FileSave", "FileClose", "FileNewProject", "FileAddtoLibrary", "WindowParts",
                           "EditShowBrowser", "EditCut", "HTMLTable"})
    EXPECT_FALSE(app.user.isEnabled(name)) << name;
  // Only the automatic ones besides.
  EXPECT_TRUE(app.user.isEnabled("FileQuit"));
  EXPECT_TRUE(app.user.isEnabled("EditPreferences"));
}

TEST(Application, WindowTessaryShowsTheMainWindowOrBuildsANewOne) {
  TestApp app;
  MainWindow* first = &MainWindow::get();
  EXPECT_TRUE(app.user.chooseMenuItem("WindowTessary"));
  EXPECT_EQ(fw::liveWindow<MainWindow>(), first);
  EXPECT_TRUE(first->Visible());

  first->userClose();
  ASSERT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  EXPECT_TRUE(app.user.chooseMenuItem("WindowTessary"));
  MainWindow* second = fw::liveWindow<MainWindow>();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->Visible());
  EXPECT_TRUE(second->isOpened());
  EXPECT_EQ(second->Width(), 800);
  EXPECT_EQ(second->menuBar(), &Menu());
}

TEST(Application, WindowPartsTogglesTheDrawerAndItsCheckMark) {
  TestApp app(false);
  std::filesystem::create_directories(app.appFolder() / "Tessary Clips");
  app.temp.write("app/Tessary Clips/Greeting", "Hello");
  app.temp.write("app/Tessary Clips/.DS_Store", "");
  app.start();

  // The main window enables the item in the whole program; here the handler is asked directly.
  app.application()._WindowParts_Action();
  PartsDrawer* drawer = fw::liveWindow<PartsDrawer>();
  ASSERT_NE(drawer, nullptr);
  EXPECT_TRUE(drawer->Visible());
  EXPECT_TRUE(menuItem("WindowParts").Checked);
  ASSERT_EQ(drawer->Clips.ListCount(), 1);
  EXPECT_EQ(drawer->Clips.List(0), "Greeting");
  EXPECT_EQ(drawer->PartsSelect.Text(), "Clips");

  drawer->Clips.SetListIndex(0);
  app.application()._WindowParts_Action();
  EXPECT_EQ(fw::liveWindow<PartsDrawer>(), drawer);  // hidden, not closed: it keeps its state
  EXPECT_FALSE(drawer->Visible());
  EXPECT_FALSE(menuItem("WindowParts").Checked);
  EXPECT_EQ(drawer->Clips.ListIndex(), 0);
}

TEST(Application, UserGuideOpensOnlyWhenItIsThere) {
  TestApp app;
  EXPECT_TRUE(app.user.chooseMenuItem("HelpTessaryHelp"));
  EXPECT_TRUE(app.user.launched.empty());
  EXPECT_TRUE(app.user.messages.empty());

  const auto guide = app.temp.write("app/Tessary Guide.pdf", "%PDF-1.4");
  EXPECT_TRUE(app.user.chooseMenuItem("HelpTessaryHelp"));
  EXPECT_EQ(app.user.launched, std::vector<std::string>{guide.string()});

  app.user.launchSucceeds = false;
  app.user.willAnswer<HelpMessage>([&](HelpMessage& m) {
    EXPECT_EQ(m.StaticText1.Text(), "“Tessary Guide.pdf” could not be opened.");
    EXPECT_EQ(m.StaticText2.Text(), app.user.launchFailure);
    m.OKButton.userPush();
  });
  EXPECT_TRUE(app.user.chooseMenuItem("HelpTessaryHelp"));
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Application, DefaultFontFollowsTheSystemVersion) {
  struct Case {
    bool known;
    long version;
    const char* font;
  };
  for (const Case& c : {Case{true, 0x1049, "System"}, Case{true, 0x0922, "Helvetica"}, Case{true, 0x0A00, "System"},
                        Case{true, 0x09FF, "Helvetica"}, Case{false, 0x0922, "System"}}) {
    TestApp app;
    app.user.versionKnown = c.known;
    app.user.version = c.version;
    EXPECT_EQ(app.application().setDefaultFont(), c.font) << std::hex << c.version;
    // The prompt's answer field takes it as it opens.
    AskDialog& ask = AskDialog::get();
    EXPECT_EQ(ask.EditField1.TextFont(), c.font);
    ask.Close();
  }
}

// Errors that are not the framework's own used to end the program, and a report that said "not
// handled" went unnoticed because the scripted user cannot end a loop.
TEST(Application, EscapedErrorIsReportedAndTheProgramGoesOn) {
  struct Case {
    std::function<void()> trouble;
    const char* shown;
  };
  const Case cases[] = {
      {[] { throw fw::FrameworkException(5, "x"); }, "Tessary was unable to complete a task.\r5:x\rPlease press OK to continue."},
      {[] { throw fw::FrameworkException(5, ""); }, "Tessary was unable to complete a task.\r5:\rPlease press OK to continue."},
      {[] { throw std::out_of_range("no row 3"); }, "Tessary was unable to complete a task.\r5:no row 3\rPlease press OK to continue."},
      {[] { throw std::bad_alloc(); }, "Tessary was unable to complete a task.\r6:std::bad_alloc\rPlease press OK to continue."},
  };
  for (const Case& c : cases) {
    TestApp app;
    Troublemaker& window = fw::accessor<Troublemaker>();
    window.trouble = c.trouble;
    app.user.willAcknowledgeMessage();
    window.Fail.userPush();
    EXPECT_EQ(app.user.messages, std::vector<std::string>{c.shown});
    EXPECT_FALSE(app.user.quitRequested);
    EXPECT_FALSE(app.application().quitting());
    EXPECT_TRUE(app.user.fatalErrors.empty());

    EXPECT_TRUE(app.user.chooseMenuItem("AppleAbout"));
    EXPECT_EQ(liveAboutBoxes(app), 1);
    EXPECT_TRUE(app.user.scriptDone());
  }
}

TEST(Pictures, MissingIconIsReportedAndLoadedOnceItIsThere) {
  TestApp app;
  fw::registerResourcePicture(168, nullptr, 0);
  app.user.willAcknowledgeMessage();
  app.user.chooseMenuItem("AppleAbout");  // abandoned at the icon
  EXPECT_EQ(app.user.messages,
            std::vector<std::string>{"Tessary was unable to complete a task.\r1:NilObjectException\rPlease press OK to continue."});
  EXPECT_EQ(liveAboutBoxes(app), 0);

  // Nothing was kept from the failed load: the next use tries again.
  registerEmbeddedPictures();
  EXPECT_TRUE(app.user.chooseMenuItem("AppleAbout"));
  EXPECT_EQ(liveAboutBoxes(app), 1);
  EXPECT_EQ(AboutBox::get().Canvas1.Backdrop->Transparent, 1);

  // The button pictures are no icons: a missing one is simply nil. The main window has loaded its
  // picture already, so the cache is emptied first.
  fw::registerResourcePicture(170, nullptr, 0);
  releasePictures();
  EXPECT_TRUE(colorbtn().isNil());
  EXPECT_THROW(colorbtn()->Width(), fw::NilObjectException);
}

TEST(Pictures, LoadedOnceAndSharedByEveryWindow) {
  TestApp app;
  AskDialog& first = AskDialog::get();
  const fw::Ref<fw::Picture> icon = first.Canvas1.Backdrop;
  ASSERT_FALSE(icon.isNil());
  EXPECT_EQ(icon->Width(), 64);
  EXPECT_EQ(icon->Transparent, 1);
  first.Close();

  fw::registerResourcePicture(168, nullptr, 0);  // a second load would find nothing now
  EXPECT_TRUE(AskDialog::get().Canvas1.Backdrop == icon);
  EXPECT_TRUE(AboutBox::get().Canvas1.Backdrop == icon);
  EXPECT_TRUE(Tessary32() == Tessary32());
  EXPECT_EQ(Tessary32()->Width(), 32);
  EXPECT_EQ(Tessary32()->Transparent, 1);
  EXPECT_EQ(RefLogo()->Transparent, 0);
}

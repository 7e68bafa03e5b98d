// The application object: the handler boundary, dispatch by item name, the enabling pass, window
// lifetimes, modal loops, quitting and timers.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/Threads.h"
#include "platform/Window.h"
#include "support/BareApp.h"

using namespace testsupport;

namespace {

class Panel : public fw::Window {
public:
  fw::PushButton Go{this, "Go"};
  fw::ListBox List{this, "List"};
  fw::Canvas Icon{this, "Icon"};
  fw::StaticText Label{this, "Label"};
  fw::Timer Timer1{this, "Timer1"};
  std::vector<std::string> log;
  bool refuseClose = false;

  Panel() {
    setDesignSize(300, 200);
    List.SetColumnCount(1);
    List.AddRow("a");
    List.AddRow("b");
    Icon.onOpen = [this] { throw fw::NilObjectException("no picture"); };
    Label.onOpen = [this] { log.push_back("label open"); };
    Timer1.Period = 1200;
    Timer1.onAction = [this] { log.push_back("tick"); };
  }
  static Panel& get() { return fw::accessor<Panel>(); }
  void AddMenuHandlers() override {
    AddMenuHandler("Save", [this] { log.push_back("panel save"); return false; });
  }
  void Event_Open() override { log.push_back("window open"); }
  void Event_EnableMenuItems() override {
    log.push_back("window enable");
    menuBar()->find("Save")->Enabled = true;
  }
  bool Event_CancelClose(bool quitting) override {
    if (onCloseAsked) onCloseAsked();
    return refuseClose;
  }
  std::function<void()> onCloseAsked;
  void Event_Close() override { log.push_back("close"); }
};

class Palette : public fw::Window {
public:
  Palette() { Kind = fw::WindowKind::Floating; }
  static Palette& get() { return fw::accessor<Palette>(); }
};

class Drawer : public fw::Window {
public:
  Drawer() {
    Kind = fw::WindowKind::Drawer;
    VisibleAtBuild = false;
  }
  static Drawer& get() { return fw::accessor<Drawer>(); }
  std::function<void()> onEnable;
  void Event_EnableMenuItems() override {
    if (onEnable) onEnable();
  }
};

class Question : public fw::Window {
public:
  fw::PushButton OK{this, "OK"};
  Question() {
    Kind = fw::WindowKind::Sheet;
    VisibleAtBuild = false;
    OK.onAction = [this] { Hide(); };
  }
  static Question& get() { return fw::accessor<Question>(); }
};

struct EventTest : ::testing::Test {
  EventTest() {
    auto add = [&](const std::string& name, bool autoEnable) {
      auto item = std::make_unique<fw::MenuItem>();
      item->Name = name;
      item->Text = name;
      item->AutoEnable = autoEnable;
      return item;
    };
    auto file = add("FileMenu", false);
    file->Append(add("New", false));
    file->Append(add("Save", false));
    file->Append(add("EditCopy", false));
    auto quit = std::make_unique<fw::QuitMenuItem>();
    quit->Name = "Quit";
    quit->AutoEnable = true;
    quit->KeyboardShortcut = "Cmd+Q";
    file->Append(std::move(quit));
    b.bar.Append(std::move(file));
    b.app.AddMenuHandler("New", [this] {
      b.app.log.push_back("app new");
      return false;
    });
    b.app.runOpenSteps();
  }
  BareApp b;
};

TEST_F(EventTest, AnErrorEndsOnlyItsHandlerAndTheNextEventRuns) {
  Panel& p = Panel::get();
  p.Go.onAction = [&] {
    p.Label.SetText("changed");
    p.List.SetListIndex(5);  // out of range
    p.Label.SetText("not reached");
  };
  p.Go.userPush();
  EXPECT_EQ(p.Label.Text(), "changed");
  ASSERT_EQ(b.app.errors.size(), 2u);  // the canvas's open step, then the push
  EXPECT_EQ(b.app.errors[1].substr(0, 2), "2:");

  p.Go.onAction = [&] { p.Label.SetText("next"); };
  p.Go.userPush();
  EXPECT_EQ(p.Label.Text(), "next");
  EXPECT_EQ(b.app.errors.size(), 2u);
}

TEST_F(EventTest, EventsRaisedByCodeAreNotBoundaries) {
  Panel& p = Panel::get();
  p.List.onChange = [] { throw fw::NilObjectException("in change"); };
  bool after = false;
  p.Go.onAction = [&] {
    p.List.SetListIndex(1);
    after = true;
  };
  p.Go.userPush();
  EXPECT_FALSE(after);
  EXPECT_EQ(b.app.errors.back(), "1:in change");
}

TEST_F(EventTest, AFailingOpenStepIsReportedAndTheBuildGoesOn) {
  Panel& p = Panel::get();
  EXPECT_EQ(b.app.errors, std::vector<std::string>{"1:no picture"});
  EXPECT_EQ(p.log, (std::vector<std::string>{"label open", "window open"}));
  EXPECT_TRUE(p.Visible());
}

TEST_F(EventTest, AnUnhandledErrorNotReportedAsHandledEndsTheProgram) {
  b.app.handleErrors = false;
  Panel& p = Panel::get();
  EXPECT_TRUE(b.user.quitRequested);
  EXPECT_EQ(b.user.fatalErrors.size(), 1u);
  (void)p;
}

// Regression: an error thrown by the work of a thread of the program's ended the program
// (std::terminate). Whoever waits for the work takes it; when nobody does, or the taker cannot, it is
// told on the window's thread as an error that escapes a handler is, and the program goes on.
TEST_F(EventTest, AnErrorOfAThreadsWorkIsTakenOrToldOnTheWindowsThread) {
  struct Case {
    const char* what;
    std::function<void()> work;
    std::function<bool(const fw::FrameworkException&)> taker;  // null: nobody waits
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"the framework's", [] { throw fw::UnsupportedOperationException("no converter"); }, {}, {"4:no converter"}},
      {"a standard one", [] { throw std::out_of_range("no row 3"); }, {}, {"5:no row 3"}},
      {"no room", [] { throw std::bad_alloc(); }, {}, {"6:std::bad_alloc"}},
      {"of no known kind", [] { throw 3; }, {}, {"5:an error of unknown kind"}},
      {"taken by its waiter", [] { throw std::out_of_range("no row 3"); },
       [](const fw::FrameworkException&) { return true; }, {}},
      {"its waiter gone", [] { throw std::out_of_range("no row 3"); },
       [](const fw::FrameworkException&) { return false; }, {"5:no row 3"}},
      {"its waiter failing", [] { throw std::out_of_range("no row 3"); },
       [](const fw::FrameworkException&) -> bool { throw std::bad_alloc(); }, {"5:no row 3"}},
      {"a stop point", [] { throw fw::WorkStopped(); }, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b.app.errors.clear();
    // As every thread the program starts runs its work.
    std::thread([&c] { fw::runAsThreadWork(c.work, c.taker); }).join();
    EXPECT_TRUE(b.app.errors.empty());  // only on the window's thread, at its next events
    b.app.processEvents();
    EXPECT_EQ(b.app.errors, c.told);
    EXPECT_TRUE(b.user.fatalErrors.empty());
  }
}

TEST_F(EventTest, AccessorKeepsOneLiveWindowAndAClosedOneIsGone) {
  Panel& first = Panel::get();
  first.Label.SetText("kept");
  first.Hide();
  EXPECT_EQ(&Panel::get(), &first);
  EXPECT_EQ(Panel::get().Label.Text(), "kept");

  first.Go.onAction = [&] {
    first.Close();
    // The next use, even inside the same handler, builds a fresh window from its design.
    EXPECT_NE(&Panel::get(), &first);
    EXPECT_EQ(Panel::get().Label.Text(), "");
  };
  first.Go.userPush();
}

TEST_F(EventTest, CloseAsksFirstAndQuitAsksEveryWindow) {
  Panel& p = Panel::get();
  p.refuseClose = true;
  p.userClose();
  EXPECT_FALSE(p.isClosed());
  EXPECT_FALSE(b.app.Quit());
  EXPECT_FALSE(b.user.quitRequested);

  p.refuseClose = false;
  int questions = 0;
  p.onCloseAsked = [&] { ++questions; };
  EXPECT_TRUE(b.user.pressShortcut("Cmd+Q"));
  // The closed window is freed once the command is over: only what outlives it may be read now.
  EXPECT_EQ(fw::liveWindow<Panel>(), nullptr);
  EXPECT_EQ(questions, 1);
  EXPECT_TRUE(b.user.quitRequested);
}

TEST_F(EventTest, MenuCommandsGoToTheFrontWindowThenToTheApplication) {
  Panel& p = Panel::get();
  b.app.log.clear();
  p.log.clear();
  EXPECT_FALSE(b.user.chooseMenuItem("New"));  // nobody enables it
  b.app.log.clear();
  p.log.clear();
  EXPECT_TRUE(b.user.chooseMenuItem("Save"));
  EXPECT_EQ(p.log, (std::vector<std::string>{"window enable", "panel save"}));
  EXPECT_EQ(b.app.log.front(), "app enable");

  b.app.AddMenuHandler("New", [this] {
    b.app.log.push_back("app new");
    return false;
  });
  // A floating window never counts as the front window.
  Palette::get();
  p.log.clear();
  EXPECT_TRUE(b.user.chooseMenuItem("Save"));
  EXPECT_EQ(p.log.back(), "panel save");

  p.Close();
  EXPECT_FALSE(b.user.isEnabled("Save"));
  EXPECT_TRUE(b.user.isEnabled("Quit"));
}

TEST_F(EventTest, CopyIsOnWhileATextFieldHasTheFocus) {
  struct Entry : fw::Window {
    fw::TextField Name{this, "Name"};
    fw::PushButton OK{this, "OK"};
  };
  Entry& e = fw::accessor<Entry>();
  EXPECT_FALSE(b.user.isEnabled("EditCopy"));
  e.Name.userFocus();
  EXPECT_TRUE(b.user.isEnabled("EditCopy"));
  e.OK.userFocus();
  EXPECT_FALSE(b.user.isEnabled("EditCopy"));
}

TEST_F(EventTest, AShownDrawerLeavesTheMenusToItsWindowUntilActivated) {
  Panel& p = Panel::get();
  Drawer::get().Show();
  EXPECT_EQ(b.app.frontWindow(), &p);
  Drawer::get().userActivate();
  EXPECT_EQ(b.app.frontWindow(), &Drawer::get());
}

// Regression: after a clip was dragged out of the active drawer, Save's shortcut did nothing: the
// drawer has no Save, and the enabling pass of its window did not run.
TEST_F(EventTest, AnActiveDrawersWindowEnablesAndRunsItsCommandsTheDrawerLastToEnable) {
  Panel& p = Panel::get();
  Drawer& d = Drawer::get();
  d.onEnable = [&] { p.log.push_back("drawer enable"); };
  d.Show();
  d.userActivate();
  ASSERT_EQ(b.app.frontWindow(), &d);
  p.log.clear();
  EXPECT_TRUE(b.user.chooseMenuItem("Save"));
  EXPECT_EQ(p.log, (std::vector<std::string>{"window enable", "drawer enable", "panel save"}));

  // The drawer's own pass has the last word.
  d.onEnable = [&] { d.menuBar()->find("Save")->Enabled = false; };
  p.log.clear();
  EXPECT_FALSE(b.user.chooseMenuItem("Save"));
  EXPECT_EQ(p.log, (std::vector<std::string>{"window enable"}));
}

TEST_F(EventTest, AnUnscriptedModalWindowFailsAtOnceWithItsName) {
  static Panel* panel;
  panel = &Panel::get();
  panel->Go.onAction = [] { Question::get().ShowModal(); };
  EXPECT_NONFATAL_FAILURE(
      {
        try {
          panel->Go.userPush();
          ADD_FAILURE() << "the push returned";
        } catch (const ScriptFailure&) {
        }
      },
      "unscripted a modal window: Question");
}

TEST_F(EventTest, AModalShowReturnsOnceAButtonHidesTheWindow) {
  Panel& p = Panel::get();
  bool returned = false;
  p.Go.onAction = [&] {
    Question::get().ShowModal();
    returned = true;
    Question::get().Close();
  };
  b.user.willAnswer<Question>([](Question& q) { q.OK.userPush(); });
  p.Go.userPush();
  EXPECT_TRUE(returned);
  EXPECT_EQ(fw::liveWindow<Question>(), nullptr);
  EXPECT_TRUE(b.user.scriptDone());
}

// A sheet's buttons tell its caller how it ended. The close box that the window manager gives it
// all the same is Escape: its cancel button, or OK on a notice that shows OK alone, and nothing
// while that button is off.
TEST_F(EventTest, ASheetsCloseBoxIsEscape) {
  class Sheet : public fw::Window {
  public:
    fw::PushButton OK{this, "OK"};
    fw::PushButton Cancel{this, "Cancel"};
    std::string pressed;
    Sheet() {
      Kind = fw::WindowKind::Sheet;
      VisibleAtBuild = false;
      OK.Default = true;
      Cancel.Cancel = true;
      OK.onAction = [this] { pressed = "OK"; Hide(); };
      Cancel.onAction = [this] { pressed = "Cancel"; Hide(); };
    }
  };
  struct Case {
    const char* what;
    std::function<void(Sheet&)> set;
    const char* pressed;  // "" when the close box does nothing
  };
  const Case cases[] = {
      {"a question", [](Sheet&) {}, "Cancel"},
      {"a notice with OK alone", [](Sheet& s) { s.Cancel.SetVisible(false); }, "OK"},
      {"Cancel disabled", [](Sheet& s) { s.Cancel.SetEnabled(false); }, ""},
      {"OK alone, disabled", [](Sheet& s) { s.Cancel.SetVisible(false); s.OK.SetEnabled(false); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sheet& sheet = b.app.adopt(std::make_unique<Sheet>());
    c.set(sheet);
    sheet.Show();
    sheet.userClose();
    // Only its caller closes it, once it has read how it ended.
    ASSERT_EQ(fw::liveWindow<Sheet>(), &sheet) << "the close box closed the sheet";
    EXPECT_EQ(sheet.pressed, c.pressed);
    EXPECT_EQ(sheet.Visible(), *c.pressed == '\0');
    sheet.Close();
  }
}

TEST_F(EventTest, ASingleShotTimerFiresOnceThroughTheQueueAlsoWhenHidden) {
  Panel& p = Panel::get();
  p.Timer1.SetMode(fw::Timer::ModeKind::Single);
  p.Hide();
  p.log.clear();
  b.user.advance(1199);
  EXPECT_TRUE(p.log.empty());
  b.user.advance(1);
  b.user.advance(5000);
  EXPECT_EQ(p.log, std::vector<std::string>{"tick"});

  p.Timer1.SetMode(fw::Timer::ModeKind::Single);
  p.Close();
  b.user.advance(5000);
  EXPECT_EQ(p.log.back(), "close");
}

TEST_F(EventTest, ResizeKeepsEachControlAtItsLockedEdges) {
  Panel& p = Panel::get();
  p.Go.setBounds(200, 150, 80, 20);
  p.Go.setLocks(false, false, true, true);
  p.List.setBounds(10, 10, 100, 100);
  p.List.setLocks(true, true, true, true);
  p.Label.setBounds(10, 150, 50, 20);
  p.Label.setLocks(true, true, false, false);
  p.Label.SetVisible(false);
  p.List.setLocks(true, true, true, true);
  p.userResize(400, 260);
  EXPECT_EQ(p.Go.Left(), 300);
  EXPECT_EQ(p.Go.Top(), 210);
  EXPECT_EQ(p.List.Width(), 200);
  EXPECT_EQ(p.List.Height(), 160);
  EXPECT_EQ(p.Label.Left(), 10);
  p.MaxWidth = 350;
  p.userResize(1000, 260);
  EXPECT_EQ(p.Width(), 350);
}

TEST_F(EventTest, OpenDocumentArrivesThroughTheQueue) {
  b.user.openDocument("/tmp/page.html");
  EXPECT_EQ(b.app.documents, std::vector<std::string>{"page.html"});
}

}  // namespace

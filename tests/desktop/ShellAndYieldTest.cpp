// The binding's share of running programs and long steps: a program's output reaches the model
// inside a real modal loop, and during a long step only the one button that stops it is taken.
#include <QPushButton>
#include <QTimer>

#include "QtFixture.h"
#include "platform/Controls.h"
#include "platform/Shell.h"

using namespace desktoptest;

namespace {

class Progress : public fw::Window {
public:
  fw::PushButton Stop{this, "Stop"};
  fw::PushButton Other{this, "Other"};
  fw::Shell Shell1{this, "Shell1"};
  std::string heard;
  int actions = 0;
  Progress() {
    Kind = fw::WindowKind::MovableModal;
    VisibleAtBuild = false;
    setDesignSize(300, 120);
    Stop.setBounds(20, 20, 80, 24);
    Stop.SetCaption("Stop");
    Other.setBounds(120, 20, 80, 24);
    Other.SetCaption("Other");
    Stop.onAction = [this] { ++actions; };
    Other.onAction = [this] { ++actions; };
  }
};

class ShellAndYield : public QtFixture {};

TEST_F(ShellAndYield, OutputArrivesInsideAModalLoop) {
  auto& w = app.adopt(std::make_unique<Progress>());
  w.Shell1.onDataAvailable = [&] {
    w.heard += w.Shell1.ReadAll();
    if (w.heard.find("ready") != std::string::npos) w.Hide();
  };
  bool timedOut = false;
  // A safety net only: without it a broken binding would hang the test.
  QTimer::singleShot(20000, [&] {
    timedOut = true;
    w.Hide();
  });
  app.boundary([&] {
    ASSERT_TRUE(w.Shell1.Execute({"/bin/echo", "ready"}));
    w.ShowModal();
  });
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(w.heard, "ready\n");
}

TEST_F(ShellAndYield, ALongStepTakesOnlyItsStopButtonAndRunsNoHandler) {
  auto& w = app.adopt(std::make_unique<Progress>());
  app.boundary([&] { w.Show(); });
  settle();
  auto* stop = widget<QPushButton>(w, "Stop");
  auto* other = widget<QPushButton>(w, "Other");
  ASSERT_TRUE(stop && other);

  postClick(other);
  EXPECT_FALSE(driver.yieldForPress(w.Stop));
  postClick(stop);
  EXPECT_TRUE(driver.yieldForPress(w.Stop));
  settle();
  // Neither press reached the program: the step that asked acts on it, and the other waits for no one.
  EXPECT_EQ(w.actions, 0);
}

}  // namespace

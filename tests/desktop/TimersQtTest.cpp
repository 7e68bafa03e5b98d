// Timers on Qt's own clock: the driver's one wake-up may go off before a timer is due (Qt lets a
// coarse timer of seconds come early), and the timer must still fire, at its time and not before.
#include <QEventLoop>
#include <QTimer>

#include "QtFixture.h"
#include "platform/Controls.h"

using namespace desktoptest;

namespace {

class Clock : public fw::Window {
public:
  fw::Timer Soon{this, "Soon"};
  fw::Timer Later{this, "Later"};
  std::vector<std::pair<std::string, int64_t>> fired;  // which, and when on the driver's clock
  Clock() {
    VisibleAtBuild = false;
    setDesignSize(100, 100);
    Soon.Period = 300;
    Later.Period = 600;
    for (fw::Timer* t : {&Soon, &Later})
      t->onAction = [this, t] { fired.emplace_back(t->Name(), fw::driver().nowMs()); };
  }
};

class QtTimers : public QtFixture {
protected:
  // Runs Qt's loop until `done` holds, or for `limitMs` at most.
  static void runUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < limitMs) {
      QEventLoop loop;
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
    }
  }
};

TEST_F(QtTimers, AWakeUpThatComesEarlyIsFollowedByTheNextAndEveryTimerFiresOnTime) {
  auto& w = app.adopt(std::make_unique<Clock>());
  const int64_t start = driver.nowMs();
  app.boundary([&] {
    w.Soon.SetMode(fw::Timer::ModeKind::Single);
    w.Later.SetMode(fw::Timer::ModeKind::Single);
  });
  runUntil([] { return false; }, 100);
  // Nothing is due yet: the run finds nothing to fire.
  ASSERT_TRUE(driver.wakeUpEarlyForTest());
  runUntil([] { return false; }, 20);
  EXPECT_TRUE(w.fired.empty());

  runUntil([&] { return w.fired.size() == 2; }, 5000);
  ASSERT_EQ(w.fired.size(), 2u) << "a timer never fired after the early wake-up";
  EXPECT_EQ(w.fired[0].first, "Soon");
  EXPECT_GE(w.fired[0].second - start, 300);
  EXPECT_EQ(w.fired[1].first, "Later");
  EXPECT_GE(w.fired[1].second - start, 600);
  // A shared machine may be late; never this late.
  EXPECT_LT(w.fired[1].second - start, 600 + 3000);
  // With no timer left, no wake-up is left either.
  EXPECT_FALSE(driver.wakeUpEarlyForTest());
}

TEST_F(QtTimers, ACancelledTimerLeavesNoWakeUpForItself) {
  auto& w = app.adopt(std::make_unique<Clock>());
  const int64_t start = driver.nowMs();
  app.boundary([&] {
    w.Soon.SetMode(fw::Timer::ModeKind::Single);
    w.Later.SetMode(fw::Timer::ModeKind::Single);
    w.Soon.SetMode(fw::Timer::ModeKind::Off);
  });
  runUntil([&] { return !w.fired.empty(); }, 5000);
  ASSERT_EQ(w.fired.size(), 1u);
  EXPECT_EQ(w.fired[0].first, "Later");
  EXPECT_GE(w.fired[0].second - start, 600);
  // Set and cancelled before it was due: nothing is left to wake the loop for it.
  app.boundary([&] { w.Later.SetMode(fw::Timer::ModeKind::Single); });
  app.boundary([&] { w.Later.SetMode(fw::Timer::ModeKind::Off); });
  EXPECT_FALSE(driver.wakeUpEarlyForTest());
}

}  // namespace

// The longest the program's loop went without turning while a LoopWatch lives, as a 10 ms timer
// of Qt's sees it: what a person waits for the window at worst. For the tests and the benchmarks.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace testsupport {

class LoopWatch {
public:
  LoopWatch() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    clock_.start();
    timer_.start(10);
  }
  qint64 longestMs() {
    tick();
    return longest_;
  }
  int ticks() const { return ticks_; }

private:
  void tick() {
    ++ticks_;
    const qint64 now = clock_.elapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0, longest_ = 0;
  int ticks_ = 0;
};

}  // namespace testsupport

#include "platform/LongStep.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Threads.h"

namespace fw {

StepEnd waitForStep(const LongStep& step) {
  Driver& d = driver();
  const int64_t start = d.nowMs();
  bool slowTold = false;
  // Short looks, so that painting and the stop button are never more than a moment late.
  constexpr int kLookMs = 20;
  for (;;) {
    if (step.finished(kLookMs)) return StepEnd::Done;
    const bool stopped = step.stop ? d.yieldForPress(*step.stop) : (d.yield(), d.sessionEnding());
    if (stopped) return StepEnd::Stopped;
    const int64_t spent = d.nowMs() - start;
    if (spent >= step.limitMs) return step.finished(0) ? StepEnd::Done : StepEnd::TooLong;
    if (!slowTold && spent >= kSlowStepMs && step.slow) {
      slowTold = true;
      step.slow();
    }
  }
}

StepEnd waitForStepApart(LongStep step, WorkApart work, const std::function<void()>& stopped) {
  // Shared by the waiting thread and the working one: whichever lets go last ends it.
  struct Apart {
    std::mutex lock;
    std::condition_variable over;
    bool done = false;
    std::atomic<bool> stop{false};
    // What the work threw, and whether the waiter is gone.
    std::optional<FrameworkException> failure;
    bool left = false;
  };
  auto apart = std::make_shared<Apart>();
  // Whatever the work throws is the waiter's to tell, as if it had been thrown on its own thread;
  // once nobody waits, the window's thread tells it.
  auto failed = [apart](const FrameworkException& e) {
    const std::lock_guard<std::mutex> hold(apart->lock);
    apart->failure = e;
    apart->done = true;
    apart->over.notify_all();
    return !apart->left;
  };
  startThread(
      [apart, work = std::move(work)] {
        {
          const WatchedStop watched(apart->stop);
          work(apart->stop);
        }
        const std::lock_guard<std::mutex> hold(apart->lock);
        apart->done = true;
        apart->over.notify_all();
      },
      failed);
  step.finished = [&apart](int waitMs) {
    std::unique_lock<std::mutex> hold(apart->lock);
    return apart->over.wait_for(hold, std::chrono::milliseconds(waitMs), [&apart] { return apart->done; });
  };
  const StepEnd end = waitForStep(step);
  std::optional<FrameworkException> failure;
  {
    const std::lock_guard<std::mutex> hold(apart->lock);
    if (end != StepEnd::Done) {
      apart->stop = true;
      apart->left = true;
    }
    // A failure that came before a stop is told all the same.
    failure = std::move(apart->failure);
  }
  if (end != StepEnd::Done && stopped) stopped();
  if (failure) throw *failure;
  return end;
}

StepInPieces::StepInPieces(const LongStep& step) : step_(step), start_(driver().nowMs()) {}

bool StepInPieces::between() {
  if (stopped_) return false;
  Driver& d = driver();
  stopped_ = step_.stop ? d.yieldForPress(*step_.stop) : (d.yield(), d.sessionEnding());
  if (!stopped_ && !slowTold_ && d.nowMs() - start_ >= kSlowStepMs && step_.slow) {
    slowTold_ = true;
    step_.slow();
  }
  return !stopped_;
}

}  // namespace fw

#include "platform/LongStep.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Application.h"
#include "platform/Controls.h"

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

StepEnd waitForStepApart(LongStep step, WorkApart work) {
  // Shared by the waiting thread and the working one: whichever lets go last ends it.
  struct Apart {
    std::mutex lock;
    std::condition_variable over;
    bool done = false;
    std::atomic<bool> stop{false};
    std::exception_ptr failed;
  };
  auto apart = std::make_shared<Apart>();
  std::thread([apart, work = std::move(work)] {
    std::exception_ptr failed;
    try {
      work(apart->stop);
    } catch (...) {
      failed = std::current_exception();
    }
    const std::lock_guard<std::mutex> hold(apart->lock);
    apart->failed = failed;
    apart->done = true;
    apart->over.notify_all();
  }).detach();
  step.finished = [&apart](int waitMs) {
    std::unique_lock<std::mutex> hold(apart->lock);
    return apart->over.wait_for(hold, std::chrono::milliseconds(waitMs), [&apart] { return apart->done; });
  };
  const StepEnd end = waitForStep(step);
  if (end != StepEnd::Done) {
    apart->stop = true;
    return end;
  }
  const std::lock_guard<std::mutex> hold(apart->lock);
  if (apart->failed) std::rethrow_exception(apart->failed);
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

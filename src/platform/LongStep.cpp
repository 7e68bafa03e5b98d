#include "platform/LongStep.h"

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

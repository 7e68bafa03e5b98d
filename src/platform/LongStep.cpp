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

}  // namespace fw

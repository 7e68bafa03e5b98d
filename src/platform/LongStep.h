#pragma once
// A step that runs apart from the program (a child process, a thread) while the program waits for
// it: the windows are painted meanwhile, and of the person's input only Escape, a press of the
// step's stop button and the close box of the window that holds it are taken (the driver's
// yieldForPress, as an upload uses it). A session that ends (logout, shutdown) stops it as they do.
#include <cstdint>
#include <functional>

namespace fw {

class PushButton;

enum class StepEnd { Done, Stopped, TooLong };

struct LongStep {
  // Looks whether the step is over, waiting up to the given milliseconds for it.
  std::function<bool(int waitMs)> finished;
  // Past this many milliseconds on the driver's clock the step is given up.
  int64_t limitMs = 5000;
  // The button that stops it (Escape does too); it need not be shown.
  PushButton* stop = nullptr;
  // Called once when the step has taken longer than a glance (kSlowStepMs): the moment to show
  // what the program is waiting for.
  std::function<void()> slow;
};

inline constexpr int64_t kSlowStepMs = 300;

// Waits until the step is over, the person stops it or its time is up.
StepEnd waitForStep(const LongStep& step);

}  // namespace fw

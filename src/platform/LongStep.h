#pragma once
// A step that runs apart from the program (a child process, a thread) while the program waits for
// it: the windows are painted meanwhile, and of the person's input only Escape, a press of the
// step's stop button and the close box of the window that holds it are taken (the driver's
// yieldForPress, as an upload uses it). A session that ends (logout, shutdown) stops it as they do.
#include <atomic>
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

// Work done on a thread of its own (opening and reading a person's file, which a folder whose reads
// stall can hold for ever). `stop` is set once the wait for it has ended without it; it should give
// up soon after. It may outlive the wait, so what it makes goes where it shares with the caller.
using WorkApart = std::function<void(const std::atomic<bool>& stop)>;
// Runs `work` on a thread of its own (startThread) while the window's thread waits for it as `step`
// says (its `finished` is supplied here): Done once the work has returned, Stopped or TooLong at
// once, the work then told to stop (its stop points end it; `stopped`, when given, is called on the
// waiting thread right after) and left to end by itself, holding nothing but its thread. What the
// work throws is thrown here as the framework's error, also when it came before a stop; once
// nobody waits, the window's thread tells it. std::system_error when no thread can be started.
StepEnd waitForStepApart(LongStep step, WorkApart work, const std::function<void()>& stopped = {});

// A step done on the window's thread a piece at a time (a page taken into an editor), with the look
// at the person's input that waitForStep takes between two pieces: the windows are painted, and
// Escape or the stop button stops it. `step.slow` is called once it has taken longer than a
// glance; `finished` and the limit are not used: a piece is done, not waited for.
class StepInPieces {
public:
  explicit StepInPieces(const LongStep& step);
  // Called between two pieces: whether to go on. Once stopped, false for good.
  bool between();
  bool stopped() const { return stopped_; }

private:
  const LongStep& step_;
  int64_t start_;
  bool slowTold_ = false;
  bool stopped_ = false;
};

}  // namespace fw

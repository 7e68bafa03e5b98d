#pragma once
// Work done on threads of the program's own, apart from the window's thread (a page's reading, a
// folder's walk, an upload). Nothing such work throws ends its thread or the program: the error is
// taken as the window's thread takes one that escapes a handler, and handed to whoever waits for
// the work, or, when nobody does, told on the window's thread as such an error is told.
#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Exception.h"

namespace fw {

// What a stop point throws once the stop of this thread's work is set: the work ends there, and
// nothing is told (whoever stopped it knows).
struct WorkStopped {};

// The stop that this thread's work looks at, for as long as this lives: the long loops of the
// framework (a text's check and decoding, its line ends, its characters, a page's split) make a stop
// point of every stretch of kStopPointStretch, so that a stopped work lets its memory go at once
// rather than at its end.
class WatchedStop {
public:
  explicit WatchedStop(const std::atomic<bool>& stop);
  ~WatchedStop();
  WatchedStop(const WatchedStop&) = delete;
  WatchedStop& operator=(const WatchedStop&) = delete;

private:
  const std::atomic<bool>* previous_;
};

inline constexpr size_t kStopPointStretch = size_t(1) << 20;

// Throws WorkStopped when the stop this thread watches is set; nothing without one.
void stopPoint();

// Takes the error a thread's work threw, on that thread: true when whoever waits for the work
// will tell it, false when nobody waits any more.
using TakeFailure = std::function<bool(const FrameworkException&)>;

// Runs `work` as the whole of a thread's work. A stop point ends it quietly. What else it throws (the framework's errors, a standard
// exception, no room, anything else) becomes the framework error the window's thread would report
// and goes to `taken`; without `taken`, or when it answers false or throws itself, the error is
// left for the window's thread (takeThreadFailures). Never throws.
void runAsThreadWork(const std::function<void()>& work, const TakeFailure& taken = {});

// Starts `work` on a thread of its own, left to end by itself, and runs it as runAsThreadWork does.
// Throws std::system_error when the system gives no thread.
void startThread(std::function<void()> work, TakeFailure taken = {});

// The window's thread's side: the errors that nobody took, oldest first, and emptied.
std::vector<FrameworkException> takeThreadFailures();
// Called from a thread whose error is left for the window's thread, so that it is told soon; null
// while nobody is to be woken (before the application is made, once it is gone).
void setThreadFailureWake(std::function<void()> wake);

}  // namespace fw

/*
 * Runs work on detached threads so that nothing it throws ends the thread or the program.
 * runAsThreadWork turns any exception into a FrameworkException and offers it to the caller's
 * TakeFailure. Otherwise it queues the error in one process-wide list guarded by a mutex, which
 * the window's thread empties with takeThreadFailures. A thread-local pointer, set and restored by
 * WatchedStop, lets stopPoint end work early by throwing WorkStopped, which runAsThreadWork
 * swallows.
 */
#include "platform/Threads.h"

#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace fw {

namespace {

// Shared by every thread, and never destroyed: a thread left to end by itself may fail after the
// program's statics have gone.
struct LeftFailures {
  std::mutex mutex;
  std::vector<FrameworkException> failures;
  std::function<void()> wake;
};

LeftFailures& left() {
  static auto* all = new LeftFailures;
  return *all;
}

void leaveForWindowThread(FrameworkException failure) {
  LeftFailures& all = left();
  const std::lock_guard lock(all.mutex);
  all.failures.push_back(std::move(failure));
  // The wake function runs while the non-recursive mutex is held, so it must not call
  // takeThreadFailures or setThreadFailureWake on this same thread.
  if (all.wake) all.wake();
}

thread_local const std::atomic<bool>* watched = nullptr;

}  // namespace

// Keeps the outer watched stop, so nested WatchedStops restore it in reverse order as each is
// destroyed.
WatchedStop::WatchedStop(const std::atomic<bool>& stop) : previous_(watched) { watched = &stop; }
WatchedStop::~WatchedStop() { watched = previous_; }

void stopPoint() {
  if (watched && watched->load(std::memory_order_relaxed)) throw WorkStopped();
}

void runAsThreadWork(const std::function<void()>& work, const TakeFailure& taken) {
  std::optional<FrameworkException> failure;
  try {
    try {
      work();
    } catch (const WorkStopped&) {
      return;
    } catch (const FrameworkException& e) {
      failure = e;
    } catch (const std::bad_alloc& e) {
      failure = OutOfMemoryException(e.what());
    } catch (const std::exception& e) {
      failure = StandardException(e.what());
    } catch (...) {
      failure = StandardException("an error of unknown kind");
    }
    if (!failure) return;
    // A taker that answers true now owns the report; false falls through to the shared list.
    if (taken && taken(*failure)) return;
    leaveForWindowThread(std::move(*failure));
  } catch (...) {
    // No room even to keep the error, or whoever takes it failed: what can still be told is.
    try {
      leaveForWindowThread(failure ? *failure : OutOfMemoryException("std::bad_alloc"));
    } catch (...) {
    }
  }
}

void startThread(std::function<void()> work, TakeFailure taken) {
  std::thread([work = std::move(work), taken = std::move(taken)] { runAsThreadWork(work, taken); }).detach();
}

std::vector<FrameworkException> takeThreadFailures() {
  LeftFailures& all = left();
  std::vector<FrameworkException> failures;
  const std::lock_guard lock(all.mutex);
  failures.swap(all.failures);
  return failures;
}

void setThreadFailureWake(std::function<void()> wake) {
  LeftFailures& all = left();
  const std::lock_guard lock(all.mutex);
  all.wake = std::move(wake);
}

}  // namespace fw

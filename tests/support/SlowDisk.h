#pragma once
// A disk slower than any real one, for as long as a SlowDisk lives: each piece that a file read as
// a long step (a page, a clip) reads first waits, either until the SlowDisk goes (stalled) or for
// the given time (paced), so that the reading is still going on when the person acts.
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "platform/TextStream.h"

namespace testsupport {

class SlowDisk {
public:
  // Gives nothing until it goes.
  SlowDisk() {
    fw::setBeforeEachPiece([gate = gate_->get_future().share()] { gate.wait(); });
  }
  // Gives a piece every `pace`.
  explicit SlowDisk(std::chrono::milliseconds pace) {
    fw::setBeforeEachPiece([pace] { std::this_thread::sleep_for(pace); });
  }
  ~SlowDisk() {
    fw::setBeforeEachPiece(nullptr);
    gate_->set_value();
  }
  SlowDisk(const SlowDisk&) = delete;
  SlowDisk& operator=(const SlowDisk&) = delete;

private:
  // Held by the reading threads too, which may end after the test.
  std::shared_ptr<std::promise<void>> gate_ = std::make_shared<std::promise<void>>();
};

}  // namespace testsupport

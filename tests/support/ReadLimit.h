#pragma once
// The bound on a text file read whole, lowered for as long as a ReadLimit lives: a test refuses a
// file of some kilobytes where the program would refuse one of hundreds of megabytes.
#include <cstddef>

#include "platform/TextStream.h"

namespace testsupport {

struct ReadLimit {
  size_t old;
  explicit ReadLimit(size_t bytes) : old(fw::readLimitBytes()) { fw::setReadLimitBytes(bytes); }
  ~ReadLimit() { fw::setReadLimitBytes(old); }
  ReadLimit(const ReadLimit&) = delete;
  ReadLimit& operator=(const ReadLimit&) = delete;
};

}  // namespace testsupport

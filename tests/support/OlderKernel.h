#pragma once
// For as long as it lives (when `older`), children are started and watched as on a kernel without
// close_range and without process descriptors.
#include "platform/Shell.h"

namespace testsupport {

struct OlderKernel {
  explicit OlderKernel(bool older) { fw::pretendOlderKernel(older); }
  ~OlderKernel() { fw::pretendOlderKernel(false); }
  OlderKernel(const OlderKernel&) = delete;
  OlderKernel& operator=(const OlderKernel&) = delete;
};

}  // namespace testsupport

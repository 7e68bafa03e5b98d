#include "platform/HelperLimits.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace fw {

namespace {

// The data this process holds now, in bytes (VmData): what its start took, before any file was read.
uint64_t dataHeld() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return 0;
  char line[256];
  unsigned long long kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, "VmData:", 7) == 0 && std::sscanf(line + 7, "%llu", &kb) == 1) break;
  std::fclose(status);
  return uint64_t(kb) << 10;
}

bool limit(int resource, uint64_t soft, uint64_t hard) {
  const rlimit value{static_cast<rlim_t>(soft), static_cast<rlim_t>(hard)};
  return ::setrlimit(resource, &value) == 0;
}

}  // namespace

bool limitThisHelper(const HelperLimits& limits) {
  // A program that ends (or is killed) takes its helper with it.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) return false;
  const uint64_t data = dataHeld() + limits.dataBytes;
  // Past the soft limit of processor time the helper gets SIGXCPU, which ends it; a second later
  // the kernel kills it.
  return limit(RLIMIT_DATA, data, data) && limit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1) &&
         limit(RLIMIT_FSIZE, limits.fileBytes, limits.fileBytes) &&
         // A crash leaves no core of hundreds of megabytes behind.
         limit(RLIMIT_CORE, 0, 0);
}

}  // namespace fw

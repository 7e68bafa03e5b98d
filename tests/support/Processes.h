#pragma once
// The processes of the machine as /proc tells them, for the tests that no child of the program
// outlives it. A test that makes itself a child subreaper (prctl PR_SET_CHILD_SUBREAPER) takes in
// whatever its descendants leave behind as children of its own, running or ended and not reaped.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct Process {
  pid_t pid = 0;
  pid_t parent = 0;
  char state = '?';  // Z: ended, not reaped
  std::string name;  // its first 15 bytes
};

inline std::optional<Process> processOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size()) return std::nullopt;
  Process p;
  p.pid = pid;
  p.name = stat.substr(open + 1, close - open - 1);
  p.state = stat[close + 2];
  p.parent = static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
  return p;
}

// Whether `pid`, a child of this process that was killed, is soon gone: reaped (the program reaps a
// killed child apart, without waiting for it), so that no process of that number is left.
inline bool goneSoon(pid_t pid) {
  for (int i = 0; i < 3000; ++i) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    ::usleep(10000);
  }
  return false;
}

inline std::vector<Process> childrenOf(pid_t parent) {
  std::vector<Process> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    if (const auto p = processOf(static_cast<pid_t>(std::stol(name))); p && p->parent == parent) found.push_back(*p);
  }
  return found;
}

}  // namespace testsupport

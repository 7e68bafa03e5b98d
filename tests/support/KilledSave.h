#pragma once
// A save running in a process of its own: the program's own writer, started on a file and left
// half-way with its temporary written and locked, as another copy of the program saving there at
// that moment would be. kill() ends the process as a kill does, in the middle of the save.
#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Temporaries.h"

namespace testsupport {

class SaveInAnotherProcess {
public:
  // Started through the tests' child starter, so that it dies with the test however the test ends.
  explicit SaveInAnotherProcess(const std::filesystem::path& file);
  ~SaveInAnotherProcess() { kill(); }
  SaveInAnotherProcess(const SaveInAnotherProcess&) = delete;
  SaveInAnotherProcess& operator=(const SaveInAnotherProcess&) = delete;

  // Whether it is in the middle of its save: its temporary written and locked.
  bool started() const { return started_; }
  // SIGKILL, and waited for: nothing of the process runs any more, and its locks are gone.
  void kill();

private:
  pid_t pid_ = -1;
  bool started_ = false;
};

// The names of the program's temporaries in the folder, sorted.
inline std::vector<std::string> temporariesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (const std::string name = it->path().filename().string(); name.starts_with(fw::kTemporaryPrefix))
      names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// The one temporary that came into the folder since `before` was taken; "" when not exactly one.
inline std::string newTemporary(const std::filesystem::path& folder, const std::vector<std::string>& before) {
  std::vector<std::string> added;
  for (const std::string& name : temporariesIn(folder))
    if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
  return added.size() == 1 ? added.front() : std::string();
}

}  // namespace testsupport

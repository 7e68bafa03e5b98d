#pragma once
// A save running in a process of its own: the program's own writer, started on a file and left
// half-way with its temporary written and locked, as another copy of the program saving there at
// that moment would be. kill() ends the process as a kill does, in the middle of the save.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Temporaries.h"
#include "platform/TextStream.h"

namespace testsupport {

class SaveInAnotherProcess {
public:
  explicit SaveInAnotherProcess(const std::filesystem::path& file) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(file);
      // Past the writer's buffer, so that bytes are in the temporary when the kill comes.
      if (!out.isNil()) out->Write(std::string(1 << 20, 'x'));
      const char said = out.isNil() ? 'n' : 'y';
      [[maybe_unused]] ssize_t put = ::write(ready[1], &said, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char said = 'n';
    started_ = pid_ > 0 && ::read(ready[0], &said, 1) == 1 && said == 'y';
    ::close(ready[0]);
  }
  ~SaveInAnotherProcess() { kill(); }
  SaveInAnotherProcess(const SaveInAnotherProcess&) = delete;
  SaveInAnotherProcess& operator=(const SaveInAnotherProcess&) = delete;

  bool started() const { return started_; }
  // SIGKILL, and waited for: nothing of the process runs any more, and its locks are gone.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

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

/*
 * Starts the half-save program on a file, reading its output from a pipe; started() holds only if
 * the program wrote exactly "ready\n". kill(), also run by the destructor, ends and reaps it.
 */
#include "support/KilledSave.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/ChildProcess.h"

namespace testsupport {

SaveInAnotherProcess::SaveInAnotherProcess(const std::filesystem::path& file) {
  int ready[2];
  // Without a pipe pid_ stays -1, so kill() does nothing.
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  int error = 0;
  pid_ = startChild({TESSARY_HALF_SAVE_PROGRAM, file.string()}, currentEnvironment(), {ChildDescriptor::copyOf(1, ready[1])},
                    error);
  ::close(ready[1]);
  // It says "ready" once its temporary holds bytes; at its end, or when it failed, nothing.
  std::string said;
  // The write end is already closed here, so the child's exit gives EOF rather than a blocked
  // read.
  while (pid_ > 0 && said.size() < 6) {
    char c;
    const ssize_t n = ::read(ready[0], &c, 1);
    if (n == 1)
      said += c;
    else if (n == 0 || errno != EINTR)
      break;
  }
  ::close(ready[0]);
  started_ = said == "ready\n";
}

void SaveInAnotherProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // A later call, such as the destructor's, then signals no reused pid.
  pid_ = -1;
}

}  // namespace testsupport

/*
 * Starts another program so that it dies with the test and sees only the descriptors it is given.
 * The program's path, its argument and environment arrays and any named files are all prepared
 * before fork, so the child only makes system calls until exec. The child reports a failed exec
 * through a close-on-exec pipe: the parent reading end of file means exec succeeded, while reading
 * a whole int means it failed, and the parent then reaps the child. readToEnd drains a pipe that
 * such a child writes to.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace testsupport {

namespace {

// A name with a slash is used as given. Otherwise each PATH entry is tried in order, an empty
// entry meaning the current folder ("a::b" tries a, ., b). Returns empty when no candidate is
// executable.
std::string onPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t end = folders.find(':', start);
    std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) return {};
    start = end + 1;
  }
}

}  // namespace

std::vector<std::string> currentEnvironment() {
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) all.emplace_back(*e);
  return all;
}

pid_t startChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::vector<ChildDescriptor>& descriptors, int& error) {
  error = 0;
  if (argv.empty()) {
    error = EINVAL;
    return -1;
  }
  // Everything the child needs is made here: between fork and exec, in a process of many threads,
  // it may only make system calls.
  const std::string program = onPath(argv.front());
  if (program.empty()) {
    error = ENOENT;
    return -1;
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  struct Move {
    int target;
    int from;
  };
  std::vector<Move> moves;
  std::vector<int> opened;
  auto closeOpened = [&] {
    for (int fd : opened) ::close(fd);
  };
  for (const ChildDescriptor& d : descriptors) {
    int from = d.from;
    if (!d.path.empty()) {
      // Close-on-exec, so the file reaches the child only through the dup2 onto its target.
      from = ::open(d.path.c_str(), d.flags | O_CLOEXEC, d.mode);
      if (from < 0) {
        error = errno;
        closeOpened();
        return -1;
      }
      opened.push_back(from);
    }
    moves.push_back({d.target, from});
  }
  // The child says through this why its exec failed; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = errno;
    closeOpened();
    return -1;
  }

  // Taken before fork so the child can tell whether the parent ended before PR_SET_PDEATHSIG took
  // hold.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    int failure = 0;
    // Dies with the test; if the test died before this line, nobody would send the signal.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failure = errno;
    if (failure == 0 && ::getppid() != parent) ::_exit(127);
    // Each source is copied above the standard descriptors first, so that one move cannot
    // overwrite the source of another.
    int copies[3] = {-1, -1, -1};
    // Only the first three entries are moved. The copies land at 3 or above with close-on-exec, so
    // they vanish at exec.
    for (size_t i = 0; failure == 0 && i < moves.size() && i < 3; ++i) {
      copies[i] = ::fcntl(moves[i].from, F_DUPFD_CLOEXEC, 3);
      if (copies[i] < 0) failure = errno;
    }
    for (size_t i = 0; failure == 0 && i < moves.size() && i < 3; ++i) {
      // dup2 clears close-on-exec on the target, so the standard descriptors survive exec.
      if (::dup2(copies[i], moves[i].target) < 0) failure = errno;
    }
    // Marks rather than closes, so the report pipe stays open until exec itself succeeds.
    if (failure == 0 && ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) failure = errno;
    if (failure == 0) {
      ::execve(program.c_str(), args.data(), envp.data());
      failure = errno;
    }
    while (::write(report[1], &failure, sizeof failure) < 0 && errno == EINTR) {
    }
    ::_exit(127);
  }
  // Saved at once, because closeOpened and close may change errno.
  const int forkError = errno;
  closeOpened();
  ::close(report[1]);
  if (pid < 0) {
    ::close(report[0]);
    error = forkError;
    return -1;
  }
  int failure = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &failure, sizeof failure);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  // A short read or end of file means exec closed the pipe. A full int means the child failed and
  // already _exits, so waitpid only reaps it.
  if (n == static_cast<ssize_t>(sizeof failure)) {
    ::waitpid(pid, nullptr, 0);
    error = failure;
    return -1;
  }
  return pid;
}

std::string readToEnd(int fd) {
  std::string text;
  char chunk[4096];
  // Stops at end of file, retries on EINTR, and on any other error returns what was read so far.
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;)
    if (n > 0) text.append(chunk, static_cast<size_t>(n));
    else if (errno != EINTR) break;
  return text;
}

}  // namespace testsupport

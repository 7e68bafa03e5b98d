#pragma once
// Starting another program from a test so that it cannot outlive the test: it is killed when the
// test process ends, however it ends (a deadline's _Exit, a crash, kill -9), and it holds no
// descriptor of the test beyond the ones it is given. Otherwise a test that failed by its deadline
// leaves its X server or FTP server running, still holding whatever the test's process had open
// (a lock of the script that ran the tests, the pipe ctest reads).
//
// Start children from the thread that lives as long as they should: the kill comes when the thread
// that started the child ends, not only the process.
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// One of the child's standard descriptors (0, 1 or 2): a copy of the test's descriptor `from`, or
// the file `path` opened with `flags` (and `mode` when it is made).
struct ChildDescriptor {
  static ChildDescriptor copyOf(int target, int from) { return {target, from, {}, 0, 0644}; }
  static ChildDescriptor file(int target, std::string path, int flags) { return {target, -1, std::move(path), flags, 0644}; }

  int target = 0;
  int from = -1;
  std::string path;
  int flags = 0;
  mode_t mode = 0644;
};

// Starts argv[0] (looked up on PATH when it has no slash) with `environment` ("KEY=value" entries)
// and `descriptors`; standard descriptors not named stay the test's own. Its process id, or -1 with
// `error` set to why it did not start (errno's value).
pid_t startChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::vector<ChildDescriptor>& descriptors, int& error);

// The environment of the test process, as startChild takes it.
std::vector<std::string> currentEnvironment();

// Everything a child writes to the pipe `fd` until it closes its end (or a read fails).
std::string readToEnd(int fd);

}  // namespace testsupport

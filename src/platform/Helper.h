#pragma once
// A helper program beside Tessary, run as a child for one file: what a stranger's file can make a
// reader do (spin, crash, grow) happens there, never in the program with the person's unsaved work.
// It is started by its argument list, never through a shell; its answer is gathered from a pipe; it
// is killed and reaped on every way out, so nothing of it runs on.
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fw {

// The helper program of this name: in the folder of the running program, unless a test named the
// one its build made.
std::filesystem::path helperProgram(const std::string& name);
void setHelperProgram(const std::string& name, const std::filesystem::path& program);

// Whether a helper may be handed `file`: a file of this machine (an absolute path: the readers also
// take addresses of the net) that the program itself can open, so that the person hears the
// system's own reason (no permission, not there, a folder), which a helper could only hint at.
// `why` says why not, as readWholeFile says it.
bool helperMayRead(const std::filesystem::path& file, std::string& why);

class HelperChild {
public:
  HelperChild() = default;
  ~HelperChild() { stop(); }
  HelperChild(const HelperChild&) = delete;
  HelperChild& operator=(const HelperChild&) = delete;

  // Starts argv[0] (an absolute path). Its standard output comes here, its errors go where the
  // program's go, and `handed` (when not -1) is its descriptor 3; it gets no other descriptor.
  // False, with the system's error number in `error`, when it could not start.
  bool start(const std::vector<std::string>& argv, int handed, int& error);
  // Reads what is there, waiting up to waitMs; whether the child has ended and its output is all in.
  bool finished(int waitMs);
  // Kills it, when it still runs, and returns at once: it is reaped apart once it has died.
  void stop();

  pid_t processId() const { return pid_; }
  // What it printed (the first 4 KB).
  const std::string& answer() const { return answer_; }
  // Once it has ended: whether it ended by itself with status 0; how (waitpid's status); what it used.
  bool endedWell() const;
  int status() const { return status_; }
  const rusage& usage() const { return usage_; }

private:
  bool reap(int flags);

  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = -1;
  rusage usage_{};
  std::string answer_;
};

}  // namespace fw

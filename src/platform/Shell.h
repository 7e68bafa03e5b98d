#pragma once
// A program run beside Tessary and talked to through pipes: what is written goes to its standard
// input; what it prints (standard output and standard error together) arrives as DataAvailable
// events through the event queue, modal loops included. It is started by its argument list, never
// through a shell, so nothing typed by the person can change what runs.
#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Control.h"

namespace fw {

class Shell : public Control {
public:
  Shell(Window* w, std::string name);
  ~Shell() override;

  // Design values, kept for the designs that name them: interactive mode, no time-out.
  int Mode = 2;
  int TimeOut = 0;

  // Starts `argv[0]` (an absolute path) with these arguments. A program still running is killed
  // first. False when it could not be started.
  bool Execute(const std::vector<std::string>& argv);
  // Whether the program runs; one that has ended is reaped here.
  bool IsRunning();
  // Writes to the program's input. Writing to a program that has ended fails quietly.
  void Write(const std::string& text);
  void WriteLine(const std::string& text) { Write(text + "\n"); }
  // Everything the program printed that was not read yet.
  std::string ReadAll();
  // Kills the program, which is reaped apart once it has died (the caller never waits for that);
  // what it printed and was not read is dropped.
  void Close();
  pid_t processId() const { return pid_; }

  std::function<void()> onDataAvailable;

  // Internal to the framework and its drivers: the pipe to watch, and the driver's call when it is
  // readable. Reads what is there without blocking and posts DataAvailable for it.
  int outputDescriptor() const { return out_; }
  void readReady();

private:
  void closePipes();

  pid_t pid_ = -1;
  int in_ = -1;   // the program's standard input, our end
  int out_ = -1;  // its standard output and error, our end
  std::string buffer_;
  bool eventPending_ = false;
  // Events already posted must not reach a shell that has gone.
  std::shared_ptr<Shell*> self_;
};

// The environment a started program gets: Tessary's own without proxy, netrc or FTP settings, so
// that what runs does what the program asked and nothing the person's shell set up elsewhere.
std::vector<std::string> cleanEnvironment();

// What a started program finds in its environment: the clean one, or the program's own (a program
// that opens something for the person, as the person's shell would).
enum class ProgramEnvironment { Clean, Inherited };

// Every child of the program starts here. Starts `argv[0]` (an absolute path) with `argv`, the clean
// environment (or the program's own) and SIGPIPE at its default; its standard input, output and
// error are these descriptors (-1: /dev/null), and `handed` (unless -1) is its descriptor 3. It gets
// no other descriptor of the program's. The process, or -1 with the system's error number in
// `error`. The start costs the same however much memory the program holds (no copy of it is made).
//
// No child outlives the program: before its exec each asks the system to kill it when the thread
// that started it ends (the program's end ends every thread), and ends at once when the program
// has ended already; the program's end, whatever ends it, stops every child still running
// (stopAllPrograms). So a child is started from a thread that lives as long as the child may: the
// window's thread, or a thread that waits for the child to end.
pid_t spawnProgram(const std::vector<std::string>& argv, int input, int output, int errors, int& error,
                   int handed = -1, ProgramEnvironment environment = ProgramEnvironment::Clean);
// Reaps `pid`, a child spawnProgram started, waiting for it to end when `wait`; whether it has ended
// (a child stopped by stopAllPrograms has), with wait4's status and usage when it was reaped here.
bool reapProgram(pid_t pid, bool wait, int* status = nullptr, rusage* usage = nullptr);
// Waits up to `waitMs` for `pid`, a child spawnProgram started, to end, and reaps it; whether it
// ended, with wait4's status and usage when it was reaped here. The wait ends early, false, once
// the descriptor `cutShort` (unless -1) is readable.
bool waitForProgram(pid_t pid, int waitMs, int* status = nullptr, rusage* usage = nullptr, int cutShort = -1);
// Kills `pid`, a child spawnProgram started, when it still runs, and returns: it is reaped apart
// once it has died. A child caught in a read the system does not break off dies only once the read
// ends, and nobody waits for that.
void stopProgram(pid_t pid);
// Kills every child spawnProgram started that has not been reaped, and reaps those that die within
// a moment: the program's end, after which no other starts (spawnProgram fails with ECANCELED).
void stopAllPrograms();

// A descriptor that becomes readable once `pid`, a child spawnProgram started, has ended; -1 (errno
// ENOSYS) on a kernel without them (before Linux 5.3).
int processEndDescriptor(pid_t pid);

// For the tests: starts and watches children as on a kernel without close_range (or its
// CLOSE_RANGE_CLOEXEC flag, before Linux 5.11) and without pidfd_open (before 5.3).
void pretendOlderKernel(bool older);

}  // namespace fw

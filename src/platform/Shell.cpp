#include "platform/Shell.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/Application.h"
#include "platform/Strings.h"

extern char** environ;

namespace fw {

namespace {

// Writing to a program that has ended must fail with EPIPE, never end Tessary.
void ignoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

bool startsWithFolded(const std::string& text, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

bool containsFolded(const std::string& text, const char* part) {
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.find(part) != std::string::npos;
}

// The driver that watches the pipes, when there is one (not while a test runs a bare model).
Driver* watcher() {
  Application* app = Application::current();
  if (!app) return nullptr;
  try {
    return &app->driver();
  } catch (const FrameworkException&) {
    return nullptr;
  }
}

}  // namespace

std::vector<std::string> cleanEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (containsFolded(name, "proxy") || startsWithFolded(name, "ftp") || startsWithFolded(name, "netrc")) continue;
    env.push_back(entry);
  }
  // The clients read a netrc file from the home folder unless told of another.
  env.push_back("NETRC=/dev/null");
  return env;
}

Shell::Shell(Window* w, std::string name) : Control(w, std::move(name)), self_(std::make_shared<Shell*>(this)) {
  SetVisible(false);
}

Shell::~Shell() {
  *self_ = nullptr;
  Close();
}

namespace {

// The children started and not reaped yet. Never destroyed: a thread may start or reap one while
// the program ends.
struct Children {
  std::mutex mutex;
  std::set<pid_t> live;
  bool ended = false;  // the program's end has stopped them: no other starts
};
Children& children() {
  static Children* const all = new Children;
  return *all;
}

// The child, between fork and exec: only system calls, on what was made before the fork.
[[noreturn]] void becomeProgram(const char* program, char* const* args, char* const* envp, const int (&wanted)[4],
                                int report, pid_t parent) {
  int failure = 0;
  // Killed when the program ends, however it ends. Should it have ended before that was asked, its
  // end has been and gone: nobody would send the signal, so the child ends here.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failure = errno;
  if (failure == 0 && ::getppid() != parent) ::_exit(127);
  // The report and every descriptor to hand on go above the ones they go to first, so that no move
  // overwrites what another moves.
  if (failure == 0 && (report = ::fcntl(report, F_DUPFD_CLOEXEC, 4)) < 0) failure = errno;
  int copies[4] = {-1, -1, -1, -1};
  for (int fd = 0; failure == 0 && fd < 4; ++fd)
    if (wanted[fd] >= 0 && (copies[fd] = ::fcntl(wanted[fd], F_DUPFD_CLOEXEC, 4)) < 0) failure = errno;
  for (int fd = 0; failure == 0 && fd < 4; ++fd)
    if (copies[fd] >= 0 && ::dup2(copies[fd], fd) < 0) failure = errno;
  // Whatever else the program has open (a library's descriptor made without close-on-exec) stays
  // with the program.
  if (failure == 0 && ::close_range(wanted[3] >= 0 ? 4 : 3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) failure = errno;
  // The program's handlers go with the exec; an ignored SIGPIPE and the thread's blocked signals
  // would stay. The program gets them as a program started from a shell has them.
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(SIGPIPE, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (failure == 0) {
    ::execve(program, args, envp);
    failure = errno;
  }
  while (::write(report, &failure, sizeof failure) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

}  // namespace

pid_t spawnProgram(const std::vector<std::string>& argv, int input, int output, int errors, int& error, int handed,
                   ProgramEnvironment environment) {
  error = EINVAL;
  if (argv.empty() || argv[0].empty() || argv[0].front() != '/') return -1;
  ignoreBrokenPipes();
  // Everything the child needs is made before the fork: between fork and exec, in a process of
  // several threads, only system calls are safe.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env;
  if (environment == ProgramEnvironment::Clean) {
    env = cleanEnvironment();
  } else {
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) {
    error = errno;
    return -1;
  }
  // The child says through this why its exec failed; a successful exec closes it.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = errno;
    ::close(null);
    return -1;
  }
  const int wanted[4] = {input >= 0 ? input : null, output >= 0 ? output : null, errors >= 0 ? errors : null, handed};
  const pid_t parent = ::getpid();
  pid_t pid;
  {
    // Counted as it starts: the program's end stops it whenever that end comes.
    std::lock_guard lock(children().mutex);
    if (children().ended) {
      ::close(report[0]);
      ::close(report[1]);
      ::close(null);
      error = ECANCELED;
      return -1;
    }
    pid = ::fork();
    if (pid == 0) becomeProgram(args[0], args.data(), envp.data(), wanted, report[1], parent);
    if (pid > 0) children().live.insert(pid);
  }
  const int forkError = errno;
  ::close(report[1]);
  ::close(null);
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
  if (n == static_cast<ssize_t>(sizeof failure)) {
    reapProgram(pid, true);
    error = failure;
    return -1;
  }
  error = 0;
  return pid;
}

bool reapProgram(pid_t pid, bool wait, int* status, rusage* usage) {
  Children& all = children();
  std::lock_guard lock(all.mutex);
  // Reaped already (by the program's end): the number may be another process's by now.
  if (!all.live.contains(pid)) return true;
  int got = 0;
  rusage used{};
  pid_t r;
  while ((r = ::wait4(pid, &got, wait ? 0 : WNOHANG, &used)) < 0 && errno == EINTR) {
  }
  if (r == 0) return false;
  all.live.erase(pid);
  if (r < 0) return true;  // not a child of ours any more
  if (status) *status = got;
  if (usage) *usage = used;
  return true;
}

void stopProgram(pid_t pid, int* status, rusage* usage) {
  Children& all = children();
  {
    std::lock_guard lock(all.mutex);
    if (!all.live.contains(pid)) return;
    ::kill(pid, SIGKILL);
  }
  // Waited for without the lock: a child caught in a read the system does not break off dies only
  // once the read ends, and holds no other start or reap meanwhile. The number stays the child's
  // until it is reaped.
  int got = 0;
  rusage used{};
  pid_t r;
  while ((r = ::wait4(pid, &got, 0, &used)) < 0 && errno == EINTR) {
  }
  std::lock_guard lock(all.mutex);
  all.live.erase(pid);
  if (r <= 0) return;
  if (status) *status = got;
  if (usage) *usage = used;
}

void stopAllPrograms() {
  Children& all = children();
  std::lock_guard lock(all.mutex);
  all.ended = true;
  for (const pid_t pid : all.live) ::kill(pid, SIGKILL);
  // Reaped as each dies; one caught in a read the system does not break off dies only once the read
  // ends, and the program's end does not wait for that: the kill is sent, and it ends alone.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!all.live.empty() && std::chrono::steady_clock::now() < until) {
    std::erase_if(all.live, [](pid_t pid) {
      const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
      return r == pid || (r < 0 && errno != EINTR);
    });
    if (!all.live.empty()) ::poll(nullptr, 0, 5);
  }
  all.live.clear();
}

bool Shell::Execute(const std::vector<std::string>& argv) {
  Close();
  if (argv.empty()) return false;
  int input[2], output[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return false;
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(input[0]);
    ::close(input[1]);
    return false;
  }
  int error = 0;
  const pid_t pid = spawnProgram(argv, input[0], output[1], output[1], error);
  ::close(input[0]);
  ::close(output[1]);
  if (pid < 0) {
    ::close(input[1]);
    ::close(output[0]);
    return false;
  }
  pid_ = pid;
  in_ = input[1];
  out_ = output[0];
  ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
  ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
  if (Driver* d = watcher()) d->shellStarted(*this);
  return true;
}

bool Shell::IsRunning() {
  if (pid_ <= 0) return false;
  if (!reapProgram(pid_, false)) return true;
  pid_ = -1;  // ended (and now reaped), or not ours any more
  return false;
}

void Shell::Write(const std::string& text) {
  if (in_ < 0) return;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // The program has ended (EPIPE) or reads nothing (a full pipe): what is left is dropped
      // rather than blocking the one thread.
      return;
    }
  }
}

std::string Shell::ReadAll() {
  std::string text;
  text.swap(buffer_);
  return text;
}

void Shell::readReady() {
  if (out_ < 0) return;
  char chunk[4096];
  bool ended = false;
  for (;;) {
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    ended = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    break;
  }
  if (ended) {
    // The program closed its output: nothing more will come; stop watching.
    if (Driver* d = watcher()) d->shellStopped(*this);
    ::close(out_);
    out_ = -1;
    IsRunning();
  }
  if (buffer_.empty() || eventPending_) return;
  Application* app = Application::current();
  if (!app) return;
  eventPending_ = true;
  std::weak_ptr<Shell*> self = self_;
  app->post([self] {
    auto alive = self.lock();
    if (!alive || !*alive) return;
    Shell& shell = **alive;
    shell.eventPending_ = false;
    if (shell.buffer_.empty() || !shell.onDataAvailable) return;
    shell.onDataAvailable();
  });
}

void Shell::closePipes() {
  if (out_ >= 0) {
    if (Driver* d = watcher()) d->shellStopped(*this);
    ::close(out_);
    out_ = -1;
  }
  if (in_ >= 0) {
    ::close(in_);
    in_ = -1;
  }
}

void Shell::Close() {
  closePipes();
  if (pid_ > 0) {
    stopProgram(pid_);
    pid_ = -1;
  }
  buffer_.clear();
}

}  // namespace fw

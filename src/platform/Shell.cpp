#include "platform/Shell.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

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
  // Killed, and reaped by the reaper as each dies: the caller of stopProgram does not wait.
  std::set<pid_t> stopped;
  bool reaperRuns = false;
  std::condition_variable moreStopped;
  bool ended = false;  // the program's end has stopped them: no other starts
};
Children& children() {
  static Children* const all = new Children;
  return *all;
}

// The tests' stand-in for an older kernel.
std::atomic<bool> olderKernel{false};

// Reaps the stopped children as they die, then ends. Each is looked at in turn rather than waited
// for, since one caught in a read the system does not break off dies only once the read ends; the
// looks come further apart the longer they take.
void reapStopped() {
  Children& all = children();
  std::unique_lock lock(all.mutex);
  auto pause = std::chrono::milliseconds(1);
  while (!all.stopped.empty()) {
    std::erase_if(all.stopped, [&all](pid_t pid) {
      pid_t r;
      while ((r = ::waitpid(pid, nullptr, WNOHANG)) < 0 && errno == EINTR) {
      }
      if (r == 0) return false;
      all.live.erase(pid);  // reaped, or not a child of ours any more
      return true;
    });
    if (all.stopped.empty()) break;
    // A newly stopped child is looked at soon, whatever the pause had grown to.
    if (all.moreStopped.wait_for(lock, pause) == std::cv_status::timeout)
      pause = std::min(pause * 2, std::chrono::milliseconds(100));
    else
      pause = std::chrono::milliseconds(1);
  }
  all.reaperRuns = false;
}

// What the child does between its start and its exec, all made before the start.
struct ChildSteps {
  const char* program;
  char* const* args;
  char* const* envp;
  int wanted[4];     // its descriptors 0 to 3, or -1 (3 only)
  pid_t parent;      // the program
  bool closeRange;   // whether to ask the kernel to mark the rest at once
  rlim_t mostDescriptors;
  int failure = 0;   // why it did not exec: written by the child, read once it has gone
};

// The descriptor number a name of /proc/self/fd spells, or -1.
[[gnu::no_sanitize_address, gnu::no_sanitize_undefined]] int descriptorNamed(const char* name) {
  int fd = 0;
  if (*name == '\0') return -1;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9' || fd > 100000000) return -1;
    fd = fd * 10 + (*name - '0');
  }
  return fd;
}

// Marks every descriptor from `first` up close-on-exec, one by one: those /proc lists, or, without
// /proc, every number up to the limit. Where the kernel cannot do it in one call.
[[gnu::no_sanitize_address, gnu::no_sanitize_undefined]] int markOneByOne(int first, rlim_t most) {
  const int listing = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) {
    for (rlim_t fd = static_cast<rlim_t>(first); fd < most && fd <= INT_MAX; ++fd)
      ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return 0;
  }
  alignas(8) char entries[2048];
  long n;
  while ((n = ::syscall(SYS_getdents64, listing, entries, sizeof entries)) > 0) {
    for (long at = 0; at < n;) {
      // As the kernel lays a linux_dirent64 out: inode, offset, record length, type, name.
      unsigned short length;
      std::memcpy(&length, entries + at + 16, sizeof length);
      const int fd = descriptorNamed(entries + at + 19);
      if (fd >= first && fd != listing && ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 && errno != EBADF) {
        ::close(listing);
        return errno;
      }
      at += length;
    }
  }
  const int error = n < 0 ? errno : 0;
  ::close(listing);
  return error;
}

// The child, between its start and its exec: it shares the program's memory (the program's thread
// waits meanwhile), so only system calls, on what was made before the start, on a stack of its own;
// no sanitizer's bookkeeping either, which would be the program's.
[[gnu::no_sanitize_address, gnu::no_sanitize_undefined]] int becomeProgram(void* what) {
  ChildSteps& steps = *static_cast<ChildSteps*>(what);
  int failure = 0;
  // Killed when the program ends, however it ends. Should it have ended before that was asked, its
  // end has been and gone: nobody would send the signal, so the child ends here.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) failure = errno;
  if (failure == 0 && ::getppid() != steps.parent) ::_exit(127);
  // Every descriptor to hand on goes above the ones they go to first, so that no move overwrites
  // what another moves.
  int copies[4] = {-1, -1, -1, -1};
  for (int fd = 0; failure == 0 && fd < 4; ++fd)
    if (steps.wanted[fd] >= 0 && (copies[fd] = ::fcntl(steps.wanted[fd], F_DUPFD_CLOEXEC, 4)) < 0) failure = errno;
  for (int fd = 0; failure == 0 && fd < 4; ++fd)
    if (copies[fd] >= 0 && ::dup2(copies[fd], fd) < 0) failure = errno;
  // Whatever else the program has open (a library's descriptor made without close-on-exec) stays
  // with the program: marked in one call where the kernel can (Linux 5.11), else one by one.
  const int first = steps.wanted[3] >= 0 ? 4 : 3;
  if (failure == 0 && (!steps.closeRange || ::close_range(first, ~0U, CLOSE_RANGE_CLOEXEC) != 0))
    failure = markOneByOne(first, steps.mostDescriptors);
  // The program's handlers would run here, in its memory, and go only with the exec; the program
  // gets each signal at its default, and its ignored ones but SIGPIPE ignored, as a program started
  // from a shell has them. Every signal stays blocked until then, as the program's thread blocked
  // them before the start.
  struct sigaction byDefault = {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction now = {};
    if (::sigaction(signal, nullptr, &now) != 0) continue;
    if (signal == SIGPIPE || (now.sa_handler != SIG_IGN && now.sa_handler != SIG_DFL))
      ::sigaction(signal, &byDefault, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (failure == 0) {
    ::execve(steps.program, steps.args, steps.envp);
    failure = errno;
  }
  steps.failure = failure;
  ::_exit(127);
}

// The stack a child starts on: enough for the system calls it makes (and a lazily bound one's
// lookup), a page below it left unmapped against an overflow.
constexpr size_t kChildStack = 256 * 1024;

}  // namespace

void pretendOlderKernel(bool older) { olderKernel = older; }

int processEndDescriptor(pid_t pid) {
  if (olderKernel) {
    errno = ENOSYS;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

pid_t spawnProgram(const std::vector<std::string>& argv, int input, int output, int errors, int& error, int handed,
                   ProgramEnvironment environment) {
  error = EINVAL;
  if (argv.empty() || argv[0].empty() || argv[0].front() != '/') return -1;
  ignoreBrokenPipes();
  // Everything the child needs is made before its start: it runs in the program's memory, beside
  // the program's other threads, until its exec.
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
  ChildSteps steps{args[0], args.data(), envp.data(),
                   {input >= 0 ? input : null, output >= 0 ? output : null, errors >= 0 ? errors : null, handed},
                   ::getpid(), !olderKernel, 0};
  rlimit limit{};
  steps.mostDescriptors = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
  const long page = ::sysconf(_SC_PAGESIZE);
  void* const stack =
      ::mmap(nullptr, kChildStack + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) {
    error = errno;
    ::close(null);
    return -1;
  }
  ::mprotect(stack, page, PROT_NONE);
  pid_t pid;
  int startError = 0;
  {
    // Counted as it starts: the program's end stops it whenever that end comes.
    std::lock_guard lock(children().mutex);
    if (children().ended) {
      ::munmap(stack, kChildStack + page);
      ::close(null);
      error = ECANCELED;
      return -1;
    }
    // Started as vfork starts a child, so that the start costs the same however much memory the
    // program holds: in the program's memory, this thread waiting until the child has called exec
    // or ended. No signal handler may run in the child meanwhile.
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    pid = ::clone(becomeProgram, static_cast<char*>(stack) + page + kChildStack, CLONE_VM | CLONE_VFORK | SIGCHLD,
                  &steps);
    if (pid < 0) startError = errno;
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid > 0) children().live.insert(pid);
  }
  ::munmap(stack, kChildStack + page);
  ::close(null);
  if (pid < 0) {
    error = startError;
    return -1;
  }
  if (steps.failure != 0) {
    reapProgram(pid, true);
    error = steps.failure;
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
  all.stopped.erase(pid);
  if (r < 0) return true;  // not a child of ours any more
  if (status) *status = got;
  if (usage) *usage = used;
  return true;
}

bool waitForProgram(pid_t pid, int waitMs, int* status, rusage* usage, int cutShort) {
  const int ended = processEndDescriptor(pid);
  if (ended >= 0) {
    pollfd looks[2] = {{ended, POLLIN, 0}, {cutShort, POLLIN, 0}};
    const bool over = ::poll(looks, 2, waitMs) > 0 && (looks[0].revents & POLLIN);
    ::close(ended);
    return over && reapProgram(pid, false, status, usage);
  }
  // No such descriptor on this kernel: looked at every few milliseconds.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (reapProgram(pid, false, status, usage)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    pollfd look{cutShort, POLLIN, 0};
    if (::poll(&look, 1, 5) > 0) return false;
  }
}

void stopProgram(pid_t pid) {
  Children& all = children();
  std::lock_guard lock(all.mutex);
  if (!all.live.contains(pid) || all.stopped.contains(pid)) return;
  // The number stays the child's until it is reaped, so the kill reaches nobody else.
  ::kill(pid, SIGKILL);
  all.stopped.insert(pid);
  all.moreStopped.notify_one();
  if (all.reaperRuns) return;
  try {
    std::thread(reapStopped).detach();
    all.reaperRuns = true;
  } catch (const std::system_error&) {
    // No thread to reap it now: the next stop starts one, and the program's end reaps it anyway.
  }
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
  all.stopped.clear();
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

#include "platform/Shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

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

pid_t spawnProgram(const std::vector<std::string>& argv, int input, int output, int errors, int& error, int handed) {
  error = EINVAL;
  if (argv.empty() || argv[0].empty() || argv[0].front() != '/') return -1;
  ignoreBrokenPipes();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const int wanted[3] = {input, output, errors};
  for (int fd = 0; fd < 3; ++fd) {
    if (wanted[fd] >= 0)
      posix_spawn_file_actions_adddup2(&actions, wanted[fd], fd);
    else
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  if (handed >= 0) posix_spawn_file_actions_adddup2(&actions, handed, 3);
  // Whatever else the program has open (a library's descriptor made without close-on-exec) stays
  // with the program.
  posix_spawn_file_actions_addclosefrom_np(&actions, handed >= 0 ? 4 : 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // An ignored SIGPIPE would be inherited; the program gets the default back.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::vector<std::string> env = cleanEnvironment();
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = -1;
  error = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : -1;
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
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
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
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  buffer_.clear();
}

}  // namespace fw

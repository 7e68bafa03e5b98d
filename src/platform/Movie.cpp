#include "platform/Movie.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>

#include "platform/Shell.h"
#include "platform/TextStream.h"

namespace fw {

namespace {

std::filesystem::path& chosenProgram() {
  static std::filesystem::path program;
  return program;
}

std::string systemMessage(int error) { return std::generic_category().message(error); }

// "WIDTH HEIGHT" or "none", as the helper prints it.
bool parseAnswer(const std::string& text, MovieRead& read) {
  if (text == "none\n") {
    read.outcome = MovieRead::Outcome::NoMovie;
    return true;
  }
  const char* p = text.data();
  const char* end = p + text.size();
  int64_t width = 0, height = 0;
  auto [afterWidth, e1] = std::from_chars(p, end, width);
  if (e1 != std::errc() || afterWidth == end || *afterWidth != ' ') return false;
  auto [afterHeight, e2] = std::from_chars(afterWidth + 1, end, height);
  if (e2 != std::errc() || afterHeight + 1 != end || *afterHeight != '\n') return false;
  read.outcome = MovieRead::Outcome::Size;
  read.size = {width, height};
  return true;
}

// The helper as a child: its answer gathered from a pipe; killed and reaped on every way out.
class Child {
public:
  ~Child() {
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      reap(0);
    }
  }

  bool start(const std::vector<std::string>& argv, std::string& why) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
      why = "cannot be read (" + systemMessage(errno) + ")";
      return false;
    }
    int error = 0;
    // Its errors (a sanitizer's report in a test build) go where the program's go.
    pid_ = spawnProgram(argv, -1, pipe[1], STDERR_FILENO, error);
    ::close(pipe[1]);
    out_ = pipe[0];
    // Said as a sentence about the movie, though it is the reader that is missing.
    if (pid_ < 0) why = "cannot be read (the movie reader " + argv[0] + " could not start: " + systemMessage(error) + ")";
    return pid_ > 0;
  }

  // Reads what is there, waiting up to waitMs; whether the child has ended and its output is all in.
  bool finished(int waitMs) {
    if (out_ >= 0) {
      pollfd look{out_, POLLIN, 0};
      if (::poll(&look, 1, waitMs) > 0) {
        char chunk[256];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n > 0 && answer_.size() < 4096) answer_.append(chunk, static_cast<size_t>(n));
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
          ::close(out_);
          out_ = -1;
        }
      }
      if (out_ >= 0) return false;
    }
    if (reap(WNOHANG)) return true;
    // Its output is closed but it runs on: wait as a look waits, rather than spin.
    if (waitMs > 0) ::poll(nullptr, 0, waitMs);
    return reap(WNOHANG);
  }

  const std::string& answer() const { return answer_; }
  bool endedWell() const { return WIFEXITED(status_) && WEXITSTATUS(status_) == 0; }

private:
  bool reap(int flags) {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &status, flags)) < 0 && errno == EINTR) {
    }
    if (r == 0) return false;
    status_ = status;
    pid_ = -1;
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = -1;
  std::string answer_;
};

}  // namespace

void setMovieSizeProgram(const std::filesystem::path& program) { chosenProgram() = program; }

std::filesystem::path movieSizeProgram() {
  if (!chosenProgram().empty()) return chosenProgram();
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path() / "tessary-movie-size";
}

MovieRead readMovieSize(const std::filesystem::path& file, LongStep step) {
  MovieRead read;
  read.outcome = MovieRead::Outcome::Unreadable;
  // The reader also takes addresses of the net; only a file of this machine is ever handed to it.
  if (!file.is_absolute()) {
    read.why = "is not a file of this computer";
    return read;
  }
  // Opened here first, so that the person hears the system's own reason (no permission, not
  // there, a folder), which the helper could only hint at.
  const int fd = openToRead(file, &read.why);
  if (fd < 0) return read;
  ::close(fd);

  Child child;
  if (!child.start({movieSizeProgram().string(), file.string()}, read.why)) return read;
  step.finished = [&child](int waitMs) { return child.finished(waitMs); };
  switch (waitForStep(step)) {
    case StepEnd::Done:
      break;
    case StepEnd::Stopped:
      read.outcome = MovieRead::Outcome::Stopped;
      return read;
    case StepEnd::TooLong:
      read.outcome = MovieRead::Outcome::TooLong;
      return read;
  }
  if (!child.endedWell() || !parseAnswer(child.answer(), read)) {
    // The reader crashed on it, or said something that is no answer.
    read.outcome = MovieRead::Outcome::Unreadable;
    read.why = "cannot be read (the movie reader failed on it)";
  }
  return read;
}

}  // namespace fw

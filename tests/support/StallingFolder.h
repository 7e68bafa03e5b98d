#pragma once
// A folder whose one file never gives its bytes, as a network or FUSE folder whose server has gone
// away: a small FUSE file system (stalling_fs.py beside this file, on Debian's python3-fusepy)
// mounted for as long as a StallingFolder lives. Its folder, the file's size and its opening answer
// at once; a read waits until the StallingFolder goes or the reader is interrupted (a signal, its
// process ending); a Deaf one lets no reader go before it goes itself, so that a process with a
// thread reading it cannot end until then. Mounting needs root, as the tests have.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"

namespace testsupport {

class StallingFolder {
public:
  enum class Reader { LetGoWhenInterrupted, Deaf };
  // Mounts it on `folder` (made if missing), holding `name` of `size` bytes.
  StallingFolder(const std::filesystem::path& folder, const std::string& name, size_t size,
                 Reader reader = Reader::LetGoWhenInterrupted)
      : folder_(folder) {
    std::filesystem::create_directories(folder_);
    mount(name, size, reader);
  }
  ~StallingFolder() {
    // The file system's end ends every read waiting on it; the mount then goes.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    ::umount2(folder_.c_str(), MNT_DETACH);
  }
  StallingFolder(const StallingFolder&) = delete;
  StallingFolder& operator=(const StallingFolder&) = delete;

  // Whether a read of the file has begun to wait.
  bool reading() { return readings() > 0; }
  // How many reads of the file have begun to wait.
  int readings() {
    said(0);
    int n = 0;
    for (size_t at = said_.find("READING\n"); at != std::string::npos; at = said_.find("READING\n", at + 1)) ++n;
    return n;
  }

private:
  void mount(const std::string& name, size_t size, Reader reader) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "python3 is missing: run scripts/setup.sh";
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    int error = 0;
    std::vector<std::string> argv{"/usr/bin/python3", TESSARY_STALLING_FS_SCRIPT, folder_.string(), name,
                                  std::to_string(size)};
    if (reader == Reader::Deaf) argv.push_back("deaf");
    pid_ = startChild(argv, currentEnvironment(), {ChildDescriptor::copyOf(1, pipeFds[1])}, error);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    ASSERT_GT(pid_, 0) << "cannot start the stalling file system: " << std::strerror(error);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (said_.find("READY\n") == std::string::npos && std::chrono::steady_clock::now() < deadline)
      if (!said(100)) break;
    ASSERT_NE(said_.find("READY\n"), std::string::npos)
        << "the stalling file system did not mount (is python3-fusepy installed, /dev/fuse there?): " << said_;
  }

  // Reads what it has printed, waiting up to `waitMs` for something; false at its end.
  bool said(int waitMs) {
    pollfd fd{out_, POLLIN, 0};
    while (::poll(&fd, 1, waitMs) > 0) {
      char buffer[256];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) return false;
      said_.append(buffer, static_cast<size_t>(n));
      waitMs = 0;
    }
    return true;
  }

  std::filesystem::path folder_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string said_;
};

}  // namespace testsupport

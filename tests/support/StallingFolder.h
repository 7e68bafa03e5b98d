#pragma once
// A folder whose one file never gives its bytes, as a network or FUSE folder whose server has gone
// away, or gives them slowly, as a slow network folder does: a small FUSE file system (stalling_fs.py beside this file, on Debian's python3-fusepy)
// mounted for as long as a StallingFolder lives. Its folder, the file's size and its opening answer
// at once; a read waits until the StallingFolder goes or the reader is interrupted (a signal, its
// process ending). Mounting needs root, as the tests have.
//
// How it stalls can be chosen: the file's first bytes may come at once (`first`: a picture's first
// 64 KB, say), and a read that waits may be one the system does not break off (`unbreakable`): its
// reader, even killed, ends only once the StallingFolder goes. A second name, which the folder does
// not list, may be one whose every look waits (`unanswered`): a name typed into a network folder
// whose server has gone away.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"

namespace testsupport {

// How the file stalls.
struct Stall {
  std::string first;         // the file's first bytes, which come at once
  bool unbreakable = false;  // a read that waits ends only with the StallingFolder
  std::chrono::milliseconds delay{0};  // when set, each read gives its bytes after this, never stalls
  std::string unanswered{};  // a name whose look (whether it is there, its kind) waits
};

class StallingFolder {
public:
  // Mounts it on `folder` (made if missing), holding `name` of `size` bytes.
  StallingFolder(const std::filesystem::path& folder, const std::string& name, size_t size, const Stall& how = {})
      : folder_(folder) {
    std::filesystem::create_directories(folder_);
    mount(name, size, how);
  }
  // The same, a slow folder rather than a stalled one: each read gives its bytes (all "s") after
  // `delay`.
  StallingFolder(const std::filesystem::path& folder, const std::string& name, size_t size,
                 std::chrono::milliseconds delay)
      : folder_(folder) {
    std::filesystem::create_directories(folder_);
    Stall slow;
    slow.delay = delay;
    mount(name, size, slow);
  }
  ~StallingFolder() {
    // The file system's end ends every read waiting on it; the mount then goes.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
    ::umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::remove(firstBytes(), ignored);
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
  // Whether a look at the unanswered name has.
  bool looking() {
    said(0);
    return said_.find("LOOKING\n") != std::string::npos;
  }

private:
  // Beside the folder, for the file system to read.
  std::filesystem::path firstBytes() const { return folder_.string() + ".first"; }

  void mount(const std::string& name, size_t size, const Stall& how) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "python3 is missing: run scripts/setup.sh";
    std::vector<std::string> argv{"/usr/bin/python3", TESSARY_STALLING_FS_SCRIPT, folder_.string(), name,
                                  std::to_string(size)};
    if (!how.first.empty()) {
      std::ofstream(firstBytes(), std::ios::binary) << how.first;
      argv.insert(argv.end(), {"--first", firstBytes().string()});
    }
    if (how.unbreakable) argv.push_back("--unbreakable");
    if (how.delay.count() > 0) argv.insert(argv.end(), {"--delay", std::to_string(how.delay.count())});
    if (!how.unanswered.empty()) argv.insert(argv.end(), {"--unanswered", how.unanswered});
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    int error = 0;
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

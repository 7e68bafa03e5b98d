#pragma once
// A real FTP server for one test: Debian's pyftpdlib run from ftp_server.py beside this file, on
// loopback, on a free port, serving a temporary folder to the user "ann", whose login folder is
// /home/ann. A missing Python or pyftpdlib fails the test that asked for the server.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace testsupport {

class TestFtpServer {
public:
  explicit TestFtpServer(std::vector<std::string> options = {}) {
    std::filesystem::create_directories(home());
    std::vector<std::string> argv{"/usr/bin/python3", TESSARY_FTP_SERVER_SCRIPT, "--root", root().string()};
    argv.insert(argv.end(), options.begin(), options.end());
    start(argv);
  }
  ~TestFtpServer() { stop(); }
  TestFtpServer(const TestFtpServer&) = delete;
  TestFtpServer& operator=(const TestFtpServer&) = delete;

  int port() const { return port_; }
  std::string domain() const { return "127.0.0.1:" + std::to_string(port_); }
  // The server's whole file system; the login folder is home() inside it.
  std::filesystem::path root() const { return temp_.path() / "server"; }
  std::filesystem::path home() const { return root() / "home/ann"; }
  std::string log() const { return readFile(temp_.path() / "server.log"); }
  // Ends the server at once, as a crash or a pulled cable would.
  void stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (out_ >= 0) ::close(out_);
    out_ = -1;
  }

private:
  void start(const std::vector<std::string>& argv) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/python3")) << "python3 is missing: run scripts/setup.sh";
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const std::string logFile = (temp_.path() / "server.log").string();
    int error = 0;
    pid_ = startChild(argv, currentEnvironment(),
                      {testsupport::ChildDescriptor::copyOf(1, pipeFds[1]),
                       testsupport::ChildDescriptor::file(2, logFile, O_WRONLY | O_CREAT | O_TRUNC)},
                      error);
    ::close(pipeFds[1]);
    out_ = pipeFds[0];
    ASSERT_GT(pid_, 0) << "cannot start the test FTP server: " << std::strerror(error);
    // It says which port it took; a real deadline keeps a broken server from hanging the test.
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (said.find('\n') == std::string::npos) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd fd{out_, POLLIN, 0};
      if (left <= 0 || ::poll(&fd, 1, static_cast<int>(left)) <= 0) break;
      char buffer[256];
      const ssize_t n = ::read(out_, buffer, sizeof buffer);
      if (n <= 0) break;
      said.append(buffer, static_cast<size_t>(n));
    }
    ASSERT_EQ(said.rfind("PORT ", 0), 0u) << "the test FTP server did not start (is python3-pyftpdlib installed?): "
                                          << said << log();
    port_ = std::stoi(said.substr(5));
  }

  TempFolder temp_;
  pid_t pid_ = -1;
  int out_ = -1;
  int port_ = 0;
};

}  // namespace testsupport

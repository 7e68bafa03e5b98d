// Publishing a site, beside the tools a person would otherwise use: the program's upload through the
// upload sheet (the Qt binding on Qt's offscreen platform, with its real event loop) against
// Debian's lftp mirroring the same project, of 1,000 and of 10,000 one-KB files in 20 folders, and
// one project of a single 300 MB file against curl -T. All go to the tests' pyftpdlib server on loopback. Every file
// holds bytes of its own (line ends and bytes above 127 among them, which a text-mode transfer would
// change), and after each run every file on the server is compared byte for byte with its local
// file, and the server must hold no other file. Runs are
// interleaved, three of each, the order turned each round; the site goes both as the machine is and
// with a busy loop on every core beside it (so that each exchange waits for a core, as on a loaded
// machine). The medians are compared with the goals (the site at most 1.0x lftp, both ways; the large
// file within 1.2x of curl), and the machine's load is printed beside every round, since the figures
// mean little without it; the peak memory of each is printed last. lftp, curl and GNU time come from
// scripts/setup-bench.sh; without them (or without Python's pyftpdlib) the benchmark stops with an
// error instead of measuring less. Nothing it starts outlives it, also when it stops with an error:
// the FTP server and the busy loops die with it.
//
//   bench/upload_bench [work folder]     (exit status 0: every goal met; 1: a goal missed; 2: cannot run)
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "desktop/QtDriver.h"
#include "mainwindow/MainWindow.h"
#include "platform/FolderItem.h"
#include "publish/UploadDialog.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFolders = 20;
constexpr int kSiteSizes[] = {1000, 10000};
constexpr long long kLargeBytes = 300LL * 1000 * 1000;
constexpr int kRounds = 3;
constexpr double kSiteGoal = 1.0;
constexpr double kLargeGoal = 1.2;

// The FTP server, ended by whatever ends the benchmark, and the folder of the files it serves.
pid_t serverPid = 0;
fs::path scratchFolder;

void endServer() {
  if (serverPid <= 0) return;
  ::kill(serverPid, SIGKILL);
  while (::waitpid(serverPid, nullptr, 0) < 0 && errno == EINTR) {
  }
  serverPid = 0;
}

[[noreturn]] void cannotRun(const std::string& why) {
  std::fprintf(stderr, "upload_bench: %s\n", why.c_str());
  endServer();
  std::error_code ignored;
  if (!scratchFolder.empty()) fs::remove_all(scratchFolder, ignored);
  std::exit(2);
}

std::string load() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return "load " + one + " " + five + " " + fifteen;
}

void writeBytes(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// The bytes of a site file: 1,024 of them, from its number, so that no two files are alike.
std::string siteFileBytes(int number) {
  std::string bytes = "<!-- page " + std::to_string(number) + " -->\r\n";
  uint32_t x = 2463534242u + static_cast<uint32_t>(number) * 2654435761u;
  while (bytes.size() < 1024) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes += static_cast<char>(x >> 24);
  }
  return bytes;
}

// Whether two files hold the same bytes. The blocks are made once for all the files compared.
bool sameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream in1(a, std::ios::binary), in2(b, std::ios::binary);
  static std::vector<char> block1(1 << 20), block2(1 << 20);
  while (in1 && in2) {
    in1.read(block1.data(), static_cast<std::streamsize>(block1.size()));
    in2.read(block2.data(), static_cast<std::streamsize>(block2.size()));
    if (in1.gcount() != in2.gcount() || !std::equal(block1.begin(), block1.begin() + in1.gcount(), block2.begin()))
      return false;
  }
  return in1.eof() && in2.eof();
}

// What differs between the local folder and the server's copy of it: a file missing or with other
// bytes, or a file on the server that is not local; "" when they hold the same files.
std::string compareTrees(const fs::path& local, const fs::path& server) {
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(local)) {
    if (!e.is_regular_file()) continue;
    ++files;
    const fs::path relative = fs::relative(e.path(), local);
    if (!fs::is_regular_file(server / relative)) return relative.string() + " is missing";
    if (!sameBytes(e.path(), server / relative)) return relative.string() + " holds other bytes";
  }
  int onServer = 0;
  for (const auto& e : fs::recursive_directory_iterator(server))
    if (e.is_regular_file()) ++onServer;
  if (onServer != files) return std::to_string(onServer) + " files where " + std::to_string(files) + " were sent";
  return "";
}

void emptyFolder(const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
}

// A command's run: its time in seconds and its peak memory in MB.
struct Run {
  double seconds = 0;
  double peakMb = 0;
};

// Runs a command to its end, under GNU time for its peak (a child's own count of its peak would
// start from this process's, which it was made from). A command that fails stops the benchmark with
// what it printed.
Run timed(const std::string& program, const std::vector<std::string>& arguments) {
  char log[] = "/tmp/upload-bench-XXXXXX", peakFile[] = "/tmp/upload-bench-peak-XXXXXX";
  const int out = ::mkstemp(log), peakOut = ::mkstemp(peakFile);
  if (out < 0 || peakOut < 0) cannotRun("cannot make a file for the output of " + program);
  ::unlink(log);
  ::close(peakOut);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
  std::vector<std::string> words{"/usr/bin/time", "-f", "%M", "-o", peakFile, program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  QElapsedTimer clock;
  clock.start();
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, words.front().c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) cannotRun("cannot start " + program);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Run run{static_cast<double>(clock.nsecsElapsed()) / 1e9, 0};
  {
    std::ifstream peak(peakFile);
    double kb = 0;
    if (peak >> kb) run.peakMb = kb / 1024.0;
    ::unlink(peakFile);
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string printed(4096, '\0');
    const ssize_t n = ::pread(out, printed.data(), printed.size(), 0);
    printed.resize(n > 0 ? static_cast<size_t>(n) : 0);
    cannotRun(program + " failed: " + printed);
  }
  ::close(out);
  return run;
}

// This process's own peak memory so far, in MB.
double ownPeakMb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// A busy loop on every core for as long as it lives: child processes that spin, ended with it.
class BusyLoops {
public:
  BusyLoops() {
    const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 0; i < cores; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (volatile unsigned long spin = 0;; spin = spin + 1) {
        }
      }
      if (pid > 0) children_.push_back(pid);
    }
  }
  ~BusyLoops() {
    for (pid_t pid : children_) ::kill(pid, SIGKILL);
    for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;
  size_t count() const { return children_.size(); }

private:
  std::vector<pid_t> children_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Bench {
  tessary::TessaryApplication& app;
  tessary::MainWindow& main;
  fs::path server;  // the FTP server's whole file system
  int port = 0;

  fs::path home() const { return server / "home/ann"; }

  // Adds a project whose first record lies in its folder, so that the sheet finds the folder.
  int addProject(const std::string& name, const fs::path& record) {
    int row = 0;
    app.boundary([&] {
      main.Library.AddRow(name);
      row = main.Library.ListCount() - 1;
      main.LibraryItems.AddRow(record.filename().string());
      const int item = main.LibraryItems.LastIndex();
      main.LibraryItems.SetCell(item, 1, name);
      main.LibraryItems.SetCell(item, 2, "text/html");
      main.LibraryItems.SetCell(item, 3, record.string());
    });
    return row;
  }

  // The person's upload: the project selected, File > Upload..., the fields typed, Upload pressed.
  // Timed from the press to the closing text; the sheet then hides itself as it does for a person.
  double upload(int projectRow, const std::string& folder) {
    app.boundary([&] { main.Library.SetListIndex(projectRow); });
    tessary::UploadDialog& sheet = tessary::UploadDialog::get();
    QElapsedTimer clock;
    double seconds = -1;
    std::string outcome;
    QTimer::singleShot(0, [&] {
      app.boundary([&] {
        sheet.Username.SetText("ann");
        sheet.Password.SetText("secret");
        sheet.Domain.SetText("127.0.0.1:" + std::to_string(port));
        sheet.InitialPath.SetText(folder);
        sheet.Feedback.SetText("");
      });
      clock.start();
      sheet.UploadButton.userPush();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (seconds >= 0 || !clock.isValid()) return;
      // A notice would wait for a person: it is read and answered, and the run fails.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        seconds = 0;
        outcome = box->text().toStdString();
        box->accept();
        app.boundary([&] { sheet.CancelButton.userPush(); });
        return;
      }
      // Until the end, the sheet tells of the walk through the folder, then of the dialogue.
      const std::string text = sheet.Feedback.Text();
      if (sheet.talking() || text.empty() || text.starts_with("Looking through") || text.starts_with("Connecting") ||
          text.starts_with("Uploading"))
        return;
      seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
      outcome = text;
    });
    watch.start(2);
    app.boundary([&] { sheet.ShowModal(); });
    watch.stop();
    if (outcome != "Upload successful.") cannotRun("the program's upload ended with \"" + outcome + "\"");
    return seconds;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));

  for (const char* tool : {"/usr/bin/lftp", "/usr/bin/curl", "/usr/bin/time", "/usr/bin/python3", "/usr/bin/tnftp"})
    if (!fs::exists(tool)) cannotRun(std::string(tool) + " is missing: run scripts/setup-bench.sh");
  if (QProcess::execute("/usr/bin/python3", {"-c", "import pyftpdlib"}) != 0)
    cannotRun("Python's pyftpdlib is missing: run scripts/setup-bench.sh");

  QTemporaryDir scratch(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/upload-bench-XXXXXX" : QString());
  if (!scratch.isValid()) cannotRun("no scratch folder");
  const fs::path work = scratch.path().toStdString();
  scratchFolder = work;
  const fs::path large = work / "Large";
  auto siteFolder = [&work](int files) { return work / ("Site" + std::to_string(files)); };
  for (const int files : kSiteSizes)
    for (int i = 0; i < files; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "folder%02d/page%05d.html", i % kFolders, i);
      writeBytes(siteFolder(files) / name, siteFileBytes(i));
    }
  {
    // Each megabyte of its own too, so that a block sent twice or out of place shows.
    fs::create_directories(large);
    std::ofstream out(large / "movie.mp4", std::ios::binary);
    std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
    uint64_t x = 88172645463325252ull;
    for (long long left = kLargeBytes; left > 0; left -= static_cast<long long>(block.size() * sizeof(uint64_t))) {
      for (uint64_t& word : block) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        word = x;
      }
      out.write(reinterpret_cast<const char*>(block.data()),
                static_cast<std::streamsize>(std::min<long long>(left, block.size() * sizeof(uint64_t))));
    }
  }
  std::printf("work: %s\n%s\n", work.c_str(), load().c_str());

  QTemporaryDir appFolder;
  fw::setApplicationFolder(appFolder.path().toStdString());
  desktop::QtDriver driver;
  driver.setQuitWhenLastDocumentCloses(false);
  auto app = tessary::startUp(driver);
  if (!app) cannotRun("the program did not start");
  app->runOpenSteps();
  QCoreApplication::processEvents();

  Bench bench{*app, tessary::MainWindow::get(), work / "server"};
  fs::create_directories(bench.home());
  QProcess server;
  server.setStandardErrorFile(QProcess::nullDevice());
  // Also should this process die before it ends the server.
  server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  server.start("/usr/bin/python3", {TESSARY_FTP_SERVER_SCRIPT, "--root", QString::fromStdString(bench.server.string())});
  serverPid = static_cast<pid_t>(server.processId());
  if (!server.waitForReadyRead(20000)) cannotRun("the FTP server did not start");
  bench.port = QString::fromLatin1(server.readLine()).section(' ', 1).trimmed().toInt();
  if (bench.port <= 0) cannotRun("the FTP server named no port");

  std::vector<int> siteRows;
  for (const int files : kSiteSizes)
    siteRows.push_back(bench.addProject("Site" + std::to_string(files), siteFolder(files) / "folder00/page00000.html"));
  const int largeRow = bench.addProject("Large", large / "movie.mp4");
  const std::string ftp = "ftp://127.0.0.1:" + std::to_string(bench.port);
  const fs::path target = bench.home() / "www";

  // For each size of site: the program and lftp, as the machine is and with the busy loops.
  struct SiteRuns {
    std::vector<double> program, lftp, programBusy, lftpBusy;
  };
  std::vector<SiteRuns> sites(std::size(kSiteSizes));
  std::vector<double> programLarge, curl;
  std::vector<double> lftpPeaks, curlPeaks;
  // The program's peak before any upload: what its uploads add to it is theirs.
  const double peakBefore = ownPeakMb();
  auto check = [&](const char* who, const fs::path& local) {
    const std::string wrong = compareTrees(local, target);
    if (!wrong.empty()) cannotRun(std::string(who) + " did not deliver the files as they are: " + wrong);
  };
  // The site by the program and by lftp, in the order of the round.
  auto siteRound = [&](size_t size, bool programFirst, std::vector<double>& ours, std::vector<double>& theirs,
                       const std::string& how) {
    const fs::path site = siteFolder(kSiteSizes[size]);
    for (int side = 0; side < 2; ++side) {
      emptyFolder(target);
      if ((side == 0) == programFirst) {
        ours.push_back(bench.upload(siteRows[size], "www"));
        check("the program", site);
        std::printf("  %d files%s, program: %.2f s\n", kSiteSizes[size], how.c_str(), ours.back());
      } else {
        const Run run = timed("/usr/bin/lftp", {"-u", "ann,secret", "-e",
                                                 "set xfer:use-temp-file yes; mirror -R " + site.string() + " /home/ann/www; quit",
                                                 ftp});
        theirs.push_back(run.seconds);
        lftpPeaks.push_back(run.peakMb);
        check("lftp", site);
        std::printf("  %d files%s, lftp:    %.2f s\n", kSiteSizes[size], how.c_str(), theirs.back());
      }
      std::fflush(stdout);
    }
  };
  for (int round = 1; round <= kRounds; ++round) {
    std::printf("round %d, %s\n", round, load().c_str());
    // The order turns each round, so that neither side always follows the other.
    const bool programFirst = round % 2 == 1;
    for (size_t size = 0; size < sites.size(); ++size) {
      SiteRuns& runs = sites[size];
      siteRound(size, programFirst, runs.program, runs.lftp, "");
      BusyLoops busy;
      siteRound(size, !programFirst, runs.programBusy, runs.lftpBusy, ", " + std::to_string(busy.count()) + " busy loops");
    }
    for (int side = 0; side < 2; ++side) {
      emptyFolder(target);
      if ((side == 0) == programFirst) {
        programLarge.push_back(bench.upload(largeRow, "www"));
        check("the program", large);
        std::printf("  300 MB, program: %.2f s\n", programLarge.back());
      } else {
        const Run run = timed("/usr/bin/curl", {"-sS", "--user", "ann:secret", "-T", (large / "movie.mp4").string(), ftp + "/www/"});
        curl.push_back(run.seconds);
        curlPeaks.push_back(run.peakMb);
        check("curl", large);
        std::printf("  300 MB, curl:    %.2f s\n", curl.back());
      }
    }
    std::fflush(stdout);
  }
  emptyFolder(target);
  serverPid = 0;  // ended by its QProcess, which reaps it
  server.kill();
  server.waitForFinished();

  bool met = true;
  std::printf("medians of %d, %s\n", kRounds, load().c_str());
  for (size_t size = 0; size < sites.size(); ++size) {
    const SiteRuns& runs = sites[size];
    const double siteRatio = median(runs.program) / median(runs.lftp);
    const double busyRatio = median(runs.programBusy) / median(runs.lftpBusy);
    met = met && siteRatio <= kSiteGoal && busyRatio <= kSiteGoal;
    std::printf("  %d files in %d folders: program %.2f s, lftp %.2f s: %.2fx (goal %.1fx) %s\n", kSiteSizes[size],
                kFolders, median(runs.program), median(runs.lftp), siteRatio, kSiteGoal,
                siteRatio <= kSiteGoal ? "met" : "MISSED");
    std::printf("  the same with a busy loop on every core: program %.2f s, lftp %.2f s: %.2fx (goal %.1fx) %s\n",
                median(runs.programBusy), median(runs.lftpBusy), busyRatio, kSiteGoal,
                busyRatio <= kSiteGoal ? "met" : "MISSED");
  }
  const double largeRatio = median(programLarge) / median(curl);
  std::printf("  one 300 MB file: program %.2f s, curl %.2f s: %.2fx (goal %.1fx) %s\n", median(programLarge),
              median(curl), largeRatio, kLargeGoal, largeRatio <= kLargeGoal ? "met" : "MISSED");
  std::printf("  peak memory: the program %.1f MB (its uploads added %.1f MB), lftp %.1f MB, curl %.1f MB\n",
              ownPeakMb(), ownPeakMb() - peakBefore, median(lftpPeaks), median(curlPeaks));
  app->boundary([&] { tessary::MainWindow::get().Close(); });
  return met && largeRatio <= kLargeGoal ? 0 : 1;
}

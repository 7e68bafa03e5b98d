// Opening a large page of short lines, from the command until the page is in the editors and
// painted, in the program beside a bare QPlainTextEdit given the same file ("Qt alone": the file read,
// made a QString and set as its plain text), at 10, 100 and 200 MB. Each side runs in a process of its
// own on Qt's offscreen platform, so that its peak memory is its own. For each:
//  - the time from the command to the page filled and painted;
//  - the peak memory the opening adds (the peak resident size after it less the size before; the
//    peak is reset through /proc/self/clear_refs);
//  - the longest the window's loop went without turning, seen by a 10 ms timer: the goal is under
//    1 s throughout (Qt alone never turns it while it sets its text).
// The ratios of the program to Qt alone follow. A page over the program's bound on a file read whole
// (128 MB) is opened with the bound raised to it, marked "*": what the bound keeps the person from.
//
//   QT_QPA_PLATFORM=offscreen build/bench/opening_bench [MB ...]      (10 100 128 200 unless given)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "desktop/QtDriver.h"
#include "mainwindow/MainWindow.h"
#include "platform/FolderItem.h"
#include "platform/TextStream.h"
#include "support/LoopWatch.h"

namespace fs = std::filesystem;

namespace {

double statusMb(const char* field) {
  std::ifstream in("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
  return 0;
}

void resetPeak() {
  if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", reset);
    std::fclose(reset);
  }
}

// A page of short lines of nearly `mb` megabytes.
void writePage(const fs::path& file, size_t mb) {
  std::ofstream out(file, std::ios::binary);
  out << "<html><head><title>Large</title></head>\n<body>\n";
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "<p>line " + std::to_string(100000 + i) + " of the page</p>\n";
  // Under `mb` whole megabytes, so that a page of the bound's size is within it.
  const size_t want = (mb << 20) - 64;
  for (size_t written = 0; written + lines.size() <= want; written += lines.size()) out << lines;
  out << "</body></html>\n";
}

void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// One side, in this process: "<ms> <peak MB> <longest ms>".
int runSide(const std::string& side, const fs::path& page) {
  if (side == "bare") {
    int argc = 1;
    char name[] = "opening_bench";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QPlainTextEdit edit;
    edit.resize(475, 331);
    edit.show();
    settle();
    const double before = statusMb("VmRSS");
    resetPeak();
    testsupport::LoopWatch watch;
    QElapsedTimer took;
    took.start();
    {
      QFile file(QString::fromStdString(page.string()));
      if (!file.open(QIODevice::ReadOnly)) return 1;
      edit.setPlainText(QString::fromUtf8(file.readAll()));
    }
    settle();
    const double ms = double(took.elapsed());
    std::printf("%.0f %.0f %.0f\n", ms, statusMb("VmHWM") - before, double(watch.longestMs()));
    return 0;
  }

  const fs::path root = fs::temp_directory_path() / ("tessary-opening-bench-" + std::to_string(::getpid()));
  fs::create_directories(root);
  {
    // The page is a record of the library: no question about its project.
    std::ofstream library(root / "Tessary Library", std::ios::binary);
    library << "Large\r"
            << "LibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r"
            << page.filename().string() << "\tLarge\ttext/html\t" << page.string() << "\t\r";
  }
  int argc = 1;
  char name[] = "opening_bench";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);
  fw::setApplicationFolder(root);
  fw::setReadLimitBytes(std::max<size_t>(fw::kDefaultReadLimitBytes, fs::file_size(page)));
  desktop::QtDriver driver;
  driver.setQuitWhenLastDocumentCloses(false);
  std::unique_ptr<tessary::TessaryApplication> app = tessary::startUp(driver);
  app->runOpenSteps();
  settle();
  const double before = statusMb("VmRSS");
  resetPeak();
  double ms = 0, longest = 0;
  {
    testsupport::LoopWatch watch;
    QElapsedTimer took;
    took.start();
    app->openFile(fw::GetFolderItem(page.string()));
    settle();
    ms = double(took.elapsed());
    longest = double(watch.longestMs());
  }
  const bool opened = tessary::MainWindow::get().Filename.Text() == page.filename().string();
  std::printf("%.0f %.0f %.0f%s\n", ms, statusMb("VmHWM") - before, longest, opened ? "" : " not-opened");
  std::fflush(stdout);
  app.reset();
  tessary::shutDown();
  fs::remove_all(root);
  return 0;
}

struct Figures {
  double ms = 0, peakMb = 0, longestMs = 0;
  bool opened = true;
};

Figures measure(const char* self, const std::string& side, const fs::path& page) {
  const std::string command = std::string(self) + " --side " + side + " '" + page.string() + "'";
  Figures f;
  if (FILE* p = popen(command.c_str(), "r")) {
    char line[256] = {};
    if (std::fgets(line, sizeof line, p)) {
      char more[64] = {};
      const int n = std::sscanf(line, "%lf %lf %lf %63s", &f.ms, &f.peakMb, &f.longestMs, more);
      f.opened = n == 3;
    } else {
      f.opened = false;
    }
    pclose(p);
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--side") return runSide(argv[2], argv[3]);
  std::vector<size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {10, 100, 128, 200};

  const fs::path folder = fs::temp_directory_path() / ("tessary-opening-pages-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::printf("%8s | %10s %10s %12s | %10s %10s %12s | %7s %7s\n", "page", "ms", "peak MB", "longest ms",
              "Qt ms", "Qt MB", "Qt longest", "time x", "peak x");
  for (const size_t mb : sizes) {
    const fs::path page = folder / ("page" + std::to_string(mb) + ".html");
    writePage(page, mb);
    const Figures program = measure(argv[0], "tessary", page);
    const Figures bare = measure(argv[0], "bare", page);
    const bool over = fs::file_size(page) > fw::kDefaultReadLimitBytes;
    std::printf("%4zu%s MB | %10.0f %10.0f %12.0f | %10.0f %10.0f %12.0f | %7.2f %7.2f%s\n", mb, over ? "*" : " ", program.ms,
                program.peakMb, program.longestMs, bare.ms, bare.peakMb, bare.longestMs, program.ms / bare.ms,
                program.peakMb / bare.peakMb, program.opened ? "" : "  (not opened)");
    std::fflush(stdout);
    fs::remove(page);
  }
  fs::remove_all(folder);
  std::printf("Goals: the program's longest under 1000 ms at every size; its peak no more than Qt alone's.\n");
  return 0;
}

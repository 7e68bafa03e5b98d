// Typing into a 10 MB page with the X server's own keys, in the program beside a bare QPlainTextEdit
// program of the same size and font (bare_editor), each in its own process, side by side on one Xvfb
// with openbox for the whole run, driven by xdotool. What counts is the processor time of the thread that runs each window (read
// from /proc/PID/task/PID/schedstat, less what the idle window spends in the same time, its caret's
// blinking), which other work on the machine does not lengthen:
//  - a burst: 200 keys sent at once (xdotool type --delay 0) at the end of the page, per key;
//  - a key on its own: keys 300 ms apart, per key;
//  - the first key after a click beside the key after it;
//  - the peak memory the typing and the clicks add (VmHWM after them less VmHWM before).
// The two take turns at each measurement, the first of them changing each round; medians are printed
// with the ratios and goals.
//
//   build/bench/typing_bench [rounds]        (needs Xvfb, openbox and xdotool; rounds 5 unless given)
#include <sys/stat.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SamplePages.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* kDisplay = ":93";

pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
    setenv("DISPLAY", kDisplay, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(50ms);
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

std::string run(const std::string& command) {
  const std::string full = std::string("DISPLAY=") + kDisplay + " " + command + " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(full.c_str(), "r")) {
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Run time of the process's main thread, the one that runs its windows, in milliseconds.
double threadMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e6;
}

double statusMb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
  return 0;
}

// Waits until the thread has spent less than 2 ms in 300 ms, at most `most`.
void waitQuiet(pid_t pid, std::chrono::seconds most = 60s) {
  const auto end = std::chrono::steady_clock::now() + most;
  double last = threadMs(pid);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(300ms);
    const double now = threadMs(pid);
    if (now - last < 2.0) return;
    last = now;
  }
}

struct Window {
  int x = 0, y = 0, w = 0, h = 0;
};

Window findWindow(const std::string& name) {
  for (int i = 0; i < 600; ++i) {
    const std::string id = run("xdotool search --onlyvisible --name '^" + name + "$'");
    if (!id.empty()) {
      std::istringstream geometry(run("xdotool getwindowgeometry --shell " + id.substr(0, id.find('\n'))));
      Window w;
      for (std::string line; std::getline(geometry, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int v = std::atoi(line.c_str() + eq + 1);
        if (key == "X") w.x = v;
        if (key == "Y") w.y = v;
        if (key == "WIDTH") w.w = v;
        if (key == "HEIGHT") w.h = v;
      }
      if (w.w > 0) return w;
    }
    std::this_thread::sleep_for(100ms);
  }
  return {};
}

// One of the two programs, running on the page, its window moved to its place on the screen.
struct Subject {
  pid_t pid = -1;
  Window w;
  int editorX = 0, editorY = 0;  // a point in its editor, from the window's corner
  double idlePerMs = 0;          // what its idle window spends: the caret blinking
  double peakBefore = 0;         // VmHWM before the typing, MB

  void clickAt(int dx, int dy) const {
    run("xdotool mousemove " + std::to_string(w.x + editorX + dx) + " " + std::to_string(w.y + editorY + dy) +
        " click 1");
  }
  // The caret at the end of the page, on a new line, and the program done with it.
  void toTheEnd() const {
    clickAt(0, 0);
    run("xdotool key ctrl+End Return");
    waitQuiet(pid);
  }
};

Subject launch(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& title, int placeX, int editorX, int editorY) {
  Subject s;
  s.pid = start(argv, environment);
  Window w = findWindow(title);
  if (w.w == 0) {
    std::cerr << "no window named " << title << "\n";
    stop(s.pid);
    std::exit(1);
  }
  waitQuiet(s.pid);
  run("xdotool search --onlyvisible --name '^" + title + "$' windowmove " + std::to_string(placeX) + " 0");
  std::this_thread::sleep_for(500ms);
  s.w = findWindow(title);
  s.editorX = editorX;
  s.editorY = editorY;
  s.toTheEnd();
  std::this_thread::sleep_for(1s);
  const double from = threadMs(s.pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(3s);
  s.idlePerMs =
      (threadMs(s.pid) - from) / std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  s.peakBefore = statusMb(s.pid, "VmHWM");
  return s;
}

// A burst of 200 keys at the end of the page: the time a key.
double burst(const Subject& s) {
  constexpr int kBurst = 200;
  s.toTheEnd();
  const double from = threadMs(s.pid);
  run("xdotool type --delay 0 " + std::string(kBurst, 'x'));
  waitQuiet(s.pid);
  // The quiet wait's last 300 ms were idle.
  return std::max(0.0, threadMs(s.pid) - from - s.idlePerMs * 300) / kBurst;
}

// Keys on their own, 300 ms apart (the caret's blinking restarts at each, so none falls between).
double singles(const Subject& s) {
  constexpr int kSingles = 20;
  s.toTheEnd();
  const double from = threadMs(s.pid);
  run("xdotool type --delay 300 " + std::string(kSingles, 'y'));
  std::this_thread::sleep_for(300ms);
  return (threadMs(s.pid) - from) / kSingles;
}

// Clicks in the text, each followed by two keys: the first key's time over the second's.
double afterClick(const Subject& s) {
  constexpr int kClicks = 5;
  double first = 0, next = 0;
  for (int c = 0; c < kClicks; ++c) {
    s.clickAt(40 + 15 * c, 5 * c);
    std::this_thread::sleep_for(300ms);
    const double a = threadMs(s.pid);
    run("xdotool key z");
    std::this_thread::sleep_for(300ms);
    const double b = threadMs(s.pid);
    run("xdotool key z");
    std::this_thread::sleep_for(300ms);
    first += b - a;
    next += threadMs(s.pid) - b;
  }
  return next > 0 ? first / next : 0;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path root = fs::temp_directory_path() / ("tessary-typing-bench-" + std::to_string(getpid()));
  const fs::path data = root / "data";
  fs::create_directories(data);
  // A page of short lines with no body tag: it opens whole in the head, which an opening shows.
  const fs::path page = root / "page.html";
  std::ofstream(page, std::ios::binary) << bench::pageText(10, false);
  std::ofstream(data / "Tessary Library", std::ios::binary)
      << "Bench\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t600\tUTF-8\tUTF-8\rpage.html\tBench\ttext/html\t"
      << page.string() << "\t\r";

  const pid_t xvfb = start({"Xvfb", kDisplay, "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
  std::this_thread::sleep_for(1s);
  const pid_t wm = start({"openbox"});
  std::this_thread::sleep_for(1s);

  // Both run side by side for the whole measurement, and take turns, so that what else the machine
  // does weighs on both alike. The program's head editor stands at (145, 58) in its window, 635 by
  // 490 at 800 by 600; the bare program's window is its editor, of that size.
  Subject theirs = launch({TESSARY_BARE_EDITOR, page.string(), "635", "490", "Helvetica", "13"}, {}, "Bare editor", 0,
                          200, 150);
  Subject ours = launch({TESSARY_PROGRAM, page.string()}, {"TESSARY_DATA_DIR=" + data.string()}, "Tessary", 760,
                        145 + 200, 58 + 150);
  struct Ratios {
    std::vector<double> ours, theirs, ratio;
  } bursts, keys, clicks;
  const auto turn = [&](Ratios& into, double (*measure)(const Subject&), int round) {
    double a, b;
    if (round % 2 == 0) {
      b = measure(theirs);
      a = measure(ours);
    } else {
      a = measure(ours);
      b = measure(theirs);
    }
    into.ours.push_back(a);
    into.theirs.push_back(b);
    into.ratio.push_back(b > 0 ? a / b : 0);
  };
  for (int r = 0; r < rounds; ++r) {
    turn(bursts, burst, r);
    turn(keys, singles, r);
    turn(clicks, afterClick, r);
    std::cerr << "round " << r + 1 << " of " << rounds << " done\n";
  }
  waitQuiet(ours.pid);
  waitQuiet(theirs.pid);
  const double peakOurs = statusMb(ours.pid, "VmHWM") - ours.peakBefore;
  const double peakTheirs = statusMb(theirs.pid, "VmHWM") - theirs.peakBefore;
  stop(ours.pid);
  stop(theirs.pid);
  stop(wm);
  stop(xvfb);
  fs::remove_all(root);

  std::printf("10 MB page, %d rounds; processor time of the window's thread; medians, the ratio the median of each round's\n",
              rounds);
  std::printf("%-34s %12s %12s %8s\n", "", "program", "bare Qt", "ratio");
  const auto line = [](const char* what, const Ratios& r, double goal) {
    const double ratio = median(r.ratio);
    std::printf("%-34s %10.3f ms %10.3f ms %7.2fx  goal <= %.1fx: %s\n", what, median(r.ours), median(r.theirs), ratio,
                goal, ratio <= goal ? "met" : "MISSED");
  };
  line("a key in a burst of 200", bursts, 1.5);
  line("a key on its own", keys, 1.1);
  std::printf("%-34s %12.2fx %12.2fx           goal <= 1.1x: %s\n", "first key after a click / next key",
              median(clicks.ours), median(clicks.theirs), median(clicks.ours) <= 1.1 ? "met" : "MISSED");
  std::printf("%-34s %10.1f MB %10.1f MB\n", "peak memory added by the typing", peakOurs, peakTheirs);
  return 0;
}

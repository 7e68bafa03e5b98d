// Pictures, side by side with what a person could use instead, in one run (medians, the order of
// the two turned each round):
//  1. the picture helper decoding a 12-megapixel JPEG made here (shown as stored, and with EXIF
//     orientation 6) beside libjpeg-turbo decoding it into one buffer of the whole picture
//     (jpeg_whole_buffer): processor time, and the pages each touches for the first time (minor
//     faults), against the picture's own pages. Goals: at most 1.3x the processor time, at most 1.2
//     pictures' worth of pages;
//  2. the helper decoding a 1 x 1 PNG whose image data unpacks to 1 GB and to 3 GB of zeros, beside
//     Qt's reader decoding the first in a process of its own. Goal: each decoded as 1 x 1 within
//     0.5 s of processor time;
//  3. the viewer from the command (Tessary FILE) until the picture is painted on the screen, beside a
//     bare Qt program that reads it with QImageReader and shows it (bare_picture_viewer), under an X
//     server and window manager of the benchmark's own (Xvfb and openbox), on the 12-megapixel JPEG
//     and on a phone's photo (orientation 6, a thumbnail, 4.7 MB of XMP before the frame), then that
//     photo again with a busy loop on every core but two. Goals: at most 1.1x the bare program; the
//     photo shown every time under the busy loops (never refused as taking too long).
//
//   ./picture_bench [helper] [png] [viewer]      (all three when none is named)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "support/HostilePictures.h"
#include "support/PictureKinds.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- Processes

struct Ran {
  double cpuSeconds = 0;
  long minorFaults = 0;
  int status = -1;
  std::string out;
};

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (auto& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

// Starts `argv` with `env` added to this process's environment, its output into a pipe whose
// reading end is returned in `out` (or to /dev/null when `out` is null), `fd3` as its descriptor 3.
pid_t start(std::vector<std::string> argv, const std::vector<std::string>& env = {}, int* out = nullptr, int fd3 = -1) {
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::none_of(env.begin(), env.end(), [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; }))
      environment.push_back(entry);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipe[2] = {-1, -1};
  if (out) {
    if (::pipe2(pipe, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
  pid_t pid = -1;
  auto args = pointers(argv);
  auto envp = pointers(environment);
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  if (out) {
    ::close(pipe[1]);
    *out = pipe[0];
  }
  return pid;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
  ::close(fd);
  return text;
}

Ran finish(pid_t pid, int out) {
  Ran ran;
  if (out >= 0) ran.out = readAll(out);
  rusage used{};
  ::wait4(pid, &ran.status, 0, &used);
  ran.cpuSeconds = seconds(used.ru_utime) + seconds(used.ru_stime);
  ran.minorFaults = used.ru_minflt;
  return ran;
}

// The picture helper on `file`, with a memory file of its own as the program gives it.
Ran helper(const fs::path& file) {
  const int memory = ::memfd_create("picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  int out = -1;
  const pid_t pid = start({TESSARY_PICTURE_PROGRAM, file.string()}, {}, &out, memory);
  Ran ran = finish(pid, out);
  ::close(memory);
  return ran;
}

Ran wholeBuffer(const fs::path& file) {
  int out = -1;
  return finish(start({TESSARY_JPEG_WHOLE_BUFFER, file.string()}, {}, &out), out);
}

// Runs `work` in a process of its own.
Ran apart(const std::function<void()>& work) {
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  return finish(pid, -1);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// ---- Pictures made here

// A photo of width x height: a smooth gradient with a little noise, as a camera's, and a magenta
// square of 256 pixels in each corner, which the viewers' runs look for on the screen whatever the
// turn. `segments` come right after the start of the file.
std::string photo(int width, int height, const std::string& segments) {
  uint32_t noise = 12345;
  const std::string jpeg = testsupport::compressedJpeg(
      width, height, 3, [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 90, TRUE); },
      [&](unsigned row, std::vector<unsigned char>& samples) {
        const int y = int(row);
        for (int x = 0; x < width; ++x) {
          noise ^= noise << 13;
          noise ^= noise >> 17;
          noise ^= noise << 5;
          const int n = int(noise & 15) - 8;
          const bool corner = (x < 256 || x >= width - 256) && (y < 256 || y >= height - 256);
          unsigned char* p = &samples[size_t(x) * 3];
          p[0] = corner ? 255 : static_cast<unsigned char>(std::clamp(x * 200 / width + 30 + n, 0, 255));
          p[1] = corner ? 0 : static_cast<unsigned char>(std::clamp(y * 180 / height + 40 + n, 0, 255));
          p[2] = corner ? 255 : static_cast<unsigned char>(std::clamp((x + y) * 120 / (width + height) + 60 + n, 0, 255));
        }
      });
  return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

std::string u16(unsigned n) { return {char(n >> 8), char(n)}; }
std::string u32(uint32_t n) { return u16(n >> 16) + u16(n & 0xffff); }

// EXIF as a phone writes it: the orientation in the first directory, and a thumbnail (a JPEG of
// its own) in the second.
std::string exifWithThumbnail(unsigned orientation, const std::string& thumbnail) {
  const auto entry = [](unsigned tag, unsigned type, uint32_t value) {
    return u16(tag) + u16(type) + u32(1) + (type == 3 ? u16(value) + u16(0) : u32(value));
  };
  const uint32_t ifd1 = 8 + 2 + 12 + 4;
  const uint32_t thumbnailAt = ifd1 + 2 + 2 * 12 + 4;
  const std::string tiff = std::string("MM\0*", 4) + u32(8) + u16(1) + entry(0x112, 3, orientation) + u32(ifd1) +
                           u16(2) + entry(0x201, 4, thumbnailAt) + entry(0x202, 4, uint32_t(thumbnail.size())) + u32(0) +
                           thumbnail;
  return testsupport::jpegSegment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

// XMP as a phone puts it before a portrait photo: a packet, then `bytes` of extended XMP in
// segments of 64 KB.
std::string xmp(size_t bytes) {
  std::string segments = testsupport::jpegSegment(
      0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta xmlns:x=\"adob:ns:meta/\"></x:xmpmeta>");
  const std::string guid(32, 'A');
  constexpr size_t kPiece = 65000;
  for (size_t at = 0; at < bytes; at += kPiece) {
    const size_t n = std::min(kPiece, bytes - at);
    segments += testsupport::jpegSegment(0xE1, std::string("http://ns.adobe.com/xmp/extension/\0", 35) + guid +
                                                   u32(uint32_t(bytes)) + u32(uint32_t(at)) + std::string(n, 'x'));
  }
  return segments;
}

void write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// ---- 1. The helper beside libjpeg-turbo

void helperBesideLibjpeg(const fs::path& folder) {
  const int w = 4000, h = 3000;
  const std::string plain = photo(w, h, "");
  const fs::path files[] = {folder / "plain.jpg", folder / "turned.jpg"};
  write(files[0], plain);
  write(files[1], plain.substr(0, 2) + exifWithThumbnail(6, "") + plain.substr(2));
  const double picturePages = double(w) * h * 4 / 4096;
  std::printf("1. A 12-megapixel JPEG (%d x %d, %.1f MB), decoded by the helper into the memory file beside\n"
              "   libjpeg-turbo into one buffer of the whole picture; processor time, medians of 7:\n",
              w, h, double(plain.size()) / 1e6);
  for (const fs::path& file : files) {
    std::vector<double> ours, theirs, oursFaults, theirsFaults;
    for (int round = 0; round < 7; ++round) {
      for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == (round % 2 == 0)) {
          const Ran ran = helper(file);
          if (ran.status != 0 || ran.out.rfind("picture ", 0) != 0) std::printf("   the helper said: %s", ran.out.c_str());
          ours.push_back(ran.cpuSeconds);
          oursFaults.push_back(double(ran.minorFaults));
        } else {
          const Ran ran = wholeBuffer(file);
          theirs.push_back(ran.cpuSeconds);
          theirsFaults.push_back(double(ran.minorFaults));
        }
      }
    }
    const double ratio = median(ours) / median(theirs);
    const double pages = median(oursFaults) / picturePages;
    std::printf("   %-26s helper %.3f s, libjpeg-turbo %.3f s: %.2fx (goal at most 1.3x: %s)\n",
                file.filename() == "plain.jpg" ? "shown as stored:" : "orientation 6 (turned):", median(ours),
                median(theirs), ratio, verdict(ratio <= 1.3));
    std::printf("   %-26s helper %.0f pages first touched = %.2f pictures (libjpeg-turbo %.0f = %.2f) "
                "(goal at most 1.2: %s)\n",
                "", median(oursFaults), pages, median(theirsFaults), median(theirsFaults) / picturePages,
                verdict(pages <= 1.2));
  }
}

// ---- 2. PNGs whose data goes on past their rows

void surplusPngs(const fs::path& folder) {
  std::printf("2. A 1 x 1 PNG whose image data unpacks to gigabytes of zeros, decoded by the helper\n"
              "   (processor time, median of 3) beside Qt's reader in a process of its own:\n");
  for (const uint64_t gigabytes : {1, 3}) {
    const fs::path file = folder / ("surplus-" + std::to_string(gigabytes) + ".png");
    const std::string png = testsupport::pngWithDataPastItsRows(gigabytes << 30);
    write(file, png);
    std::vector<double> cpu;
    bool decoded = true;
    for (int round = 0; round < 3; ++round) {
      const Ran ran = helper(file);
      decoded = decoded && ran.status == 0 && ran.out == "picture 1 1\n";
      cpu.push_back(ran.cpuSeconds);
    }
    std::string qt = "not run (it takes three times the 1 GB one)";
    if (gigabytes == 1) {
      const Ran ran = apart([&] {
        QImageReader reader(QString::fromStdString(file.string()));
        const QImage image = reader.read();
        std::_Exit(image.width() == 1 ? 0 : 1);
      });
      char said[64];
      std::snprintf(said, sizeof said, "%.2f s%s", ran.cpuSeconds, ran.status == 0 ? "" : " (and no picture)");
      qt = said;
    }
    std::printf("   %llu GB (a file of %.1f MB): helper %.3f s, %s; Qt's reader %s (goal 1 x 1 within 0.5 s: %s)\n",
                static_cast<unsigned long long>(gigabytes), double(png.size()) / 1e6, median(cpu),
                decoded ? "1 x 1" : "NOT DECODED AS 1 x 1", qt.c_str(), verdict(decoded && median(cpu) <= 0.5));
  }
}

// ---- 3. The viewer beside a bare Qt program, under an X server of the benchmark's own

class Screen {
public:
  Screen() {
    int out = -1;
    server_ = start({"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"},
                    {}, &out);
    std::string number;
    for (char ch; ::read(out, &ch, 1) == 1 && ch != '\n';) number += ch;
    ::close(out);
    name_ = ":" + number;
    char runtime[] = "/tmp/tessary-picture-bench-XXXXXX";
    runtime_ = ::mkdtemp(runtime) ? runtime : "/tmp";
    ::chmod(runtime_.c_str(), 0700);
    wm_ = start({"/usr/bin/openbox", "--sm-disable"}, {"DISPLAY=" + name_, "XDG_CACHE_HOME=" + runtime_});
    connection_ = xcb_connect(name_.c_str(), nullptr);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    clients_ = atom("_NET_CLIENT_LIST");
    title_ = atom("_NET_WM_NAME");
    utf8_ = atom("UTF8_STRING");
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline && property(root_, check, XCB_ATOM_WINDOW).empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ~Screen() {
    xcb_disconnect(connection_);
    for (pid_t pid : {wm_, server_}) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(runtime_, ignored);
  }
  const std::string& name() const { return name_; }
  const std::string& runtime() const { return runtime_; }

  // Whether a window titled `title` shows the picture's magenta corner at (28, 120) of its content:
  // below the viewer's two lines of text and its menu bar, inside the 256-pixel square.
  bool showsPicture(const std::string& title) {
    const std::string list = property(root_, clients_, XCB_ATOM_WINDOW);
    for (size_t i = 0; i + 4 <= list.size(); i += 4) {
      xcb_window_t window;
      std::memcpy(&window, list.data() + i, 4);
      if (property(window, title_, utf8_) != title) continue;
      xcb_translate_coordinates_reply_t* at =
          xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
      if (!at) continue;
      const int x = at->dst_x + 28, y = at->dst_y + 120;
      std::free(at);
      if (x < 0 || y < 0 || x + 16 > 1920 || y + 16 > 1080) continue;
      xcb_get_image_reply_t* image = xcb_get_image_reply(
          connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(x), int16_t(y), 16, 16, ~0u),
          nullptr);
      if (!image) continue;
      const uint8_t* p = xcb_get_image_data(image);
      const int length = xcb_get_image_data_length(image);
      bool magenta = length >= 16 * 16 * 4;
      for (int k = 0; magenta && k + 4 <= length; k += 4) magenta = p[k] > 200 && p[k + 1] < 60 && p[k + 2] > 200;
      std::free(image);
      if (magenta) return true;
    }
    return false;
  }

private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return a;
  }
  std::string property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, name, type, 0, 4096), nullptr);
    std::string value;
    if (reply) {
      value.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
      std::free(reply);
    }
    return value;
  }

  pid_t server_ = -1, wm_ = -1;
  std::string name_, runtime_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t clients_ = 0, title_ = 0, utf8_ = 0;
};

// A running process's peak memory so far, in MB.
double peakOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Seconds from the command until `file` is painted, or nothing after 30 s; with `peakMb`, the
// program's peak memory once it has painted it.
std::optional<double> commandToPainted(Screen& screen, bool ours, const fs::path& file, double* peakMb = nullptr) {
  static int run = 0;
  const fs::path data = fs::path(screen.runtime()) / ("data-" + std::to_string(++run));
  fs::create_directories(data);
  const std::vector<std::string> env = {"DISPLAY=" + screen.name(), "QT_QPA_PLATFORM=xcb", "XDG_DATA_HOME=" + data.string(),
                                        "XDG_RUNTIME_DIR=" + screen.runtime()};
  const auto begun = Clock::now();
  const pid_t pid = start({ours ? TESSARY_PROGRAM : TESSARY_BARE_VIEWER, file.string()}, env);
  std::optional<double> painted;
  while (Clock::now() - begun < std::chrono::seconds(30)) {
    if (screen.showsPicture(file.filename().string())) {
      painted = std::chrono::duration<double>(Clock::now() - begun).count();
      if (peakMb) *peakMb = peakOf(pid);
      break;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  std::error_code ignored;
  fs::remove_all(data, ignored);
  return painted;
}

// A busy loop on every core but two, for as long as it lives.
class BusyLoops {
public:
  BusyLoops() {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 0; i + 2 < cores; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the run
        for (volatile unsigned long n = 0;; n = n + 1) {
        }
      }
      pids_.push_back(pid);
    }
  }
  ~BusyLoops() {
    for (pid_t pid : pids_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
  size_t count() const { return pids_.size(); }

private:
  std::vector<pid_t> pids_;
};

std::string shown(const std::optional<double>& t) {
  char text[32];
  if (t)
    std::snprintf(text, sizeof text, "%.2f", *t);
  else
    std::snprintf(text, sizeof text, "never");
  return text;
}

// Rounds of the viewer and the bare program, the order turned each round; medians and each run.
void viewerBesideBareQt(Screen& screen, const fs::path& file, int rounds, const char* what, bool goal) {
  std::vector<double> ours, bare, oursPeaks, barePeaks;
  std::string oursRuns, bareRuns;
  int refused = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int turn = 0; turn < 2; ++turn) {
      const bool isOurs = (turn == 0) == (round % 2 == 0);
      double peak = 0;
      const std::optional<double> t = commandToPainted(screen, isOurs, file, &peak);
      (isOurs ? oursRuns : bareRuns) += " " + shown(t);
      if (t) {
        (isOurs ? ours : bare).push_back(*t);
        (isOurs ? oursPeaks : barePeaks).push_back(peak);
      }
      else if (isOurs)
        ++refused;
    }
  }
  const double ratio = median(ours) / median(bare);
  std::printf("   %s: viewer %.2f s, bare Qt %.2f s: %.2fx", what, median(ours), median(bare), ratio);
  if (goal) std::printf(" (goal at most 1.1x: %s)", verdict(ratio <= 1.1 && refused == 0));
  std::printf("\n      viewer runs:%s\n      bare runs:  %s\n", oursRuns.c_str(), bareRuns.c_str());
  std::printf("      peak memory once painted: viewer %.0f MB, bare Qt %.0f MB\n", median(oursPeaks), median(barePeaks));
  if (refused > 0) std::printf("      the viewer showed nothing in %d of %d runs\n", refused, rounds);
}

void viewer(const fs::path& folder) {
  const std::string thumbnail = photo(160, 120, "");
  const fs::path plain = folder / "photo.jpg", phone = folder / "portrait.jpg";
  write(plain, photo(4000, 3000, ""));
  write(phone, photo(4000, 3000, exifWithThumbnail(6, thumbnail) + xmp(4700000)));
  Screen screen;
  std::printf("3. From the command until the picture is painted, the viewer (Tessary FILE) beside a bare Qt\n"
              "   program (QImageReader, shown in a QLabel), on Xvfb with openbox; medians, in seconds:\n");
  viewerBesideBareQt(screen, plain, 5, "12-megapixel JPEG", true);
  viewerBesideBareQt(screen, phone, 5, "phone's photo (orientation 6, thumbnail, 4.7 MB of XMP)", true);
  int refused = 0;
  {
    const BusyLoops busy;
    std::printf("   with a busy loop on each of %zu cores:\n", busy.count());
    std::string runs;
    for (int round = 0; round < 8; ++round) {
      const std::optional<double> t = commandToPainted(screen, true, phone);
      runs += " " + shown(t);
      if (!t) ++refused;
    }
    std::printf("   phone's photo in the viewer, 8 runs:%s (goal never refused: %s)\n", runs.c_str(), verdict(refused == 0));
    viewerBesideBareQt(screen, phone, 3, "phone's photo beside the bare program, under the busy loops", false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> parts(argv + 1, argv + argc);
  const auto wanted = [&](const char* part) { return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end(); };
  const testsupport::TempFolder temp;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Read through a pipe that closes early (| head), the run still ends its X server on the way out.
  std::signal(SIGPIPE, SIG_IGN);
  if (wanted("helper")) helperBesideLibjpeg(temp.path());
  if (wanted("png")) surplusPngs(temp.path());
  if (wanted("viewer")) viewer(temp.path());
  return 0;
}

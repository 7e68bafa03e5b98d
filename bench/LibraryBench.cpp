// The library file at ten thousand, a hundred thousand and a million records: reading and writing
// it, as the format alone and as the main window's open and close do it, against reading and
// writing the same bytes plainly. Each step should take ten times as long for ten times the records.
//
// The window reads the library once, at the program's start, into memory the process has never
// touched. The reads run both ways: "fresh" gives the memory of the round before back to the
// system first (malloc_trim), as a start finds it, so that every page is touched anew, which costs
// microseconds a page on a virtual machine; "reused" lets the round take the pages the one before
// freed, which leaves the work alone. Left to itself glibc does the one or the other by size (it
// maps a buffer above 32 MB afresh every time, and gives a large freed heap top back by itself),
// so a million records would pay for their pages where a hundred thousand do not, and the sizes
// would not compare: the fixture keeps every block in the heap and the heap whole.
// "faults" counts the pages first touched in a round.
//
// BM_LongLineRead reads a library whose one record holds a field of 10, 20 or 40 MB, with no line end
// after it, beside an ordinary library of as many bytes: the read should cost the same for the same
// bytes, however they are cut into lines.
//
// Run one benchmark per process to see its peak memory:
//   /usr/bin/time -v ./library_bench --benchmark_filter=BM_OpenLibrary/records:100000
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "platform/Driver.h"
#include "platform/FolderItem.h"
#include "platform/TextStream.h"

#include "LongLineLibrary.h"
#include "QuietDriver.h"

namespace {

constexpr int kProjects = 100;

// One application folder for the run, whose library file holds as many records as the benchmark
// running asks for.
struct Fixture {
  std::filesystem::path folder;
  std::filesystem::path library;
  std::map<int, std::string> bytesOf;  // by number of records
  int written = -1;

  explicit Fixture(int records) {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    folder = std::filesystem::temp_directory_path() / ("tessary-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    fw::setApplicationFolder(folder);
    library = folder / tessary::kLibraryFileName;
    use(records);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }

  const std::string& bytes(int records) {
    std::string& b = bytesOf[records];
    if (b.empty()) {
      for (int p = 0; p < kProjects; ++p) b += "Project " + std::to_string(p) + " Café\r";
      b += "LibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tmacintosh\r";
      for (int r = 0; r < records; ++r) {
        const std::string project = "Project " + std::to_string(r % kProjects) + " Café";
        const std::string name = "page" + std::to_string(r) + (r % 4 ? ".html" : ".gif");
        b += name + "\t" + project + "\t" + (r % 4 ? "text/html" : "image/gif") + "\t/home/zoë/Sites/" + project +
             "/" + name + "\t" + (r % 3 ? "" : "checked, to be uploaded") + "\r";
      }
    }
    return b;
  }

  // The library file holds `records` records.
  void use(int records) {
    if (written == records) return;
    fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(library);
    out->Write(bytes(records));
    out->Close();
    written = records;
  }
};

// Made on the library of the first benchmark that asks.
Fixture& fixture(int records = 100000) {
  static Fixture f(records);
  return f;
}

// The program started on the fixture's folder; its main window has read the library once.
tessary::TessaryApplication& program(int records) {
  fixture(records);
  return bench::startedProgram();
}

// The main window on the library of `records` records: the one the program started with, or one
// built afresh on it. A window built later lays its rows out in a heap the earlier lists left in
// pieces, unlike a start's; for figures that walk the rows, run one size per process:
//   ./library_bench --benchmark_filter='/records:1000000/'
tessary::MainWindow& windowOn(int records) {
  tessary::TessaryApplication& app = program(records);
  fixture().use(records);
  if (tessary::MainWindow::get().LibraryItems.ListCount() != records) {
    app.boundary([] { tessary::MainWindow::get().Close(); });
    app.boundary([] { tessary::MainWindow::get(); });
  }
  return tessary::MainWindow::get();
}

int records(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// Untimed: in the "fresh" rounds, the memory freed so far goes back to the system.
void freshMemory(const benchmark::State& state) {
  if (state.range(1)) malloc_trim(0);
}

// The process's page faults so far: each is a page of memory touched for the first time (or
// touched again after it went back to the system). On a virtual machine each costs microseconds.
int64_t pageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Counts the page faults of the timed parts only, and reports them per round and per record.
class FaultCount {
public:
  void resume() { from_ = pageFaults(); }
  void pause() { faults_ += pageFaults() - from_; }
  void report(benchmark::State& state) const {
    state.counters["faults"] = benchmark::Counter(static_cast<double>(faults_) / static_cast<double>(state.iterations()));
    state.counters["fault_bytes/record"] = benchmark::Counter(4096.0 * static_cast<double>(faults_) /
                                                            static_cast<double>(state.iterations()) / records(state));
  }

private:
  int64_t from_ = 0, faults_ = 0;
};

void BM_PlainRead(benchmark::State& state) {
  Fixture& f = fixture(records(state));
  f.use(records(state));
  FaultCount faults;
  for (auto _ : state) {
    faults.resume();
    {
      std::optional<std::string> bytes = fw::readWholeFile(f.library);
      benchmark::DoNotOptimize(bytes->data());
    }
    faults.pause();
    state.PauseTiming();
    freshMemory(state);
    state.ResumeTiming();
  }
  faults.report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes(records(state)).size()));
}

void BM_PlainWrite(benchmark::State& state) {
  Fixture& f = fixture(records(state));
  const std::string& bytes = f.bytes(records(state));
  for (auto _ : state) {
    fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(f.library);
    out->Write(bytes);
    if (!out->Close()) state.SkipWithError("write failed");
  }
  f.written = records(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The main window's read of the library file, alone: the file read and its lines put into the
// window's project and record lists, as the window's open step does it (BM_OpenLibrary builds the
// whole window besides).
void BM_LibraryRead(benchmark::State& state) {
  tessary::TessaryApplication& app = program(records(state));
  tessary::MainWindow& main = windowOn(records(state));
  FaultCount faults;
  for (auto _ : state) {
    state.PauseTiming();
    // Without their handlers, which would show the lists meanwhile.
    app.boundary([&] {
      const auto projectChange = std::exchange(main.Library.onChange, nullptr);
      const auto recordChange = std::exchange(main.LibraryItems.onChange, nullptr);
      main.LibraryItems.DeleteAllRows();
      main.Library.DeleteAllRows();
      main.Library.onChange = projectChange;
      main.LibraryItems.onChange = recordChange;
    });
    freshMemory(state);
    state.ResumeTiming();
    faults.resume();
    app.boundary([&] { main.openLibrary(); });
    faults.pause();
  }
  faults.report(state);
  if (main.LibraryItems.ListCount() != records(state)) state.SkipWithError("records lost");
  // Left as the window's open leaves it, for the benchmarks after.
  app.boundary([] { tessary::MainWindow::get().Close(); });
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture().bytes(records(state)).size()));
}

// The format alone: names, settings and cells to lines, written.
void BM_LibraryWrite(benchmark::State& state) {
  Fixture& f = fixture(records(state));
  std::vector<std::string> projects;
  std::vector<std::vector<std::string>> cells;
  tessary::LibrarySettings settings;
  tessary::readLibraryFile(f.bytes(records(state)),
                           {.project = [&](std::string&& n) { projects.push_back(std::move(n)); },
                            .settings = [&](const tessary::LibrarySettings& s) { settings = s; },
                            .record = [&](std::vector<std::string>&& c) { cells.push_back(std::move(c)); }});
  for (auto _ : state) {
    fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(f.library);
    for (const auto& p : projects) out->WriteLine(tessary::projectLine(p));
    out->WriteLine(tessary::settingsLine(settings));
    for (const auto& r : cells) out->WriteLine(tessary::recordLine(r));
    if (!out->Close()) state.SkipWithError("write failed");
  }
  f.written = records(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes(records(state)).size()));
}

// The main window's open step on the library: a window built afresh reads it into its lists. The
// close of the window before it, which frees its lists, is not the open's and is left out.
void BM_OpenLibrary(benchmark::State& state) {
  tessary::TessaryApplication& app = program(records(state));
  windowOn(records(state));
  FaultCount faults;
  for (auto _ : state) {
    state.PauseTiming();
    app.boundary([] { tessary::MainWindow::get().Close(); });
    freshMemory(state);
    state.ResumeTiming();
    faults.resume();
    app.boundary([&] {
      if (tessary::MainWindow::get().LibraryItems.ListCount() != records(state)) state.SkipWithError("records lost");
    });
    faults.pause();
  }
  faults.report(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture().bytes(records(state)).size()));
}

// The close's write of the library from the window's lists.
void BM_SaveLibrary(benchmark::State& state) {
  tessary::TessaryApplication& app = program(records(state));
  windowOn(records(state));
  for (auto _ : state) {
    app.boundary([&] {
      if (!tessary::MainWindow::get().saveLibrary()) state.SkipWithError("write failed");
    });
  }
  fixture().written = records(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture().bytes(records(state)).size()));
}

// The library of bench::libraryOfMegabytes, written once.
const std::filesystem::path& libraryOfMegabytes(int megabytes, bool oneLongLine) {
  static std::map<std::pair<int, bool>, std::filesystem::path> written;
  std::filesystem::path& file = written[{megabytes, oneLongLine}];
  if (file.empty()) {
    file = fixture().folder / ("library-" + std::to_string(megabytes) + (oneLongLine ? "-long" : "-ordinary"));
    fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(file);
    out->Write(bench::libraryOfMegabytes(megabytes, oneLongLine));
    out->Close();
  }
  return file;
}

// The library file read a piece at a time into its records, as the main window reads it.
void BM_LongLineRead(benchmark::State& state) {
  const int megabytes = static_cast<int>(state.range(0));
  const std::filesystem::path& file = libraryOfMegabytes(megabytes, state.range(1) != 0);
  size_t longest = 0;
  for (auto _ : state) {
    longest = 0;
    const bool read = tessary::readLibraryFromFile(
        file, {.project = nullptr,
               .settings = nullptr,
               .record = [&](std::vector<std::string>&& cells) { longest = std::max(longest, cells[4].size()); }});
    if (!read) state.SkipWithError("read failed");
  }
  if (state.range(1) && longest < (static_cast<size_t>(megabytes) << 20) / 2) state.SkipWithError("the field was cut");
  state.SetBytesProcessed(state.iterations() * (static_cast<int64_t>(megabytes) << 20));
}

// A million records take one round per repetition: the repetitions give the median.
void sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("records")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5);
}

void sizesAndMemory(benchmark::internal::Benchmark* b) {
  b->ArgNames({"records", "fresh"})->Unit(benchmark::kMillisecond)->Repetitions(5);
  for (int fresh : {1, 0})
    for (int records : {10000, 100000, 1000000}) b->Args({records, fresh});
}

BENCHMARK(BM_PlainRead)->Apply(sizesAndMemory);
BENCHMARK(BM_PlainWrite)->Apply(sizes);
BENCHMARK(BM_LibraryRead)->Apply(sizesAndMemory);
BENCHMARK(BM_LibraryWrite)->Apply(sizes);
BENCHMARK(BM_OpenLibrary)->Apply(sizesAndMemory);
BENCHMARK(BM_SaveLibrary)->Apply(sizes);
BENCHMARK(BM_LongLineRead)
    ->ArgNames({"MB", "long"})
    ->ArgsProduct({{10, 20, 40}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();

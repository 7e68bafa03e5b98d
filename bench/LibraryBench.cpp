// The library file at a hundred thousand records: reading and writing it, as the format alone and as
// the main window's open and close do it, against reading and writing the same bytes plainly.
//
// Run one benchmark per process to see its peak memory:
//   /usr/bin/time -v ./library_bench --benchmark_filter=BM_OpenLibrary
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "platform/Driver.h"
#include "platform/FolderItem.h"
#include "platform/TextStream.h"

#include "QuietDriver.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kProjects = 100;

// One application folder for the run, holding a library of kRecords records.
struct Fixture {
  std::filesystem::path folder;
  std::filesystem::path library;
  std::string bytes;

  Fixture() {
    folder = std::filesystem::temp_directory_path() / ("tessary-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    fw::setApplicationFolder(folder);
    library = folder / tessary::kLibraryFileName;
    for (int p = 0; p < kProjects; ++p) bytes += "Project " + std::to_string(p) + " Café\r";
    bytes += "LibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tmacintosh\r";
    for (int r = 0; r < kRecords; ++r) {
      const std::string project = "Project " + std::to_string(r % kProjects) + " Café";
      const std::string name = "page" + std::to_string(r) + (r % 4 ? ".html" : ".gif");
      bytes += name + "\t" + project + "\t" + (r % 4 ? "text/html" : "image/gif") + "\t/home/zoë/Sites/" + project +
               "/" + name + "\t" + (r % 3 ? "" : "checked, to be uploaded") + "\r";
    }
    reset();
  }
  ~Fixture() { std::filesystem::remove_all(folder); }

  void reset() const {
    fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(library);
    out->Write(bytes);
    out->Close();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The program started on the fixture's folder; its main window has read the library once.
tessary::TessaryApplication& program() {
  fixture();
  return bench::startedProgram();
}

void BM_PlainRead(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    std::optional<std::string> bytes = fw::readWholeFile(f.library);
    benchmark::DoNotOptimize(bytes->data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes.size()));
}

void BM_PlainWrite(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(f.library);
    out->Write(f.bytes);
    if (!out->Close()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes.size()));
}

// The format alone: lines to names, settings and cells.
void BM_LibraryRead(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    std::vector<std::string> projects;
    std::vector<std::vector<std::string>> records;
    std::optional<std::string> bytes = fw::readWholeFile(f.library);
    tessary::readLibraryFile(*bytes, {.project = [&](std::string&& n) { projects.push_back(std::move(n)); },
                                      .settings = {},
                                      .record = [&](std::vector<std::string>&& c) { records.push_back(std::move(c)); }});
    if (records.size() != kRecords) state.SkipWithError("records lost");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes.size()));
}

void BM_LibraryWrite(benchmark::State& state) {
  const Fixture& f = fixture();
  std::vector<std::string> projects;
  std::vector<std::vector<std::string>> records;
  tessary::LibrarySettings settings;
  tessary::readLibraryFile(f.bytes, {.project = [&](std::string&& n) { projects.push_back(std::move(n)); },
                                     .settings = [&](const tessary::LibrarySettings& s) { settings = s; },
                                     .record = [&](std::vector<std::string>&& c) { records.push_back(std::move(c)); }});
  for (auto _ : state) {
    fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(f.library);
    for (const auto& p : projects) out->WriteLine(tessary::projectLine(p));
    out->WriteLine(tessary::settingsLine(settings));
    for (const auto& r : records) out->WriteLine(tessary::recordLine(r));
    if (!out->Close()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.bytes.size()));
}

// The main window's open step on the library: a window built afresh reads it into its lists.
void BM_OpenLibrary(benchmark::State& state) {
  tessary::TessaryApplication& app = program();
  fixture().reset();
  for (auto _ : state) {
    app.boundary([] { tessary::MainWindow::get().Close(); });
    app.boundary([&] {
      if (tessary::MainWindow::get().LibraryItems.ListCount() != kRecords) state.SkipWithError("records lost");
    });
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture().bytes.size()));
}

// The close's write of the library from the window's lists.
void BM_SaveLibrary(benchmark::State& state) {
  tessary::TessaryApplication& app = program();
  for (auto _ : state) {
    app.boundary([&] {
      if (!tessary::MainWindow::get().saveLibrary()) state.SkipWithError("write failed");
    });
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fixture().bytes.size()));
}

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLibrary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

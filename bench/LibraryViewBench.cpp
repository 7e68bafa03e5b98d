// The library view at ten thousand, a hundred thousand and a million records in a thousand
// projects: selecting a project, which builds the project's lists in one pass over every record, and
// adding a folder of five thousand files to a project; beside them a bare pass over the same records
// for scale. Selecting should take ten times as long for ten times the records; adding the folder
// should not grow with the library at all.
//
// The projects stay a thousand at every size, so a project holds 10, 100 and 1,000 records: the
// lists a selection builds grow with the library as its pass over the records does, and the whole
// selection is measured against the records it goes through.
//
// The program starts on the library of the first benchmark run; a later size is read by a new main
// window into a heap the earlier lists left in pieces, whose records then lie scattered in memory
// unlike those of a start. For figures, run one size per process:
//   ./library_view_bench --benchmark_filter='/records:1000000/'
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/FolderItem.h"
#include "platform/Strings.h"
#include "platform/TextStream.h"

#include "QuietDriver.h"

namespace {

constexpr int kProjects = 1000;
constexpr int kFolderFiles = 5000;

std::string projectName(int p) { return "Project " + std::to_string(p); }

// An application folder whose library holds as many records as the benchmark running asks for,
// spread over kProjects projects in turn so that each project's records lie all through the list;
// and a folder of kFolderFiles files, four pages to one image.
struct Fixture {
  std::filesystem::path root;
  std::filesystem::path folder;

  explicit Fixture(int records) {
    root = std::filesystem::temp_directory_path() / ("tessary-view-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "app");
    fw::setApplicationFolder(root / "app");
    write(records);

    folder = root / "site";
    std::filesystem::create_directories(folder);
    for (int f = 0; f < kFolderFiles; ++f) {
      fw::Ref<fw::TextOutputStream> file =
          fw::TextOutputStream::Create(folder / ("new" + std::to_string(f) + (f % 5 ? ".html" : ".png")));
      file->Close();
    }
  }
  ~Fixture() { std::filesystem::remove_all(root); }

  // The library file holds `records` records; a fifth of each project's records are images.
  void write(int records) const {
    std::string bytes;
    for (int p = 0; p < kProjects; ++p) bytes += projectName(p) + "\r";
    bytes += "LibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r";
    for (int r = 0; r < records; ++r) {
      const std::string project = projectName(r % kProjects);
      const bool page = (r / kProjects) % 5 != 0;
      const std::string name = "file" + std::to_string(r) + (page ? ".html" : ".gif");
      bytes += name + "\t" + project + "\t" + (page ? "text/html" : "image/gif") + "\t/home/me/Sites/" + project +
               "/" + name + "\t" + (r % 3 ? "" : "to be uploaded") + "\r";
    }
    fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(root / "app" / tessary::kLibraryFileName);
    out->Write(bytes);
    out->Close();
  }
};

// Made on the library of the first benchmark that asks.
Fixture& fixture(int records = 0) {
  static Fixture f(records);
  return f;
}

int records(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// The main window open on a library of `records` records: at a new size the window is closed, the
// library file written afresh and a new window opened on it.
tessary::MainWindow& windowOn(int records) {
  fixture(records);
  tessary::TessaryApplication& app = bench::startedProgram();
  if (tessary::MainWindow::get().LibraryItems.ListCount() != records) {
    app.boundary([] { tessary::MainWindow::get().Close(); });
    fixture().write(records);
    app.boundary([] { tessary::MainWindow::get(); });
  }
  return tessary::MainWindow::get();
}

// What selecting a project costs at least: one look at every record's project.
void BM_BarePassOverRecords(benchmark::State& state) {
  tessary::MainWindow& main = windowOn(records(state));
  std::string project = projectName(0);
  for (auto _ : state) {
    project = project == projectName(0) ? projectName(500) : projectName(0);
    int found = 0;
    for (int r = 0, n = main.LibraryItems.ListCount(); r < n; ++r)
      found += fw::textEquals(main.LibraryItems.rowCells(r)[1], project);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * records(state));
}

// Two projects selected in turn, each selection a whole run of the project list's change handling.
void BM_SelectProject(benchmark::State& state) {
  tessary::MainWindow& main = windowOn(records(state));
  tessary::TessaryApplication& app = bench::startedProgram();
  int row = 1;
  for (auto _ : state) {
    row = row == 1 ? 501 : 1;
    app.boundary([&] { main.Library.SetListIndex(row); });
  }
  const int perProject = records(state) / kProjects;
  if (main.ProjectList.ListCount() != perProject * 4 / 5 ||
      tessary::PartsDrawer::get().Images.ListCount() != perProject / 5)
    state.SkipWithError("the project's lists are not what the library holds");
  state.SetItemsProcessed(state.iterations() * records(state));
}

// Adding the folder's files to the selected project; the records added are taken out again,
// untimed, before the next round.
void BM_AddFolder(benchmark::State& state) {
  tessary::MainWindow& main = windowOn(records(state));
  tessary::TessaryApplication& app = bench::startedProgram();
  app.boundary([&] { main.Library.SetListIndex(2); });
  const fw::Ref<fw::FolderItem> folder = fw::GetFolderItem(fixture().folder.string());
  for (auto _ : state) {
    app.boundary([&] { main.addToLibrary(folder); });
    state.PauseTiming();
    if (main.LibraryItems.ListCount() != records(state) + kFolderFiles) state.SkipWithError("files lost");
    app.boundary([&] { main.Library.SetListIndex(1); });
    while (main.LibraryItems.ListCount() > records(state))
      main.LibraryItems.RemoveRow(main.LibraryItems.ListCount() - 1);
    app.boundary([&] { main.Library.SetListIndex(2); });
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFolderFiles);
}

// A million records take a few rounds per repetition: the repetitions give the median.
void sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("records")->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Repetitions(5);
}

BENCHMARK(BM_BarePassOverRecords)->Apply(sizes);
BENCHMARK(BM_SelectProject)->Apply(sizes);
BENCHMARK(BM_AddFolder)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();

// The library view at a hundred thousand records in a thousand projects: selecting a project, which
// builds the project's lists in one pass over every record, and adding a folder of five thousand
// files to a project; beside them a bare pass over the same records for scale.
//
//   ./library_view_bench --benchmark_filter=BM_SelectProject
#include <benchmark/benchmark.h>

#include <filesystem>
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

constexpr int kRecords = 100000;
constexpr int kProjects = 1000;
constexpr int kFolderFiles = 5000;

std::string projectName(int p) { return "Project " + std::to_string(p); }

// An application folder whose library holds kRecords records, spread over kProjects projects in
// turn so that each project's records lie all through the list; and a folder of kFolderFiles files,
// four pages to one image.
struct Fixture {
  std::filesystem::path root;
  std::filesystem::path folder;

  Fixture() {
    root = std::filesystem::temp_directory_path() / ("tessary-view-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "app");
    fw::setApplicationFolder(root / "app");
    std::string bytes;
    for (int p = 0; p < kProjects; ++p) bytes += projectName(p) + "\r";
    bytes += "LibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r";
    for (int r = 0; r < kRecords; ++r) {
      const std::string project = projectName(r % kProjects);
      const bool page = (r / kProjects) % 5 != 0;
      const std::string name = "file" + std::to_string(r) + (page ? ".html" : ".gif");
      bytes += name + "\t" + project + "\t" + (page ? "text/html" : "image/gif") + "\t/home/me/Sites/" + project +
               "/" + name + "\t" + (r % 3 ? "" : "to be uploaded") + "\r";
    }
    fw::Ref<fw::TextOutputStream> out = fw::TextOutputStream::Create(root / "app" / tessary::kLibraryFileName);
    out->Write(bytes);
    out->Close();

    folder = root / "site";
    std::filesystem::create_directories(folder);
    for (int f = 0; f < kFolderFiles; ++f) {
      fw::Ref<fw::TextOutputStream> file =
          fw::TextOutputStream::Create(folder / ("new" + std::to_string(f) + (f % 5 ? ".html" : ".png")));
      file->Close();
    }
  }
  ~Fixture() { std::filesystem::remove_all(root); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

tessary::TessaryApplication& program() {
  fixture();
  return bench::startedProgram();
}

// What selecting a project costs at least: one look at every record's project.
void BM_BarePassOverRecords(benchmark::State& state) {
  program();
  tessary::MainWindow& main = tessary::MainWindow::get();
  std::string project = projectName(0);
  for (auto _ : state) {
    project = project == projectName(0) ? projectName(500) : projectName(0);
    int found = 0;
    for (int r = 0, n = main.LibraryItems.ListCount(); r < n; ++r)
      found += fw::textEquals(main.LibraryItems.rowCells(r)[1], project);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Two projects selected in turn, each selection a whole run of the project list's change handling.
void BM_SelectProject(benchmark::State& state) {
  tessary::TessaryApplication& app = program();
  tessary::MainWindow& main = tessary::MainWindow::get();
  int row = 1;
  for (auto _ : state) {
    row = row == 1 ? 501 : 1;
    app.boundary([&] { main.Library.SetListIndex(row); });
  }
  if (main.ProjectList.ListCount() != 80 || tessary::PartsDrawer::get().Images.ListCount() != 20)
    state.SkipWithError("the project's lists are not what the library holds");
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Adding the folder's files to the selected project; the records added are taken out again,
// untimed, before the next round.
void BM_AddFolder(benchmark::State& state) {
  tessary::TessaryApplication& app = program();
  tessary::MainWindow& main = tessary::MainWindow::get();
  app.boundary([&] { main.Library.SetListIndex(2); });
  const fw::Ref<fw::FolderItem> folder = fw::GetFolderItem(fixture().folder.string());
  for (auto _ : state) {
    app.boundary([&] { main.addToLibrary(folder); });
    state.PauseTiming();
    if (main.LibraryItems.ListCount() != kRecords + kFolderFiles) state.SkipWithError("files lost");
    app.boundary([&] { main.Library.SetListIndex(1); });
    while (main.LibraryItems.ListCount() > kRecords) main.LibraryItems.RemoveRow(main.LibraryItems.ListCount() - 1);
    app.boundary([&] { main.Library.SetListIndex(2); });
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFolderFiles);
}

BENCHMARK(BM_BarePassOverRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddFolder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

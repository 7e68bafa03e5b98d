// The drawer's list of the open page's names in the running program, on Qt's offscreen platform,
// for pages of 1,000, 10,000 and 100,000 style names, beside a bare QListWidget ("Qt alone"):
//  - one name added while the drawer shows the styles, painted; and one already there (in another
//    letter case), which adds nothing;
//  - the drawer's list filled with the page's names, as choosing "Styles" fills it, painted.
// Adding should cost the same whatever the number of names; filling, ten times as much for ten
// times the names.
//
//   QT_QPA_PLATFORM=offscreen ./page_parts_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <string>
#include <vector>

#include "QtDesktop.h"
#include "QtProgram.h"

#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"

namespace {

constexpr int kStylesRow = 2;  // of the drawer's kinds
constexpr int kClipsRow = 0;

std::vector<std::string> styleNames(int count) {
  std::vector<std::string> names{""};
  for (int n = 0; n < count; ++n) names.push_back(".style" + std::to_string(n));
  return names;
}

int names(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

// The page's styles set to `count` names, the drawer shown on them. The first name added to a page
// reads its list once, as opening the page does: done here, outside the timing.
tessary::MainWindow& pageWithStyles(bench::Program& p, int count) {
  tessary::MainWindow& main = tessary::MainWindow::get();
  tessary::PartsDrawer& drawer = tessary::PartsDrawer::get();
  p.app->boundary([&] {
    main.styles = styleNames(count);
    main.namesReplaced();
    drawer.Show();
    drawer.PartsSelect.SetListIndex(kClipsRow);
    drawer.PartsSelect.SetListIndex(kStylesRow);
    main.addStyle(".style0");  // there already
  });
  QCoreApplication::processEvents();
  return main;
}

void BM_AddName(benchmark::State& state) {
  bench::Program& p = bench::program();
  tessary::MainWindow& main = pageWithStyles(p, names(state));
  int added = 0;
  for (auto _ : state) {
    p.app->boundary([&] { main.addStyle(".added" + std::to_string(added++)); });
    QCoreApplication::processEvents();
  }
  if (tessary::PartsDrawer::get().Tags.ListCount() != names(state) + added) state.SkipWithError("a row is missing");
}

void BM_AddNameAlreadyThere(benchmark::State& state) {
  bench::Program& p = bench::program();
  tessary::MainWindow& main = pageWithStyles(p, names(state));
  const std::string there = ".STYLE" + std::to_string(names(state) / 2);
  for (auto _ : state) {
    p.app->boundary([&] { main.addStyle(there); });
    QCoreApplication::processEvents();
  }
  if (main.styles.size() != static_cast<size_t>(names(state)) + 1) state.SkipWithError("a name was added twice");
}

// "Styles" chosen in the drawer, which fills its list; "Clips" chosen in between, untimed.
void BM_FillTags(benchmark::State& state) {
  bench::Program& p = bench::program();
  pageWithStyles(p, names(state));
  tessary::PartsDrawer& drawer = tessary::PartsDrawer::get();
  for (auto _ : state) {
    state.PauseTiming();
    p.app->boundary([&] { drawer.PartsSelect.SetListIndex(kClipsRow); });
    QCoreApplication::processEvents();
    state.ResumeTiming();
    p.app->boundary([&] { drawer.PartsSelect.SetListIndex(kStylesRow); });
    QCoreApplication::processEvents();
  }
  if (drawer.Tags.ListCount() != names(state)) state.SkipWithError("rows are missing");
}

// Qt alone: a bare list of the drawer's list's size with as many items.
struct QtAloneList {
  bool started = (bench::program(), true);  // the application, before the list
  QListWidget list;
  explicit QtAloneList(int count) {
    list.resize(150, 280);
    fill(count);
    list.show();
    QCoreApplication::processEvents();
  }
  void fill(int count) {
    list.clear();
    for (const std::string& name : styleNames(count))
      if (!name.empty()) list.addItem(QString::fromStdString(name));
  }
};

void BM_QtAloneAddItem(benchmark::State& state) {
  QtAloneList qt(names(state));
  int added = 0;
  for (auto _ : state) {
    qt.list.addItem(QString::fromStdString(".added" + std::to_string(added++)));
    QCoreApplication::processEvents();
  }
}

void BM_QtAloneFill(benchmark::State& state) {
  QtAloneList qt(0);
  for (auto _ : state) {
    state.PauseTiming();
    qt.list.clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    qt.fill(names(state));
    QCoreApplication::processEvents();
  }
}

void sizes(benchmark::internal::Benchmark* b) { b->ArgName("names")->Arg(1000)->Arg(10000)->Arg(100000); }

BENCHMARK(BM_QtAloneAddItem)->Apply(sizes)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddName)->Apply(sizes)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddNameAlreadyThere)->Apply(sizes)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtAloneFill)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTags)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

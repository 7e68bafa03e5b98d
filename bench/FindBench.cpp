// Find and replace in the body editor of the running program: a Find that reads a whole 1 MB or 10 MB
// page and finds nothing, beside a plain scan that counts "<" in the same text; and replace sessions
// (one Find, one Replace, then Find Again after Find Again) over a page whose 20,000 matches are
// spread from its start to its end, at 1 MB and 10 MB. A press reads only from its match to the
// next one, and the editor makes room for edits once, so a session costs about one copy of the page
// plus a small cost per press: never a page per press.
//
//   ./find_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "mainwindow/MainWindow.h"
#include "page/FindDialog.h"
#include "platform/FolderItem.h"

#include "QuietDriver.h"

namespace {

constexpr int kPresses = 20000;

// Counts the find reports instead of printing them.
class CountingDriver : public bench::QuietDriver {
public:
  int notFound = 0;
  void msgBox(const std::string&) override { ++notFound; }
};

struct Program {
  CountingDriver driver;
  std::filesystem::path root;
  std::unique_ptr<tessary::TessaryApplication> app;
  Program() {
    root = std::filesystem::temp_directory_path() / ("tessary-find-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "app");
    fw::setApplicationFolder(root / "app");
    app = tessary::startUp(driver);
    app->runOpenSteps();
  }
  ~Program() { std::filesystem::remove_all(root); }
};

Program& program() {
  static Program p;
  return p;
}

const char* const kLines[] = {
    "<p class=\"note\">Some text with <a href=\"pages/item.html\" id=\"l1\">a link</a> in it.</p>\r",
    "<img src=\"img/dot.gif\" width=8 height=8 alt=\"\"> <b>bold</b> and <i>italic</i> words\r",
    "<div id=\"menu\"><embed src=\"movies/intro.mov\" width=320 height=240></div>\r",
    "plain words of a paragraph that holds no markup at all, as prose does.\r",
};

// `megabytes` million characters of markup in short lines; with `marks`, "Zebra" that many times,
// evenly through the text.
const std::string& pageText(int megabytes, int marks) {
  static std::map<std::pair<int, int>, std::string> pages;
  std::string& text = pages[{megabytes, marks}];
  if (text.empty()) {
    const size_t size = static_cast<size_t>(megabytes) * 1000 * 1000;
    std::string filler;
    for (size_t i = 0; filler.size() < size; ++i) filler += kLines[i % std::size(kLines)];
    if (marks == 0) {
      text = filler.substr(0, size);
    } else {
      const size_t chunk = size / marks;
      for (int m = 0; m < marks; ++m) text += "Zebra" + filler.substr(m * chunk, chunk - 5);
    }
  }
  return text;
}

tessary::MainWindow& bodyShowing(int megabytes, int marks) {
  Program& p = program();
  tessary::MainWindow& main = tessary::MainWindow::get();
  p.app->boundary([&] {
    main.Body.SetText(pageText(megabytes, marks));
    main.displayBody();
    main.Body.select(0, 0);
  });
  return main;
}

void BM_CountLessThan(benchmark::State& state) {
  const std::u32string& t = bodyShowing(static_cast<int>(state.range(0)), 0).Body.chars();
  for (auto _ : state) benchmark::DoNotOptimize(std::count(t.begin(), t.end(), U'<'));
  state.SetLabel(std::to_string(state.range(0)) + " MB");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.size()));
}

// The Find button, from the top of a page that does not hold the text.
void BM_FindNothing(benchmark::State& state) {
  Program& p = program();
  tessary::MainWindow& main = bodyShowing(static_cast<int>(state.range(0)), 0);
  tessary::FindDialog& find = tessary::FindDialog::get();
  p.app->boundary([&] { find.EditField1.SetText("zebra"); });
  const int reportsBefore = p.driver.notFound;
  for (auto _ : state) find.OKButton.userPush();
  if (p.driver.notFound - reportsBefore != static_cast<int>(state.iterations())) state.SkipWithError("found something");
  state.SetLabel(std::to_string(state.range(0)) + " MB");
  state.SetItemsProcessed(state.iterations() * main.Body.Length());
}

// One Find, one Replace, then Find Again until that many presses are made, each replacing a
// "Zebra" by "Horses" (one character longer, so the text after each replacement moves). The page
// holds 20,000 of them, and is set again, untimed, before each session. A session of two presses
// (Find, Replace) shows what the session costs whatever its length: the editor makes room for
// edits once.
void BM_ReplaceSession(benchmark::State& state) {
  Program& p = program();
  const int megabytes = static_cast<int>(state.range(0));
  const int presses = static_cast<int>(state.range(1));
  tessary::FindDialog& find = tessary::FindDialog::get();
  for (auto _ : state) {
    state.PauseTiming();
    tessary::MainWindow& main = bodyShowing(megabytes, kPresses);
    p.app->boundary([&] {
      find.EditField1.SetText("zebra");
      find.EditField2.SetText("Horses");
      find.CheckBox1.SetValue(true);
    });
    state.ResumeTiming();
    find.OKButton.userPush();
    find.ReplaceButton.userPush();
    for (int press = 2; press < presses; ++press) p.app->boundary([&] { main._EditFindAgain_Action(); });
    state.PauseTiming();
    if (main.Body.Length() != static_cast<int>(pageText(megabytes, kPresses).size()) + presses - 1)
      state.SkipWithError("not every match was replaced");
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(megabytes) + " MB, " + std::to_string(presses) + " presses");
  state.SetItemsProcessed(state.iterations() * presses);  // presses per second
}

BENCHMARK(BM_CountLessThan)->ArgName("MB")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNothing)->ArgName("MB")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceSession)
    ->ArgNames({"MB", "presses"})
    ->Args({1, 2})
    ->Args({1, kPresses})
    ->Args({10, 2})
    ->Args({10, kPresses})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

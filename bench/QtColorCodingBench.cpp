// Colour coding a large page in the real styled text control on Qt's offscreen platform: the page's
// body, 1 MB and 10 MB, as many short lines and as one long line, just set into the editor as opening
// a page sets it, then coloured in one update of the view and painted once. Beside it, for scale,
// the same colouring in the editor model alone.
//
//   QT_QPA_PLATFORM=offscreen ./qt_color_coding_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "QtDesktop.h"
#include "SamplePages.h"

#include <QApplication>
#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "desktop/QtDriver.h"
#include "page/ColorCoding.h"
#include "platform/Application.h"
#include "platform/TextArea.h"
#include "platform/Window.h"

namespace {

using tessary::CodedEditor;

using bench::EditorWindow;
using bench::pageText;
using Desktop = bench::QtDesktop;

Desktop& desktopShown() { return bench::sharedDesktop(); }

void label(benchmark::State& state) {
  state.SetLabel(std::to_string(state.range(0)) + " MB, " + (state.range(1) ? "one line" : "short lines"));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 1000 * 1000);
}

// The page comes in as opening sets it, in the colour the editor had; then colour coding and the
// paint the person waits for.
void BM_QtColorCodeBody(benchmark::State& state) {
  Desktop& d = desktopShown();
  fw::TextArea& body = d.window->Body;
  const std::string& text = pageText(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    body.SetText("");
    body.SetTextColor(fw::RGB(0, 0, 0));
    body.SetText(text);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    tessary::applyColorCoding(body, CodedEditor::Body);
    QCoreApplication::processEvents();
  }
  label(state);
}

// The same colouring with no view attached.
void BM_ModelColorCodeBody(benchmark::State& state) {
  static EditorWindow alone;
  const std::string& text = pageText(static_cast<int>(state.range(0)), state.range(1) != 0);
  alone.Body.SetText(text);
  for (auto _ : state) tessary::applyColorCoding(alone.Body, CodedEditor::Body);
  label(state);
}

void pages(benchmark::internal::Benchmark* b) {
  b->ArgNames({"MB", "oneLine"})->Unit(benchmark::kMillisecond);
  for (int mb : {1, 10})
    for (int oneLine : {0, 1}) b->Args({mb, oneLine});
}

BENCHMARK(BM_ModelColorCodeBody)->Apply(pages);
// One colouring each: each needs the page set afresh first, which takes far longer than colouring.
BENCHMARK(BM_QtColorCodeBody)->Apply(pages)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

// Colour coding a large page in the framework's editor model, at 1 MB and 10 MB, as many short
// lines and as one long line, beside a plain scan that counts "<" in the same text. The 10 MB
// figures should be about ten times the 1 MB ones (no pass searches the text again from its start),
// and colouring should stay within a small multiple of the "<" scan.
//
//   ./color_coding_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include "SamplePages.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "page/ColorCoding.h"
#include "platform/TextArea.h"
#include "platform/Window.h"

namespace {

using tessary::CodedEditor;

class EditorForm : public fw::Window {
public:
  fw::TextArea Editor{this, "Editor"};
};

using bench::pageText;

// One editor per page, filled once: the benchmarks measure colouring, not loading the text.
fw::TextArea& editorWith(int megabytes, bool oneLine) {
  static EditorForm form;
  static std::pair<int, bool> loaded{-1, false};
  if (loaded != std::make_pair(megabytes, oneLine)) {
    form.Editor.SetText(pageText(megabytes, oneLine));
    loaded = {megabytes, oneLine};
  }
  return form.Editor;
}

void label(benchmark::State& state, const fw::TextArea& editor) {
  state.SetLabel(std::to_string(state.range(0)) + " MB, " + (state.range(1) ? "one line" : "short lines"));
  state.SetItemsProcessed(state.iterations() * editor.Length());
}

void BM_CountLessThan(benchmark::State& state) {
  fw::TextArea& editor = editorWith(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    const std::u32string& t = editor.chars();
    benchmark::DoNotOptimize(std::count(t.begin(), t.end(), U'<'));
  }
  label(state, editor);
}

void BM_ColorCodeBody(benchmark::State& state) {
  fw::TextArea& editor = editorWith(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) tessary::applyColorCoding(editor, CodedEditor::Body);
  label(state, editor);
}

void BM_ColorCodeHead(benchmark::State& state) {
  fw::TextArea& editor = editorWith(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) tessary::applyColorCoding(editor, CodedEditor::Head);
  label(state, editor);
}


// Grouped by page, so that each colouring stands next to its "<" scan.
void pages(benchmark::internal::Benchmark* b) {
  b->ArgNames({"MB", "oneLine"})->Unit(benchmark::kMillisecond);
  for (int mb : {1, 10})
    for (int oneLine : {0, 1}) b->Args({mb, oneLine});
}

BENCHMARK(BM_CountLessThan)->Apply(pages);
BENCHMARK(BM_ColorCodeBody)->Apply(pages);
BENCHMARK(BM_ColorCodeHead)->Apply(pages);

}  // namespace

BENCHMARK_MAIN();

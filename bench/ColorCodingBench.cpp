// Colour coding a large page in the framework's editor model, at 1 MB and 10 MB, as many short
// lines and as one long line, beside a plain scan that counts "<" in the same text. The 10 MB
// figures should be about ten times the 1 MB ones (no pass searches the text again from its start),
// and colouring should stay within a small multiple of the "<" scan.
//
//   ./color_coding_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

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

// Markup of a hand-written page: tags, links, ids, images and an embed on every few lines, with
// some style rules and script so that the head scheme has work too.
const char* const kLines[] = {
    "<p class=\"note\">Some text with <a href=\"pages/item.html\" id=\"l1\">a link</a> in it.</p>\r",
    "<img src=\"img/dot.gif\" width=8 height=8 alt=\"\"> <b>bold</b> and <i>italic</i> words\r",
    "<div id=\"menu\"><embed src=\"movies/intro.mov\" width=320 height=240></div>\r",
    "p.note { color: #333; margin: 0 } function showMenu(which) { return which; }\r",
    "plain words of a paragraph that holds no markup at all, as prose does.\r",
};

// A page of `megabytes` million characters: short lines, or the same text as one line.
const std::string& pageText(int megabytes, bool oneLine) {
  static std::map<std::pair<int, bool>, std::string> pages;
  std::string& text = pages[{megabytes, oneLine}];
  if (text.empty()) {
    const size_t size = static_cast<size_t>(megabytes) * 1000 * 1000;
    for (size_t i = 0; text.size() < size; ++i) text += kLines[i % std::size(kLines)];
    text.resize(size);
    if (oneLine) std::replace(text.begin(), text.end(), '\r', ' ');
  }
  return text;
}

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

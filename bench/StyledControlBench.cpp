// A 1 MB page set into the real styled text control, with and without the thousands of colour runs
// that colour coding gives it. Run with QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>

#include "QtDesktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "desktop/QtDriver.h"
#include "desktop/QtWindowPeer.h"
#include "platform/Application.h"
#include "platform/TextArea.h"
#include "platform/Window.h"

namespace {

// About 1 MB of hand-written markup, CR line ends.
std::string page() {
  const std::string lines[] = {
      "<p class=\"intro\">Welcome to the <b>shop</b> &amp; the caf&eacute; on the corner.</p>\r",
      "<a href=\"products/index.html\" title=\"All products\">Products</a> | <a href=\"contact.html\">Contact</a>\r",
      "<img src=\"images/logo.gif\" width=\"120\" height=\"60\" alt=\"Logo\" border=\"0\">\r",
      "<!-- opening hours, kept by hand -->\r",
      "<table width=\"100%\"><tr><td>Monday</td><td>9 &ndash; 17</td></tr></table>\r",
  };
  std::string text;
  text.reserve(1 << 20);
  // Whole lines are appended until the size reaches 1 << 20, so the page ends at a line end just
  // past 1,048,576 bytes, the five lines taken in turn by i % 5.
  for (size_t i = 0; text.size() < (1u << 20); ++i) text += lines[i % 5];
  return text;
}

// Start and length are byte offsets into the page, handed to colorRange as they are.
struct Run {
  int start, length;
  fw::Color colour;
};

// Tags, quoted values, entities and comments, as colour coding finds them.
std::vector<Run> runs(const std::string& text) {
  std::vector<Run> out;
  const fw::Color tag = fw::RGB(0, 0, 200), value = fw::RGB(0, 130, 0), entity = fw::RGB(150, 0, 150),
                  comment = fw::RGB(128, 128, 128);
  size_t i = 0;
  while (i < text.size()) {
    // The comment test comes before the tag test, so "<!--" is coloured grey as a whole rather
    // than as a tag.
    if (text.compare(i, 4, "<!--") == 0) {
      const size_t end = text.find("-->", i) + 3;
      out.push_back({int(i), int(end - i), comment});
      i = end;
    } else if (text[i] == '<') {
      const size_t end = text.find('>', i) + 1;
      out.push_back({int(i), int(end - i), tag});
      // Each quoted value inside a tag gets its own run from its opening to its closing quote,
      // pushed after the tag's run that covers it. For `<a href="x">` that is the tag run of 12
      // bytes, then a value run of 3.
      for (size_t q = text.find('"', i); q < end; q = text.find('"', q + 1)) {
        const size_t close = text.find('"', q + 1);
        out.push_back({int(q), int(close - q + 1), value});
        q = close;
      }
      i = end;
    } else if (text[i] == '&') {
      const size_t end = text.find(';', i) + 1;
      out.push_back({int(i), int(end - i), entity});
      i = end;
    } else {
      ++i;
    }
  }
  return out;
}

using Fixture = bench::QtDesktop;

// The page is built once, on first use, and shared by all three benchmarks, so building it is
// never timed.
const std::string& thePage() {
  static const std::string text = page();
  return text;
}

void PlainText(benchmark::State& state) {
  Fixture f;
  fw::TextArea& body = f.window->Body;
  for (auto _ : state) {
    // The control is emptied outside the timing, so every timed SetText fills an empty control.
    state.PauseTiming();
    body.SetText("");
    state.ResumeTiming();
    body.SetText(thePage());
    f.paint();
  }
  // Iterations times page size lets the library report throughput.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(thePage().size()));
}

void TextAndColourRuns(benchmark::State& state) {
  Fixture f;
  fw::TextArea& body = f.window->Body;
  // The runs are found once, before the loop, so only applying them is timed; the "runs" counter
  // reports how many there are.
  const std::vector<Run> colouring = runs(thePage());
  state.counters["runs"] = double(colouring.size());
  for (auto _ : state) {
    state.PauseTiming();
    body.SetText("");
    state.ResumeTiming();
    body.SetText(thePage());
    body.beginColorUpdate();
    for (const Run& r : colouring) body.colorRange(r.start, r.length, r.colour);
    body.endColorUpdate();
    f.paint();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(thePage().size()));
}

// One key typed in the middle of the coloured page: what the person waits for at every keystroke.
void KeystrokeInColouredPage(benchmark::State& state) {
  Fixture f;
  fw::TextArea& body = f.window->Body;
  body.SetText(thePage());
  body.beginColorUpdate();
  for (const Run& r : runs(thePage())) body.colorRange(r.start, r.length, r.colour);
  body.endColorUpdate();
  // A zero-length selection at mid-page puts the caret there for the typed keys.
  body.select(body.Length() / 2, 0);
  // The editor widget named "Body" is looked up so that key events go straight to it.
  auto* editor = dynamic_cast<desktop::QtWindowPeer*>(f.window->peer())->content()->findChild<QPlainTextEdit*>("Body");
  editor->setFocus();
  f.paint();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(editor, &press);
    f.paint();
  }
  // Each iteration typed one character, so the length must have grown by exactly the iteration
  // count.
  if (body.Length() != int(thePage().size() + state.iterations())) state.SkipWithError("the model missed keys");
}

BENCHMARK(PlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(TextAndColourRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(KeystrokeInColouredPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

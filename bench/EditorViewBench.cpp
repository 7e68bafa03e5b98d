// What the person waits for in the editors' view, beside a bare QPlainTextEdit holding the same text
// ("Qt alone"), in one run, at 1 MB and 10 MB, on pages of short lines and of one line:
//  - a typed key, with its layout and paint;
//  - opening a page until it is painted, colour coding included, then the caret moved to the middle
//    of the page and shown; Qt alone sets its plain text and paints it;
//  - a replace session of 20,000 presses in the running program, painted after each press (Qt alone
//    finds and replaces in its own document);
//  - a click in the body, the first key after it beside the key after that, the focus given back
//    to the body, and the mouse passing over it;
//  - Undo after 10,000 edits spread through the body since the click;
// and, to choose how long the editor's display paragraphs may be, Qt alone typing into the one-line
// page cut into paragraphs of a bounded length.
//
//   QT_QPA_PLATFORM=offscreen ./editor_view_bench --benchmark_counters_tabular=true
// The opening benchmarks report the memory an open takes at its peak (open_peak_MB): the process's
// peak resident size during the open less its size before it, freed memory given back (Linux: the
// peak is reset through /proc/self/clear_refs).
#include <benchmark/benchmark.h>

#include "QtDesktop.h"
#include "QtProgram.h"
#include "SamplePages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "desktop/QtDriver.h"
#include "desktop/QtWindowPeer.h"
#include "mainwindow/MainWindow.h"
#include "page/ColorCoding.h"
#include "library/Records.h"
#include "page/FindDialog.h"
#include "page/PageFile.h"
#include "platform/Encoding.h"
#include "platform/TextStream.h"
#include "platform/FolderItem.h"

namespace {

// A bare editor of the body's size, shown, with the text set and first painted.
struct QtAlone {
  QPlainTextEdit edit;
  explicit QtAlone(const QString& text) {
    edit.resize(475, 331);
    edit.setPlainText(text);
    edit.show();
    edit.setFocus();
    QCoreApplication::processEvents();
  }
};

// The sample page with CR line ends as Qt's line feeds; with `paragraph` > 0 the one-line page cut
// into paragraphs of that many characters.
QString qtText(int megabytes, bool oneLine, int paragraph) {
  QString text = QString::fromStdString(bench::pageText(megabytes, oneLine));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (paragraph > 0) {
    QString cut;
    cut.reserve(text.size() + text.size() / paragraph + 1);
    for (qsizetype at = 0; at < text.size(); at += paragraph) {
      if (at > 0) cut += QLatin1Char('\n');
      cut += QStringView(text).mid(at, paragraph);
    }
    text = cut;
  }
  return text;
}

void typeKeys(benchmark::State& state, QWidget* editor) {
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(editor, &press);
    QCoreApplication::processEvents();
  }
}

std::string shape(benchmark::State& state) {
  return std::to_string(state.range(0)) + " MB, " + (state.range(1) ? "one line" : "short lines");
}

// A field of /proc/self/status in megabytes ("VmRSS", "VmHWM"); 0 where there is none.
double statusMegabytes(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;  // in kB
  return 0;
}

// The memory an open takes at its peak: the peak resident size is reset to the present size
// before it, and read after it. Memory freed earlier goes back to the system first, or the open
// would reuse it unseen.
class OpenPeak {
public:
  void start() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    before_ = statusMegabytes("VmRSS");
  }
  void stop() { most_ = std::max(most_, statusMegabytes("VmHWM") - before_); }
  double megabytes() const { return most_; }

private:
  double before_ = 0, most_ = 0;
};

bench::QtDesktop& desktop() { return bench::sharedDesktop(); }

QPlainTextEdit* bodyEditor(bench::QtDesktop& d) {
  return dynamic_cast<desktop::QtWindowPeer*>(d.window->peer())->content()->findChild<QPlainTextEdit*>("Body");
}

// Args: megabytes, one line, paragraph length (0: as the page's own lines).
void BM_QtAloneKey(benchmark::State& state) {
  desktop();  // the application, as the editor's benchmarks have it
  const int paragraph = static_cast<int>(state.range(2));
  QtAlone qt(qtText(static_cast<int>(state.range(0)), state.range(1) != 0, paragraph));
  QTextCursor middle(qt.edit.document());
  middle.setPosition(qt.edit.document()->characterCount() / 2);
  qt.edit.setTextCursor(middle);
  qt.edit.ensureCursorVisible();
  QCoreApplication::processEvents();
  typeKeys(state, &qt.edit);
  state.SetLabel(shape(state) + (paragraph ? " in paragraphs of " + std::to_string(paragraph) : ""));
}

// A key typed in the middle of the colour-coded body.
void BM_EditorKey(benchmark::State& state) {
  bench::QtDesktop& d = desktop();
  fw::TextArea& body = d.window->Body;
  body.SetText(bench::pageText(static_cast<int>(state.range(0)), state.range(1) != 0));
  tessary::applyColorCoding(body, tessary::CodedEditor::Body);
  body.select(body.Length() / 2, 0);
  QPlainTextEdit* editor = bodyEditor(d);
  editor->setFocus();
  editor->ensureCursorVisible();
  QCoreApplication::processEvents();
  // The first key after the page is set makes the model's room for edits there, once: timed on
  // its own (first_key_ms).
  const auto firstStart = std::chrono::steady_clock::now();
  QKeyEvent first(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QCoreApplication::sendEvent(editor, &first);
  QCoreApplication::processEvents();
  state.counters["first_key_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstStart).count();
  const int before = body.Length();
  typeKeys(state, editor);
  if (body.Length() != before + static_cast<int>(state.iterations())) state.SkipWithError("the model missed keys");
  state.SetLabel(shape(state));
  body.SetText("");
  QCoreApplication::processEvents();
}

// Qt alone: the plain text set and painted.
void BM_QtAloneOpen(benchmark::State& state) {
  desktop();
  const QString text = qtText(static_cast<int>(state.range(0)), state.range(1) != 0, 0);
  QtAlone qt(QString{});
  OpenPeak peak;
  for (auto _ : state) {
    state.PauseTiming();
    qt.edit.setPlainText(QString{});
    QCoreApplication::processEvents();
    peak.start();
    state.ResumeTiming();
    qt.edit.setPlainText(text);
    QCoreApplication::processEvents();
    state.PauseTiming();
    peak.stop();
    state.ResumeTiming();
  }
  state.SetLabel(shape(state));
  state.counters["open_peak_MB"] = peak.megabytes();
}

// The body as opening a page sets it, colour coded and painted, then the caret in the middle of the
// page, shown.
void BM_EditorOpen(benchmark::State& state) {
  bench::QtDesktop& d = desktop();
  fw::TextArea& body = d.window->Body;
  const std::string& text = bench::pageText(static_cast<int>(state.range(0)), state.range(1) != 0);
  QPlainTextEdit* editor = bodyEditor(d);
  OpenPeak peak;
  for (auto _ : state) {
    state.PauseTiming();
    body.SetText("");
    body.SetTextColor(fw::RGB(0, 0, 0));
    QCoreApplication::processEvents();
    peak.start();
    state.ResumeTiming();
    body.SetText(text);
    tessary::applyColorCoding(body, tessary::CodedEditor::Body);
    QCoreApplication::processEvents();
    body.select(body.Length() / 2, 0);
    editor->ensureCursorVisible();
    QCoreApplication::processEvents();
    state.PauseTiming();
    peak.stop();
    state.ResumeTiming();
  }
  state.SetLabel(shape(state));
  state.counters["open_peak_MB"] = peak.megabytes();
  body.SetText("");
  QCoreApplication::processEvents();
}

// ---- Replace presses in the running program, its main window painted after each

constexpr int kPresses = 20000;

using bench::Program;
using bench::program;

// `megabytes` million characters of the sample markup, as short lines or one line, with "Zebra"
// kPresses times, evenly through it.
const std::string& zebraPage(int megabytes, bool oneLine) {
  static std::map<std::pair<int, bool>, std::string> pages;
  std::string& text = pages[{megabytes, oneLine}];
  if (text.empty()) {
    const std::string& filler = bench::pageText(megabytes, oneLine);
    const size_t chunk = filler.size() / kPresses;
    for (int m = 0; m < kPresses; ++m) text += "Zebra" + filler.substr(m * chunk, chunk - 5);
  }
  return text;
}

// Qt alone, for scale: kPresses times the next "zebra" found from the caret, replaced by "Horses"
// and painted.
void BM_QtAloneReplaceSession(benchmark::State& state) {
  desktop();
  QString text = QString::fromStdString(zebraPage(static_cast<int>(state.range(0)), state.range(1) != 0));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QtAlone qt(QString{});
  for (auto _ : state) {
    state.PauseTiming();
    qt.edit.setPlainText(text);
    qt.edit.moveCursor(QTextCursor::Start);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    for (int press = 0; press < kPresses; ++press) {
      QTextCursor found = qt.edit.document()->find(QStringLiteral("zebra"), qt.edit.textCursor());
      found.insertText(QStringLiteral("Horses"));
      qt.edit.setTextCursor(found);
      QCoreApplication::processEvents();
    }
    state.PauseTiming();
    if (qt.edit.document()->characterCount() - 1 != text.size() + kPresses) state.SkipWithError("not every match was replaced");
    state.ResumeTiming();
  }
  state.SetLabel(shape(state) + ", " + std::to_string(kPresses) + " presses");
  state.SetItemsProcessed(state.iterations() * kPresses);
}

// One Find, one Replace, then Find Again until kPresses presses, each replacing a "Zebra" by
// "Horses", with a paint after each press.
void BM_ReplaceSessionInView(benchmark::State& state) {
  Program& p = program();
  tessary::MainWindow& main = tessary::MainWindow::get();
  tessary::FindDialog& find = tessary::FindDialog::get();
  const std::string& text = zebraPage(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    p.app->boundary([&] {
      main.Body.SetText(text);
      main.displayBody();
      main.Body.select(0, 0);
      find.EditField1.SetText("zebra");
      find.EditField2.SetText("Horses");
      find.CheckBox1.SetValue(true);
    });
    QCoreApplication::processEvents();
    state.ResumeTiming();
    find.OKButton.userPush();
    QCoreApplication::processEvents();
    find.ReplaceButton.userPush();
    QCoreApplication::processEvents();
    for (int press = 2; press < kPresses; ++press) {
      p.app->boundary([&] { main._EditFindAgain_Action(); });
      QCoreApplication::processEvents();
    }
    state.PauseTiming();
    if (main.Body.Length() != static_cast<int>(text.size()) + kPresses - 1) state.SkipWithError("not every match was replaced");
    p.app->boundary([&] { main.Body.SetText(""); });
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.SetLabel(shape(state) + ", " + std::to_string(kPresses) + " presses");
  state.SetItemsProcessed(state.iterations() * kPresses);  // presses per second
}

// ---- Opening a page whole in the running program

// How the page file ends its lines; a one-line page has none, so only CR stands for it.
enum class LineEnds { CR = 0, LF = 1, CRLF = 2 };

std::string withLineEnds(const std::string& crText, LineEnds ends) {
  if (ends == LineEnds::CR) return crText;
  std::string out;
  out.reserve(crText.size() + (ends == LineEnds::CRLF ? crText.size() / 40 : 0));
  for (char c : crText) {
    if (c != '\r') {
      out += c;
      continue;
    }
    out += ends == LineEnds::LF ? "\n" : "\r\n";
  }
  return out;
}

std::string lineEndsName(LineEnds ends) {
  switch (ends) {
    case LineEnds::LF: return "LF";
    case LineEnds::CRLF: return "CRLF";
    default: return "CR";
  }
}

// The sample page written as a file with the line ends asked for, recorded in the library so that
// opening it asks for no project. The sample has no body tag: the whole page opens in the head,
// which is the view an opening shows.
std::filesystem::path samplePageFile(int megabytes, bool oneLine, LineEnds ends) {
  Program& p = program();
  const std::filesystem::path file =
      p.root / ("page-" + std::to_string(megabytes) + (oneLine ? "-one-" : "-short-") + lineEndsName(ends) + ".html");
  if (!std::filesystem::exists(file)) {
    std::ofstream(file, std::ios::binary) << withLineEnds(bench::pageText(megabytes, oneLine), ends);
    p.app->boundary([&] {
      tessary::MainWindow::get().LibraryItems.AddRow(
          std::vector<std::string>{file.filename().string(), "", "text/html", file.string(), ""});
    });
  }
  return file;
}

// Both editors emptied, the page marked unchanged, and the window painted: what each opening starts
// from, outside the timing. `library`: the window shows the library, as before a page's first
// opening, rather than the head of the page before.
void emptyPage(Program& p, bool library = false) {
  p.app->boundary([library] {
    tessary::MainWindow& main = tessary::MainWindow::get();
    main.Head.SetText("");
    main.Body.SetText("");
    main.DataHasChanged = false;
    if (library) main.displayLibraryList();
  });
  QCoreApplication::processEvents();
}

std::string openShape(benchmark::State& state) {
  return shape(state) + ", " + lineEndsName(static_cast<LineEnds>(state.range(2))) +
         (state.range(3) ? ", from the library" : "");
}

// The program's own steps before the page reaches the editors, as an opening takes them: reading
// the file, decoding it, splitting head from body, and finding the page's record in the library.
void BM_OpenSteps(benchmark::State& state) {
  Program& p = program();
  const std::filesystem::path file = samplePageFile(static_cast<int>(state.range(0)), state.range(1) != 0,
                                                    static_cast<LineEnds>(state.range(2)));
  tessary::MainWindow& main = tessary::MainWindow::get();
  const fw::TextEncoding& encoding = fw::Encodings::SystemDefault();
  for (auto _ : state) {
    std::optional<std::string> bytes = fw::readWholeFile(file);
    fw::DecodeResult text = fw::decodeText(std::move(*bytes), encoding);
    tessary::PageParts page = tessary::splitPage(std::move(text.text), tessary::isHeadOnlyName(file.filename().string()));
    int found = -1;
    p.app->boundary([&] {
      for (int r = 0, n = main.LibraryItems.ListCount(); r < n && found < 0; ++r)
        if (main.LibraryItems.Cell(r, tessary::records::kLocation) == file.string()) found = r;
    });
    if (found < 0 || page.head.empty()) state.SkipWithError("the page was not read");
    benchmark::DoNotOptimize(page.head.data());
  }
  state.SetLabel(openShape(state));
}

// Splitting a crafted page of openings that never close ("<script ", "<style ", "<title ", "<!--",
// in turn) at 0.1, 1 and 10 MB: each kind is looked for to the end once, so ten times the page
// takes about ten times as long.
void BM_SplitUnclosedOpenings(benchmark::State& state) {
  static const char* const kOpenings[] = {"<script ", "<style ", "<title ", "<!--"};
  std::string text;
  const size_t size = static_cast<size_t>(state.range(0)) * 100 * 1000;
  for (size_t i = 0; text.size() < size; ++i) text += kOpenings[i % std::size(kOpenings)];
  for (auto _ : state) {
    tessary::PageParts page = tessary::splitPage(std::string_view(text), false);
    if (page.head.size() != text.size()) state.SkipWithError("the page did not split as all head");
  }
  state.SetLabel(std::to_string(state.range(0) * 100) + " KB");
}

// The benchmark's own set-and-paint in the program's window: the page's text set in the head
// editor, colour coded as the head, and painted.
void setAndPaintHead(Program& p, const std::string& text) {
  tessary::MainWindow& main = tessary::MainWindow::get();
  p.app->boundary([&] {
    main.Head.SetText(text);
    main.colorCode("Head");
  });
  QCoreApplication::processEvents();
}

void BM_SetAndPaintHead(benchmark::State& state) {
  Program& p = program();
  std::string text = bench::pageText(static_cast<int>(state.range(0)), state.range(1) != 0);
  tessary::MainWindow& main = tessary::MainWindow::get();
  p.app->boundary([&] { main.displayHead(); });
  OpenPeak peak;
  for (auto _ : state) {
    state.PauseTiming();
    emptyPage(p);
    peak.start();
    state.ResumeTiming();
    setAndPaintHead(p, text);
    state.PauseTiming();
    peak.stop();
    state.ResumeTiming();
  }
  state.SetLabel(shape(state));
  state.counters["open_peak_MB"] = peak.megabytes();
  emptyPage(p);
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The whole opening, from the file's name handed to the running program to the window painted with
// the page's colours. Beside it, after each opening and outside its timing, its two bases given the
// very text the head then holds: the set-and-paint of it in the program (set_paint_ms) and a bare
// QPlainTextEdit setting it as plain text and painting it (qt_alone_ms); open_vs_* are the
// opening's wall time over each (the opening's own time is CPU time, so the ratios use wall time).
void BM_OpenPage(benchmark::State& state) {
  Program& p = program();
  const int megabytes = static_cast<int>(state.range(0));
  const bool oneLine = state.range(1) != 0;
  const std::filesystem::path file = samplePageFile(megabytes, oneLine, static_cast<LineEnds>(state.range(2)));
  tessary::MainWindow& main = tessary::MainWindow::get();
  const int expected = static_cast<int>(bench::pageText(megabytes, oneLine).size());
  OpenPeak peak;
  QtAlone qt(QString{});
  double open = 0, setPaint = 0, qtAlone = 0;
  for (auto _ : state) {
    state.PauseTiming();
    emptyPage(p, state.range(3) != 0);
    peak.start();
    const auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    p.app->boundary([&] { p.app->Event_OpenDocument(fw::GetFolderItem(file.string())); });
    QCoreApplication::processEvents();
    state.PauseTiming();
    open += millisecondsSince(start);
    peak.stop();
    if (main.Head.Length() != expected || !main.Head.Visible() || p.driver->messages > 0)
      state.SkipWithError("the page did not open in the head");
    const std::string opened = main.Head.Text();
    QString plain = QString::fromStdString(opened);
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Each basis starts as the opening did and as their own rows do: freed memory given back first.
    emptyPage(p);
    malloc_trim(0);
    const auto setStart = std::chrono::steady_clock::now();
    setAndPaintHead(p, opened);
    setPaint += millisecondsSince(setStart);
    if (main.Head.Text() != opened) state.SkipWithError("the set-and-paint was given another text");
    emptyPage(p);
    qt.edit.setPlainText(QString{});
    QCoreApplication::processEvents();
    malloc_trim(0);
    const auto qtStart = std::chrono::steady_clock::now();
    qt.edit.setPlainText(plain);
    QCoreApplication::processEvents();
    qtAlone += millisecondsSince(qtStart);
    if (qt.edit.document()->characterCount() - 1 != plain.size())
      state.SkipWithError("Qt alone was given another text");
    qt.edit.setPlainText(QString{});
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.SetLabel(openShape(state));
  state.counters["open_peak_MB"] = peak.megabytes();
  state.counters["set_paint_ms"] = setPaint / n;
  state.counters["qt_alone_ms"] = qtAlone / n;
  state.counters["open_vs_set_paint"] = open / setPaint;
  state.counters["open_vs_qt_alone"] = open / qtAlone;
  emptyPage(p);
}

// ---- Clicks and focus in the running program's body, each of which takes the undo's snapshot

QWidget* mainWindowWidget(const char* name) {
  auto* peer = dynamic_cast<desktop::QtWindowPeer*>(tessary::MainWindow::get().peer());
  return peer->content()->findChild<QWidget*>(name);
}

// The page in the body, shown and painted, with nothing to undo.
QPlainTextEdit* pageInBody(Program& p, benchmark::State& state) {
  tessary::MainWindow& main = tessary::MainWindow::get();
  p.app->boundary([&] {
    main.Body.SetText(bench::pageText(static_cast<int>(state.range(0)), state.range(1) != 0));
    main.displayBody();
    main.DataHasChanged = false;
  });
  auto* editor = dynamic_cast<QPlainTextEdit*>(mainWindowWidget("Body"));
  editor->window()->activateWindow();
  QCoreApplication::processEvents();
  return editor;
}

// Time spent on keys, in microseconds: wall time, and the CPU time of the thread that runs the
// window, which other engineers' work on the machine does not lengthen.
struct KeyTime {
  double wall = 0, cpu = 0;
};

double threadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// A key typed into the editor, outside the timing; its own time is added to `spent`, since the
// first change after an undo snapshot was taken is the one that copied the page.
void typeUntimed(QWidget* editor, KeyTime& spent) {
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = threadCpuMicroseconds();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QCoreApplication::sendEvent(editor, &key);
  QCoreApplication::processEvents();
  spent.cpu += threadCpuMicroseconds() - cpuStart;
  spent.wall += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

void pressAndRelease(QWidget* viewport, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &release);
  QCoreApplication::processEvents();
}

// Two keys typed after a click, outside the timing: the first after it into `first`, the one after
// that, an ordinary key, into `next`.
void typeTwoUntimed(QWidget* editor, KeyTime& first, KeyTime& next) {
  typeUntimed(editor, first);
  typeUntimed(editor, next);
}

// key_after_us and next_key_us are wall times; the *_cpu_us counters CPU times, and
// after_vs_next_cpu the ratio of those.
void keyCounters(benchmark::State& state, const KeyTime& first, const KeyTime& next) {
  const double n = static_cast<double>(state.iterations());
  state.counters["key_after_us"] = first.wall / n;
  state.counters["next_key_us"] = next.wall / n;
  state.counters["key_after_cpu_us"] = first.cpu / n;
  state.counters["next_key_cpu_us"] = next.cpu / n;
  state.counters["after_vs_next_cpu"] = next.cpu > 0 ? first.cpu / next.cpu : 0;
}

// Qt alone: a click in a bare editor holding the same text, after two keys typed there.
void BM_QtAloneClick(benchmark::State& state) {
  desktop();
  QtAlone qt(qtText(static_cast<int>(state.range(0)), state.range(1) != 0, 0));
  const QPoint at(60, 40);
  pressAndRelease(qt.edit.viewport(), at);
  KeyTime room;
  typeUntimed(&qt.edit, room);  // as in the program's body
  pressAndRelease(qt.edit.viewport(), at);
  KeyTime first, next;
  for (auto _ : state) {
    state.PauseTiming();
    typeTwoUntimed(&qt.edit, first, next);
    state.ResumeTiming();
    pressAndRelease(qt.edit.viewport(), at);
  }
  keyCounters(state, first, next);
  state.SetLabel(shape(state));
}

// A click in the body, after two keys typed there. key_after_us: the first key after each click,
// which takes up the click's undo snapshot; next_key_us: the key after it, an ordinary key.
void BM_EditorClick(benchmark::State& state) {
  Program& p = program();
  QPlainTextEdit* editor = pageInBody(p, state);
  tessary::MainWindow& main = tessary::MainWindow::get();
  const QPoint at(60, 40);
  // The first key after the page is set makes the model's room for edits, once a page (BM_EditorKey
  // times it): it is typed before the clicks.
  pressAndRelease(editor->viewport(), at);
  KeyTime room;
  typeUntimed(editor, room);
  pressAndRelease(editor->viewport(), at);
  const int before = main.Body.Length();
  KeyTime first, next;
  for (auto _ : state) {
    state.PauseTiming();
    typeTwoUntimed(editor, first, next);
    state.ResumeTiming();
    pressAndRelease(editor->viewport(), at);
  }
  keyCounters(state, first, next);
  if (main.theFocus != "Body" || main.Body.Length() != before + 2 * static_cast<int>(state.iterations()))
    state.SkipWithError("the clicks or keys did not reach the body");
  state.SetLabel(shape(state));
  p.app->boundary([&] { main.Body.SetText(""); });
  QCoreApplication::processEvents();
}

// Undo after kUndoEdits edits since the click, spread evenly through the body and made in the order
// of the text (a replace session's order), each replacing a character by two: the page put back
// and painted. The body must hold the page as it was at the click afterwards.
constexpr int kUndoEdits = 10000;

void BM_EditorUndo(benchmark::State& state) {
  Program& p = program();
  QPlainTextEdit* editor = pageInBody(p, state);
  tessary::MainWindow& main = tessary::MainWindow::get();
  const std::string& page = bench::pageText(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    p.app->boundary([&] { main.Body.SetText(page); });
    QCoreApplication::processEvents();
    pressAndRelease(editor->viewport(), QPoint(60, 40));
    const int step = main.Body.Length() / kUndoEdits;
    p.app->boundary([&] {
      for (int k = 0; k < kUndoEdits; ++k) {
        main.Body.select(k * (step + 1), 1);
        main.Body.SetSelText("yz");
      }
    });
    QCoreApplication::processEvents();
    const bool edited = main.Body.Length() == static_cast<int>(page.size()) + kUndoEdits;
    state.ResumeTiming();
    p.app->boundary([&] { main._EditUndo_Action(); });
    QCoreApplication::processEvents();
    state.PauseTiming();
    if (!edited || main.Body.Text() != page) state.SkipWithError("undo did not put the page back");
    state.ResumeTiming();
  }
  state.SetLabel(shape(state) + ", " + std::to_string(kUndoEdits) + " edits");
  p.app->boundary([&] { main.Body.SetText(""); });
  QCoreApplication::processEvents();
}

// The mouse passing over the view with no button held. Qt's editor would look through every
// paragraph for a list marker under the mouse at each move, were the view to follow the mouse.
void hoverOver(QWidget* viewport, int64_t step) {
  const QPoint at(20 + static_cast<int>(step % 200), 40 + static_cast<int>(step % 7));
  QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &move);
}

void BM_QtAloneHover(benchmark::State& state) {
  desktop();
  QtAlone qt(qtText(static_cast<int>(state.range(0)), state.range(1) != 0, 0));
  int64_t step = 0;
  for (auto _ : state) hoverOver(qt.edit.viewport(), step++);
  state.SetLabel(shape(state));
}

void BM_EditorHover(benchmark::State& state) {
  Program& p = program();
  QPlainTextEdit* editor = pageInBody(p, state);
  int64_t step = 0;
  for (auto _ : state) hoverOver(editor->viewport(), step++);
  state.SetLabel(shape(state));
  p.app->boundary([&] { tessary::MainWindow::get().Body.SetText(""); });
  QCoreApplication::processEvents();
}

// The focus taken to the project list and given back to the body: each return with no edit
// pending takes the undo's snapshot. A key is typed before the first, so that the page's text has
// changed since it was last read.
void BM_EditorFocus(benchmark::State& state) {
  Program& p = program();
  QPlainTextEdit* editor = pageInBody(p, state);
  tessary::MainWindow& main = tessary::MainWindow::get();
  QWidget* library = mainWindowWidget("Library");
  int returned = 0;
  KeyTime key;
  editor->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  typeUntimed(editor, key);
  for (auto _ : state) {
    library->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    state.PauseTiming();
    const bool away = main.theFocus == "Library";
    state.ResumeTiming();
    editor->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    state.PauseTiming();
    if (away && main.theFocus == "Body") ++returned;
    state.ResumeTiming();
  }
  if (returned != static_cast<int>(state.iterations())) state.SkipWithError("the focus did not move");
  state.SetLabel(shape(state));
  p.app->boundary([&] { main.Body.SetText(""); });
  QCoreApplication::processEvents();
}

void shapes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"MB", "oneLine"});
  for (int oneLine : {0, 1})
    for (int mb : {1, 10}) b->Args({mb, oneLine});
}

BENCHMARK(BM_QtAloneKey)
    ->ArgNames({"MB", "oneLine", "paragraph"})
    ->Args({1, 0, 0})
    ->Args({10, 0, 0})
    ->Args({10, 1, 500})
    ->Args({10, 1, 1000})
    ->Args({10, 1, 2000})
    ->Args({10, 1, 4000})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorKey)->Apply(shapes)->Unit(benchmark::kMicrosecond);
// Opening side by side, Qt alone first, each shape in turn: the two find the heap alike.
[[maybe_unused]] const bool kOpensRegistered = [] {
  for (int oneLine : {0, 1})
    for (int mb : {1, 10})
      for (auto [name, open] : {std::pair{"BM_QtAloneOpen", &BM_QtAloneOpen}, std::pair{"BM_EditorOpen", &BM_EditorOpen}})
        benchmark::RegisterBenchmark(name, open)
            ->ArgNames({"MB", "oneLine"})
            ->Args({mb, oneLine})
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
  return true;
}();
// The whole opening beside its own steps and the set-and-paint of the same text, Qt alone first.
[[maybe_unused]] const bool kWholeOpensRegistered = [] {
  for (int oneLine : {0, 1})
    for (int mb : {1, 10}) {
      benchmark::RegisterBenchmark("BM_QtAloneOpen", BM_QtAloneOpen)
          ->ArgNames({"MB", "oneLine"})
          ->Args({mb, oneLine})
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_SetAndPaintHead", BM_SetAndPaintHead)
          ->ArgNames({"MB", "oneLine"})
          ->Args({mb, oneLine})
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
      for (int ends : oneLine ? std::vector<int>{0} : std::vector<int>{0, 1, 2}) {
        benchmark::RegisterBenchmark("BM_OpenSteps", BM_OpenSteps)
            ->ArgNames({"MB", "oneLine", "ends", "fromLibrary"})
            ->Args({mb, oneLine, ends, 0})
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_OpenPage", BM_OpenPage)
            ->ArgNames({"MB", "oneLine", "ends", "fromLibrary"})
            ->Args({mb, oneLine, ends, 0})
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
      }
      benchmark::RegisterBenchmark("BM_OpenPage", BM_OpenPage)
          ->ArgNames({"MB", "oneLine", "ends", "fromLibrary"})
          ->Args({mb, oneLine, 0, 1})
          ->Iterations(3)
          ->Unit(benchmark::kMillisecond);
    }
  return true;
}();
BENCHMARK(BM_SplitUnclosedOpenings)->ArgName("100KB")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
// Qt alone on short lines only: on one line it lays the whole page out at every press.
BENCHMARK(BM_QtAloneReplaceSession)
    ->ArgNames({"MB", "oneLine"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtAloneClick)->Apply(shapes)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorClick)->Apply(shapes)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QtAloneHover)->Apply(shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorHover)->Apply(shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorFocus)->Apply(shapes)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditorUndo)->ArgNames({"MB", "oneLine"})->Args({1, 0})->Args({10, 0})->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceSessionInView)->Apply(shapes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

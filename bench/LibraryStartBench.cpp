// The program's start on a library whose one record holds a field of 10, 20 or 40 MB, beside a
// library of ordinary records of as many bytes, on Qt's offscreen platform: the main window built
// on the library file, shown, laid out and painted, as a start shows it; and Get Info on the first
// record, the sheet painted and cancelled. Both should cost the same for the same bytes, however
// they are cut into records and fields.
//
// Every block stays in the heap, and the heap whole, as in the library benchmark: left to itself
// glibc maps a block above 32 MB afresh every time, so that a round on a 40 MB field would pay for
// touching new pages where a round on small records reuses the ones the round before freed.
//
//   QT_QPA_PLATFORM=offscreen ./library_start_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMetaObject>
#include <QPixmap>
#include <QWidget>
#include <filesystem>
#include <limits>
#include <malloc.h>
#include <map>
#include <string>

#include "LongLineLibrary.h"
#include "QtDesktop.h"
#include "QtProgram.h"

#include "desktop/QtWindowPeer.h"
#include "library/FileInfo.h"
#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "platform/TextStream.h"

namespace {

const std::string& libraryBytes(int megabytes, bool oneLongLine) {
  static std::map<std::pair<int, bool>, std::string> made;
  std::string& bytes = made[{megabytes, oneLongLine}];
  if (bytes.empty()) bytes = bench::libraryOfMegabytes(megabytes, oneLongLine);
  return bytes;
}

// The window's frame, painted whole now: whatever the view has not laid out yet, it lays out.
void paintWhole(fw::Window& window) {
  auto* peer = dynamic_cast<desktop::QtWindowPeer*>(window.peer());
  if (peer) benchmark::DoNotOptimize(peer->frame()->grab());
}

// The main window closed and the library file written, untimed, for a window to start on.
void libraryReady(bench::Program& p, const benchmark::State& state) {
  p.app->boundary([] { tessary::MainWindow::get().Close(); });
  QCoreApplication::processEvents();
  fw::Ref<fw::TextOutputStream> out =
      fw::TextOutputStream::Create(p.root / "app" / tessary::kLibraryFileName);
  out->Write(libraryBytes(static_cast<int>(state.range(0)), state.range(1) != 0));
  out->Close();
}

// Untimed, before the program starts.
bench::Program& program() {
  static const bool heapKept = [] {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    return true;
  }();
  (void)heapKept;
  return bench::program();
}

void BM_StartOnQt(benchmark::State& state) {
  bench::Program& p = program();
  // Once untimed, so that every round finds the heap grown to the size's needs.
  libraryReady(p, state);
  p.app->boundary([] { tessary::MainWindow::get(); });
  for (auto _ : state) {
    state.PauseTiming();
    libraryReady(p, state);
    state.ResumeTiming();
    p.app->boundary([] { tessary::MainWindow::get(); });
    QCoreApplication::processEvents();
    paintWhole(tessary::MainWindow::get());
  }
  if (tessary::MainWindow::get().LibraryItems.ListCount() < 1) state.SkipWithError("no records");
  state.SetBytesProcessed(state.iterations() * (static_cast<int64_t>(state.range(0)) << 20));
}

void BM_GetInfoOnQt(benchmark::State& state) {
  bench::Program& p = program();
  libraryReady(p, state);
  tessary::MainWindow& main = tessary::MainWindow::get();
  p.app->boundary([&] { main.LibraryItems.userSelectRow(0); });
  QCoreApplication::processEvents();
  size_t shown = 0;
  for (auto _ : state) {
    // Painted and cancelled from the sheet's own loop.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          tessary::FileInfo& sheet = tessary::FileInfo::get();
          paintWhole(sheet);
          shown = sheet.aRemark.Text().size();
          sheet.CancelBtn.userPush();
        },
        Qt::QueuedConnection);
    p.app->userChooseMenuItem("FileGetInfo");
    QCoreApplication::processEvents();
  }
  if (shown != main.LibraryItems.Cell(0, 4).size()) state.SkipWithError("the sheet lost remarks");
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"MB", "long"})->ArgsProduct({{10, 20, 40}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_StartOnQt)->Apply(sizes);
BENCHMARK(BM_GetInfoOnQt)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv); }

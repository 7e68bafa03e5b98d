// A movie whose reader never answers, stopped with a person's own click on the waiting notice's Cancel,
// and one whose reader is caught in a read, stopped with Escape.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <atomic>
#include <filesystem>

#include "app/WaitMessage.h"
#include "desktop/FileDialog.h"
#include "mainwindow/MainWindow.h"
#include "platform/Movie.h"
#include "realinput/RealInput.h"
#include "support/HostilePictures.h"
#include "support/StallingFolder.h"
#include "support/TempFolder.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

bool fileDialogOpen() {
  auto* dialog = qobject_cast<desktop::FileDialog*>(QApplication::activeModalWidget());
  return dialog && dialog->isVisible();
}

bool noticeShown() {
  tessary::WaitMessage* notice = liveWindow<tessary::WaitMessage>();
  return notice && notice->Visible();
}

}  // namespace

// Regression: the movie's size was read on the window's thread, so a crafted movie froze the window
// for good and a kill lost the person's unsaved edits.
TEST_F(RealInput, AClickOnTheNoticesCancelStopsASpinningMovieAndInsertsNothing) {
  fw::setMovieSizeProgram(testsupport::helperThatNeverAnswers(temp));
  const fs::path page = temp.write("site/film.html", "<html><head><title>Film</title></head>\n<body>\n\n</body></html>\n");
  const fs::path movie = temp.path() / "site" / "spins.mov";
  fs::copy_file(fs::path(TESSARY_SOURCE_DIR) / "tests/hostile/spins.mov", movie);

  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "film.html", "Film"));
    ASSERT_TRUE(showEditor(person, "Body"));
    const QPoint line = person.gui([] {
      QPlainTextEdit* body = editor("Body");
      return textPoint(body, static_cast<int>(body->toPlainText().indexOf(QStringLiteral("<body>"))) + 7);
    });
    person.click(line);
    const QString body = person.gui([] { return editor("Body")->toPlainText(); });

    person.click(person.gui([] { return menuPoint(QStringLiteral("Content")); }));
    ASSERT_TRUE(person.waitUntil([] { return !menuPoint(QStringLiteral("Movie...")).isNull(); }));
    person.click(person.gui([] { return menuPoint(QStringLiteral("Movie...")); }));
    ASSERT_TRUE(person.waitUntil(fileDialogOpen)) << "no file dialog";
    person.type(movie.string());
    person.key("Return");

    // The window's own loop keeps running while the movie is read: its timers fire.
    auto ticks = std::make_unique<LoopTicks>(person);
    ASSERT_TRUE(person.waitUntil(noticeShown)) << "the waiting notice did not show";
    const QPoint cancel = person.gui([] { return centreOf(control(*liveWindow<tessary::WaitMessage>(), "CancelButton")); });
    ASSERT_TRUE(ticks->keepGoing()) << "the window stopped while the movie was read";
    person.click(cancel);
    EXPECT_TRUE(person.waitUntil([] { return !noticeShown(); })) << "the notice did not go";
    // Stopped by the person: nothing to tell. Reading to its time limit would end with a notice.
    EXPECT_TRUE(person.gui([] { return QApplication::activeModalWidget() == nullptr; }))
        << "the click on Cancel did not stop the reading";
    ticks.reset();

    EXPECT_TRUE(person.gui([&] { return editor("Body")->toPlainText() == body; })) << "something was inserted";
    EXPECT_TRUE(fs::exists(movie));
    // Still answering the person: typing reaches the page.
    person.click(line);
    person.type("x");
    EXPECT_TRUE(person.waitUntil([] { return editor("Body")->toPlainText().contains(QStringLiteral("<body>\nx")); }));
  });
}

// Regression: Escape killed the movie's reader and then waited for it to die on the window's
// thread; a reader caught in a read the system does not break off (a network or FUSE folder whose
// server went away) dies only once that read ends, and the window stood still for good. It is
// killed and reaped apart now; the window answers at once.
TEST_F(RealInput, EscapeOnAMovieWhoseReaderIsStuckInAReadLeavesTheWindowAnswering) {
  fw::setMovieSizeProgram(TESSARY_MOVIE_SIZE_PROGRAM);
  const fs::path page = temp.write("site/film.html", "<html><head><title>Film</title></head>\n<body>\n\n</body></html>\n");
  testsupport::StallingFolder stalling(temp.path() / "stalling", "stalled.mov", 1 << 20, {{}, /*unbreakable=*/true});
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "film.html", "Film"));
    ASSERT_TRUE(showEditor(person, "Body"));
    person.click(person.gui([] { return textPoint(editor("Body"), 0); }));
    const QString body = person.gui([] { return editor("Body")->toPlainText(); });
    person.click(person.gui([] { return menuPoint(QStringLiteral("Content")); }));
    ASSERT_TRUE(person.waitUntil([] { return !menuPoint(QStringLiteral("Movie...")).isNull(); }));
    person.click(person.gui([] { return menuPoint(QStringLiteral("Movie...")); }));
    ASSERT_TRUE(person.waitUntil(fileDialogOpen)) << "no file dialog";
    person.type((temp.path() / "stalling" / "stalled.mov").string());
    person.key("Return");
    ASSERT_TRUE(person.waitUntil([&] { return stalling.reading(); })) << "the reader did not reach the stall";
    EXPECT_LT(longestPauseStopping(person, Stop::Escape), 1000) << "the window stood still after Escape";
    EXPECT_TRUE(person.gui([] { return QApplication::activeModalWidget() == nullptr; }));
    EXPECT_TRUE(person.gui([&] { return editor("Body")->toPlainText() == body; })) << "something was inserted";
  });
}

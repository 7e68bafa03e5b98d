// A movie whose reader never answers, stopped with a person's own click on the waiting notice's Cancel.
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

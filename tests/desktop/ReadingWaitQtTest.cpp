// A movie whose reader never answers, read under the real window: the window goes on being painted,
// and Escape or a click on the notice's Cancel stops the wait long before its limit.
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ProgramOnQt.h"
#include "app/WaitMessage.h"
#include "platform/Movie.h"
#include "support/HostileFiles.h"
#include "support/HostilePictures.h"

using namespace desktoptest;

TEST_F(ProgramOnQt, AMovieReaderThatNeverAnswersLeavesTheWindowGoingAndStopsAtEscapeOrCancel) {
  fw::setMovieSizeProgram(testsupport::helperThatNeverAnswers(temp));
  const auto movie = testsupport::kHostileFiles / "spins.mov";
  for (const bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "Cancel");
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(10);
    // The person acts once the notice is up.
    QTimer person;
    bool acted = false;
    QObject::connect(&person, &QTimer::timeout, [&] {
      tessary::WaitMessage* notice = fw::liveWindow<tessary::WaitMessage>();
      if (acted || !notice || !notice->Visible() || !notice->peer()) return;
      QPushButton* cancel = widget<QPushButton>(*notice, "CancelButton");
      ASSERT_TRUE(cancel);
      if (!cancel->isVisible()) return;
      acted = true;
      if (escape)
        QTest::keyClick(peerOf(*notice).frame(), Qt::Key_Escape);
      else
        postClick(cancel);  // through the window, where a long step's filter sees it first
    });
    person.start(20);
    QElapsedTimer took;
    took.start();
    fw::MovieRead read;
    {
      tessary::ReadingWait wait("spins.mov");
      read = fw::readMovieSize(movie, wait.step);
    }
    EXPECT_TRUE(acted);
    EXPECT_EQ(read.outcome, fw::MovieRead::Outcome::Stopped);
    EXPECT_LT(took.elapsed(), tessary::kReadLimitMs);
    // The loop ran all along: a loop held by the wait would tick once at most. No more than that is
    // asked for, since a loaded machine runs a 10 ms timer far less often (3 ticks in a second, with
    // every core busy beside a sanitized build).
    EXPECT_GE(ticks, 2);
  }
}

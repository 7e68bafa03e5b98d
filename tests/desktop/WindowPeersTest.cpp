// Windows: the frame for each kind, the modal loop, the close box, resizing, and the end of the
// program when the last document window closes.
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <filesystem>

#include "QtFixture.h"
#include "platform/Controls.h"

namespace desktoptest {
namespace {

// Counters a Document bumps from its close and resize events. Tests read them after acting on the
// Qt frame; refuse decides what Event_CancelClose answers.
struct Record {
  int cancelAsked = 0, closed = 0, resized = 0;
  bool refuse = false;
};

// A 300x200 window limited to sizes from 200x150 to 500x400. Its three controls carry different
// locks, so one resize shows each rule. Going by the comments, setLocks takes left, top, right,
// bottom. For example, content resized to 350x230 (+50, +30) moves Corner from (200,160) to
// (250,190), widens Wide from 200 to 250, and leaves Still at x 10.
class Document : public fw::Window {
public:
  fw::PushButton Corner{this, "Corner"};  // locked right and bottom
  fw::TextField Wide{this, "Wide"};       // locked left and right
  fw::TextField Still{this, "Still"};     // locked left and top only
  Record* record;

  explicit Document(Record* r = nullptr) : record(r) {
    setDesignSize(300, 200);
    MinWidth = 200;
    MinHeight = 150;
    MaxWidth = 500;
    MaxHeight = 400;
    Corner.setBounds(200, 160, 80, 26);
    Corner.setLocks(false, false, true, true);
    Wide.setBounds(10, 10, 200, 22);
    Wide.setLocks(true, true, true, false);
    Still.setBounds(10, 50, 100, 22);
    Still.setLocks(true, true, false, false);
  }
  // Returning true refuses the close. With no Record attached, the window never refuses.
  bool Event_CancelClose(bool) override {
    if (record) ++record->cancelAsked;
    return record && record->refuse;
  }
  void Event_Close() override {
    if (record) ++record->closed;
  }
  void Event_Resized() override {
    if (record) ++record->resized;
  }
};

// A movable modal dialog, hidden until shown. onOK must be set before OK is pressed, since the
// button calls it directly.
class Dialog : public fw::Window {
public:
  fw::PushButton OKButton{this, "OKButton"};
  std::function<void()> onOK;
  Dialog() {
    Kind = fw::WindowKind::MovableModal;
    VisibleAtBuild = false;
    setDesignSize(240, 120);
    OKButton.setBounds(150, 80, 80, 26);
    OKButton.onAction = [this] { onOK(); };
  }
};

// A notice: OK, and a Cancel that its callers may hide.
class Notice : public fw::Window {
public:
  fw::PushButton OKButton{this, "OKButton"};
  fw::PushButton CancelButton{this, "CancelButton"};
  // pressed collects each button's name in the order pressed, so a test can tell none, OK, Cancel
  // or both apart.
  std::string pressed;
  Notice() {
    Kind = fw::WindowKind::Sheet;
    VisibleAtBuild = false;
    setDesignSize(300, 100);
    OKButton.setBounds(210, 60, 80, 24);
    // Default and Cancel mark which button Return and Escape stand for; the Escape test checks the
    // Cancel side.
    OKButton.Default = true;
    OKButton.onAction = [this] { pressed += "OK"; };
    CancelButton.setBounds(120, 60, 80, 24);
    CancelButton.Cancel = true;
    CancelButton.onAction = [this] { pressed += "Cancel"; };
  }
};

// An empty hidden window of kind K, for tests that need only the frame Qt gives that kind.
template <fw::WindowKind K>
class Plain : public fw::Window {
public:
  Plain() {
    Kind = K;
    VisibleAtBuild = false;
    setDesignSize(150, 250);
  }
};

using WindowPeers = QtFixture;

// ShowModal blocks in its own loop, so the click is queued beforehand and runs only once that loop
// is turning. Both ways of ending, hiding and closing, must let ShowModal return.
TEST_F(WindowPeers, ModalLoopReturnsWhenAButtonHidesOrClosesTheWindow) {
  for (bool closes : {false, true}) {
    SCOPED_TRACE(closes ? "closes" : "hides");
    Dialog& dialog = app.adopt(std::make_unique<Dialog>());
    dialog.onOK = [&dialog, closes] { closes ? dialog.Close() : dialog.Hide(); };
    // A QPointer turns null if the frame is deleted; the ASSERT below needs the frame to still
    // exist after the loop ends.
    QPointer<QWidget> frame;
    bool modalWhileShown = false;
    // The person clicks OK once the loop runs.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          // Read inside the running loop, the only time the frame exists and is shown as a modal.
          frame = frameOf(dialog);
          modalWhileShown = frame->isModal() && frame->isVisible();
          QTest::mouseClick(widget<QPushButton>(dialog, "OKButton"), Qt::LeftButton);
        },
        Qt::QueuedConnection);
    bool stillShown = true;
    app.boundary([&] {
      dialog.ShowModal();
      // Read as soon as ShowModal returns, before anything else can hide or show the window.
      stillShown = dialog.Visible();
    });
    EXPECT_TRUE(modalWhileShown);
    EXPECT_FALSE(stillShown);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isVisible());
  }
  EXPECT_TRUE(app.errors.empty());
}

TEST_F(WindowPeers, CloseBoxAsksTheModelWhichMayRefuse) {
  Record record;
  record.refuse = true;
  app.adopt(std::make_unique<Document>(&record));
  QPointer<QWidget> frame = frameOf(*app.windows().front());
  // QWidget::close sends the close event at once. That is how the model is asked, so the counters
  // can be checked straight after.
  frame->close();
  EXPECT_EQ(record.cancelAsked, 1);
  EXPECT_EQ(record.closed, 0);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(app.windows().size(), 1u);

  record.refuse = false;
  frame->close();
  EXPECT_EQ(record.cancelAsked, 2);
  EXPECT_EQ(record.closed, 1);
  EXPECT_TRUE(app.windows().empty());
  // The frame is removed with a deferred delete, so posted deletes are delivered before the
  // QPointer is expected to be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(frame);  // the frame goes with its window
}

TEST_F(WindowPeers, UserResizeMovesLockedControlsWithinTheLimits) {
  Record record;
  Document& doc = app.adopt(std::make_unique<Document>(&record));
  QWidget* frame = frameOf(doc);
  QWidget* content = peerOf(doc).content();
  // The chrome is what the frame adds around the content, such as a menu bar. Adding it turns a
  // wanted content size into a frame size.
  const QSize chrome = frame->size() - content->size();
  frame->resize(QSize(350, 230) + chrome);
  settle();
  EXPECT_EQ(doc.Width(), 350);
  EXPECT_EQ(doc.Height(), 230);
  EXPECT_EQ(record.resized, 1);
  EXPECT_EQ(doc.Corner.Left(), 250);
  EXPECT_EQ(doc.Corner.Top(), 190);
  EXPECT_EQ(doc.Wide.Width(), 250);
  EXPECT_EQ(doc.Still.Left(), 10);
  EXPECT_EQ(widget<QPushButton>(doc, "Corner")->geometry(), QRect(250, 190, 80, 26));
  EXPECT_EQ(widget<QLineEdit>(doc, "Wide")->width(), 250);

  // 100x100 is clamped up to the 200x150 minimum, and the content follows the clamped size.
  frame->resize(QSize(100, 100) + chrome);  // below the minimum
  settle();
  EXPECT_EQ(doc.Width(), 200);
  EXPECT_EQ(doc.Height(), 150);
  EXPECT_EQ(content->size(), QSize(200, 150));

  // 900x900 is clamped down to the 500x400 maximum.
  frame->resize(QSize(900, 900) + chrome);  // beyond the maximum
  settle();
  EXPECT_EQ(doc.Width(), 500);
  EXPECT_EQ(doc.Height(), 400);
  EXPECT_EQ(content->size(), QSize(500, 400));
}

TEST_F(WindowPeers, SizeFromCodeSizesTheContent) {
  Document& doc = app.adopt(std::make_unique<Document>());
  doc.SetWidth(420);
  doc.SetHeight(310);
  settle();
  EXPECT_EQ(peerOf(doc).content()->size(), QSize(420, 310));
  // Corner is locked right and bottom, so it moves by the growth: 200+120 = 320 and 160+110 = 270.
  EXPECT_EQ(widget<QPushButton>(doc, "Corner")->geometry(), QRect(320, 270, 80, 26));
}

TEST_F(WindowPeers, EachKindGetsItsFrame) {
  Document& main = app.adopt(std::make_unique<Document>());
  auto& sheet = app.adopt(std::make_unique<Plain<fw::WindowKind::Sheet>>());
  auto& drawer = app.adopt(std::make_unique<Plain<fw::WindowKind::Drawer>>());
  auto& floating = app.adopt(std::make_unique<Plain<fw::WindowKind::Floating>>());
  sheet.Show();
  drawer.Show();
  floating.Show();
  settle();
  QWidget* mainFrame = frameOf(main);
  EXPECT_TRUE(qobject_cast<QMainWindow*>(mainFrame));
  ASSERT_TRUE(qobject_cast<QDialog*>(frameOf(sheet)));
  EXPECT_EQ(frameOf(sheet)->parentWidget(), mainFrame);
  // A sheet is made window-modal to its parent even though Show, not ShowModal, put it up.
  EXPECT_EQ(frameOf(sheet)->windowModality(), Qt::WindowModal);  // holds its window, though shown without modality
  EXPECT_EQ(frameOf(drawer)->windowType(), Qt::Tool);
  EXPECT_EQ(frameOf(floating)->windowType(), Qt::Tool);
  // The drawer stands against the main window's right edge, and follows it; so does the sheet.
  EXPECT_EQ(frameOf(drawer)->frameGeometry().left(), mainFrame->frameGeometry().right() + 1);
  // Measured against the content's geometry, so the offset stays the same however large the title
  // bar is.
  const QPoint sheetOffset = frameOf(sheet)->pos() - mainFrame->geometry().topLeft();
  mainFrame->move(mainFrame->pos() + QPoint(40, 30));
  settle();
  EXPECT_EQ(frameOf(sheet)->pos() - mainFrame->geometry().topLeft(), sheetOffset);
  EXPECT_EQ(frameOf(drawer)->frameGeometry().left(), mainFrame->frameGeometry().right() + 1);
  EXPECT_EQ(frameOf(drawer)->frameGeometry().top(), mainFrame->frameGeometry().top());
  // Narrowing the main window moves its right edge, and the drawer must move with it. QRect::right
  // is left+width-1, hence the +1.
  main.SetWidth(260);
  settle();
  EXPECT_EQ(frameOf(drawer)->frameGeometry().left(), mainFrame->frameGeometry().right() + 1);
}

// Regression: the drawer kept the side chosen when it was shown, so a window moved to the screen's
// edge took it off the screen.
TEST_F(WindowPeers, DrawerFollowsItsWindowToTheSideWithRoomInsideTheScreen) {
  auto& main = app.adopt(std::make_unique<Plain<fw::WindowKind::Document>>());
  auto& drawer = app.adopt(std::make_unique<Plain<fw::WindowKind::Drawer>>());
  main.Show();
  QWidget* mainFrame = frameOf(main);
  const QRect room = mainFrame->screen()->availableGeometry();
  // Where the person puts the main window, frame and all.
  auto put = [&](const QRect& at) {
    mainFrame->move(at.topLeft());
    // resize takes the client size, so the frame's decorations are taken off to make the whole
    // frame match `at`.
    mainFrame->resize(at.size() - (mainFrame->frameGeometry().size() - mainFrame->size()));
    settle();
  };
  put({room.right() + 1 - 300, room.top() + 50, 300, 250});
  drawer.Show();
  settle();
  // Measured once; every case below takes the drawer's size to stay the same.
  const QSize d = frameOf(drawer)->frameGeometry().size();
  struct Case {
    const char* what;
    QRect window;
    QPoint drawer;
  };
  // Worked cases: a window touching the right edge leaves no room on the right, so the drawer goes
  // left at right+1-300-d.width. With room on both sides the drawer keeps the side it had. With 10
  // free on the left and 20 on the right, it goes right, pulled in so its right edge meets the
  // screen's. With 20 and 10, it goes left at room.left. Placed low, its top is raised to
  // bottom+1-d.height.
  const Case cases[] = {
      {"shown by the right edge: on the left", {room.right() + 1 - 300, room.top() + 50, 300, 250},
       {room.right() + 1 - 300 - d.width(), room.top() + 50}},
      {"moved to the left edge: on the right", {room.left(), room.top() + 50, 300, 250}, {room.left() + 300, room.top() + 50}},
      {"back to the right edge: on the left", {room.right() + 1 - 300, room.top() + 60, 300, 250},
       {room.right() + 1 - 300 - d.width(), room.top() + 60}},
      {"room on both sides: stays", {room.left() + d.width(), room.top() + 60, 300, 250}, {room.left(), room.top() + 60}},
      {"no room either side: the side with more, inside the screen",
       {room.left() + 10, room.top() + 60, room.width() - 30, 250}, {room.right() + 1 - d.width(), room.top() + 60}},
      {"the same the other way", {room.left() + 20, room.top() + 60, room.width() - 30, 250}, {room.left(), room.top() + 60}},
      {"low on the screen: its bottom stays on it", {room.left(), room.bottom() - 100, 300, 250},
       {room.left() + 300, room.bottom() + 1 - d.height()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put(c.window);
    // Checked first, so a window manager that refused the placement fails here and not as a wrong
    // drawer position.
    ASSERT_EQ(mainFrame->frameGeometry(), c.window);
    EXPECT_EQ(frameOf(drawer)->frameGeometry().topLeft(), c.drawer);
  }
}

// Escape presses Cancel when Cancel is shown and enabled, and OK when Cancel is hidden. When
// Cancel is shown but disabled, it presses nothing, so pressed stays empty.
TEST_F(WindowPeers, EscapeIsOKForANoticeThatShowsOKAlone) {
  app.adopt(std::make_unique<Plain<fw::WindowKind::Document>>()).Show();
  struct Case {
    const char* what;
    bool cancelShown, cancelEnabled;
    std::string pressed;
  } cases[] = {
      {"Cancel shown", true, true, "Cancel"},
      {"Cancel hidden: nothing to cancel", false, true, "OK"},
      {"Cancel shown but off: Escape is no OK", true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh notice for each case, closed at the end of the round, so no case sees another's
    // pressed text.
    auto& notice = app.adopt(std::make_unique<Notice>());
    notice.CancelButton.SetVisible(c.cancelShown);
    notice.CancelButton.SetEnabled(c.cancelEnabled);
    notice.Show();
    settle();
    QTest::keyClick(frameOf(notice), Qt::Key_Escape);
    EXPECT_EQ(notice.pressed, c.pressed);
    app.boundary([&] { notice.Close(); });
    settle();
  }
}

TEST_F(WindowPeers, ShowingTheDrawerLeavesItsWindowInFront) {
  Document& main = app.adopt(std::make_unique<Document>());
  auto& drawer = app.adopt(std::make_unique<Plain<fw::WindowKind::Drawer>>());
  settle();
  drawer.Show();
  settle();
  // Showing the drawer must not take the front from the window it stands on; only the person's
  // click below does.
  EXPECT_EQ(app.frontWindow(), &main);
  QTest::mouseClick(peerOf(drawer).content(), Qt::LeftButton);  // the person's click brings it forward
  EXPECT_EQ(app.frontWindow(), &drawer);
}

TEST_F(WindowPeers, DrawerOutlivesTheMainWindowItStoodOn) {
  Document& main = app.adopt(std::make_unique<Document>());
  auto& drawer = app.adopt(std::make_unique<Plain<fw::WindowKind::Drawer>>());
  drawer.Show();
  app.boundary([&] { main.Close(); });
  // Flushing deferred deletes removes the main window's frame for real before the drawer is
  // checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(drawer.peer(), nullptr);
  EXPECT_NE(frameOf(drawer), nullptr);
  // The drawer's frame still follows the model after its main window is gone.
  drawer.SetTitle("still here");
  EXPECT_EQ(frameOf(drawer)->windowTitle(), "still here");
}

TEST_F(WindowPeers, ClosingTheLastVisibleDocumentQuits) {
  // The driver must be told to quit on the last document; the test turns that on before any window
  // exists.
  driver.setQuitWhenLastDocumentCloses(true);
  Document& first = app.adopt(std::make_unique<Document>());
  Document& second = app.adopt(std::make_unique<Document>());
  app.boundary([&] { first.Close(); });
  settle();
  // Closing one of two documents leaves one open, so the program goes on.
  EXPECT_FALSE(app.quitting());  // another document is still open
  app.boundary([&] { second.Close(); });
  settle();
  EXPECT_TRUE(app.quitting());
}

TEST_F(WindowPeers, TitleAndCursorFollowTheModel) {
  Document& doc = app.adopt(std::make_unique<Document>());
  doc.SetTitle("index.html");
  // Watch maps to Qt's wait cursor, and Default to the arrow.
  doc.SetMouseCursor(fw::Cursor::Watch);
  EXPECT_EQ(frameOf(doc)->windowTitle(), "index.html");
  EXPECT_EQ(frameOf(doc)->cursor().shape(), Qt::WaitCursor);
  doc.SetMouseCursor(fw::Cursor::Default);
  EXPECT_EQ(frameOf(doc)->cursor().shape(), Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------------------------

class Ticking : public fw::Window {
public:
  fw::Timer Tick{this, "Tick"};
  int ticks = 0;
  Ticking() {
    VisibleAtBuild = false;
    // A zero period makes the timer due at once, so one settle fires it.
    Tick.Period = 0;
    Tick.onAction = [this] { ++ticks; };
  }
};

using QtLoop = QtFixture;

TEST_F(QtLoop, PostedEventsAndTimersRunFromTheQtLoop) {
  int ran = 0;
  // Posted closures wait for the Qt loop: ran stays 0 until settle runs it.
  for (int i = 0; i < 3; ++i) app.post([&] { ++ran; });
  Ticking& ticking = app.adopt(std::make_unique<Ticking>());
  ticking.Tick.SetMode(fw::Timer::ModeKind::Single);
  EXPECT_EQ(ran, 0);  // nothing runs inside the code that posted
  settle();
  EXPECT_EQ(ran, 3);
  EXPECT_EQ(ticking.ticks, 1);
  settle();
  // The second settle shows that a Single timer does not re-arm itself.
  EXPECT_EQ(ticking.ticks, 1);  // single: once
}

TEST_F(QtLoop, FilesNamedAtStartOpenOnceTheLoopRuns) {
  // The relative name is resolved against the current folder; the absolute one is kept as given.
  driver.openAtStart({"/site/index.html", "notes.html"});
  // Two rounds of the loop later, after whatever the start posted, the loop ends.
  QMetaObject::invokeMethod(
      qApp, [] { QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection); },
      Qt::QueuedConnection);
  // Nothing opens until app.run starts the loop. The exit queued two rounds deep lets the opens
  // posted at start run first.
  EXPECT_TRUE(app.opened.empty());
  app.run();
  EXPECT_EQ(app.opened, (std::vector<std::string>{"/site/index.html", (std::filesystem::current_path() / "notes.html").string()}));
}

TEST_F(QtLoop, YieldRunsNoHandlerOfTheProgram) {
  int ran = 0;
  int ranDuringYield = -1;
  app.boundary([&] {
    app.post([&] { ++ran; });
    // yield turns the Qt loop without delivering the program's posted handlers, so ran is still 0
    // when read right after it.
    driver.yield();
    ranDuringYield = ran;
  });
  EXPECT_EQ(ranDuringYield, 0);
  settle();
  EXPECT_EQ(ran, 1);  // delivered once the handler is over
}

}  // namespace
}  // namespace desktoptest

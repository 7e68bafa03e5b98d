// The close box the window manager gives a sheet, clicked by a person: it does what Escape does on
// the sheet, and nothing while Escape would do nothing.
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <atomic>
#include <filesystem>
#include <memory>

#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "desktop/FileDialog.h"
#include "library/FileInfo.h"
#include "mainwindow/MainWindow.h"
#include "realinput/RealInput.h"
#include "support/TempFolder.h"

using namespace realinput;
using tessary::MainWindow;
namespace fs = std::filesystem;

namespace {

// Counts the close requests that reach a window from the window manager.
class CloseRequests : public QObject {
public:
  CloseRequests(QWidget* frame, std::shared_ptr<std::atomic<int>> count) : QObject(frame), count_(std::move(count)) {
    frame->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Close) ++*count_;
    return false;
  }

private:
  std::shared_ptr<std::atomic<int>> count_;
};

QWidget* frameOf(fw::Window& window) {
  auto* peer = dynamic_cast<desktop::QtWindowPeer*>(window.peer());
  return peer ? peer->frame() : nullptr;
}

// The sheet is up, has the keys and stands in the window manager's frame.
bool framedAndActive(fw::Window* sheet) {
  QWidget* frame = sheet && sheet->Visible() ? frameOf(*sheet) : nullptr;
  return frame && frame->isActiveWindow() && frame->frameGeometry().top() < frame->geometry().top();
}

// Clicks the close box of the sheet's frame; whether the window manager passed the request on.
bool clickCloseBox(Person& person, fw::Window& sheet) {
  auto requests = std::make_shared<std::atomic<int>>(0);
  const QPoint box = person.gui([&] {
    QWidget* frame = frameOf(sheet);
    new CloseRequests(frame, requests);
    return closeBoxPoint(frame);
  });
  person.click(box);
  return person.waitUntil([&] { return *requests > 0; });
}

template <class W>
bool shown() {
  W* w = liveWindow<W>();
  return w && w->Visible();
}

}  // namespace

// Regression: the close box of the Get Info sheet that records a page just saved closed it, Cancel
// disabled or not, and the page was never recorded; the close box of the save question closed it
// without an answer, and the question came again.
TEST_F(RealInput, ASheetsCloseBoxDoesWhatEscapeDoesAndNothingWhileEscapeWouldNot) {
  // A library that cannot be read, so that a notice with OK alone greets the person.
  temp.write("data/Tessary Library/keep", "x");
  const fs::path page = temp.path() / "site" / "draft.html";
  fs::create_directories(page.parent_path());
  runProgram({}, [&](Person& person) {
    ASSERT_TRUE(person.waitUntil([] { return framedAndActive(liveWindow<tessary::HelpMessage>()); }))
        << "no notice about the library";
    ASSERT_TRUE(clickCloseBox(person, *person.gui([] { return liveWindow<tessary::HelpMessage>(); })));
    ASSERT_TRUE(person.waitUntil([] { return !shown<tessary::HelpMessage>(); })) << "the notice stayed";

    // A new page with an edit.
    person.key("ctrl+n");
    ASSERT_TRUE(person.waitUntil([] { return editor("Head") && editor("Head")->isVisible(); }));
    person.click(person.gui([] { return textPoint(editor("Head"), 0); }));
    person.type("x");
    ASSERT_TRUE(person.waitUntil([] { return liveWindow<MainWindow>()->DataHasChanged; }));
    const std::string head = person.gui([] { return liveWindow<MainWindow>()->Head.Text(); });

    // The save question's close box is its Cancel: the new page is not made and the edit stays.
    person.key("ctrl+n");
    ASSERT_TRUE(person.waitUntil([] { return framedAndActive(liveWindow<tessary::AskDialog>()); }))
        << "no save question";
    ASSERT_TRUE(clickCloseBox(person, *person.gui([] { return liveWindow<tessary::AskDialog>(); })));
    ASSERT_TRUE(person.waitUntil([] { return !shown<tessary::AskDialog>(); })) << "the question stayed or came again";
    EXPECT_TRUE(person.gui([] { return liveWindow<MainWindow>()->DataHasChanged; }));
    EXPECT_EQ(person.gui([] { return liveWindow<MainWindow>()->Head.Text(); }), head);

    // Saved, the new page is recorded through Get Info, whose Cancel is off: its close box does
    // nothing, and Update records the page.
    person.key("ctrl+s");
    ASSERT_TRUE(person.waitUntil([] {
      auto* dialog = qobject_cast<desktop::FileDialog*>(QApplication::activeModalWidget());
      return dialog && dialog->isVisible();
    })) << "no save dialog";
    person.type(page.string());
    person.key("Return");
    ASSERT_TRUE(person.waitUntil([] { return framedAndActive(liveWindow<tessary::FileInfo>()); })) << "no Get Info";
    ASSERT_FALSE(person.gui([] { return liveWindow<tessary::FileInfo>()->CancelBtn.Enabled(); }));
    ASSERT_TRUE(clickCloseBox(person, *person.gui([] { return liveWindow<tessary::FileInfo>(); })));
    person.settle();
    ASSERT_TRUE(person.gui(shown<tessary::FileInfo>)) << "the close box ended Get Info";
    person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::FileInfo>(), "UpdateBtn")); }));
    ASSERT_TRUE(person.waitUntil([] { return !shown<tessary::FileInfo>(); }));
    EXPECT_TRUE(person.gui([&] {
      const fw::ListBox& records = liveWindow<MainWindow>()->LibraryItems;
      for (int row = 0; row < records.ListCount(); ++row)
        if (records.Cell(row, 3) == page.string()) return true;
      return false;
    })) << "the saved page is not recorded";
    EXPECT_TRUE(fs::exists(page));
  });
}

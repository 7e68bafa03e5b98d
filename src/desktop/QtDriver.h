#pragma once
// The driver that shows Tessary to a person: the Qt event loop, real dialogs, and one peer widget
// per model window and control. A QApplication must exist before the driver is made.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "platform/Driver.h"

class QSocketNotifier;
class QWidget;

namespace desktop {

class QtWindowPeer;

// Qt's font families as the person knows them: each family once, by its plain name.
std::vector<std::string> plainFontFamilies(const QStringList& families);

class QtDriver : public QObject, public fw::Driver {
public:
  QtDriver();
  ~QtDriver() override;

  // fw::Driver
  void runEventLoop() override;
  void quitEventLoop() override;
  void runModal(fw::Window& w) override;
  void eventPosted() override;
  void wakeUpAt(std::optional<int64_t> dueMs) override;
  int64_t nowMs() override;
  void attachPeers(fw::Window& w) override;
  fw::Ref<fw::FolderItem> openFileDialog(const std::string& typeNames) override;
  fw::Ref<fw::FolderItem> saveFileDialog(const std::string& typeName, const std::string& defaultName) override;
  fw::Ref<fw::FolderItem> selectFolderDialog(const std::string& prompt, const std::string& actionCaption) override;
  bool pickColor(const std::string& prompt, fw::Color& color) override;
  void msgBox(const std::string& text) override;
  int popUpMenu(const std::vector<std::string>& rows) override;
  bool launch(const std::string& absolutePath, std::string& why) override;
  bool showURL(const std::string& url, std::string& why) override;
  int textHeight(const std::string& text, const std::string& font, int size, int width) override;
  int screenWidth() override;
  int roomForSheet() override;
  int roomForWidth() override;
  int wholeTextWidth(const fw::Control& control) override;
  std::vector<std::string> installedFonts() override;
  bool systemVersion(long& value) override;
  void setCursor(fw::Window& w, fw::Cursor c) override;
  void yield() override;
  bool yieldForPress(fw::PushButton& button) override;
  bool sessionEnding() const override;
  void shellStarted(fw::Shell& shell) override;
  void shellStopped(fw::Shell& shell) override;
  void fatal(const std::string& message) override;

  // Linux has no menu bar without a window, so by default closing the last visible document window
  // quits. Tests of single windows turn it off.
  void setQuitWhenLastDocumentCloses(bool on) { quitWhenLastDocumentCloses_ = on; }

  // Files named on the command line: once the loop runs (after the open steps), each reaches the
  // program as a request to open a document, in order, before those handed over, and as they do.
  // Relative paths count from the current folder.
  void openAtStart(std::vector<std::string> paths) { openAtStart_ = std::move(paths); }
  // Files a later start of the program handed over: the front document window comes forward now,
  // and each file reaches the program as a request to open a document once nothing else is up (no
  // sheet, dialog, question, menu or drag, no long step), never inside another step's modal loop:
  // one after the other, each once the one before has been opened with all its questions, in the
  // order the starts came.
  void handOver(const std::vector<std::string>& paths);

  // From now on SIGTERM and SIGHUP (logout, shutdown) end the program from the event loop, also
  // inside a modal loop: the program keeps what it must (Event_SessionEnding), then the process ends
  // at once, with no question asked and no other handler run. A long step under way (an upload, a
  // picture or page being read) is stopped first, as Escape stops it, and the program ends as soon
  // as the handler that waited for it has returned; nothing more is opened or started meanwhile
  // (the files named at the start or handed over, the desktop's opener). The windows go, with all
  // else the process holds, also when a thread of it is caught in a read that the system does not
  // break off, which keeps the process itself until the read ends.
  void endSessionOnSignals();

  // For tests: the wake-up goes off now, before its time, as a coarse timer of the system may. False
  // when none is set.
  bool wakeUpEarlyForTest();

  // Internal to the binding.
  // The driver of the running application, when it is this one.
  static QtDriver* current();
  // Runs `work` now, or once the current yield is over: a yield point must run no program handler.
  void whenFree(std::function<void()> work);
  bool yielding() const { return yielding_ > 0; }
  // Whether the program runs nothing but its main loop: no modal loop (the program's, a dialog's,
  // a menu's or a drag's), no sheet or modal window up and no long step. Files handed over wait for
  // it, and tests for the end of a step.
  bool atRest() const;
  // Whether a paint of `widget` may call the program's paint handlers now. During a yield it may
  // not: the widget draws without them and is painted again once the yield is over.
  static bool programMayPaint(QWidget* widget);
  const std::vector<QPointer<QtWindowPeer>>& peers() const { return peers_; }
  // The main window (else the first live document window), which sheets come over and drawers sit
  // against; and the front visible document window, which dialogs come over.
  QtWindowPeer* mainPeer() const;
  QtWindowPeer* frontDocumentPeer() const;
  QWidget* dialogParent() const;
  void windowClosed(QtWindowPeer& peer);
  void documentMovedOrResized(QtWindowPeer& peer);

  // The window that had the keys as a notice, message box or sheet came up gets them back once it
  // has gone: left to itself, the window manager would pick a window by its own rules (the main
  // window, passing over the find window, whose keys the person expects to type on). It does not
  // when the step that ended it brought another window forward, nor when the window has gone.
  struct KeysBefore {
    QPointer<QWidget> window;
    uint64_t since = 0;  // the count of windows brought forward before it came up
  };
  // Taken before the notice shows; handed back once it has hidden.
  KeysBefore keysBefore() const;
  void giveKeysBack(const KeysBefore& before);
  // The program showed or activated `window` (also a dialog of Qt's): it, not the window before a
  // notice that closed just before, is the one to have the keys.
  void broughtForward(QWidget* window);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void deliverPosted();
  void wokenUp();
  void releaseAfterYield();
  void openFromOutside();
  // The files named at the start wait for the main window's first paint.
  void waitForFirstPaint();
  void firstPaintDone();
  void endSession();
  void forget(QtWindowPeer* peer);
  // Where a file dialog opens: the program's folder, else the last one used, else home; never the
  // folder the program was started from.
  std::string startFolder() const;
  void remember(const std::string& chosen, bool isFolder);

  QElapsedTimer clock_;
  uint64_t broughtForward_ = 0;
  // The keys of a notice that has gone and whose window does not have them back yet: a notice that
  // comes up meanwhile gives them to that window in turn.
  KeysBefore keysPending_;
  QTimer wakeUp_;  // for the application's earliest timer
  std::vector<QPointer<QtWindowPeer>> peers_;  // in creation order
  std::vector<std::function<void()>> afterYield_;
  std::vector<std::string> openAtStart_;
  // Files from outside (named at start, handed over), waiting to be opened, first come first.
  std::deque<std::string> fromOutside_;
  // Looks again for a moment of rest while files wait.
  QTimer restLook_;
  bool awaitingPaint_ = false;      // the files from outside wait for the main window's first paint
  QPointer<QWidget> firstPaintOf_;  // the main window's content, whose paint they wait for
  static constexpr int kFirstPaintWait = 10000;  // ms
  std::string lastFolder_;  // bytes, as the system has them
  std::map<fw::Shell*, QSocketNotifier*> shellNotifiers_;
  int yielding_ = 0;
  bool postPending_ = false;
  bool loopRunning_ = false;
  bool quitRequested_ = false;
  bool sessionEnding_ = false;
  bool quitWhenLastDocumentCloses_ = true;
};

}  // namespace desktop

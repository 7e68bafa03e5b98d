#include "desktop/QtDriver.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QSocketNotifier>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "desktop/FileDialog.h"
#include "desktop/MenuBarPeer.h"
#include "desktop/PictureReader.h"
#include "desktop/QtControlPeer.h"
#include "desktop/QtWindowPeer.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/FileTypes.h"
#include "platform/PictureDecoding.h"
#include "platform/Shell.h"
#include "platform/Strings.h"
#include "platform/Threads.h"
#include "platform/Window.h"

namespace desktop {

namespace {

// "Pages (*.html *.htm *.HTML *.HTM)" for the declared types of these names; empty: every file.
QString nameFilter(const std::string& typeNames) {
  QStringList patterns;
  for (const std::string& name : fw::Split(typeNames, ";"))
    for (const fw::FileType& type : fw::FileTypes::all())
      if (fw::textEquals(type.Name, name))
        for (const std::string& extension : fw::Split(type.Extensions, ";"))
          if (!extension.empty()) {
            const QString ext = QString::fromStdString(extension);
            patterns << QLatin1Char('*') + ext.toLower() << QLatin1Char('*') + ext.toUpper();
          }
  patterns.removeDuplicates();
  if (patterns.isEmpty()) return {};
  return QString::fromStdString(typeNames).replace(QLatin1Char(';'), QLatin1String(", ")) + QLatin1String(" (") +
         patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

fw::Ref<fw::FolderItem> itemFor(const std::string& path) {
  if (path.empty()) return {};
  return fw::Ref<fw::FolderItem>::make(std::filesystem::path(path));
}

bool isProgramWindow(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  return widget && widget->window() && widget->window()->property("tessaryWindow").toBool();
}

// When a window was last brought forward, in the driver's count.
constexpr char kBroughtForward[] = "tessaryBroughtForward";

// A dialog of Qt's run in its own loop: the window before it has the keys back once it has gone.
class KeysGoBack {
public:
  explicit KeysGoBack(QtDriver& driver) : driver_(driver), before_(driver.keysBefore()) {}
  ~KeysGoBack() { driver_.giveKeysBack(before_); }
  KeysGoBack(const KeysGoBack&) = delete;
  KeysGoBack& operator=(const KeysGoBack&) = delete;

private:
  QtDriver& driver_;
  QtDriver::KeysBefore before_;
};

}  // namespace

QtDriver::QtDriver() {
  clock_.start();
  // Qt lets a timer of seconds go off up to 5% early (a coarse timer), and half a second early
  // from 20 s: a precise one keeps a limit of 30 s from waking at 29.5 s.
  wakeUp_.setTimerType(Qt::PreciseTimer);
  wakeUp_.setSingleShot(true);
  connect(&wakeUp_, &QTimer::timeout, this, [this] { wokenUp(); });
  restLook_.setSingleShot(true);
  connect(&restLook_, &QTimer::timeout, this, [this] { openFromOutside(); });
  fw::setPictureReader(&QtPictureReader::instance());
  // An error of a thread's work that nobody waited for is told from the loop, as a posted event is.
  fw::setThreadFailureWake([this] { QMetaObject::invokeMethod(this, [this] { eventPosted(); }, Qt::QueuedConnection); });
  // The model decides when the program ends (Quit, or the last document window closing).
  QApplication::setQuitOnLastWindowClosed(false);
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  qApp->installEventFilter(this);
}

QtDriver::~QtDriver() {
  fw::setThreadFailureWake(nullptr);
  if (qApp) qApp->removeEventFilter(this);
  // Whatever windows are left belong to a model that is going or gone: no widget may call it now.
  for (const auto& peer : peers_)
    if (peer) {
      peer->abandon();
      delete peer->frame();
    }
  peers_.clear();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void QtDriver::runEventLoop() {
  if (quitRequested_) return;
  // Before whatever later starts handed over meanwhile.
  fromOutside_.insert(fromOutside_.begin(), openAtStart_.begin(), openAtStart_.end());
  openAtStart_.clear();
  waitForFirstPaint();
  if (!fromOutside_.empty()) restLook_.start(0);
  loopRunning_ = true;
  QApplication::exec();
  loopRunning_ = false;
}

bool QtDriver::atRest() const {
  // Every modal loop of Qt's (a dialog's, a menu's, a drag's) and of the program's is a loop of its
  // own; a long step runs none, but yields; a sheet of the program's may be up without a loop.
  return yielding_ == 0 && QThread::currentThread()->loopLevel() <= 1 && !QApplication::activeModalWidget() &&
         !QApplication::activePopupWidget() && !(fw::Application::current() && fw::Application::current()->modalWindow());
}

// How often files handed over look again whether the program is at rest.
constexpr int kRestLookMs = 50;

void QtDriver::openFromOutside() {
  if (awaitingPaint_) return;  // the first paint looks again
  while (!fromOutside_.empty()) {
    // The program ends as soon as the handler under way has returned: nothing more is opened.
    if (sessionEnding()) return;
    fw::Application* app = fw::Application::current();
    if (!app) return;
    // A sheet, a question or a step is up: the file waits until it is over. A poll, since a loop of
    // Qt's ends without telling anyone.
    if (!atRest()) {
      // Its time given each look: a look started at once (start(0)) keeps 0 as the timer's own.
      restLook_.start(kRestLookMs);
      return;
    }
    const std::string path = fromOutside_.front();
    fromOutside_.pop_front();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) continue;
    // Opened now, from the main loop, with whatever questions it asks; the next waits until then.
    app->userOpenDocument(fw::Ref<fw::FolderItem>::make(absolute));
    app->processEvents();
  }
  // Each file named at the start has been opened (a read of a picture takes over the decode started
  // for it early): what none took over ends.
  fw::dropEarlyPictures();
}

void QtDriver::waitForFirstPaint() {
  QtWindowPeer* main = mainPeer();
  if (fromOutside_.empty() || !main || !main->frame()->isVisible()) return;
  // Pictures decoded early hold the loop no longer than a glance: their viewers need not wait.
  if (std::all_of(fromOutside_.begin(), fromOutside_.end(), [](const std::string& f) { return fw::decodingEarly(f); }))
    return;
  // An opening holds the loop for as long as the page takes to read and show, a second or more for
  // a large one, and a window the window system has shown but the program has not yet painted shows
  // only its background all that while: the files named at the start wait for the main window's
  // first paint, which the window system asks for once the window is on the screen. A window that
  // is never asked to paint (kept off the screen) does not hold them for long.
  awaitingPaint_ = true;
  firstPaintOf_ = main->content();
  QTimer::singleShot(kFirstPaintWait, this, [this] { firstPaintDone(); });
}

void QtDriver::firstPaintDone() {
  if (!awaitingPaint_) return;
  awaitingPaint_ = false;
  firstPaintOf_ = nullptr;
  // What was painted reaches the screen before the loop is held.
  QGuiApplication::sync();
  if (!fromOutside_.empty() && !restLook_.isActive()) restLook_.start(0);
}

void QtDriver::handOver(const std::vector<std::string>& paths) {
  fromOutside_.insert(fromOutside_.end(), paths.begin(), paths.end());
  if (!fromOutside_.empty() && !restLook_.isActive()) restLook_.start(0);
  if (QtWindowPeer* front = frontDocumentPeer()) {
    QWidget* frame = front->frame();
    if (frame->isMinimized()) frame->showNormal();
    frame->raise();
    frame->activateWindow();
    broughtForward(frame);
  }
}

namespace {

// The signal handler only writes the signal's number here, for the loop to read, and notes that it
// came, for what looks before the loop has read it.
int sessionPipe[2] = {-1, -1};
volatile sig_atomic_t sessionSignalled = 0;

void onSessionSignal(int signal) {
  const int saved = errno;
  sessionSignalled = 1;
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(sessionPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void QtDriver::endSessionOnSignals() {
  if (sessionPipe[0] >= 0) return;
  if (::pipe2(sessionPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::cerr << "Tessary: a logout will not keep the library: " << std::strerror(errno) << std::endl;
    return;
  }
  auto* notifier = new QSocketNotifier(sessionPipe[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    while (::read(sessionPipe[0], bytes, sizeof bytes) > 0) {
    }
    // Never inside a yield: the handler that yielded is still running. A long step that yields
    // now stops at its next look, as if the person had stopped it, and the handler returns.
    sessionEnding_ = true;
    whenFree([this] { endSession(); });
  });
  struct sigaction action = {};
  action.sa_handler = onSessionSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool QtDriver::sessionEnding() const { return sessionEnding_ || sessionSignalled; }

void QtDriver::endSession() {
  // Every child ends with the program, as at Quit: now, before anything that could take a while.
  fw::stopAllPrograms();
  if (fw::Application* app = fw::Application::current())
    if (const std::string error = app->userEndSession(); !error.empty()) std::cerr << "Tessary: " << error << std::endl;
  // Modal loops cannot be unwound without running the handlers that wait in them, which could ask
  // questions or save the page: the process ends here.
  std::cerr.flush();
  // A thread caught in a read that the system does not break off (a network folder whose server
  // has gone) cannot be killed, not even by SIGKILL, and the process is not over before that read
  // ends: what it holds open would stay open as long, the X connection with its windows on the
  // screen, the claim on the data folder. All of it is let go of now, and the process ends without
  // waiting for its threads; on a kernel without close_range (before Linux 5.9), one by one.
  if (::close_range(3, ~0U, 0) != 0)
    for (long fd = 3, most = ::sysconf(_SC_OPEN_MAX); fd < most; ++fd) ::close(static_cast<int>(fd));
  std::_Exit(0);
}

void QtDriver::quitEventLoop() {
  quitRequested_ = true;
  // Only a running loop may be told to end: Qt would refuse every later loop, modal ones included.
  if (loopRunning_) QCoreApplication::exit(0);
}

void QtDriver::runModal(fw::Window& w) {
  auto* peer = dynamic_cast<QtWindowPeer*>(w.peer());
  if (!peer || w.isClosed() || !w.Visible()) return;
  QEventLoop loop;
  QPointer<QtWindowPeer> guard(peer);
  peer->addModalLoop(&loop);
  // The window may be gone when the loop ends (closed by a button); `w` is not touched again.
  loop.exec(QEventLoop::DialogExec);
  if (guard) guard->removeModalLoop(&loop);
}

void QtDriver::eventPosted() {
  if (postPending_) return;
  postPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        postPending_ = false;
        whenFree([this] { deliverPosted(); });
      },
      Qt::QueuedConnection);
}

void QtDriver::deliverPosted() {
  if (fw::Application* app = fw::Application::current()) app->processEvents();
}

void QtDriver::wakeUpAt(std::optional<int64_t> dueMs) {
  if (!dueMs) {
    wakeUp_.stop();
    return;
  }
  const int64_t wait = std::max<int64_t>(0, *dueMs - nowMs());
  wakeUp_.start(static_cast<int>(std::min<int64_t>(wait, INT32_MAX)));
}

void QtDriver::wokenUp() {
  whenFree([] {
    if (fw::Application* app = fw::Application::current()) {
      // It sets the next wake-up, also when this one came too early for any timer.
      app->runDueTimers();
      app->processEvents();
    }
  });
}

bool QtDriver::wakeUpEarlyForTest() {
  if (!wakeUp_.isActive()) return false;
  wakeUp_.stop();
  wokenUp();
  return true;
}

int64_t QtDriver::nowMs() { return clock_.elapsed(); }

void QtDriver::whenFree(std::function<void()> work) {
  if (yielding_ > 0)
    afterYield_.push_back(std::move(work));
  else
    work();
}

QtDriver* QtDriver::current() {
  fw::Application* app = fw::Application::current();
  return app ? dynamic_cast<QtDriver*>(&app->driver()) : nullptr;
}

bool QtDriver::programMayPaint(QWidget* widget) {
  QtDriver* qt = current();
  if (!qt || !qt->yielding()) return true;
  QPointer<QWidget> later(widget);
  qt->whenFree([later] {
    if (later) later->update();
  });
  return false;
}

void QtDriver::yield() {
  ++yielding_;
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  --yielding_;
  releaseAfterYield();
}

void QtDriver::releaseAfterYield() {
  if (yielding_ > 0 || afterYield_.empty()) return;
  // The program is still inside its handler: what waited runs from the loop, after it.
  std::vector<std::function<void()>> waiting;
  waiting.swap(afterYield_);
  for (auto& work : waiting) QMetaObject::invokeMethod(this, [this, work] { whenFree(work); }, Qt::QueuedConnection);
}

void QtDriver::shellStarted(fw::Shell& shell) {
  shellStopped(shell);
  auto* notifier = new QSocketNotifier(shell.outputDescriptor(), QSocketNotifier::Read, this);
  // Reading runs no handler of the program: the output reaches it as a posted event, which waits
  // for the end of a yield like every other.
  connect(notifier, &QSocketNotifier::activated, this, [&shell] { shell.readReady(); });
  shellNotifiers_[&shell] = notifier;
}

void QtDriver::shellStopped(fw::Shell& shell) {
  auto it = shellNotifiers_.find(&shell);
  if (it == shellNotifiers_.end()) return;
  it->second->setEnabled(false);
  it->second->deleteLater();
  shellNotifiers_.erase(it);
}

namespace {

// While a long step runs, input reaches only the one button that stops it, and the button is not
// pushed through the program: the step asks whether it was. The close box of the window that holds
// the button (and the window manager's Alt+F4) is that window's Escape, and stops the step too; the
// close boxes of the other windows do nothing until the step is over.
class PressFilter : public QObject {
public:
  explicit PressFilter(QWidget* button) : button_(button) {}
  bool pressed = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close: {
        // The window system's request reaches the window first, then its widget, which decides.
        auto* window = qobject_cast<QWidget*>(watched);
        if (!event->spontaneous() || !window || !window->isWindow()) return false;
        if (button_ && window == button_->window() && window->isVisible()) pressed = true;
        event->ignore();
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        // The window system's click reaches the window first, which hands it on to the widget
        // under the pointer: only there is it known whether it is meant for the button.
        if (qobject_cast<QWindow*>(watched)) return false;
        // A click is a release over the button that was pressed.
        if (event->type() == QEvent::MouseButtonRelease && button_ && watched == button_ && button_->isEnabled() &&
            button_->isVisible() && button_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
          pressed = true;
        return true;
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) pressed = true;
        return true;
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::ContextMenu:
      case QEvent::Drop:
      case QEvent::DragEnter:
      case QEvent::DragMove:
        return true;
      default:
        return false;
    }
  }

private:
  QPointer<QWidget> button_;
};

}  // namespace

bool QtDriver::yieldForPress(fw::PushButton& button) {
  auto* peer = dynamic_cast<QtControlPeer*>(button.peer());
  PressFilter filter(peer ? peer->widget() : nullptr);
  qApp->installEventFilter(&filter);
  ++yielding_;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  --yielding_;
  qApp->removeEventFilter(&filter);
  releaseAfterYield();
  return filter.pressed || sessionEnding();
}

void QtDriver::attachPeers(fw::Window& w) {
  if (w.peer()) return;
  peers_.emplace_back(QtWindowPeer::create(*this, w));
}

QtWindowPeer* QtDriver::mainPeer() const {
  QtWindowPeer* firstDocument = nullptr;
  for (const auto& p : peers_)
    if (p && p->model() && p->kind() == fw::WindowKind::Document) {
      if (p->model()->IsMainWindow) return p;
      if (!firstDocument) firstDocument = p;
    }
  return firstDocument;
}

QtWindowPeer* QtDriver::frontDocumentPeer() const {
  fw::Application* app = fw::Application::current();
  if (!app) return nullptr;
  for (fw::Window* w : app->windows())
    if (w->Kind == fw::WindowKind::Document && w->Visible() && !w->isClosed())
      if (auto* p = dynamic_cast<QtWindowPeer*>(w->peer())) return p;
  return nullptr;
}

std::string QtDriver::startFolder() const {
  std::error_code error;
  if (fw::Application* app = fw::Application::current())
    if (const std::filesystem::path folder = app->dialogFolder(); folder.is_absolute() && std::filesystem::is_directory(folder, error))
      return folder.string();
  if (!lastFolder_.empty() && std::filesystem::is_directory(lastFolder_, error)) return lastFolder_;
  return QDir::homePath().toStdString();
}

void QtDriver::remember(const std::string& chosen, bool isFolder) {
  lastFolder_ = isFolder ? chosen : std::filesystem::path(chosen).parent_path().string();
}

QWidget* QtDriver::dialogParent() const {
  if (QWidget* active = QApplication::activeWindow()) return active;
  QtWindowPeer* front = frontDocumentPeer();
  return front ? front->frame() : nullptr;
}

void QtDriver::forget(QtWindowPeer* peer) {
  std::erase_if(peers_, [peer](const QPointer<QtWindowPeer>& p) { return !p || p == peer; });
}

void QtDriver::windowClosed(QtWindowPeer& peer) {
  forget(&peer);
  if (peer.kind() != fw::WindowKind::Document || !quitWhenLastDocumentCloses_) return;
  for (const auto& p : peers_)
    if (p && p->model() && p->kind() == fw::WindowKind::Document && p->model()->Visible()) return;
  // Linux has no menu bar without a window: with the last document window gone, the program ends
  // as if Quit were chosen. From the loop, once the close has run its course.
  QMetaObject::invokeMethod(
      this,
      [this] {
        whenFree([] {
          fw::Application* app = fw::Application::current();
          if (app && !app->quitting()) app->boundary([app] { app->Quit(); });
        });
      },
      Qt::QueuedConnection);
}

QtDriver::KeysBefore QtDriver::keysBefore() const {
  QWidget* active = QApplication::activeWindow();
  if (active && active->isVisible() && isProgramWindow(active)) return {active, broughtForward_};
  // The notice that had the keys has just gone (one question after another), or a dialog of Qt's
  // has them: the keys go back where that one's go.
  if (keysPending_.window) return {keysPending_.window, broughtForward_};
  return {nullptr, broughtForward_};
}

void QtDriver::giveKeysBack(const KeysBefore& before) {
  if (!before.window) return;
  keysPending_ = before;
  // Once the step that ended the notice is over: it may yet open or activate another window.
  QMetaObject::invokeMethod(
      this,
      [this, before] {
        whenFree([this, before] {
          if (keysPending_.window == before.window && keysPending_.since == before.since) keysPending_ = {};
          QWidget* window = before.window;
          if (!window || !window->isVisible() || window->isMinimized()) return;
          for (QWidget* other : QApplication::topLevelWidgets())
            if (other != window && other->isVisible() && other->property(kBroughtForward).toULongLong() > before.since)
              return;
          window->activateWindow();
        });
      },
      Qt::QueuedConnection);
}

void QtDriver::broughtForward(QWidget* window) {
  // Menus and tips come and go over a window without taking its keys; a drawer shows beside its
  // window and leaves the keys there.
  if (!window || !window->isWindow() || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip ||
      window->testAttribute(Qt::WA_ShowWithoutActivating))
    return;
  window->setProperty(kBroughtForward, QVariant::fromValue<qulonglong>(++broughtForward_));
}

void QtDriver::documentMovedOrResized(QtWindowPeer& peer) {
  // Drawers and sheets stay attached to their window. The window manager may place a window only
  // after a sheet has come down from it (a question asked while the program starts).
  for (const auto& p : peers_) {
    if (!p || !p->frame()->isVisible()) continue;
    if (p->kind() == fw::WindowKind::Drawer && p->drawerParent() == &peer) p->placeDrawer();
    if (p->kind() == fw::WindowKind::Sheet && p->frame()->parentWidget() == peer.frame()) p->placeSheet();
  }
}

bool QtDriver::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      // The main window paints whole in this pass: the files named at the start open after it.
      if (awaitingPaint_ && watched == firstPaintOf_)
        QMetaObject::invokeMethod(this, [this] { firstPaintDone(); }, Qt::QueuedConnection);
      break;
    case QEvent::Show:
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow()) broughtForward(widget);
      break;
    case QEvent::Move:
    case QEvent::Resize:
      for (const auto& p : peers_)
        if (p && p->frame() == watched) {
          if (p->kind() == fw::WindowKind::Drawer) p->drawerFrameChanged();
          documentMovedOrResized(*p);
        }
      break;
    case QEvent::MouseButtonPress:
      // A click in a drawer brings it forward before the click itself is handled.
      if (auto* widget = qobject_cast<QWidget*>(watched))
        for (const auto& p : peers_)
          if (p && p->kind() == fw::WindowKind::Drawer && p->frame() == widget->window()) p->frameActivated(true);
      break;
    case QEvent::KeyPress: {
      // Menu shortcuts win over a text field's own keys, in every window of the program.
      fw::Application* app = fw::Application::current();
      if (!app || yielding() || !isProgramWindow(watched)) break;
      const std::string shortcut = modelShortcut(*static_cast<QKeyEvent*>(event));
      if (shortcut.empty()) break;
      const fw::MenuItem* item = app->menuItemForShortcut(shortcut);
      if (!item) break;
      if (chooseMenuCommand(item->Name)) return true;
      // Cut, Copy and Paste that the program leaves alone are the text field's to do.
      return !isStandardEditShortcut(shortcut);
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// --------------------------------------------------------------------------------------------
// Dialogs.

fw::Ref<fw::FolderItem> QtDriver::openFileDialog(const std::string& typeNames) {
  KeysGoBack keys(*this);
  FileDialog dialog(dialogParent(), FileDialog::Mode::Open, QObject::tr("Open"), startFolder(), typeNames,
                    nameFilter(typeNames));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedPath().empty()) return {};
  const std::string path = dialog.selectedPath();
  remember(path, false);
  // Only the listed types may be chosen, whatever name was typed into the dialog.
  if (!typeNames.empty() && !fw::FileTypes::nameMatchesTypes(path, typeNames)) return {};
  return itemFor(path);
}

fw::Ref<fw::FolderItem> QtDriver::saveFileDialog(const std::string& typeName, const std::string& defaultName) {
  KeysGoBack keys(*this);
  FileDialog dialog(dialogParent(), FileDialog::Mode::Save, QObject::tr("Save"), startFolder(), typeName,
                    nameFilter(typeName));
  dialog.selectFile(QString::fromStdString(defaultName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedPath().empty()) return {};
  const std::string path = dialog.selectedPath();
  remember(path, false);
  return itemFor(path);
}

fw::Ref<fw::FolderItem> QtDriver::selectFolderDialog(const std::string& prompt, const std::string& actionCaption) {
  KeysGoBack keys(*this);
  FileDialog dialog(dialogParent(), FileDialog::Mode::Folder,
                    prompt.empty() ? QObject::tr("Select Folder") : QString::fromStdString(prompt), startFolder());
  if (!actionCaption.empty()) dialog.setAcceptCaption(QString::fromStdString(actionCaption));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedPath().empty()) return {};
  remember(dialog.selectedPath(), true);
  return itemFor(dialog.selectedPath());
}

bool QtDriver::pickColor(const std::string& prompt, fw::Color& color) {
  KeysGoBack keys(*this);
  const QColor chosen = QColorDialog::getColor(QColor(color.r, color.g, color.b), dialogParent(), QString::fromStdString(prompt));
  if (!chosen.isValid()) return false;
  color = fw::RGB(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

void QtDriver::msgBox(const std::string& text) {
  KeysGoBack keys(*this);
  QMessageBox box(dialogParent());
  box.setWindowTitle(QCoreApplication::applicationName());
  box.setTextFormat(Qt::PlainText);
  // Never past the screen, whatever the text holds: the box is at most half the screen wide (Qt's
  // rule, kept by breaking the words that are wider), and its title, its OK and its margins take
  // less than 200 pixels of the height.
  box.setText(noticeText(shownEnds(text), box));
  box.setStandardButtons(QMessageBox::Ok);
  // Qt sizes a short notice to its text and leaves the title too little room beside the window
  // manager's buttons: "Tessary" came out as "T... y". A row of its own holds the box open.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(titledWidth(box.windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  box.exec();
}

int QtDriver::popUpMenu(const std::vector<std::string>& rows) {
  QMenu menu;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    if (rows[i] == "-")
      menu.addSeparator();
    else
      menu.addAction(captionText(rows[i]))->setData(i);
  }
  QAction* chosen = menu.exec(QCursor::pos());
  return chosen ? chosen->data().toInt() : -1;
}

// --------------------------------------------------------------------------------------------
// The desktop.

namespace {

// Why the desktop's opener, ended with this status (waitpid's), could not open what it was given;
// empty when it did.
std::string openerFailure(int status) {
  switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
    case 0: return {};
    case 2: return "It is not there.";
    case 3: return "No program to open it with was found.";
    case 4: return "The program that opens it failed.";
    default: return "The desktop could not open it.";
  }
}

// Hands a file or a web address to the desktop's opener, as an argument, never through a shell.
// The opener ends at once when nothing can open it (no web browser installed, say); one still
// running after a moment has started something (without a desktop of its own it runs the browser
// in the foreground) and is left to run while the program does; should it fail after all, the
// application hears of it then. It is a child like any other: the program's end stops it (what it
// started runs on).
// The target goes as its bytes: a file's name need not be UTF-8.
bool openWithDesktop(const std::string& target, std::string& why) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    why = "The desktop's opener (xdg-open) is not installed.";
    return false;
  }
  // Once the session ends nothing more is started: the program ends as soon as the handler under
  // way has returned, with nothing to tell.
  if (QtDriver* qt = QtDriver::current(); qt && qt->sessionEnding()) return true;
  // What it prints is for a terminal; the person is told in a notice. It runs in the person's own
  // environment, proxies and all, as from their shell.
  int error = 0;
  const pid_t pid = fw::spawnProgram({opener.toStdString(), target}, -1, -1, -1, error, -1,
                                     fw::ProgramEnvironment::Inherited);
  if (pid < 0) {
    why = "The desktop's opener (xdg-open) could not be started.";
    return false;
  }
  // The session's end is not waited out: the program ends at once.
  int status = 0;
  if (fw::waitForProgram(pid, 1500, &status, nullptr, sessionPipe[0])) {
    why = openerFailure(status);
    return why.empty();
  }
  // Counted as opened for now; a failure it reports later is told as an event of its own.
  const std::string told = target;
  const auto ended = [pid, told] {
    int late = 0;
    if (!fw::reapProgram(pid, false, &late)) return false;
    if (const std::string failure = openerFailure(late); !failure.empty())
      if (fw::Application* app = fw::Application::current()) app->userOpenFailed(told, failure);
    return true;
  };
  // Readable once it has ended; on a kernel without such descriptors it is looked at now and then.
  if (const int end = fw::processEndDescriptor(pid); end >= 0) {
    auto* watch = new QSocketNotifier(end, QSocketNotifier::Read);
    QObject::connect(watch, &QSocketNotifier::activated, watch, [watch, end, ended] {
      watch->setEnabled(false);
      ended();
      ::close(end);
      watch->deleteLater();
    });
  } else {
    auto* look = new QTimer;
    QObject::connect(look, &QTimer::timeout, look, [look, ended] {
      if (!ended()) return;
      look->stop();
      look->deleteLater();
    });
    look->start(250);
  }
  return true;
}

}  // namespace

bool QtDriver::launch(const std::string& absolutePath, std::string& why) {
  if (absolutePath.empty() || !std::filesystem::path(absolutePath).is_absolute()) {
    why = "Only a file named by its whole path can be opened.";
    return false;
  }
  return openWithDesktop(absolutePath, why);
}

bool QtDriver::showURL(const std::string& url, std::string& why) {
  QUrl u(QString::fromStdString(url), QUrl::TolerantMode);
  if (u.scheme().isEmpty()) u = QUrl::fromUserInput(QString::fromStdString(url));
  if (!u.isValid()) {
    why = "It is no web address.";
    return false;
  }
  return openWithDesktop(u.toString(QUrl::FullyEncoded).toStdString(), why);
}

int QtDriver::textHeight(const std::string& text, const std::string& font, int size, int width) {
  // As a word-wrapped label lays its plain text out, its long words broken.
  const QFont shownIn = fontFor(font, size);
  const QFontMetrics metrics(shownIn);
  const QRect bounds(0, 0, std::max(width, 1), 1 << 20);
  const QString shown = brokenWords(shownEnds(text), shownIn, width);
  return metrics.boundingRect(bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown).height();
}

int QtDriver::screenWidth() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 1024;
}

namespace {
// The room a window has on the main window's screen, less a frame like the main window's: windows
// and sheets share that screen and have such frames. -1 by -1 without a screen.
QSize roomOnMainScreen(QtWindowPeer* main) {
  QScreen* screen = main ? main->frame()->screen() : QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QMargins frame = main ? main->decoration() : QMargins();
  return screen->availableGeometry().size().shrunkBy(frame);
}
}  // namespace

int QtDriver::roomForSheet() {
  return roomOnMainScreen(mainPeer()).height();
}

int QtDriver::roomForWidth() {
  return roomOnMainScreen(mainPeer()).width();
}

int QtDriver::wholeTextWidth(const fw::Control& control) {
  auto* peer = dynamic_cast<QtControlPeer*>(control.peer());
  return peer ? peer->wholeTextWidth() : -1;
}

std::vector<std::string> plainFontFamilies(const QStringList& families) {
  std::vector<std::string> fonts;
  for (QString family : families) {
    // Qt names a family that several foundries make "Helvetica [Adobe]": the person knows it by
    // its name alone, and a font set by that name is found whoever made it.
    if (const qsizetype bracket = family.indexOf(QLatin1String(" [")); bracket > 0 && family.endsWith(QLatin1Char(']')))
      family.truncate(bracket);
    std::string name = family.toStdString();
    if (std::find(fonts.begin(), fonts.end(), name) == fonts.end()) fonts.push_back(std::move(name));
  }
  return fonts;
}

std::vector<std::string> QtDriver::installedFonts() { return plainFontFamilies(QFontDatabase::families()); }

bool QtDriver::systemVersion(long& value) {
  value = 0x1000;  // "version 10 or later": every check the program makes passes
  return true;
}

void QtDriver::setCursor(fw::Window&, fw::Cursor) {
  // The window's peer shows it (WindowProp::Cursor); flushing events here could run program
  // handlers inside the one that asked.
}

void QtDriver::fatal(const std::string& message) {
  std::cerr << "Tessary: " << message << std::endl;
  // Without a screen no one could press OK.
  const QString platform = QGuiApplication::platformName();
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) && platform != QLatin1String("offscreen") &&
      platform != QLatin1String("minimal"))
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), QString::fromStdString(message));
}

}  // namespace desktop

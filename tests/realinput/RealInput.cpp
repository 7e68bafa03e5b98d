#include "realinput/RealInput.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "app/WaitMessage.h"
#include "desktop/OneCopy.h"
#include "desktop/QtDriver.h"
#include "desktop/QtWindowPeer.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/FolderItem.h"
#include "support/ChildProcess.h"
#include "support/LoopWatch.h"

namespace realinput {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// ---- Other programs

Child::Child(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& environment,
             bool capture, bool quiet, bool input)
    : name_(argv.empty() ? std::string() : argv.front()) {
  std::vector<std::string> env;
  for (const std::string& entry : testsupport::currentEnvironment()) {
    bool replaced = false;
    for (const auto& [key, value] : environment) replaced = replaced || entry.rfind(key + "=", 0) == 0;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [key, value] : environment) env.push_back(key + "=" + value);

  std::vector<testsupport::ChildDescriptor> descriptors;
  int pipeFds[2] = {-1, -1};
  if (capture) {
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
      ADD_FAILURE() << name_ << ": no pipe: " << std::strerror(errno);
      return;
    }
    descriptors.push_back(testsupport::ChildDescriptor::copyOf(1, pipeFds[1]));
  } else {
    // Never the test's own output: ctest waits for every holder of it to close it.
    descriptors.push_back(testsupport::ChildDescriptor::file(1, "/dev/null", O_WRONLY));
  }
  if (quiet) descriptors.push_back(testsupport::ChildDescriptor::file(2, "/dev/null", O_WRONLY));
  int inputFds[2] = {-1, -1};
  if (input && pipe2(inputFds, O_CLOEXEC) == 0)
    descriptors.push_back(testsupport::ChildDescriptor::copyOf(0, inputFds[0]));
  else
    descriptors.push_back(testsupport::ChildDescriptor::file(0, "/dev/null", O_RDONLY));
  int error = 0;
  const pid_t pid = testsupport::startChild(argv, env, descriptors, error);
  if (capture) {
    close(pipeFds[1]);
    out_ = pipeFds[0];
  }
  if (inputFds[0] >= 0) {
    close(inputFds[0]);
    in_ = inputFds[1];
  }
  if (pid < 0) {
    ADD_FAILURE() << name_ << " did not start: " << std::strerror(error)
                  << " (scripts/setup.sh installs what the tests need)";
    return;
  }
  pid_ = pid;
}

Child::~Child() {
  closeInput();
  if (running()) terminate();
  if (out_ >= 0) close(out_);
}

void Child::closeInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool Child::running() {
  if (pid_ <= 0 || ended_) return false;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  ended_ = true;
  waitStatus_ = status;
  status_ = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return false;
}

std::string Child::howItEnded() {
  if (running() || !ended_) return {};
  if (WIFSIGNALED(waitStatus_)) return "signal " + std::to_string(WTERMSIG(waitStatus_));
  return "exit code " + std::to_string(WEXITSTATUS(waitStatus_));
}

int Child::wait() {
  const auto deadline = Clock::now() + kDeadline;
  while (running()) {
    if (Clock::now() > deadline) return -1;
    // Polled: a child's end wakes nothing a test thread could wait on.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

int Child::terminate() {
  if (running()) kill(pid_, SIGTERM);
  const int status = wait();
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
  }
  return status;
}

std::string Child::readLine(std::chrono::milliseconds within) {
  const auto deadline = Clock::now() + within;
  for (;;) {
    if (const size_t end = buffered_.find('\n'); end != std::string::npos) {
      std::string line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return line;
    }
    if (out_ < 0) return {};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {};
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(out_);
      out_ = -1;
      std::string rest;
      rest.swap(buffered_);
      return rest;
    }
    buffered_.append(chunk, static_cast<size_t>(n));
  }
}

std::string Child::readAll() {
  std::string all;
  all.swap(buffered_);
  const auto deadline = Clock::now() + kDeadline;
  while (out_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(out_);
      out_ = -1;
      break;
    }
    all.append(chunk, static_cast<size_t>(n));
  }
  return all;
}

std::string runToEnd(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& environment) {
  Child child(argv, environment, true);
  if (!child.started()) return {};
  const std::string out = child.readAll();
  const int status = child.wait();
  std::string command;
  for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
  EXPECT_EQ(status, 0) << command << " failed";
  return out;
}

// ---- The display: Xvfb and openbox, once for the test program

namespace {

std::string screensFolder() { return (fs::current_path() / "realinput-screens").string(); }

std::string testName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : "realinput";
}

// The display and the temp folder of a test that started itself again apart (startApart).
constexpr char kDisplayGiven[] = "TESSARY_REALINPUT_DISPLAY";
constexpr char kFolderGiven[] = "TESSARY_REALINPUT_FOLDER";

class Display {
public:
  // Started by the first test that needs it, ended by the environment below before the process ends.
  static Display& get() {
    if (!started) started = new Display;
    return *started;
  }
  static inline Display* started = nullptr;
  const std::string& name() const { return name_; }

  // The program's Qt ends first: it must not see its X server go.
  void end() {
    if (qApp) delete qApp;
    if (wm_) {
      EXPECT_TRUE(wm_->running()) << "openbox ended by itself: " << wm_->howItEnded() << "; its log:\n" << wmLog();
      wm_->terminate();
    }
    if (server_) {
      EXPECT_TRUE(server_->running()) << "Xvfb ended by itself";
      EXPECT_EQ(server_->terminate(), 0) << "Xvfb";
    }
    std::error_code ignored;
    if (!runtime_.empty()) fs::remove_all(runtime_, ignored);
  }
  const std::string& runtimeFolder() const { return runtime_; }
  std::string wmLog() const { return runtime_.empty() ? std::string() : testsupport::readFile(fs::path(runtime_) / "openbox/openbox.log"); }

private:
  Display() {
    // A test's own process apart runs on the test's display.
    if (const char* given = std::getenv(kDisplayGiven)) {
      name_ = given;
      return;
    }
    // Qt's runtime folder, the test program's own rather than one shared by every user of the machine.
    char runtime[] = "/tmp/tessary-realinput-XXXXXX";
    if (mkdtemp(runtime)) runtime_ = runtime;
    // -displayfd: the server picks a free display and says which, so tests run side by side.
    // -noreset: by default the server starts afresh whenever its last client leaves, and refuses
    // whoever connects meanwhile; the window manager, slow to start under load, was refused while
    // the check below came and went.
    server_ = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
        std::vector<std::pair<std::string, std::string>>{}, true, true);
    const std::string number = server_->readLine();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      ADD_FAILURE() << "Xvfb did not say its display";
      return;
    }
    name_ = ":" + number;
    // Its log and session files its own, not those of every openbox of the user.
    wm_ = std::make_unique<Child>(std::vector<std::string>{"openbox", "--sm-disable"},
                                  std::vector<std::pair<std::string, std::string>>{{"DISPLAY", name_}, {"XDG_CACHE_HOME", runtime_}});
    // Windows shown before the window manager runs would be placed and framed differently.
    const auto deadline = Clock::now() + kDeadline;
    while (Clock::now() < deadline && wm_->running()) {
      Child check({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {{"DISPLAY", name_}}, true, true);
      const std::string out = check.readAll();
      check.wait();
      if (out.find("window id") != std::string::npos) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "openbox did not start on " << name_ << ": " << wm_->howItEnded() << "; its log:\n" << wmLog();
  }

  std::string name_;
  std::string runtime_;
  std::unique_ptr<Child> server_;
  std::unique_ptr<Child> wm_;
};

class DisplayEnvironment : public ::testing::Environment {
public:
  void TearDown() override {
    if (Display::started) Display::started->end();
  }
};
const auto* const displayEnvironment = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

QApplication& qtApplication(const Display& display) {
  if (!qApp) {
    // The group runs on a real X server whatever the rest of the tests use.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", QByteArray::fromStdString(display.name()));
    if (!display.runtimeFolder().empty()) qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(display.runtimeFolder()));
    static int argc = 1;
    static char name[] = "realinput_tests";
    static char* argv[] = {name, nullptr};
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessary"));
  }
  return *qApp;
}

}  // namespace

// ---- The person

void Person::post(std::function<void()> work) { QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection); }

void Person::stuck() {
  std::cerr << testName() << ": the program did not come back to its event loop" << std::endl;
  screenshot(testName());
  // Where every thread is: whether the program's thread waits (for the X server, a lock, the
  // clipboard) or spins.
  Child gdb({"gdb", "-p", std::to_string(getpid()), "-batch", "-nx", "-ex", "thread apply all bt"}, {}, true, true);
  std::cerr << gdb.readAll() << std::endl;
  EXPECT_EQ(gdb.wait(), 0) << "gdb";
  std::_Exit(1);
}

bool Person::waitUntil(const std::function<bool()>& holds) {
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    if (gui([&] { return holds(); })) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void Person::settle() {
  // What the X server sent the program before it answers a request made now is in the program's
  // queue once the answer is; the program's own loop (its main loop, a drag's, a prompt's) handles
  // it within the next passes. The program's loop must be the one to handle it: an event handled
  // inside a call from here could start a drag or a modal prompt, whose loop would wait for the
  // person's next step while the person waits for the call to return.
  gui([] {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection) std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  });
  for (int i = 0; i < 2; ++i) gui([] {});
}

std::string Person::xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runToEnd(argv, {{"DISPLAY", display_}});
}

namespace {
std::vector<std::string> at(QPoint p) { return {"mousemove", std::to_string(p.x()), std::to_string(p.y())}; }
}  // namespace

void Person::moveTo(QPoint p) {
  xdotool(at(p));
  settle();
}

void Person::click(QPoint p, const std::string& modifiers) {
  std::vector<std::string> args = at(p);
  if (!modifiers.empty()) args.insert(args.end(), {"keydown", modifiers});
  args.insert(args.end(), {"click", "1"});
  if (!modifiers.empty()) args.insert(args.end(), {"keyup", modifiers});
  xdotool(args);
  settle();
}

void Person::doubleClick(QPoint p) {
  std::vector<std::string> args = at(p);
  args.insert(args.end(), {"click", "--repeat", "2", "--delay", "60", "1"});
  xdotool(args);
  settle();
}

void Person::press(QPoint p) {
  std::vector<std::string> args = at(p);
  args.insert(args.end(), {"mousedown", "1"});
  xdotool(args);
  settle();
}

void Person::release(QPoint p) {
  std::vector<std::string> args = at(p);
  args.insert(args.end(), {"mouseup", "1"});
  xdotool(args);
  settle();
}

void Person::moveInSteps(QPoint from, QPoint to) {
  const QPoint way = to - from;
  const int steps = std::max(4, std::max(std::abs(way.x()), std::abs(way.y())) / 8);
  for (int i = 1; i <= steps; ++i) {
    xdotool(at(from + way * i / steps));
    settle();
  }
}

void Person::drag(QPoint from, QPoint to) {
  press(from);
  // Far enough past the press for a drag to start, wherever it goes next.
  const QPoint started = from + QPoint(0, from.y() < to.y() ? 24 : -24);
  moveInSteps(from, started);
  moveInSteps(started, to);
  dropAt(to);
}

void Person::dragThrough(QPoint from, QPoint first, QPoint to) {
  press(from);
  moveTo(first);
  if (first != to) moveInSteps(first, to);
  dropAt(to);
}

std::string Person::dragFromOtherProgram(Child& source, QPoint from, QPoint to) {
  press(from);
  // A move before the other program's drag holds the pointer goes to its window as a plain move,
  // and a release then ends the drag before any target has heard of it.
  EXPECT_EQ(source.readLine(), "dragging") << "the other program started no drag";
  const QPoint started = from + QPoint(0, from.y() < to.y() ? 24 : -24);
  moveInSteps(from, started);
  moveInSteps(started, to);
  moveInSteps(to, to + QPoint(1, 0));
  // A target that takes the drop says so before the button comes up; one that refuses it never
  // does, so the wait for it is short.
  std::string line = source.readLine(std::chrono::seconds(5));
  release(to + QPoint(1, 0));
  while (line.empty() || line == "over") {
    line = source.readLine();
    if (line.empty()) break;  // ended, or the deadline
  }
  return line;
}

void Person::dropAt(QPoint to) {
  // The target has heard of the pointer over it before the button comes up.
  moveInSteps(to, to + QPoint(1, 0));
  release(to + QPoint(1, 0));
}

void Person::type(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80 || (c < 0x20 && c != '\n')) ADD_FAILURE() << "typed keys are ASCII";
  }
  xdotool({"type", "--delay", "20", text});
  settle();
}

void Person::key(const std::string& combo) {
  xdotool({"key", combo});
  settle();
}

std::string Person::clipboard() {
  return runToEnd({"xclip", "-o", "-selection", "clipboard"}, {{"DISPLAY", display_}});
}

void Person::screenshot(const std::string& name) {
  fs::create_directories(screensFolder());
  const std::string file = screensFolder() + "/" + name + ".png";
  Child shot({"import", "-display", display_, "-window", "root", file}, {}, false, true);
  if (shot.wait() == 0) std::cerr << "screenshot: " << file << std::endl;
}

QRect Person::windowGeometry(const std::string& title) {
  Child search({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, {{"DISPLAY", display_}}, true, true);
  const std::string ids = search.readAll();
  search.wait();  // 1 when nothing matches
  const std::string id = ids.substr(0, ids.find('\n'));
  if (id.empty()) return {};
  const std::string shell = xdotool({"getwindowgeometry", "--shell", id});
  auto value = [&](const std::string& key) {
    const size_t at = shell.find(key + "=");
    return at == std::string::npos ? 0 : std::atoi(shell.c_str() + at + key.size() + 1);
  };
  return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

// ---- Finding things

QWidget* control(fw::Window& window, const char* name) {
  auto* peer = dynamic_cast<desktop::QtWindowPeer*>(window.peer());
  return peer ? peer->content()->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
}

QRect screenRect(const QWidget* widget) {
  return widget ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()) : QRect();
}

QPoint centreOf(const QWidget* widget) { return screenRect(widget).center(); }

QPoint menuPoint(const QString& text) {
  tessary::MainWindow* main = liveWindow<tessary::MainWindow>();
  auto* peer = main ? dynamic_cast<desktop::QtWindowPeer*>(main->peer()) : nullptr;
  QMenuBar* bar = peer ? peer->menuBar() : nullptr;
  if (!bar) return {};
  for (QAction* title : bar->actions()) {
    if (title->text() == text) return bar->mapToGlobal(bar->actionGeometry(title).center());
    QMenu* menu = title->menu();
    if (!menu || !menu->isVisible()) continue;
    for (QAction* item : menu->actions())
      if (item->text() == text && item->isEnabled()) return menu->mapToGlobal(menu->actionGeometry(item).center());
  }
  return {};
}

QPlainTextEdit* editor(const char* name) {
  tessary::MainWindow* main = liveWindow<tessary::MainWindow>();
  return main ? qobject_cast<QPlainTextEdit*>(control(*main, name)) : nullptr;
}

QPoint textPoint(QPlainTextEdit* editor, int pos) {
  QTextCursor cursor(editor->document());
  cursor.setPosition(pos);
  return editor->viewport()->mapToGlobal(editor->cursorRect(cursor).center());
}

QPoint closeBoxPoint(const QWidget* window) {
  // openbox's title layout puts the close box last; the frame's top edge is its border and title bar.
  const QRect outer = window->frameGeometry();
  const int title = window->geometry().top() - outer.top();
  return {outer.right() - title / 2, outer.top() + title / 2};
}

QWidget* frameOf(fw::Window* window) {
  auto* peer = window ? dynamic_cast<desktop::QtWindowPeer*>(window->peer()) : nullptr;
  return peer ? peer->frame() : nullptr;
}

const char* named(Stop how) { return how == Stop::Escape ? "Escape" : how == Stop::Cancel ? "Cancel" : "close box"; }

namespace {

bool readingNoticeShown() {
  tessary::WaitMessage* notice = liveWindow<tessary::WaitMessage>();
  return notice && notice->Visible();
}

}  // namespace

LoopTicks::LoopTicks(Person& person) : person_(person) {
  timer_ = person.gui([this] {
    auto* t = new QTimer(qApp);
    QObject::connect(t, &QTimer::timeout, [this] { ++ticks_; });
    t->start(20);
    return t;
  });
}

LoopTicks::~LoopTicks() {
  person_.gui([this] { delete timer_; });
}

bool LoopTicks::keepGoing() {
  const int before = ticks_;
  return person_.waitUntil([&] { return ticks_ > before + 2; });
}

void stopTheReading(Person& person, Stop how) {
  LoopTicks ticks(person);
  // In the window manager's frame, which gives it its close box.
  ASSERT_TRUE(person.waitUntil([] {
    QWidget* frame = readingNoticeShown() ? frameOf(liveWindow<tessary::WaitMessage>()) : nullptr;
    return frame && frame->frameGeometry().top() < frame->geometry().top();
  })) << "the Reading notice did not show";
  EXPECT_TRUE(ticks.keepGoing()) << "the window stopped while the file was read";
  switch (how) {
    case Stop::Escape:
      person.key("Escape");
      break;
    case Stop::Cancel:
      person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::WaitMessage>(), "CancelButton")); }));
      break;
    case Stop::CloseBox:
      person.click(person.gui([] { return closeBoxPoint(frameOf(liveWindow<tessary::WaitMessage>())); }));
      break;
  }
  EXPECT_TRUE(person.waitUntil([] { return !readingNoticeShown(); })) << "the notice did not go";
}

qint64 longestPauseStopping(Person& person, Stop how) {
  auto* watch = person.gui([] { return new testsupport::LoopWatch; });
  stopTheReading(person, how);
  return person.gui([&] {
    const qint64 ms = watch->longestMs();
    delete watch;
    return ms;
  });
}

QPoint listRowPoint(QTreeView* list, int row) {
  return list->viewport()->mapToGlobal(list->visualRect(list->model()->index(row, 0)).center());
}

tessary::AskDialog* prompt(const char* question) {
  tessary::AskDialog* ask = liveWindow<tessary::AskDialog>();
  if (!ask || !ask->Visible() || ask->StaticText1.Text().rfind(question, 0) != 0) return nullptr;
  QWidget* field = control(*ask, "EditField1");
  return field && field->isVisible() && field->hasFocus() && field->window()->isActiveWindow() ? ask : nullptr;
}

bool answerPrompt(Person& person, const char* question, const std::string& answer, bool ok) {
  if (!person.waitUntil([&] { return prompt(question) != nullptr; })) return false;
  if (!answer.empty()) person.type(answer);
  const QPoint button = person.gui([&] { return centreOf(control(*prompt(question), ok ? "OKButton" : "CancelButton")); });
  person.click(button);
  return true;
}

bool pageOpen(const std::string& fileName) {
  tessary::MainWindow* main = liveWindow<tessary::MainWindow>();
  QPlainTextEdit* head = editor("Head");
  // The editors show the page in pieces, and the opening takes only Escape until the last is in.
  desktop::QtDriver* driver = desktop::QtDriver::current();
  return main && !main->currentFile.isNil() && main->Filename.Text() == fileName && driver && driver->atRest() &&
         head && head->isVisible() && head->window()->isActiveWindow();
}

bool openedFromOutside(Person& person, const std::string& fileName, const std::string& project) {
  const std::string question = "Add \"" + fileName + "\" to library project";
  if (!answerPrompt(person, question.c_str(), project)) return false;
  return person.waitUntil([&] { return pageOpen(fileName); });
}

bool showEditor(Person& person, const char* name) {
  const char* button = std::string_view(name) == "Head" ? "HeadButton" : "BodyButton";
  const QPoint at = person.gui([&] {
    tessary::MainWindow* main = liveWindow<tessary::MainWindow>();
    return main ? centreOf(control(*main, button)) : QPoint();
  });
  if (at.isNull()) return false;
  person.click(at);
  return person.waitUntil([&] { return editor(name) && editor(name)->isVisible(); });
}

bool showDrawer(Person& person) {
  const QPoint at = person.gui([] {
    tessary::MainWindow* main = liveWindow<tessary::MainWindow>();
    return main ? centreOf(control(*main, "PushButton1")) : QPoint();
  });
  if (at.isNull()) return false;
  person.click(at);
  return person.waitUntil([] {
    tessary::PartsDrawer* drawer = liveWindow<tessary::PartsDrawer>();
    return drawer && drawer->Visible() && control(*drawer, "Clips") && control(*drawer, "Clips")->isVisible();
  });
}

bool escapedWithin(Person& person, const std::string& title, std::chrono::steady_clock::time_point until) {
  for (auto next = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() < until;) {
    if (person.windowGeometry(title).isEmpty()) return true;
    if (std::chrono::steady_clock::now() >= next) {
      person.xdotool({"key", "Escape"});
      next = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return person.windowGeometry(title).isEmpty();
}

// ---- The fixture

void RealInput::runProgram(const std::vector<fs::path>& files, const std::function<void(Person&)>& script) {
  Display& display = Display::get();
  ASSERT_FALSE(display.name().empty());
  qtApplication(display);
  // The data folder as the program finds it when started: named by the environment, made if missing.
  qputenv(fw::kDataFolderVariable, QByteArray::fromStdString(dataFolder().string()));
  fw::setApplicationFolder({});

  desktop::QtDriver driver;
  driver.setQuitWhenLastDocumentCloses(false);
  if (endSessionOnSignals) driver.endSessionOnSignals();
  std::unique_ptr<desktop::OneCopy> copy;
  if (oneCopy) {
    fs::create_directories(dataFolder());
    copy = desktop::OneCopy::claim(dataFolder(), {}, [&driver](const std::vector<std::string>& paths) {
             driver.handOver(paths);
           }).copy;
    ASSERT_TRUE(copy) << "another copy runs on " << dataFolder();
  }
  std::vector<std::string> paths;
  for (const fs::path& f : files) paths.push_back(f.string());
  driver.openAtStart(paths);
  std::unique_ptr<tessary::TessaryApplication> app = tessary::startUp(driver);
  ASSERT_TRUE(app);

  Person person(display.name());
  std::thread personThread([&] {
    try {
      script(person);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the person's script failed: " << e.what();
    }
    if (::testing::Test::HasFailure()) person.screenshot(testName());
    // Ends every loop the program is in, nested ones too, so that the run below returns.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
  });
  app->runOpenSteps();
  app->run();
  personThread.join();
  app.reset();
  tessary::shutDown();
}

fs::path RealInput::dataFolder() const {
  const char* given = std::getenv(kFolderGiven);
  return (given ? fs::path(given) : temp.path()) / "data";
}

bool RealInput::apart() { return std::getenv(kFolderGiven) != nullptr; }

std::unique_ptr<Child> RealInput::startApart(const std::vector<std::pair<std::string, std::string>>& environment) {
  std::vector<std::pair<std::string, std::string>> all = environment;
  all.emplace_back(kDisplayGiven, Display::get().name());
  all.emplace_back(kFolderGiven, temp.path().string());
  if (!Display::get().runtimeFolder().empty()) all.emplace_back("XDG_RUNTIME_DIR", Display::get().runtimeFolder());
  return std::make_unique<Child>(std::vector<std::string>{"/proc/self/exe", "--gtest_filter=" + testName()}, all, true);
}

std::unique_ptr<Child> RealInput::startTessary(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{TESSARY_EXECUTABLE};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return std::make_unique<Child>(argv, std::vector<std::pair<std::string, std::string>>{
                                           {fw::kDataFolderVariable, dataFolder().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
}

}  // namespace realinput

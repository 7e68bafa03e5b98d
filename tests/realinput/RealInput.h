#pragma once
// Tests with real input: Tessary on Qt's xcb platform under an X server of its own (Xvfb, with
// Debian's openbox as window manager), driven by a person whose mouse and keys come from another
// process (xdotool, through XTest), so that every click, key and drag takes the path a person's does:
// through the X server, the window manager, the top-level window and Qt's drag and drop.
//
// How a test reads:
//
//   TEST_F(RealInput, ShiftClickExtendsTheSelection) {
//     const fs::path page = temp.write("site/index.html", "<p>one two three</p>");
//     runProgram({page}, [&](Person& person) {
//       QPoint from = person.gui([] { return textPoint(editor("Body"), 3); });
//       person.click(from);
//       ...
//       person.key("ctrl+c");
//       EXPECT_EQ(person.clipboard(), "one two");
//     });
//   }
//
// The fixture (class RealInput):
//   temp                      a folder of the test's own (testsupport::TempFolder); the program's data
//                             folder is dataFolder() = temp/"data".
//   runProgram(files, script) starts the display and window manager (once per test process), starts
//                             the program in this process on its data folder, opening `files` as
//                             files named on the command line are, runs `script` on a thread of its
//                             own as the person, then ends the program. Inside `script`, ASSERT_*
//                             ends the script. A script that failed leaves a screenshot of the whole
//                             screen in realinput-screens/<test>.png under the folder ctest runs in.
//   oneCopy                   set before runProgram: the program claims its data folder as a start
//                             from the command line does, so that later starts of the real program
//                             (startTessary) hand it their files.
//   startTessary(args)        starts the real program (offscreen) on the data folder, as a Child.
//   endSessionOnSignals       set before runProgram: SIGTERM and SIGHUP end the program as they end
//                             it when started from the command line, and with it the process.
//   startApart(environment)   this very test again, in a process of its own, on the same display
//                             and data folder, with `environment` added (the process a program runs
//                             in that must end it); inside it apart() is true. Its output can be read.
//
// The person (class Person), from the script's thread:
//   gui(f)                    runs f on the program's thread (also inside its modal loops and drags)
//                             and returns what f returns. Everything that touches a widget or the
//                             program's model goes through it. f never runs the program's loop
//                             (processEvents, a prompt): a drag or prompt started in there would
//                             wait for the person, who waits for f. When the program does not
//                             come back, the test prints every thread's stack.
//   waitUntil(holds)          waits, against one generous deadline, until holds() (run on the
//                             program's thread) is true; whether it came true. Never sleep instead.
//   settle()                  lets the program handle what the X server has sent it so far.
//   moveTo(p) click(p, mods) doubleClick(p) press(p) release(p)
//                             the mouse, at a point in screen coordinates; mods as xdotool names
//                             them ("shift", "ctrl").
//   drag(from, to)            presses at `from`, moves to `to` in small steps and releases.
//   dragThrough(from, first, to)
//                             presses at `from`, moves to `first` at once (the first move the
//                             program hears, as from a quick hand: it may already be far away),
//                             then to `to` in small steps, and releases.
//   dragFromOtherProgram(source, from, to)
//                             the same out of the tests' drag source, step by step as it says
//                             its drag holds the pointer and the target takes it; what was taken.
//   moveInSteps(from, to)     moves the mouse from `from` to `to` in small steps, as a hand does.
//   type(text)                types ASCII text into whatever has the keyboard focus.
//   key(combo)                presses one key or combination, in xdotool's names ("ctrl+c",
//                             "Return", "Escape", "Tab", "shift+Tab").
//   clipboard()               what the clipboard holds, read by another program (xclip).
//   screenshot(name)          the whole screen into realinput-screens/<name>.png.
//   xdotool(args)             any other xdotool command; its output. Fails the test on an error.
//   windowGeometry(title)     a visible top-level window's place and size on the screen (its
//                             inside, without the window manager's frame), found by its title
//                             through the X server; an empty rect when there is none.
//   display()                 the X display name, for programs the test starts itself.
//
// Finding things, on the program's thread (inside gui):
//   liveWindow<W>()           the open program window of class W, or null (fw::liveWindow).
//   control(window, name)     the widget of a window's control, by the control's name.
//   screenRect(widget)        where a widget is on the screen; centreOf(widget) its middle.
//   editor("Head"/"Body")     the main window's editors.
//   textPoint(editor, pos)    the screen point of the caret place before character `pos` of an
//                             editor (ASCII text: a character is a position).
//   listRowPoint(list, row)   the middle of a list's row on the screen.
//   closeBoxPoint(window)     the middle of the close box on a top-level window's frame.
//   frameOf(window)           the top-level widget of a program window, or null.
//   pageOpen(fileName)        whether that page is open and its opening over: every key is taken.
//   prompt(question)          the program's prompt sheet while it is up, has the keyboard and asks
//                             something that starts with `question`; else null.
//
// The program's own steps, as a person takes them (from the script's thread):
//   answerPrompt(person, question, answer, ok)
//                             waits for that prompt, types the answer and clicks OK (or Cancel);
//                             whether the prompt came.
//   openedFromOutside(person, fileName, project)
//                             a page named on the command line (runProgram's files) is not in the
//                             library: answers the prompt that adds it to `project` and waits for
//                             its opening to be over (pageOpen); whether it was.
//   showEditor(person, "Head"/"Body")
//                             clicks the radio button of that editor and waits until it shows.
//   showDrawer(person)        clicks the main window's Parts button and waits for the drawer.
//   escapedWithin(person, title, until)
//                             presses Escape now and then until the window of that title has gone,
//                             asking the X server only (a window whose thread waits cannot be
//                             asked); whether it went before `until`.
//
// Other programs: Child starts one (argv, extra environment) and tells how it ended; every program
// the group starts has its exit status checked. runToEnd(argv) runs one to its end and returns what
// it printed, failing the test when it fails.
#include <gtest/gtest.h>

#include <QEventLoop>  // before the window peer, which holds pointers to loops
#include <QPlainTextEdit>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AskDialog.h"
#include "desktop/QtWindowPeer.h"
#include "platform/Application.h"
#include "support/TempFolder.h"

namespace realinput {

// A sanitized program on a machine shared with other tests: generous, and only ever waited out by
// a failure.
inline constexpr std::chrono::milliseconds kDeadline{120000};

// Another program, started with the test's environment plus `environment`. Its standard output can
// be read (`capture`), else it is dropped; its errors go where the test's go unless `quiet`; its standard input is empty,
// or with `input` open until closeInput().
class Child {
public:
  Child(const std::vector<std::string>& argv, const std::vector<std::pair<std::string, std::string>>& environment = {},
        bool capture = false, bool quiet = false, bool input = false);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t processId() const { return pid_; }
  bool running();
  // Waits for it to end by itself; its exit code, or -1 when it was ended by a signal or did not
  // end before the deadline.
  int wait();
  // Ends it with SIGTERM and waits; its exit code as wait() tells it.
  int terminate();
  // One line of its output, without the line end; empty at its end or once `within` has passed.
  std::string readLine(std::chrono::milliseconds within = kDeadline);
  // All of its output, up to its end.
  std::string readAll();
  void closeInput();
  const std::string& name() const { return name_; }
  // How it ended ("exit code 1", "signal 9"), once it has; empty while it runs.
  std::string howItEnded();

private:
  std::string name_;
  pid_t pid_ = -1;
  int waitStatus_ = 0;
  int out_ = -1;
  int in_ = -1;
  int status_ = -1;
  bool ended_ = false;
  std::string buffered_;
};

// Runs a program to its end; what it printed. A failure to start or an exit status other than 0
// fails the test.
std::string runToEnd(const std::vector<std::string>& argv,
                     const std::vector<std::pair<std::string, std::string>>& environment = {});

class Person {
public:
  explicit Person(std::string display) : display_(std::move(display)) {}

  template <class F>
  auto gui(F f) -> decltype(f()) {
    using R = decltype(f());
    auto done = std::make_shared<std::promise<R>>();
    std::future<R> result = done->get_future();
    post([f = std::move(f), done]() mutable {
      if constexpr (std::is_void_v<R>) {
        f();
        done->set_value();
      } else {
        done->set_value(f());
      }
    });
    if (result.wait_for(kDeadline) != std::future_status::ready) stuck();
    return result.get();
  }

  bool waitUntil(const std::function<bool()>& holds);
  void settle();

  void moveTo(QPoint p);
  void click(QPoint p, const std::string& modifiers = {});
  void doubleClick(QPoint p);
  void press(QPoint p);
  void release(QPoint p);
  void drag(QPoint from, QPoint to);
  void dragThrough(QPoint from, QPoint first, QPoint to);
  // A drag out of the tests' other program (TESSARY_DRAG_SOURCE, started with its output and input
  // taken): what the target took, as the other program tells it ("copy", "move", "link", "none").
  std::string dragFromOtherProgram(Child& source, QPoint from, QPoint to);
  void moveInSteps(QPoint from, QPoint to);
  void type(const std::string& text);
  void key(const std::string& combo);
  std::string clipboard();
  void screenshot(const std::string& name);
  std::string xdotool(const std::vector<std::string>& arguments);
  QRect windowGeometry(const std::string& title);
  const std::string& display() const { return display_; }

private:
  static void post(std::function<void()> work);
  [[noreturn]] void stuck();
  void dropAt(QPoint to);

  std::string display_;
};

// ---- Finding things (on the program's thread)

template <class W>
W* liveWindow() {
  return fw::liveWindow<W>();
}
QWidget* control(fw::Window& window, const char* name);
QRect screenRect(const QWidget* widget);
QPoint centreOf(const QWidget* widget);
QPlainTextEdit* editor(const char* name);
QPoint textPoint(QPlainTextEdit* editor, int pos);
QPoint listRowPoint(QTreeView* list, int row);
// The screen point of the close box that the window manager (openbox) puts on a top-level window's
// frame: at the right end of its title bar, a square as high as the title bar.
QPoint closeBoxPoint(const QWidget* window);
// The widget the window manager frames for a program window; null for none.
QWidget* frameOf(fw::Window* window);
// The screen point of a main window menu bar's menu, or of an item of the menu that is open; null
// when there is none by that text.
QPoint menuPoint(const QString& text);

// The page `fileName` is the main window's and its opening is over: no step is under way, nothing
// stands over the window, whose Head editor shows and has the keys. Until then the program takes
// no key but Escape.
bool pageOpen(const std::string& fileName);
tessary::AskDialog* prompt(const char* question);
bool answerPrompt(Person& person, const char* question, const std::string& answer, bool ok = true);

bool openedFromOutside(Person& person, const std::string& fileName, const std::string& project);
bool showEditor(Person& person, const char* name);
bool showDrawer(Person& person);
// `title` as the X server knows the window, a pattern: Qt may add the program's name ("Open.*").
bool escapedWithin(Person& person, const std::string& title, std::chrono::steady_clock::time_point until);

// A timer of 20 ms on the program's thread for as long as it lives: whether the program's loop runs
// while a long step is under way.
class LoopTicks {
public:
  explicit LoopTicks(Person& person);
  ~LoopTicks();
  LoopTicks(const LoopTicks&) = delete;
  LoopTicks& operator=(const LoopTicks&) = delete;
  // Whether the timer fires a few more times from now.
  bool keepGoing();

private:
  Person& person_;
  std::atomic<int> ticks_{0};
  QTimer* timer_ = nullptr;
};

// The three ways a person stops a long step: Escape, a click on Cancel, the close box.
enum class Stop { Escape, Cancel, CloseBox };
const char* named(Stop how);
// Once the "Reading" notice of a file being read is up in its frame and the program's loop is
// seen running meanwhile (its timers fire), the person stops the reading `how`; the notice goes.
// Fails the test otherwise.
void stopTheReading(Person& person, Stop how);
// stopTheReading, and the longest the window's loop stood still meanwhile, in milliseconds.
qint64 longestPauseStopping(Person& person, Stop how);

class RealInput : public ::testing::Test {
protected:
  std::filesystem::path dataFolder() const;
  void runProgram(const std::vector<std::filesystem::path>& files, const std::function<void(Person&)>& script);
  std::unique_ptr<Child> startTessary(const std::vector<std::string>& arguments);
  std::unique_ptr<Child> startApart(const std::vector<std::pair<std::string, std::string>>& environment);
  static bool apart();

  testsupport::TempFolder temp;
  bool oneCopy = false;
  bool endSessionOnSignals = false;
};

}  // namespace realinput

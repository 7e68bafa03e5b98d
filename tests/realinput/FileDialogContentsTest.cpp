// The Open and Save dialogs list a folder, and take a path typed into their name field, without
// reading any file's contents and without holding the window, whatever the folder holds.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "desktop/FileDialog.h"
#include "mainwindow/MainWindow.h"
#include "realinput/RealInput.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

// A file that no one else can open until it is let go: this process holds a write lease on it, so
// that another opening of it waits for the lease's end (or for the kernel's lease-break time, 45 s
// by default). It stands for /proc/kmsg, a stalled network folder or a hung FUSE one, and needs
// no privilege.
class HeldFile {
public:
  explicit HeldFile(const fs::path& path) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    // The kernel tells the holder with SIGIO that someone waits; its default would end the tests.
    ::sigaction(SIGIO, &ignore, &before_);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0 && ::fcntl(fd_, F_SETLEASE, F_WRLCK) != 0) {
      why_ = std::strerror(errno);
      letGo();
    }
  }
  ~HeldFile() {
    letGo();
    ::sigaction(SIGIO, &before_, nullptr);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool held() const { return fd_ >= 0; }
  const std::string& why() const { return why_; }
  void letGo() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

private:
  int fd_ = -1;
  std::string why_ = "it could not be opened";
  struct sigaction before_ = {};
};

desktop::FileDialog* fileDialog() {
  auto* dialog = qobject_cast<desktop::FileDialog*>(QApplication::activeModalWidget());
  return dialog && dialog->isVisible() && dialog->isActiveWindow() ? dialog : nullptr;
}

// Once the dialog has the keys in its name field (before that, on a loaded machine, the first
// characters went elsewhere).
bool nameFieldHasTheKeys() { return fileDialog() && qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

// A page is being written in the main window, whose Head has the keys.
void startAPage(Person& person) {
  ASSERT_TRUE(person.waitUntil([] {
    auto* main = liveWindow<tessary::MainWindow>();
    return main && control(*main, "Library")->window()->isActiveWindow();
  }));
  person.key("ctrl+n");
  ASSERT_TRUE(person.waitUntil([] { return editor("Head") && editor("Head")->isVisible(); }));
  person.click(person.gui([] { return textPoint(editor("Head"), 0); }));
}

}  // namespace

// Regression: Qt's dialog learned the kind of each file it listed from the file's first bytes.
// Typing /proc/sel into the Open dialog read /proc/kmsg, which waits for the next kernel message;
// the window's thread then waited for Qt's type database, and Cancel, Escape and the window never
// answered again.
TEST_F(RealInput, TheFileDialogsNeverWaitForAFilesContents) {
  // Listed, though the Open dialog offers only pages: a folder beside the file is offered.
  const fs::path notes = temp.write("held/notes", "a file of no kind its name tells");
  const std::string folder = temp.folder("held/sub").parent_path().string() + "/";
  HeldFile hold(notes);
  ASSERT_TRUE(hold.held()) << "no lease on " << notes << ": " << hold.why();
  // Well below the kernel's lease-break time, and far above what closing a dialog takes.
  constexpr std::chrono::seconds kBound{20};

  runProgram({}, [&](Person& person) {
    startAPage(person);
    struct Round {
      const char* dialog;
      const char* key;
      const char* title;  // as the X server knows the window: Qt may add the program's name
      std::string typed;
    };
    const std::vector<Round> rounds = {
        {"Open", "ctrl+o", "Open.*", folder},
        {"Save", "ctrl+s", "Save.*", folder},
        // As root, where reading /proc/kmsg waits for the next message of the kernel.
        {"Open", "ctrl+o", "Open.*", "/proc/"},
    };
    for (const Round& round : rounds) {
      SCOPED_TRACE(std::string(round.dialog) + " dialog, typed " + round.typed);
      person.key(round.key);
      ASSERT_TRUE(person.waitUntil(nameFieldHasTheKeys)) << "no dialog, or its name field never had the keys";
      person.type(round.typed);
      person.key("Return");
      const auto until = std::chrono::steady_clock::now() + kBound;
      // The dialog shows the folder typed, read.
      ASSERT_TRUE(person.waitUntil([&] {
        desktop::FileDialog* dialog = fileDialog();
        return dialog && dialog->folderRead() && dialog->listed() > 0 &&
               dialog->directory() == QDir(QString::fromStdString(round.typed));
      })) << "the dialog did not list the folder typed";
      if (!escapedWithin(person, round.title, until)) {
        hold.letGo();
        FAIL() << "the dialog still stood " << kBound.count() << " s after Escape";
      }
      // The window takes the next key, within the same bound: closing the dialog may wait too.
      const std::string before = person.gui([] { return liveWindow<tessary::MainWindow>()->Head.Text(); });
      person.type("x");
      ASSERT_TRUE(person.waitUntil([&] { return liveWindow<tessary::MainWindow>()->Head.Text() == "x" + before; }))
          << "the key was not taken";
      const bool inTime = std::chrono::steady_clock::now() < until;
      EXPECT_TRUE(inTime) << "the window answered only after " << kBound.count() << " s";
    }
  });
}

// Regression: typing a folder of 100,000 files into the Open dialog held the window's thread for
// minutes (Qt's dialog sorted and laid out the whole folder again for each part its reader handed
// over): what was typed meanwhile did not show and Escape was lost. Escaped while the folder is
// read, and once it is shown whole.
TEST_F(RealInput, TheOpenDialogAnswersInAFolderOf100000Files) {
  const fs::path big = temp.folder("big");
  for (int i = 0; i < 100000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "page%06d.html", i);
    const int fd = ::open((big / name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ::close(fd);
  }
  // On a loaded machine of two cores, with the sanitizers: a person gives up far sooner.
  constexpr std::chrono::seconds kEscapeBound{2};

  runProgram({}, [&](Person& person) {
    startAPage(person);
    for (const bool whole : {false, true}) {
      SCOPED_TRACE(whole ? "escaped once the folder shows whole" : "escaped while the folder is read");
      person.key("ctrl+o");
      ASSERT_TRUE(person.waitUntil(nameFieldHasTheKeys)) << "no dialog, or its name field never had the keys";
      person.type(big.string());
      person.key("Return");
      // The folder is read apart from the window, which answers at once, long before it is read.
      bool readWhenShown = true;
      ASSERT_TRUE(person.waitUntil([&] {
        if (!fileDialog() || fileDialog()->directory() != QDir(QString::fromStdString(big.string()))) return false;
        readWhenShown = fileDialog()->folderRead();
        return true;
      })) << "the dialog did not go to the folder typed";
      ASSERT_FALSE(readWhenShown) << "the window answered only once the folder was read";
      {
        // The window goes on meanwhile, and what the person types shows.
        LoopTicks ticks(person);
        EXPECT_TRUE(ticks.keepGoing()) << "the window stopped";
        person.type("page0");
        EXPECT_TRUE(person.waitUntil([] {
          auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
          return field && field->text() == QStringLiteral("page0");
        })) << "what was typed did not show";
        if (whole) {
          ASSERT_TRUE(person.waitUntil([] { return fileDialog() && fileDialog()->folderRead() && fileDialog()->listed() == 100000; }))
              << person.gui([] { return fileDialog() ? fileDialog()->listed() : -1; }) << " files listed";
        }
      }
      const auto pressed = std::chrono::steady_clock::now();
      EXPECT_TRUE(escapedWithin(person, "Open.*", pressed + kEscapeBound))
          << "the dialog still stood " << kEscapeBound.count() << " s after Escape";
      ASSERT_TRUE(person.waitUntil([] { return !QApplication::activeModalWidget(); }));
    }
  });
}

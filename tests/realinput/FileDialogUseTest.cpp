// The Open, Save and folder dialogs as a person uses them, by keys and clicks: what each one gives
// for what the person did in it.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QTimer>
#include <dirent.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/FileDialog.h"
#include "mainwindow/MainWindow.h"
#include "platform/Driver.h"
#include "platform/FolderItem.h"
#include "realinput/RealInput.h"
#include "support/StallingFolder.h"

using namespace realinput;
namespace fs = std::filesystem;
using Mode = desktop::FileDialog::Mode;

namespace {

desktop::FileDialog* fileDialog() {
  auto* dialog = qobject_cast<desktop::FileDialog*>(QApplication::activeModalWidget());
  return dialog && dialog->isVisible() && dialog->isActiveWindow() ? dialog : nullptr;
}

QListView* dialogList() { return fileDialog() ? fileDialog()->findChild<QListView*>() : nullptr; }

// The dialog's line that tells the person something, as it shows now.
QString told() {
  if (!fileDialog()) return {};
  for (QLabel* label : fileDialog()->findChildren<QLabel*>())
    if (label->wordWrap() && label->isVisible()) return label->text();
  return {};
}

// Whether the superuser's passes over a file's permissions hold on this thread, and on the threads
// it starts from now on. Without them the superuser reads a folder as its owner: a folder of mode
// 000 is closed to it, as to any user without the right. Whether it was done.
bool passOverPermissions(bool on) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    const unsigned bit = 1u << (capability % 32);
    __user_cap_data_struct& word = data[capability / 32];
    word.effective = on ? word.effective | (word.permitted & bit) : word.effective & ~bit;
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

// Whether a thread started now from this one is refused the folder.
bool refusedToNewThreads(const fs::path& folder) {
  bool refused = false;
  std::thread([&] {
    DIR* opened = ::opendir(folder.c_str());
    refused = !opened && errno == EACCES;
    if (opened) ::closedir(opened);
  }).join();
  return refused;
}

// A path as the program gives it (a folder's with "/" at its end) without that "/".
std::string withoutEndSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

struct Case {
  const char* what;
  Mode mode;
  std::string start;  // the folder it shows first, in the site
  std::function<void(Person&)> steps;
  // What it gives, in the site ("" for the site itself); none when the person cancels.
  std::optional<std::string> chosen;
};

}  // namespace

TEST_F(RealInput, TheFileDialogsGiveWhatThePersonPicked) {
  const fs::path site = temp.folder("site");
  for (const char* folder : {"alpha", "beta", "odd\xFF" "dir", "shut"}) fs::create_directory(site / folder);
  const std::string oddFile = "bad\xFF" "name.html";
  const std::string longName = std::string(250, 'y') + ".html";  // 255 bytes, the most a name has
  for (const std::string& file : {std::string("page.html"), oddFile, longName}) temp.write("site/" + file, "<p>there</p>");
  fs::permissions(site / "shut", fs::perms::none);

  const auto inList = [](Person& person) {
    person.key("shift+Tab");
    ASSERT_TRUE(person.waitUntil([] { return dialogList() && dialogList()->hasFocus(); }));
  };
  const auto isIn = [](Person& person, const fs::path& folder) {
    ASSERT_TRUE(person.waitUntil([&] {
      return fileDialog() && fileDialog()->folderRead() && fileDialog()->folder() == withoutEndSlash(folder.string());
    })) << "the dialog did not go to " << folder << "; it shows " << person.gui([] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* dialog = qobject_cast<desktop::FileDialog*>(modal);
      return std::string(modal ? modal->metaObject()->className() : "no window") + " " +
             (dialog ? dialog->directory().absolutePath().toStdString() : std::string()) + " " + told().toStdString();
    });
  };
  // The row whose name begins so, picked by typing it in the list.
  const auto pick = [&](Person& person, const std::string& begins) {
    inList(person);
    person.type(begins);
    ASSERT_TRUE(person.waitUntil([&] {
      return dialogList() && dialogList()->selectionModel()->selectedIndexes().size() == 1 &&
             dialogList()->selectionModel()->selectedIndexes().front().data().toString().startsWith(QString::fromStdString(begins));
    })) << "no row " << begins << " picked";
  };
  // The middle of the row whose name begins so as the list shows it, on the screen.
  const auto rowPoint = [](Person& person, const std::string& begins) {
    return person.gui([&] {
      QListView* list = dialogList();
      for (int row = 0; list && row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        // A row is as wide as the longest name, here far past the list's right edge (and the screen's).
        if (index.data().toString().startsWith(QString::fromStdString(begins)))
          return list->viewport()->mapToGlobal(list->visualRect(index).intersected(list->viewport()->rect()).center());
      }
      return QPoint();
    });
  };
  // Each window up fits a screen of 800 x 600, frame and all, and shows the long name's ends: cut in
  // its middle by "…" where the room is a few lines (the status line), else whole, broken into lines.
  const auto fitsTheSmallScreen = [&](Person& person, QString shown, const QString& head, const QString& tail, bool cut) {
    person.settle();
    shown.remove(QLatin1Char('\n'));  // the breaks inside the long word
    const QRect frame = person.gui([] { return QApplication::activeModalWidget()->frameGeometry(); });
    EXPECT_LE(frame.width(), 800) << "frame " << frame.width() << " x " << frame.height();
    EXPECT_LE(frame.height(), 600) << "frame " << frame.width() << " x " << frame.height();
    const std::string text = shown.toStdString();
    EXPECT_TRUE(shown.startsWith(head) && shown.endsWith(tail) && shown.contains(QChar(0x2026)) == cut) << text;
  };

  const std::vector<Case> cases = {
      // Save keeps the name it proposes while the person moves through folders.
      {"Save: the focus into the list, Return", Mode::Save, "", [&](Person& p) { inList(p); p.key("Return"); },
       "index.html"},
      {"Save: the focus into the list, an arrow onto a folder, Return twice", Mode::Save, "",
       [&](Person& p) {
         inList(p);
         p.key("Down");
         p.key("Return");
         isIn(p, site / "beta");
         p.key("Return");
       },
       "beta/index.html"},
      {"Save: a click on a folder, Return twice", Mode::Save, "",
       [&](Person& p) {
         p.click(rowPoint(p, "beta"));
         ASSERT_TRUE(p.waitUntil([] {
           return dialogList() && dialogList()->selectionModel()->isRowSelected(1) && dialogList()->hasFocus();
         })) << "the click picked no folder";
         EXPECT_EQ(p.gui([] { return fileDialog()->findChild<QLineEdit*>()->text().toStdString(); }), "index.html");
         p.key("Return");
         isIn(p, site / "beta");
         p.key("Return");
       },
       "beta/index.html"},
      {"Save: a double-click on a folder, Return", Mode::Save, "",
       [&](Person& p) {
         p.doubleClick(rowPoint(p, "beta"));
         isIn(p, site / "beta");
         p.key("Return");
       },
       "beta/index.html"},
      // The folder dialog takes the folder shown unless a subfolder was picked.
      {"Folder: the focus into the list, Return", Mode::Folder, "", [&](Person& p) { inList(p); p.key("Return"); }, ""},
      {"Folder: an arrow onto a subfolder, Return", Mode::Folder, "",
       [&](Person& p) {
         inList(p);
         p.key("Down");
         p.key("Return");
       },
       "beta"},
      // Up a folder by key.
      {"Folder: Backspace in the list", Mode::Folder, "alpha",
       [&](Person& p) {
         inList(p);
         p.key("BackSpace");
         isIn(p, site);
         p.key("Return");
       },
       ""},
      {"Folder: Alt+Up", Mode::Folder, "alpha",
       [&](Person& p) {
         p.key("alt+Up");
         isIn(p, site);
         p.key("Return");
       },
       ""},
      // A name that is not UTF-8: the very file or folder picked.
      {"Open: a file whose name is not UTF-8", Mode::Open, "",
       [&](Person& p) {
         pick(p, "bad");
         p.key("Return");
       },
       oddFile},
      {"Open: a folder whose name is not UTF-8 entered", Mode::Open, "",
       [&](Person& p) {
         pick(p, "odd");
         p.key("Return");
         isIn(p, site / "odd\xFF" "dir");
         p.key("Escape");
       },
       std::nullopt},
      {"Folder: a folder whose name is not UTF-8 chosen", Mode::Folder, "",
       [&](Person& p) {
         pick(p, "odd");
         p.key("Return");
       },
       "odd\xFF" "dir"},
      {"Save: a file whose name is not UTF-8 replaced", Mode::Save, "",
       [&](Person& p) {
         pick(p, "bad");
         p.key("Return");
         ASSERT_TRUE(p.waitUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }))
             << "not asked whether to replace it";
         p.key("y");
       },
       oddFile},
      // A folder the person may not read says so, and why.
      {"Open: a folder that cannot be read", Mode::Open, "",
       [&](Person& p) {
         const bool dropped = p.gui([] { return passOverPermissions(false); });
         ASSERT_TRUE(dropped) << "the superuser's passes over permissions could not be given up";
         ASSERT_TRUE(p.gui([&] { return refusedToNewThreads(site / "shut"); })) << "the folder can still be read";
         pick(p, "shut");
         p.key("Return");
         EXPECT_TRUE(p.waitUntil([] {
           return fileDialog() && fileDialog()->folderRead() && told() == QStringLiteral("This folder cannot be read: Permission denied.");
         })) << told().toStdString();
         p.gui([] { passOverPermissions(true); });
         p.key("Escape");
       },
       std::nullopt},
      // A name in a folder whose server has gone away: the window goes on, and Escape closes the
      // dialog. Asked of the X server only: a window whose thread waits cannot be asked.
      {"Open: a name in a folder that never answers, Escape", Mode::Open, "",
       [&](Person& p) {
         testsupport::Stall unanswered;
         unanswered.unanswered = "gone.html";
         auto stalled = std::make_unique<testsupport::StallingFolder>(temp.path() / "net", "page.html", 10, unanswered);
         p.type((temp.path() / "net" / "gone.html").string());
         p.xdotool({"key", "Return"});
         const auto until = std::chrono::steady_clock::now() + kDeadline;
         while (!stalled->looking() && std::chrono::steady_clock::now() < until)
           std::this_thread::sleep_for(std::chrono::milliseconds(20));
         ASSERT_TRUE(stalled->looking()) << "the dialog never looked at the name";
         // Well below the deadline, far above what closing a dialog takes on a loaded machine.
         if (!escapedWithin(p, "Open.*", std::chrono::steady_clock::now() + std::chrono::seconds(20))) {
           stalled.reset();  // the look ends, and with it the wait
           FAIL() << "the dialog still stood 20 s after Escape";
         }
       },
       std::nullopt},
      // A long name told fits the screen.
      {"Open: a 255-character name that is not there", Mode::Open, "",
       [&](Person& p) {
         p.type(std::string(255, 'x'));
         p.key("Return");
         ASSERT_TRUE(p.waitUntil([] { return told().startsWith(QStringLiteral("There is no file")); })) << told().toStdString();
         fitsTheSmallScreen(p, p.gui(told), QStringLiteral("There is no file “xx"), QStringLiteral("xx”."), true);
         p.key("Escape");
       },
       std::nullopt},
      {"Save: a 255-byte name that is there", Mode::Save, "",
       [&](Person& p) {
         pick(p, "yyy");
         p.key("Return");
         ASSERT_TRUE(p.waitUntil([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }))
             << "not asked whether to replace it";
         const QString asked = p.gui([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->text(); });
         fitsTheSmallScreen(p, asked, QStringLiteral("“yy"), QStringLiteral("y.html” already exists. Do you want to replace it?"), false);
         p.key("n");
         ASSERT_TRUE(p.waitUntil([] { return fileDialog() != nullptr; }));
         p.key("Escape");
       },
       std::nullopt},
  };

  // A program of its own for each case: the window manager kept the keys from a dialog shown right
  // after another had gone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runProgram({}, [&](Person& person) {
      SCOPED_TRACE(c.what);  // the person acts on a thread of its own
      ASSERT_TRUE(person.waitUntil([] {
        auto* main = liveWindow<tessary::MainWindow>();
        return main && !QApplication::activeModalWidget() && control(*main, "Library")->window()->isActiveWindow();
      }));
      std::atomic<bool> done = false;
      std::optional<std::string> chosen;
      person.gui([&] {
        QTimer::singleShot(0, qApp, [&, mode = c.mode] {
          fw::Ref<fw::FolderItem> item = mode == Mode::Open   ? fw::driver().openFileDialog("")
                                         : mode == Mode::Save ? fw::driver().saveFileDialog("", "index.html")
                                                              : fw::driver().selectFolderDialog("", "");
          if (item) chosen = withoutEndSlash(item->AbsolutePath());
          done = true;
        });
      });
      ASSERT_TRUE(person.waitUntil([] { return fileDialog() && qobject_cast<QLineEdit*>(QApplication::focusWidget()); }))
          << "no dialog, or its name field never had the keys";
      // The X server's keys too, before the person types.
      const std::string dialogWindow = person.gui([] { return std::to_string(fileDialog()->winId()) + "\n"; });
      const auto keysIn = [&](std::chrono::milliseconds within) {
        for (const auto until = std::chrono::steady_clock::now() + within; std::chrono::steady_clock::now() < until;
             std::this_thread::sleep_for(std::chrono::milliseconds(50)))
          if (person.xdotool({"getwindowfocus"}) == dialogWindow) return true;
        return false;
      };
      ASSERT_TRUE(keysIn(kDeadline)) << "the X server never gave the dialog the keys";
      ASSERT_TRUE(person.waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }));
      person.gui([&] { fileDialog()->setDirectory(QString::fromStdString((site / c.start).string())); });
      isIn(person, site / c.start);
      c.steps(person);
      if (!person.waitUntil([&] { return done.load(); })) {
        ADD_FAILURE() << "the dialog still stands";
        for (int tries = 0; tries < 20 && !person.gui([&] { return done.load(); }); ++tries) {
          person.key("Escape");
          person.settle();
        }
        ASSERT_TRUE(person.gui([&] { return done.load(); })) << "Escape did not close it";
      }
      const std::optional<std::string> expected =
          c.chosen ? std::optional(withoutEndSlash((site / *c.chosen).string())) : std::nullopt;
      EXPECT_EQ(person.gui([&] { return chosen; }), expected);
    });
  }
  fs::permissions(site / "shut", fs::perms::owner_all);
}

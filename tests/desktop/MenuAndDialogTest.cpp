// The menu bar built from the model, the enabling pass before menus and shortcuts, and the dialogs
// the driver puts up.
#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "QtFixture.h"
#include "RealProgram.h"
#include "desktop/FileDialog.h"
#include "platform/Controls.h"
#include "platform/FileTypes.h"
#include "platform/TextArea.h"
#include "support/OlderKernel.h"
#include "support/TempFolder.h"

namespace desktoptest {
namespace {

std::unique_ptr<fw::MenuItem> item(const std::string& name, const std::string& text, const std::string& shortcut = "") {
  auto i = std::make_unique<fw::MenuItem>();
  i->Name = name;
  i->Text = text;
  i->KeyboardShortcut = shortcut;
  return i;
}

class Editor : public fw::Window {
public:
  fw::TextField Field{this, "Field"};
  fw::TextArea Body{this, "Body"};
  std::vector<std::string> ran;
  Editor() {
    setDesignSize(300, 200);
    Field.setBounds(10, 10, 200, 22);
    Body.setBounds(10, 40, 280, 150);
  }
  void AddMenuHandlers() override {
    for (const char* name : {"FileNew", "FileSave", "EditUndo", "EditSelectAll"})
      AddMenuHandler(name, [this, name] {
        ran.push_back(name);
        return false;
      });
  }
};

class Menus : public QtFixture {
protected:
  // The bar is made before the window, whose menu bar is built from it.
  bool buildBar() {
    auto file = item("FileMenu", "File");
    file->Append(item("FileNew", "New", "Cmd+N"));
    file->Append(item("FileSep", "-"));
    file->Append(item("FileSave", "Save", "Cmd+S"));
    auto quit = std::make_unique<fw::QuitMenuItem>();
    quit->Name = "FileQuit";
    quit->Text = "Quit";
    quit->AutoEnable = true;
    file->Append(std::move(quit));
    auto edit = item("EditMenu", "Edit");
    edit->Append(item("EditUndo", "Undo", "Cmd+Z"));
    edit->Append(item("EditCut", "Cut", "Cmd+X"));
    edit->Append(item("EditSelectAll", "Select All", "Cmd+A"));
    bar.Append(std::move(file));
    bar.Append(std::move(edit));
    app.enable = {"FileNew", "EditUndo", "EditSelectAll"};
    return true;
  }
  bool barBuilt = buildBar();
  Editor& editor = app.adopt(std::make_unique<Editor>());

  QMenuBar* menuBar() { return peerOf(editor).menuBar(); }
  QMenu* menu(int i) { return menuBar()->actions().at(i)->menu(); }
  QLineEdit* field() { return widget<QLineEdit>(editor, "Field"); }
};

TEST_F(Menus, BarShowsTheModelsMenusInOrder) {
  ASSERT_EQ(menuBar()->actions().size(), 2);
  EXPECT_EQ(menuBar()->actions().at(0)->text(), "File");
  EXPECT_EQ(menuBar()->actions().at(1)->text(), "Edit");
  const auto items = menu(0)->actions();
  ASSERT_EQ(items.size(), 4);
  EXPECT_EQ(items[0]->text(), "New");
  EXPECT_EQ(items[0]->shortcut(), QKeySequence("Ctrl+N"));
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[3]->text(), "Quit");
  EXPECT_EQ(items[3]->menuRole(), QAction::NoRole);  // stays where the model puts it
}

TEST_F(Menus, EveryDocumentWindowCarriesTheOneBar) {
  Editor& second = app.adopt(std::make_unique<Editor>());
  QMenuBar* other = peerOf(second).menuBar();
  ASSERT_NE(other, menuBar());
  ASSERT_EQ(other->actions().size(), 2);
  QMenu* file = other->actions().at(0)->menu();
  file->popup(QPoint(0, 0));
  EXPECT_TRUE(file->actions()[0]->isEnabled());
  file->actions()[0]->trigger();  // the front window's command
  file->hide();
  EXPECT_EQ(second.ran, std::vector<std::string>{"FileNew"});
  EXPECT_TRUE(editor.ran.empty());
}

TEST_F(Menus, OpeningAMenuRunsTheEnablingPassFirst) {
  const int before = app.enablingPasses;
  bar.find("FileNew")->Text = "New Page";
  menu(0)->popup(QPoint(0, 0));
  EXPECT_EQ(app.enablingPasses, before + 1);
  const auto items = menu(0)->actions();
  EXPECT_TRUE(items[0]->isEnabled());
  EXPECT_EQ(items[0]->text(), "New Page");
  EXPECT_FALSE(items[2]->isEnabled());  // Save: nobody enabled it
  EXPECT_TRUE(items[3]->isEnabled());   // Quit enables itself
  menu(0)->hide();
}

TEST_F(Menus, ChoosingAnItemRunsItsCommandOnce) {
  menu(0)->popup(QPoint(0, 0));
  menu(0)->actions()[0]->trigger();
  EXPECT_EQ(editor.ran, std::vector<std::string>{"FileNew"});
}

TEST_F(Menus, ShortcutsWinOverTheTextFieldAndRefuseDisabledItems) {
  QTest::keyClicks(field(), "abc");
  const int before = app.enablingPasses;
  QTest::keyClick(field(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(field(), Qt::Key_S, Qt::ControlModifier);  // Save is disabled
  EXPECT_EQ(editor.ran, (std::vector<std::string>{"EditUndo", "EditSelectAll"}));
  EXPECT_EQ(app.enablingPasses, before + 3);
  EXPECT_EQ(field()->text(), "abc");  // the field's own undo did not run
  EXPECT_FALSE(field()->hasSelectedText());
}

TEST_F(Menus, EditorsUndoAndSelectAllKeysAreTheProgramsCommands) {
  auto* body = widget<QPlainTextEdit>(editor, "Body");
  QTest::keyClicks(body, "abc");
  QTest::keyClick(body, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(body, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(editor.ran, (std::vector<std::string>{"EditUndo", "EditSelectAll"}));
  EXPECT_EQ(editor.Body.Text(), "abc");
  EXPECT_FALSE(body->textCursor().hasSelection());
  EXPECT_EQ(editor.Body.SelLength(), 0);
}

TEST_F(Menus, CutTheProgramLeavesAloneIsTheTextFieldsOwn) {
  QTest::keyClicks(field(), "abc");
  field()->selectAll();
  QTest::keyClick(field(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(field()->text(), "");
  EXPECT_EQ(editor.Field.Text(), "");
}

// ---------------------------------------------------------------------------------------------

class Dialogs : public QtFixture {
protected:
  // What the person does once a dialog of that kind is up and `ready` holds of it: it may come up
  // later, from a step of its own. Given up when `context` goes, and after a minute as a failure.
  template <class D>
  void whenShown(std::function<void(D*)> act, QObject* context = nullptr, std::function<bool(D*)> ready = {}) {
    auto* poll = new QTimer(context ? context : qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, act, ready] {
      auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
      const bool up = dialog && (!ready || ready(dialog));
      if (!up && ++*tries < 6000) return;
      poll->stop();
      poll->deleteLater();
      if (!up) {
        ADD_FAILURE() << "no " << D::staticMetaObject.className() << " came up";
        return;
      }
      act(dialog);
    });
    poll->start(10);
  }
};

TEST_F(Dialogs, MessageBoxShowsCRBreaksAsLines) {
  QString shown;
  whenShown<QMessageBox>([&](QMessageBox* box) {
    shown = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  driver.msgBox("First line\rSecond line");
  EXPECT_EQ(shown, "First line\nSecond line");
}

TEST_F(Dialogs, OpenDialogOffersOnlyTheListedTypes) {
  fw::FileTypes::declare({"text/html", ".html;.htm", "TEXT", "TESS"});
  fw::FileTypes::declare({"image/gif", ".gif", "GIFf", "TESS"});
  QStringList filters;
  whenShown<desktop::FileDialog>([&](desktop::FileDialog* dialog) {
    filters = dialog->nameFilters();
    dialog->reject();
  });
  EXPECT_FALSE(driver.openFileDialog("text/html"));
  fw::FileTypes::clear();
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].contains("*.html"));
  EXPECT_TRUE(filters[0].contains("*.HTM"));
  EXPECT_FALSE(filters[0].contains("*.gif"));
}

TEST_F(Dialogs, SaveDialogProposesTheNameAndGivesTheFileAsTyped) {
  const QString folder = QDir::tempPath();
  QString proposed;
  whenShown<desktop::FileDialog>([&](desktop::FileDialog* dialog) {
    proposed = dialog->selectedFiles().value(0);
    dialog->setDirectory(folder);
    dialog->selectFile(folder + "/About Us.HTM");
    QMetaObject::invokeMethod(dialog, "accept");
  });
  auto chosen = driver.saveFileDialog("", "index.html");
  EXPECT_TRUE(proposed.endsWith("/index.html"));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->Name(), "About Us.HTM");
}

// The dialog is the program's own: a file that is there is replaced only once the person says so.
TEST_F(Dialogs, SaveDialogReplacesAFileThatIsThereOnlyOnceThePersonSaysSo) {
  testsupport::TempFolder temp;
  const QString there = QString::fromStdString(temp.write("site/index.html", "old").string());
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "Yes" : "No");
    QString asked;
    bool stillUp = false;
    whenShown<desktop::FileDialog>([&](desktop::FileDialog* dialog) {
      // Asked once the dialog has looked at the file, apart from the window's thread.
      whenShown<QMessageBox>(
          [&](QMessageBox* box) {
            asked = box->text();
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
          },
          dialog);
      // Once the question has gone, the dialog still stands or has gone with the file.
      whenShown<desktop::FileDialog>(
          [&](desktop::FileDialog* up) {
            stillUp = true;
            up->reject();
          },
          dialog, [&](desktop::FileDialog* up) { return !asked.isEmpty() && !up->findChild<QMessageBox*>(); });
      dialog->selectFile(there);
      dialog->accept();
    });
    auto chosen = driver.saveFileDialog("", "new.html");
    EXPECT_EQ(asked, "“index.html” already exists. Do you want to replace it?");
    EXPECT_EQ(stillUp, !replace);
    ASSERT_EQ(bool(chosen), replace);
    if (chosen) EXPECT_EQ(chosen->AbsolutePath(), there.toStdString());
  }
}

TEST_F(Dialogs, FileDialogsOpenInTheProgramsFolderElseTheLastOneUsedElseHome) {
  testsupport::TempFolder temp;
  const QString used = QString::fromStdString(temp.folder("used").string());
  const QString page = QString::fromStdString(temp.folder("page").string());
  // Where the next dialog opens; `choose` is what the person then picks, or nothing.
  auto opensIn = [&](const std::function<void()>& showDialog, const QString& choose = {}) {
    QString shown;
    whenShown<desktop::FileDialog>([&shown, choose](desktop::FileDialog* dialog) {
      shown = dialog->directory().absolutePath();
      if (choose.isEmpty()) return dialog->reject();
      dialog->selectFile(choose);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    showDialog();
    return shown;
  };
  auto open = [&] { driver.openFileDialog(""); };
  auto folder = [&] { driver.selectFolderDialog("", ""); };

  EXPECT_EQ(opensIn(open), QDir::homePath());  // never the folder the program was started from
  EXPECT_EQ(opensIn([&] { driver.saveFileDialog("", "new.html"); }, used + "/new.html"), QDir::homePath());
  EXPECT_EQ(opensIn(folder), used);
  app.folder = page.toStdString();
  EXPECT_EQ(opensIn(open), page);
  EXPECT_EQ(opensIn(folder), page);
  std::filesystem::remove(app.folder);  // the program's folder is gone: the last one used again
  EXPECT_EQ(opensIn(open), used);
}

TEST_F(Dialogs, ColourPickerStartsAtTheColourAndGivesTheChosenOne) {
  QString title;
  QColor shown;
  whenShown<QColorDialog>([&](QColorDialog* dialog) {
    title = dialog->windowTitle();
    shown = dialog->currentColor();
    dialog->setCurrentColor(QColor(10, 20, 30));
    dialog->accept();
  });
  fw::Color colour = fw::RGB(218, 230, 242);
  EXPECT_TRUE(driver.pickColor("Background colour", colour));
  EXPECT_EQ(title, "Background colour");
  EXPECT_EQ(shown, QColor(218, 230, 242));
  EXPECT_EQ(colour, fw::RGB(10, 20, 30));

  whenShown<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
  EXPECT_FALSE(driver.pickColor("Background colour", colour));
  EXPECT_EQ(colour, fw::RGB(10, 20, 30));
}

TEST_F(Dialogs, FolderDialogShowsPromptAndCaptionAndGivesTheFolder) {
  const QString folder = QDir::tempPath();
  QString title, accept;
  whenShown<desktop::FileDialog>([&](desktop::FileDialog* dialog) {
    title = dialog->windowTitle();
    accept = dialog->acceptCaption();
    dialog->setDirectory(folder);
    dialog->selectFile(folder);
    QMetaObject::invokeMethod(dialog, "accept");
  });
  auto chosen = driver.selectFolderDialog("Where is the site?", "Choose");
  EXPECT_EQ(title, "Where is the site?");
  EXPECT_EQ(accept, "Choose");
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(chosen->Directory());
}

TEST_F(Dialogs, ContextualMenuGivesTheChosenRowOrNone) {
  for (auto [keys, expected] : {std::pair{2, 2}, std::pair{0, -1}}) {
    QMetaObject::invokeMethod(
        qApp,
        [keys = keys] {
          QWidget* popup = QApplication::activePopupWidget();
          ASSERT_NE(popup, nullptr);
          for (int i = 0; i < keys; ++i) QTest::keyClick(popup, Qt::Key_Down);
          QTest::keyClick(popup, keys ? Qt::Key_Return : Qt::Key_Escape);
        },
        Qt::QueuedConnection);
    EXPECT_EQ(driver.popUpMenu({"Cut", "-", "Paste"}), expected);
  }
}

TEST(Fonts, EachFamilyOnceByItsPlainName) {
  EXPECT_EQ(desktop::plainFontFamilies({"Helvetica [Adobe]", "Courier", "Helvetica [Linotype]", "Noto Sans [GOOG]",
                                        "Noto Sans", "Odd [Name"}),
            (std::vector<std::string>{"Helvetica", "Courier", "Noto Sans", "Odd [Name"}));
}

TEST_F(Dialogs, LaunchRefusesRelativePaths) {
  std::string why;
  EXPECT_FALSE(driver.launch("notes/index.html", why));
  EXPECT_FALSE(why.empty());
}

// The desktop's opener is a stand-in on PATH that records what it was given and ends with the
// status the case asks for, as the real one does when nothing can open the file. The file's name is
// not UTF-8: the opener is given its very bytes.
TEST_F(Dialogs, LaunchAndShowURLSayWhyTheDesktopCouldNotOpenIt) {
  testsupport::TempFolder temp;
  const auto opener = temp.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.got\"\nread status < \"$0.status\"\nexit $status\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray::fromStdString(opener.parent_path().string()));
  const std::string page = (temp.path() / "my $(p\xFF" "age).html").string();
  struct Case {
    const char* status;
    bool opened;
    std::string why;
  };
  // On a kernel without process descriptors its end is waited for plainly, and told all the same.
  for (const bool older : {false, true}) {
    const testsupport::OlderKernel kernel(older);
    for (const Case& c : {Case{"0", true, ""}, Case{"3", false, "No program to open it with was found."},
                          Case{"4", false, "The program that opens it failed."}}) {
      SCOPED_TRACE(std::string(c.status) + (older ? " on an older kernel" : ""));
      temp.write("bin/xdg-open.status", c.status);
      std::string why;
      EXPECT_EQ(driver.launch(page, why), c.opened);
      EXPECT_EQ(why, c.why);
      EXPECT_EQ(temp.read("bin/xdg-open.got"), page);  // as one argument, never through a shell
      why.clear();
      EXPECT_EQ(driver.showURL("https://example.org/a b", why), c.opened);
      EXPECT_EQ(why, c.why);
      EXPECT_EQ(temp.read("bin/xdg-open.got"), "https://example.org/a%20b");
    }
  }
  std::filesystem::remove(opener);
  std::string why;
  EXPECT_FALSE(driver.showURL("https://example.org/", why));
  EXPECT_EQ(why, "The desktop's opener (xdg-open) is not installed.");
  qputenv("PATH", path);
}

// An opener still at work when the command must go on (a browser run in the foreground, a slow
// session) counts as having opened it; should it fail after all, the application is told then.
// On a kernel without process descriptors too.
TEST_F(Dialogs, AnOpenerThatFailsLateIsToldAsAnEvent) {
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "older kernel" : "recent kernel");
    const testsupport::OlderKernel kernel(older);
    testsupport::TempFolder temp;
    // It waits for the test's word, well past the moment the command waits for it, then fails.
    const auto opener = temp.write(
        "bin/xdg-open", "#!/bin/sh\ni=0\nwhile [ ! -e \"$0.go\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\nexit 3\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(opener.parent_path().string()) + ':' + path);  // sleep is needed
    const std::string page = (temp.path() / "index.html").string();
    std::string why;
    EXPECT_TRUE(driver.launch(page, why));
    EXPECT_EQ(why, "");
    qputenv("PATH", path);
    EXPECT_TRUE(app.openFailures.empty());
    temp.write("bin/xdg-open.go", "");
    ASSERT_TRUE(runUntil([&] { return !app.openFailures.empty(); }));
    EXPECT_EQ(app.openFailures, std::vector<std::string>{page + ": No program to open it with was found."});
    app.openFailures.clear();
  }
}

}  // namespace
}  // namespace desktoptest

// Which window has the keys, and where the drawer stands, under a person's own mouse and keys and
// the window manager's say.
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/HelpMessage.h"
#include "mainwindow/MainWindow.h"
#include "page/FindDialog.h"
#include "parts/PartsDrawer.h"
#include "publish/UploadDialog.h"
#include "realinput/RealInput.h"
#include "support/TempFolder.h"

using namespace realinput;
using tessary::MainWindow;
namespace fs = std::filesystem;

namespace {

const char kPage[] =
    "<html><head><title>Nav</title>\n<style>\n#nav { color: red }\n</style>\n</head>\n"
    "<!--\nFunctions\nStyles\nnav\nObjects\n-->\n<body>\n<div id=\"nav\">menu</div>\n</body></html>\n";

QWidget* mainFrame() {
  MainWindow* main = liveWindow<MainWindow>();
  return main ? control(*main, "Library")->window() : nullptr;
}

// Whether the window of `w`'s program window is shown, active, and has `field` focused.
bool hasTheKeys(fw::Window* w, const char* field) {
  if (!w || !w->Visible()) return false;
  QWidget* widget = control(*w, field);
  return widget && widget->hasFocus() && widget->window()->isActiveWindow();
}

// Counts the times the main window becomes the active one, as Qt hears of it from the window manager.
std::shared_ptr<std::atomic<int>> countActivations(Person& person) {
  auto count = std::make_shared<std::atomic<int>>(0);
  person.gui([count] {
    QWidget* frame = mainFrame();
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, frame, [count, frame](QWindow* now) {
      if (now && now == frame->windowHandle()) ++*count;
    });
  });
  return count;
}

// A click on the main window where no sheet covers it: on its project list.
void clickTheMainWindow(Person& person) {
  const QPoint beside = person.gui([] { return centreOf(control(*liveWindow<MainWindow>(), "Library")); });
  person.click(beside);
}

// The drawer as the person finds it after pressing Parts: shown, framed by the window manager and
// standing against the main window, where it stays until the main window moves.
bool drawerInPlace() {
  tessary::PartsDrawer* drawer = liveWindow<tessary::PartsDrawer>();
  if (!drawer || !drawer->Visible()) return false;
  QWidget* frame = control(*drawer, "PartsSelect")->window();
  const QRect d = frame->frameGeometry(), m = mainFrame()->frameGeometry();
  return frame->windowHandle() && frame->windowHandle()->isExposed() && d.size() != frame->size() &&
         (d.left() == m.right() + 1 || d.right() + 1 == m.left());
}

// The message box that says a search found nothing, once it is up and has the keys.
QMessageBox* notFoundBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  return box && box->isVisible() && box->isActiveWindow() && box->text().endsWith(QStringLiteral(" not found.")) ? box
                                                                                                              : nullptr;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Regression: a click on the main window while a sheet was up made the main window active; the
// sheet's title greyed and the keys went nowhere until the person clicked the sheet. A notice,
// which hides its Cancel, did not close with Escape.
TEST_F(RealInput, AfterAClickOnItsWindowTheKeysStillReachTheSheet) {
  const fs::path page = temp.write("site/nav.html", kPage);
  runProgram({page}, [&](Person& person) {
    const char* question = "Add \"nav.html\" to library project";
    ASSERT_TRUE(person.waitUntil([&] { return prompt(question) != nullptr; }));
    auto activations = countActivations(person);
    clickTheMainWindow(person);
    ASSERT_TRUE(person.waitUntil([&] { return *activations > 0; })) << "the window manager kept the sheet active";
    ASSERT_TRUE(person.waitUntil([&] { return prompt(question) != nullptr; })) << "the sheet did not get the keys back";
    person.type("Site");
    person.key("Return");
    ASSERT_TRUE(person.waitUntil([] {
      MainWindow* main = liveWindow<MainWindow>();
      return main && main->Head.Visible() && main->Library.ListIndex() > 0 &&
             main->Library.List(main->Library.ListIndex()) == "Site";
    })) << "the typed project and Return did not reach the prompt";

    // The upload sheet: typing after the click, and Escape.
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] { return hasTheKeys(liveWindow<tessary::UploadDialog>(), "Username"); }));
    *activations = 0;
    clickTheMainWindow(person);
    ASSERT_TRUE(person.waitUntil([&] { return *activations > 0; })) << "the window manager kept the sheet active";
    ASSERT_TRUE(person.waitUntil([] { return hasTheKeys(liveWindow<tessary::UploadDialog>(), "Username"); }))
        << "the upload sheet did not get the keys back";
    person.type("ann");
    EXPECT_EQ(person.gui([] { return liveWindow<tessary::UploadDialog>()->Username.Text(); }), "ann");
    person.key("Escape");
    ASSERT_TRUE(person.waitUntil([] { return !liveWindow<tessary::UploadDialog>()->Visible(); }))
        << "Escape did not cancel the upload sheet";

    // Upload with fields missing: a notice with OK alone, which Escape closes.
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] { return hasTheKeys(liveWindow<tessary::UploadDialog>(), "Username"); }));
    person.key("Return");
    ASSERT_TRUE(person.waitUntil([] {
      tessary::HelpMessage* notice = liveWindow<tessary::HelpMessage>();
      return notice && notice->Visible() && control(*notice, "OKButton")->window()->isActiveWindow();
    })) << "no notice about the missing fields";
    person.key("Escape");
    EXPECT_TRUE(person.waitUntil([] {
      tessary::HelpMessage* notice = liveWindow<tessary::HelpMessage>();
      return !notice || !notice->Visible();
    })) << "Escape did not close the notice";
  });
}

// Regression: after a double-click on a part in the drawer, the part was selected in the editor but
// the drawer kept the keys, so what the person typed next did not go into the page.
TEST_F(RealInput, TypingAfterADoubleClickOnAPartGoesIntoThePageThere) {
  const fs::path page = temp.write("site/nav.html", kPage);
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "nav.html", "Site"));
    person.click(person.gui([] { return centreOf(control(*liveWindow<MainWindow>(), "PushButton1")); }));  // Parts
    ASSERT_TRUE(person.waitUntil(drawerInPlace)) << "the drawer did not come";
    // The kind pop-up: its row "Styles".
    person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::PartsDrawer>(), "PartsSelect")); }));
    auto* kinds = person.gui([] { return qobject_cast<QComboBox*>(control(*liveWindow<tessary::PartsDrawer>(), "PartsSelect")); });
    ASSERT_TRUE(kinds);
    ASSERT_TRUE(person.waitUntil([&] {
      QWindow* popup = kinds->view()->window()->windowHandle();
      return kinds->view()->isVisible() && popup && popup->isExposed();
    })) << "the kind pop-up did not open";
    person.click(person.gui([&] {
      QAbstractItemView* rows = kinds->view();
      return rows->viewport()->mapToGlobal(rows->visualRect(rows->model()->index(2, 0)).center());
    }));
    ASSERT_TRUE(person.waitUntil([] {
      tessary::PartsDrawer* drawer = liveWindow<tessary::PartsDrawer>();
      return drawer->Tags.Visible() && drawer->Tags.ListCount() == 1 && drawer->Tags.Cell(0, 0) == "nav";
    })) << "the drawer does not list the page's style";

    person.doubleClick(person.gui([] {
      return listRowPoint(qobject_cast<QTreeView*>(control(*liveWindow<tessary::PartsDrawer>(), "Tags")), 0);
    }));
    ASSERT_TRUE(person.waitUntil([] { return editor("Head")->textCursor().selectedText() == QStringLiteral("#nav"); }))
        << "the style was not found in the head";
    ASSERT_TRUE(person.waitUntil([] { return editor("Head")->hasFocus() && editor("Head")->window()->isActiveWindow(); }))
        << "the editor did not get the keys";
    person.type("QQ");
    person.key("ctrl+s");
    ASSERT_TRUE(person.waitUntil([] { return !liveWindow<MainWindow>()->DataHasChanged; }));
    const std::string saved = fileText(page);
    EXPECT_NE(saved.find("<style>\nQQ { color: red }\n</style>"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("#nav"), std::string::npos) << saved;
  });
}

// Regression: OK on the message box of a search that found nothing left the main window active, not
// the find window: a corrected search text and its Return went into the page unseen.
TEST_F(RealInput, AfterASearchFindsNothingTheKeysGoBackToTheFindWindow) {
  const fs::path page = temp.write("site/nav.html", kPage);
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "nav.html", "Site"));
    const std::string head = person.gui([] { return liveWindow<MainWindow>()->Head.Text(); });
    person.key("ctrl+f");
    ASSERT_TRUE(person.waitUntil([] { return hasTheKeys(liveWindow<tessary::FindDialog>(), "EditField1"); }))
        << "the find window did not come";
    person.type("absent");
    std::string typed = "absent";
    for (const bool click : {true, false}) {
      SCOPED_TRACE(click ? "OK clicked" : "Return on OK");
      person.key("Return");  // Find
      ASSERT_TRUE(person.waitUntil([] { return notFoundBox() != nullptr; })) << "no message box for " << typed;
      if (click)
        person.click(person.gui([] { return centreOf(notFoundBox()->button(QMessageBox::Ok)); }));
      else
        person.key("Return");
      ASSERT_TRUE(person.waitUntil([] {
        return !QApplication::activeModalWidget() && hasTheKeys(liveWindow<tessary::FindDialog>(), "EditField1");
      })) << "the find window did not get the keys back";
      const std::string more = click ? "x" : "y";
      person.type(more);
      typed += more;
      EXPECT_EQ(person.gui([] { return liveWindow<tessary::FindDialog>()->EditField1.Text(); }), typed);
    }
    // The second search was for what the person typed after the first message box.
    EXPECT_EQ(person.gui([] { return liveWindow<MainWindow>()->theString; }), "absentx");
    EXPECT_EQ(person.gui([] { return liveWindow<MainWindow>()->Head.Text(); }), head);
    EXPECT_FALSE(person.gui([] { return liveWindow<MainWindow>()->DataHasChanged; }));
  });
}

// Regression: the drawer kept the side it was shown on, so the main window moved to the screen's
// left edge took it off the screen.
TEST_F(RealInput, TheDrawerStaysOnTheScreenAsTheWindowGoesToEachEdge) {
  runProgram({}, [&](Person& person) {
    ASSERT_TRUE(person.waitUntil([] { return mainFrame() && mainFrame()->isActiveWindow(); }));
    person.click(person.gui([] { return centreOf(control(*liveWindow<MainWindow>(), "PushButton1")); }));  // Parts
    ASSERT_TRUE(person.waitUntil(drawerInPlace)) << "the drawer did not come";
    const std::string mainId = person.gui([] { return std::to_string(mainFrame()->winId()); });
    const QRect screen = person.gui([] { return mainFrame()->screen()->geometry(); });
    auto drawerFrame = [] { return control(*liveWindow<tessary::PartsDrawer>(), "Tags")->window()->frameGeometry(); };

    enum Side { Right, Left, Either };
    struct Case {
      const char* what;
      int width;  // of the main window's inside; 0 keeps it
      std::function<QPoint(QRect)> to;  // where the main window's frame goes, from its frame now
      Side side;
    };
    const Case cases[] = {
        {"left edge", 0, [&](QRect f) { return QPoint(screen.left(), f.top()); }, Right},
        {"right edge", 0, [&](QRect f) { return QPoint(screen.right() + 1 - f.width(), f.top()); }, Left},
        {"back to the left edge", 0, [&](QRect f) { return QPoint(screen.left(), f.top()); }, Right},
        {"top edge", 0, [&](QRect f) { return QPoint(f.left(), screen.top()); }, Right},
        {"bottom edge", 0, [&](QRect f) { return QPoint(f.left(), screen.bottom() + 1 - f.height()); }, Right},
        {"wide, no room either side", 1000, [&](QRect f) { return QPoint(screen.left() + (screen.width() - f.width()) / 2, screen.top() + 40); },
         Either},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.width > 0) {
        const int height = person.gui([] { return mainFrame()->height(); });
        person.xdotool({"windowsize", "--sync", mainId, std::to_string(c.width), std::to_string(height)});
        ASSERT_TRUE(person.waitUntil([&] { return mainFrame()->width() == c.width; }));
      }
      // The window manager places the inside: the frame's edge goes where the inside is asked to.
      const auto [target, inside] = person.gui([&] {
        const QRect frame = mainFrame()->frameGeometry();
        return std::pair{c.to(frame), mainFrame()->geometry().topLeft() - frame.topLeft()};
      });
      const QPoint asked = target + inside;
      person.xdotool({"windowmove", "--sync", mainId, std::to_string(asked.x()), std::to_string(asked.y())});
      ASSERT_TRUE(person.waitUntil([&] { return mainFrame()->frameGeometry().topLeft() == target; }))
          << "the main window is not where it was moved: "
          << person.gui([] { return mainFrame()->frameGeometry().x(); });
      const bool placed = person.waitUntil([&] {
        const QRect d = drawerFrame(), m = mainFrame()->frameGeometry();
        const bool side = c.side == Right  ? d.left() == m.right() + 1
                          : c.side == Left ? d.right() + 1 == m.left()
                                           : true;
        return screen.contains(d) && side && d.top() == std::clamp(m.top(), screen.top(), screen.bottom() + 1 - d.height());
      });
      const QRect d = person.gui(drawerFrame), m = person.gui([] { return mainFrame()->frameGeometry(); });
      EXPECT_TRUE(placed) << "drawer at " << d.x() << "," << d.y() << " " << d.width() << "x" << d.height()
                          << "; main window at " << m.x() << "," << m.y() << " " << m.width() << "x" << m.height();
      // What the X server shows agrees.
      const std::string drawerId = person.gui([] { return std::to_string(control(*liveWindow<tessary::PartsDrawer>(), "Tags")->window()->winId()); });
      const std::string shell = person.xdotool({"getwindowgeometry", "--shell", drawerId});
      auto value = [&](const std::string& key) {
        const size_t at = shell.find(key + "=");
        return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + key.size() + 1);
      };
      EXPECT_TRUE(screen.contains(QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT")))) << shell;
    }
  });
}

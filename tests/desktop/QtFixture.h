#pragma once
// The binding's tests run the real Qt widgets (offscreen) over a small application of their own:
// one QApplication for the test program, a fresh Qt driver and application object for each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTreeView>
#include <QWidget>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "desktop/QtControlPeer.h"
#include "desktop/QtDriver.h"
#include "desktop/QtWindowPeer.h"
#include "platform/Application.h"
#include "platform/Menu.h"
#include "platform/Window.h"

namespace desktoptest {

// Made once and never destroyed: Qt must outlive every static of the test program. The offscreen
// platform's screen is 800 by 800 pixels unless told otherwise: the binding is tested on one of 800
// by 600, the smallest a person is likely to have, or of the size TESSARY_TEST_SCREEN names
// ("1280x1024"), its windows framed as the platform frames them (2 pixels each side).
inline QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "desktop_tests";
  static char* argv[] = {name, nullptr, nullptr, nullptr};
  static QApplication* app = [] {
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen") return new QApplication(argc, argv);
    // Read as the application starts; a file of this process's own, as tests run side by side.
    const std::filesystem::path screen =
        std::filesystem::temp_directory_path() / ("tessary-desktop-tests-screen-" + std::to_string(getpid()) + ".json");
    int width = 800, height = 600;
    if (const QByteArray size = qgetenv("TESSARY_TEST_SCREEN"); !size.isEmpty()) {
      const QList<QByteArray> sides = size.split('x');
      if (sides.size() == 2) width = sides[0].toInt(), height = sides[1].toInt();
    }
    std::ofstream(screen) << R"({"windowFrameMargins": true, "screens": [{"name": "Screen", "x": 0, "y": 0,)"
                          << R"( "width": )" << width << R"(, "height": )" << height
                          << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    static std::string option = "-platform", platform = "offscreen:configfile=" + screen.string();
    argv[1] = option.data();
    argv[2] = platform.data();
    argc = 3;
    auto* made = new QApplication(argc, argv);
    std::filesystem::remove(screen);
    return made;
  }();
  return *app;
}

class RecordingApplication : public fw::Application {
public:
  std::vector<std::string> errors;
  int enablingPasses = 0;
  std::vector<std::string> enable;  // items this application turns on in each enabling pass
  std::vector<std::string> opened;  // the documents it was asked to open
  std::vector<std::string> openFailures;  // "target: why" for each late failure of the desktop's opener
  std::filesystem::path folder;      // where it would have file dialogs open

  std::filesystem::path dialogFolder() const override { return folder; }

  bool Event_UnhandledException(const fw::FrameworkException& e) override {
    errors.push_back(e.Message);
    return true;
  }
  void Event_OpenDocument(fw::Ref<fw::FolderItem> item) override { opened.push_back(item->AbsolutePath()); }
  void Event_OpenFailed(const std::string& target, const std::string& why) override {
    openFailures.push_back(target + ": " + why);
  }
  void Event_EnableMenuItems() override {
    ++enablingPasses;
    for (const auto& name : enable)
      if (fw::MenuItem* item = findMenuItem(name)) item->Enabled = true;
  }
};

// A click as the window system delivers it: to the top-level window, which hands it on to the widget
// under the pointer. Posted: it arrives when the loop running then (a modal one, a long step's)
// handles it.
inline void postClick(QWidget* w) {
  QWindow* window = w->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPointF at = w->mapTo(w->window(), QPointF(w->width() / 2.0, w->height() / 2.0));
  const QPointF global = w->window()->mapToGlobal(at);
  QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
}

struct QtStarted {
  QtStarted() { qtApplication(); }
};

class QtFixture : public ::testing::Test, private QtStarted {
protected:
  QtFixture() {
    driver.setQuitWhenLastDocumentCloses(false);
    app.setDriver(&driver);
    app.setMenuBar(&bar);
    app.runOpenSteps();
  }

  // Lets Qt deliver what is waiting (posted events, window-system events of the offscreen screen).
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  static desktop::QtWindowPeer& peerOf(fw::Window& w) {
    auto* peer = dynamic_cast<desktop::QtWindowPeer*>(w.peer());
    if (!peer) throw std::runtime_error(w.className() + " has no Qt peer");
    return *peer;
  }
  static QWidget* frameOf(fw::Window& w) { return peerOf(w).frame(); }

  // The widget of a control, found by the control's name.
  template <class T>
  static T* widget(fw::Window& w, const std::string& name) {
    return peerOf(w).content()->findChild<T*>(QString::fromStdString(name));
  }

  // A list box's view: its rows and cells as shown, where a row stands, and the selection.
  static int rowCount(QTreeView* list) { return list->model()->rowCount(); }
  static QString cellText(QTreeView* list, int row, int col) { return list->model()->index(row, col).data().toString(); }
  static QRect cellRect(QTreeView* list, int row, int col = 0) { return list->visualRect(list->model()->index(row, col)); }
  static bool rowSelected(QTreeView* list, int row) { return list->selectionModel()->isRowSelected(row, {}); }
  static bool noRowSelected(QTreeView* list) { return !list->selectionModel()->hasSelection(); }

  // Declared in this order so that the application goes first and the driver last.
  desktop::QtDriver driver;
  fw::MenuBar bar;
  RecordingApplication app;
};

}  // namespace desktoptest

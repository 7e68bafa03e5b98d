#pragma once
// Tessary itself shown through the Qt binding on the offscreen screen, in an application folder of
// its own, with helpers for the person's keys and for acting inside a modal loop.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <string>

#include "QtFixture.h"
#include "app/Startup.h"
#include "app/TessaryApplication.h"
#include "mainwindow/MainWindow.h"
#include "platform/PictureDecoding.h"
#include "support/TempFolder.h"

namespace desktoptest {

class ProgramOnQt : public ::testing::Test, private QtStarted {
protected:
  ProgramOnQt() : ProgramOnQt(std::string()) {}
  // Started on this library file ("" for none).
  explicit ProgramOnQt(const std::string& library) {
    if (!library.empty()) temp.write("Tessary Library", library);
    fw::setApplicationFolder(temp.path());
    // Pictures of files are decoded by the helper of this build.
    fw::setPictureProgram(TESSARY_PICTURE_PROGRAM);
    driver.setQuitWhenLastDocumentCloses(false);
    app = tessary::startUp(driver);
    app->runOpenSteps();
    settle();
  }
  ~ProgramOnQt() override {
    app.reset();
    tessary::shutDown();
  }

  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  static desktop::QtWindowPeer& peerOf(fw::Window& w) { return *dynamic_cast<desktop::QtWindowPeer*>(w.peer()); }
  template <class T>
  static T* widget(fw::Window& w, const char* name) {
    return peerOf(w).content()->findChild<T*>(QString::fromLatin1(name));
  }
  static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) { QTest::keyClick(w, k, m); }
  // What the person does once the loop that is about to start runs.
  static void thenInTheLoop(std::function<void()> act) {
    QMetaObject::invokeMethod(qApp, std::move(act), Qt::QueuedConnection);
  }

  // A new page with "abc" typed at the start of its head: changed, and the page's undo would take
  // the typing back.
  QPlainTextEdit* typedPage() {
    app->userChooseMenuItem("FileNew");
    settle();
    QPlainTextEdit* head = widget<QPlainTextEdit>(tessary::MainWindow::get(), "Head");
    head->setFocus();
    head->moveCursor(QTextCursor::Start);
    QTest::keyClicks(head, "abc");
    return head;
  }

  testsupport::TempFolder temp;
  desktop::QtDriver driver;
  std::unique_ptr<tessary::TessaryApplication> app;
};

}  // namespace desktoptest

// The program's own windows shown through the Qt binding, with real loops and real key events: what
// a person's keys do in the fields of a sheet and of the find window, and modal loops that nest.
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>

#include "ProgramOnQt.h"
#include "app/AskDialog.h"
#include "mainwindow/MainWindow.h"
#include "page/FindDialog.h"

namespace desktoptest {
namespace {

using tessary::AskDialog;
using tessary::FindDialog;
using tessary::MainWindow;

TEST_F(ProgramOnQt, EditKeysInTheFieldOfASheetActOnTheFieldNotThePage) {
  typedPage();
  MainWindow& main = MainWindow::get();
  const std::string page = main.Head.Text();
  ASSERT_EQ(page.substr(0, 3), "abc");

  QString afterTyping, afterSelectAll, afterUndo, afterCut, afterPaste;
  bool pageKeptMeanwhile = false;
  thenInTheLoop([&] {
    AskDialog& ask = AskDialog::get();
    auto* field = widget<QLineEdit>(ask, "EditField1");
    settle();  // the sheet is activated and its field takes the focus
    // The preset answer is selected, so typing replaces it.
    QTest::keyClicks(field, "Club");
    afterTyping = field->text();
    key(field, Qt::Key_A);
    afterSelectAll = field->selectedText();
    QTest::keyClicks(field, "Shop");
    key(field, Qt::Key_Z);
    afterUndo = field->text();
    key(field, Qt::Key_A);
    key(field, Qt::Key_X);
    afterCut = field->text();
    key(field, Qt::Key_V);
    key(field, Qt::Key_V);
    afterPaste = field->text();
    pageKeptMeanwhile = main.Head.Text() == page && main.Head.SelLength() == 0;
    QTest::mouseClick(widget<QPushButton>(ask, "OKButton"), Qt::LeftButton);
  });
  std::string answer;
  app->boundary([&] {
    AskDialog& ask = AskDialog::get();
    ask.StaticText1.SetText("Which project?");
    ask.EditField1.SetText("Corner Shop");
    ask.ShowModal();
    answer = ask.EditField1.Text();
    ask.Close();
  });
  EXPECT_EQ(afterTyping, "Club");
  EXPECT_EQ(afterSelectAll, "Club");
  EXPECT_EQ(afterUndo, "Club");
  EXPECT_EQ(afterCut, "");
  EXPECT_EQ(afterPaste, "ClubClub");
  EXPECT_TRUE(pageKeptMeanwhile);
  EXPECT_EQ(answer, "ClubClub");
  EXPECT_EQ(main.Head.Text(), page);
  EXPECT_TRUE(main.DataHasChanged);
}

TEST_F(ProgramOnQt, EditKeysInTheFindFieldActOnItAndFindAgainStillSearchesThePage) {
  QPlainTextEdit* head = typedPage();
  MainWindow& main = MainWindow::get();
  const std::string page = main.Head.Text();
  key(head, Qt::Key_F);  // Find...
  settle();
  FindDialog* find = fw::liveWindow<FindDialog>();
  ASSERT_NE(find, nullptr);
  auto* field = widget<QLineEdit>(*find, "EditField1");
  field->setFocus();
  settle();
  ASSERT_TRUE(find->EditField1.HasFocus());
  QTest::keyClicks(field, "bc");
  key(field, Qt::Key_A);
  EXPECT_EQ(field->selectedText(), "bc");
  key(field, Qt::Key_Z);
  EXPECT_EQ(field->text(), "");
  key(field, Qt::Key_Z);  // the field's redo-less undo stays empty; the page's undo never runs
  QTest::keyClicks(field, "bc");
  EXPECT_EQ(main.Head.Text(), page);
  // Select All from the Edit menu, too, is the field's.
  app->userChooseMenuItem("EditSelectAll");
  EXPECT_EQ(field->selectedText(), "bc");
  EXPECT_EQ(main.Head.SelLength(), 0);

  // Find searches from the selection on.
  app->boundary([&] { main.Head.SetSelStart(0); });
  key(field, Qt::Key_Return, Qt::NoModifier);  // Find
  EXPECT_EQ(main.Head.SelStart(), 1);
  app->boundary([&] { main.Head.SetSelStart(0); });
  key(field, Qt::Key_G);  // Find Again, typed in the find window
  EXPECT_EQ(main.Head.SelStart(), 1);
  EXPECT_EQ(main.Head.SelLength(), 2);
  EXPECT_EQ(main.Head.Text(), page);
}

TEST_F(ProgramOnQt, CloseWithTheSaveQuestionUpRefusesOtherCommandsAndCloses) {
  QPlainTextEdit* head = typedPage();
  QPointer<QWidget> mainFrame = peerOf(MainWindow::get()).frame();
  bool newRefused = false;
  thenInTheLoop([&] {
    AskDialog& ask = AskDialog::get();
    // File > New inside the question would ask the same question again over it.
    key(peerOf(ask).frame(), Qt::Key_N);
    newRefused = fw::liveWindow<AskDialog>() == &ask && ask.Visible() && ask.ButtonPressed.empty();
    QTest::mouseClick(widget<QPushButton>(ask, "DontSaveButton"), Qt::LeftButton);
  });
  key(head, Qt::Key_W);
  settle();
  EXPECT_TRUE(newRefused);
  EXPECT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  EXPECT_EQ(fw::liveWindow<AskDialog>(), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(mainFrame);
}

TEST_F(ProgramOnQt, ASecondUseOfThePromptWhileTheFirstWaitsEndsBoth) {
  std::string first = "waiting", second = "waiting";
  thenInTheLoop([&] {
    // Something that arrives through the event queue (an open-document request, say) asks too.
    app->post([&] {
      AskDialog& ask = AskDialog::get();
      ask.StaticText1.SetText("Which project for the second page?");
      ask.EditField1.SetText("Club");
      thenInTheLoop([&] { QTest::mouseClick(widget<QPushButton>(AskDialog::get(), "OKButton"), Qt::LeftButton); });
      ask.ShowModal();
      second = ask.ButtonPressed + " " + ask.EditField1.Text();
      ask.Close();
    });
  });
  app->boundary([&] {
    AskDialog& ask = AskDialog::get();
    ask.StaticText1.SetText("Which project?");
    ask.EditField1.SetText("Corner Shop");
    ask.ShowModal();
    first = ask.ButtonPressed;
    ask.Close();
  });
  EXPECT_EQ(second, "OK Club");
  EXPECT_EQ(first, "OK");
  EXPECT_EQ(fw::liveWindow<AskDialog>(), nullptr);
}

}  // namespace
}  // namespace desktoptest

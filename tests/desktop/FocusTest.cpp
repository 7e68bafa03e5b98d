// Focus events follow the person's moves between the controls of a window, and nothing else: a menu,
// a sheet or a message box that comes and goes leaves the focused list focused, so that the Edit
// commands still find its selection.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "QtFixture.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/TextArea.h"

namespace desktoptest {
namespace {

class Main : public fw::Window {
public:
  fw::ListBox Files{this, "Files"};
  fw::TextArea Body{this, "Body"};
  std::vector<std::string> log;
  Main() {
    setDesignSize(400, 300);
    Files.setBounds(10, 10, 150, 200);
    Files.AddRow("index.html");
    Body.setBounds(170, 10, 220, 200);
    Files.onGotFocus = [this] { log.push_back("list got"); };
    Files.onLostFocus = [this] {
      log.push_back("list lost");
      Files.SetListIndex(-1);  // as the program's lists do
    };
    Body.onGotFocus = [this] { log.push_back("body got"); };
    Body.onLostFocus = [this] { log.push_back("body lost"); };
  }
};

class NameSheet : public fw::Window {
public:
  fw::TextField Name{this, "Name"};
  fw::PushButton OKButton{this, "OKButton"};
  NameSheet() {
    Kind = fw::WindowKind::Sheet;
    VisibleAtBuild = false;
    setDesignSize(300, 100);
    Name.setBounds(10, 10, 200, 22);
    OKButton.setBounds(210, 60, 80, 24);
    OKButton.onAction = [this] { Hide(); };
  }
};

class Focus : public QtFixture {
protected:
  bool barBuilt = [this] {
    auto file = std::make_unique<fw::MenuItem>();
    file->Name = "FileMenu";
    file->Text = "File";
    auto close = std::make_unique<fw::MenuItem>();
    close->Name = "FileClose";
    close->Text = "Close";
    file->Append(std::move(close));
    bar.Append(std::move(file));
    return true;
  }();
  Main& main = app.adopt(std::make_unique<Main>());
  QTreeView* tree() { return widget<QTreeView>(main, "Files"); }

  void clickRow() {
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cellRect(tree(), 0).center());
  }
};

TEST_F(Focus, MenusSheetsAndMessageBoxesLeaveTheListFocused) {
  settle();
  clickRow();
  ASSERT_EQ(main.log, std::vector<std::string>{"list got"});
  ASSERT_EQ(main.Files.ListIndex(), 0);

  QMenu* menu = peerOf(main).menuBar()->actions().at(0)->menu();
  menu->popup(QPoint(0, 0));
  settle();
  menu->hide();
  settle();

  QMetaObject::invokeMethod(
      qApp,
      [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box) box->button(QMessageBox::Ok)->click();
      },
      Qt::QueuedConnection);
  driver.msgBox("Saved.");
  settle();

  NameSheet& sheet = app.adopt(std::make_unique<NameSheet>());
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        auto* name = widget<QLineEdit>(sheet, "Name");
        QTest::mouseClick(name, Qt::LeftButton);
        QTest::keyClicks(name, "Shop");
        QTest::mouseClick(widget<QPushButton>(sheet, "OKButton"), Qt::LeftButton);
      },
      Qt::QueuedConnection);
  app.boundary([&] { sheet.ShowModal(); });
  settle();
  EXPECT_EQ(sheet.Name.Text(), "Shop");

  EXPECT_EQ(main.log, std::vector<std::string>{"list got"});
  EXPECT_TRUE(main.Files.HasFocus());
  EXPECT_EQ(main.Files.ListIndex(), 0);  // what Get Info and Clear act on

  // The person's own move is another matter.
  QTest::mouseClick(widget<QPlainTextEdit>(main, "Body")->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(main.log, (std::vector<std::string>{"list got", "list lost", "body got"}));
  EXPECT_EQ(main.Files.ListIndex(), -1);
  app.boundary([&] { main.SetFocus(); });
  EXPECT_EQ(main.log.back(), "body lost");
  EXPECT_FALSE(widget<QPlainTextEdit>(main, "Body")->hasFocus());
}

// Regression: a click on a window that a sheet holds made it the active window, and the keys went
// nowhere until the person clicked the sheet.
TEST_F(Focus, AWindowThatASheetHoldsHandsTheKeysBackToTheSheet) {
  NameSheet& sheet = app.adopt(std::make_unique<NameSheet>());
  sheet.Show();
  settle();
  ASSERT_EQ(QApplication::activeWindow(), frameOf(sheet));
  frameOf(main)->activateWindow();  // as the window manager does for the person's click
  settle();
  EXPECT_EQ(QApplication::activeWindow(), frameOf(sheet));
  QTest::keyClicks(nullptr, "Shop");
  EXPECT_EQ(sheet.Name.Text(), "Shop");
}

class Drawer : public fw::Window {
public:
  fw::ListBox Parts{this, "Parts"};
  Drawer() {
    Kind = fw::WindowKind::Drawer;
    VisibleAtBuild = false;
    setDesignSize(150, 250);
    Parts.setBounds(10, 10, 130, 230);
  }
};

// Regression: the program gave the editor the focus from the drawer (a found part), but the drawer
// stayed the active window and the next keys went to it.
TEST_F(Focus, TheFocusTheProgramGivesFromTheDrawerTakesTheKeys) {
  Drawer& drawer = app.adopt(std::make_unique<Drawer>());
  drawer.Show();
  settle();
  for (bool hadFocus : {false, true}) {
    SCOPED_TRACE(hadFocus ? "the editor had its window's focus" : "the list had it");
    app.boundary([&] { hadFocus ? main.Body.SetFocus() : main.Files.SetFocus(); });
    frameOf(drawer)->activateWindow();  // the person clicks in the drawer
    settle();
    ASSERT_EQ(QApplication::activeWindow(), frameOf(drawer));
    app.boundary([&] { main.Body.SetFocus(); });
    settle();
    EXPECT_EQ(QApplication::activeWindow(), frameOf(main));
    EXPECT_EQ(QApplication::focusWidget(), widget<QPlainTextEdit>(main, "Body"));
  }
}

class FindWindow : public fw::Window {
public:
  fw::TextField Text{this, "Text"};
  FindWindow() {
    Kind = fw::WindowKind::Floating;
    setDesignSize(300, 80);
    Text.setBounds(10, 10, 200, 22);
  }
};

// The window that had the keys as a notice came up has them again once it has gone, with its focus
// where it was; but not when what ended the notice brought another window forward, nor once the
// window has closed.
TEST_F(Focus, TheKeysGoBackWhereTheyWereWhenANoticeCameUp) {
  FindWindow& find = app.adopt(std::make_unique<FindWindow>());
  settle();
  ASSERT_EQ(QApplication::activeWindow(), frameOf(find));
  ASSERT_EQ(QApplication::focusWidget(), widget<QLineEdit>(find, "Text"));
  // Presses OK on whatever modal window is up, once the program waits for it.
  auto pressOKLater = [] {
    QMetaObject::invokeMethod(
        qApp,
        [] {
          QWidget* modal = QApplication::activeModalWidget();
          if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Ok)->click();
          else if (auto* ok = modal ? modal->findChild<QPushButton*>(QStringLiteral("OKButton")) : nullptr)
            QTest::mouseClick(ok, Qt::LeftButton);
        },
        Qt::QueuedConnection);
  };

  pressOKLater();
  driver.msgBox("\"nav\" not found.");
  settle();
  EXPECT_EQ(QApplication::activeWindow(), frameOf(find)) << "after a message box";
  EXPECT_EQ(QApplication::focusWidget(), widget<QLineEdit>(find, "Text"));

  NameSheet& sheet = app.adopt(std::make_unique<NameSheet>());
  pressOKLater();
  app.boundary([&] { sheet.ShowModal(); });
  settle();
  EXPECT_EQ(QApplication::activeWindow(), frameOf(find)) << "after a sheet";
  EXPECT_EQ(QApplication::focusWidget(), widget<QLineEdit>(find, "Text"));

  // OK opens a window (a picture's viewer): that one has the keys.
  Main* viewer = nullptr;
  sheet.OKButton.onAction = [&] {
    sheet.Hide();
    viewer = &app.adopt(std::make_unique<Main>());
  };
  pressOKLater();
  app.boundary([&] { sheet.ShowModal(); });
  settle();
  ASSERT_TRUE(viewer);
  EXPECT_EQ(QApplication::activeWindow(), frameOf(*viewer)) << "after a sheet that opened a window";

  // OK closes the window that had the keys: it stays gone.
  const QPointer<QWidget> findFrame = frameOf(find);
  findFrame->activateWindow();
  settle();
  ASSERT_EQ(QApplication::activeWindow(), findFrame);
  sheet.OKButton.onAction = [&] {
    sheet.Hide();
    find.Close();
  };
  pressOKLater();
  app.boundary([&] { sheet.ShowModal(); });
  settle();
  EXPECT_EQ(fw::liveWindow<FindWindow>(), nullptr);
  EXPECT_TRUE(!findFrame || (!findFrame->isVisible() && QApplication::activeWindow() != findFrame));
}

TEST_F(Focus, AWindowOpensWithTheFocusWhereTheProgramPutIt) {
  class Chosen : public Main {
  public:
    void Event_Open() override { Body.SetFocus(); }
  };
  Chosen& chosen = app.adopt(std::make_unique<Chosen>());
  settle();
  EXPECT_EQ(chosen.log, std::vector<std::string>{"body got"});
  EXPECT_TRUE(chosen.Body.HasFocus());
  EXPECT_TRUE(widget<QPlainTextEdit>(chosen, "Body")->hasFocus());
}

TEST_F(Focus, TabMovesTheFocusToTheNextControl) {
  settle();
  clickRow();
  QTest::keyClick(tree(), Qt::Key_Tab);
  EXPECT_EQ(main.log, (std::vector<std::string>{"list got", "list lost", "body got"}));
  EXPECT_TRUE(main.Body.HasFocus());
}

}  // namespace
}  // namespace desktoptest

// The head and body editors under a person's own mouse and keys.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>

#include <QScrollBar>

#include <cstring>
#include <functional>
#include <string>

#include "mainwindow/MainWindow.h"
#include "markup/FormDialogs.h"
#include "realinput/RealInput.h"
#include "support/TempFolder.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

const char kPage[] = "<html><head><title>Words</title></head>\n<body>\none two three\nfour five\n</body></html>\n";

// Where `word` starts in the editor's text; -1 when it is not there.
int positionOf(QPlainTextEdit* edit, const char* word) { return edit ? static_cast<int>(edit->toPlainText().indexOf(QString::fromLatin1(word))) : -1; }

// What the screen shows of the body's view against a paint of all of it now: rows an edit moved
// that were not painted again show where they were. Run on the program's thread.
// The caret is kept from blinking meanwhile (blinkingCaretStopped), so that both show it alike.
std::string screenOtherThanView() {
  QWidget* view = editor("Body")->viewport();
  const QRect at(view->mapToGlobal(QPoint(0, 0)), view->size());
  const QImage screen =
      QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), at.width(), at.height()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (screen.size() != whole.size()) return "the screen holds no view";
  for (int y = 0; y < screen.height(); ++y)
    for (int x = 0; x < screen.width(); ++x)
      if (screen.pixel(x, y) != whole.pixel(x, y))
        return "the screen shows the view at (" + std::to_string(x) + ", " + std::to_string(y) + ") other than its text";
  return {};
}

// The caret stays shown from its next move on, with no blink that a look at the screen could catch
// half painted.
void blinkingCaretStopped(Person& person) {
  person.gui([] { QApplication::setCursorFlashTime(0); });
}

// A page whose second line a person lengthens until it wraps to a second row of one short word, the
// first row as full as it gets. Its lines, one a row but the second: "<body>", "line one", the long
// line, "line three" ... "line seven".
const char kLinesPage[] =
    "<html><head><title>Lines</title></head>\n<body>\nline one\nsecond line\nline three\nline four\nline five\n"
    "line six\nline seven\n</body></html>\n";

// The text to type after "second line" so that it takes two rows, the second only " x".
std::string wrappingTail(QPlainTextEdit* body) {
  const QFontMetrics metrics(body->document()->defaultFont());
  const int width = body->viewport()->width() - 2 * static_cast<int>(body->document()->documentMargin()) - 2;
  QString line = QStringLiteral("second line");
  while (metrics.horizontalAdvance(line + " word") < width) line += " word";
  while (metrics.horizontalAdvance(line + "s") < width) line += "s";
  return (line + " x").mid(11).toStdString();
}

// Clicks after the word `word` of the body, types `typed` there and saves: whether the page on disk
// then holds the word followed by what was typed.
bool typeAfterAndSave(Person& person, const fs::path& page, const char* word, const std::string& typed) {
  person.click(person.gui([&] {
    QPlainTextEdit* body = editor("Body");
    return textPoint(body, positionOf(body, word) + static_cast<int>(std::strlen(word)));
  }));
  person.type(typed);
  person.key("ctrl+s");
  const std::string expected = std::string(word) + typed;
  return person.waitUntil([&] { return testsupport::readFile(page).find(expected) != std::string::npos; });
}

// The page opened from outside the library goes to a project the person names; then its body is
// shown and the main window has the keyboard.
bool bodyReady(Person& person, const char* fileName = "words.html") {
  return openedFromOutside(person, fileName, "Words") && showEditor(person, "Body") &&
         person.gui([] { return positionOf(editor("Body"), "one") >= 0; });
}

}  // namespace

TEST_F(RealInput, ShiftClickExtendsTheSelectionFromTheCaret) {
  const fs::path page = temp.write("site/words.html", kPage);
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(bodyReady(person));
    const auto [from, to] = person.gui([] {
      QPlainTextEdit* body = editor("Body");
      const int one = positionOf(body, "one");
      return std::pair{textPoint(body, one), textPoint(body, one + 7)};
    });
    person.click(from);
    person.click(to, "shift");
    ASSERT_TRUE(person.waitUntil([] { return editor("Body")->textCursor().selectedText() == QStringLiteral("one two"); }))
        << "selected: " << person.gui([] { return editor("Body")->textCursor().selectedText().toStdString(); });
    person.key("ctrl+c");
    EXPECT_EQ(person.clipboard(), "one two");
  });
}

// Return over a selection from a line into the next, a two-row line that then takes one row: the
// rows below move up on the screen, and a click on the row that shows a line edits that line.
TEST_F(RealInput, ReturnOverASelectionAcrossALineEndLeavesEveryLineWhereItIsShown) {
  const fs::path page = temp.write("site/lines.html", kLinesPage);
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(bodyReady(person, "lines.html"));
    blinkingCaretStopped(person);
    const std::string tail = person.gui([] { return wrappingTail(editor("Body")); });
    person.click(person.gui([] { return textPoint(editor("Body"), positionOf(editor("Body"), "line three") - 1); }));
    person.type(tail);
    ASSERT_TRUE(person.waitUntil([] {
      const QTextBlock line = editor("Body")->document()->findBlockByNumber(2);
      return line.text().endsWith(" x") && line.layout()->lineCount() == 2;
    })) << "the second line does not take two rows";

    person.click(person.gui([] { return textPoint(editor("Body"), positionOf(editor("Body"), "line five")); }));
    person.key("ctrl+Home");
    person.key("Down");
    for (int i = 0; i < 5; ++i) person.key("Right");
    person.key("shift+Down");
    person.key("shift+Down");
    person.key("shift+Up");
    ASSERT_TRUE(person.waitUntil([] {
      const QString selected = editor("Body")->textCursor().selectedText();
      return selected.startsWith("one") && selected.count(QChar::ParagraphSeparator) == 1;
    })) << "selected: " << person.gui([] { return editor("Body")->textCursor().selectedText().toStdString(); });
    person.key("Return");
    ASSERT_TRUE(person.waitUntil([] { return editor("Body")->document()->findBlockByNumber(1).text() == "line "; }));
    ASSERT_EQ(person.gui([] { return editor("Body")->document()->findBlockByNumber(2).layout()->lineCount(); }), 1)
        << "the line after the Return still takes two rows";

    person.settle();
    EXPECT_EQ(person.gui([] { return screenOtherThanView(); }), "");
    EXPECT_TRUE(typeAfterAndSave(person, page, "line six", "!!")) << testsupport::readFile(page);
  });
}

// A character the editor's font lacks, shown in a taller font (the set-up installs one): its row
// grows, and the rows below move down on the screen.
TEST_F(RealInput, ACharacterTallerThanTheFontMovesTheLinesBelowItOnTheScreen) {
  const fs::path page = temp.write("site/lines.html", kLinesPage);
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(bodyReady(person, "lines.html"));
    blinkingCaretStopped(person);
    const auto height = [] { return editor("Body")->document()->findBlockByNumber(4).layout()->boundingRect().height(); };
    const qreal before = person.gui(height);
    person.click(person.gui([] { return textPoint(editor("Body"), positionOf(editor("Body"), "line four") + 9); }));
    // Pasted with the keys: xdotool types a character the keyboard lacks on a key it maps to it for
    // that key alone, which the program may read before the new keymap and take for nothing.
    person.gui([] { QApplication::clipboard()->setText(QString(QChar(0x0928))); });
    person.key("ctrl+v");
    ASSERT_TRUE(person.waitUntil([] { return editor("Body")->toPlainText().contains(QString(QChar(0x0928))); }));
    ASSERT_GT(person.gui(height), before) << "no font on the machine shows U+0928 taller than the editor's";

    person.settle();
    EXPECT_EQ(person.gui([] { return screenOtherThanView(); }), "");
    EXPECT_TRUE(typeAfterAndSave(person, page, "line six", "!!")) << testsupport::readFile(page);
  });
}

namespace {

// Where the body's view stands against what it shows, on the program's thread: the text from
// `from` to `to` and the caret are in view, its top is the scroll bar's line and the model's, and the
// screen shows what a paint of it all now shows. Empty when all hold.
std::string viewAgainstItsPlace(int from, int to) {
  QPlainTextEdit* body = editor("Body");
  const int height = body->viewport()->height();
  const auto inView = [&](int pos) {
    QTextCursor at(body->document());
    at.setPosition(pos);
    const QRect row = body->cursorRect(at);
    return row.top() >= 0 && row.bottom() < height;
  };
  if (!inView(from) || !inView(to)) return "the inserted text is out of view";
  if (!inView(body->textCursor().position())) return "the caret is out of view";
  const int top = body->verticalScrollBar()->value();
  const int shown = body->cursorForPosition(QPoint(2, 2)).blockNumber();
  if (body->document()->findBlockByLineNumber(top).blockNumber() != shown)
    return "the view's top shows line " + std::to_string(shown) + ", its scroll bar line " + std::to_string(top);
  const int modelLine = liveWindow<tessary::MainWindow>()->Body.ScrollPosition();
  if (modelLine != shown) return "the model's line " + std::to_string(modelLine) + " is not the view's top " + std::to_string(shown);
  return screenOtherThanView();
}

// The field sheet has the keyboard, in its name field.
bool fieldSheetReady() {
  tessary::FieldDialog* sheet = liveWindow<tessary::FieldDialog>();
  QWidget* name = sheet && sheet->Visible() ? control(*sheet, "fieldName") : nullptr;
  return name && name->window()->isActiveWindow() && name->hasFocus();
}

}  // namespace

// Lines typed until the view follows the caret down, then a tag put in by a button, a menu item
// and an insert sheet: each time the view shows the tag and the caret, moved no further than that
// takes, and stands where its scroll bar and the model say.
TEST_F(RealInput, WhatTheProgramInsertsShowsInTheViewWithTheCaret) {
  const fs::path page = temp.write("site/long.html", "<html><head><title>Long</title></head>\n<body>\n</body></html>\n");
  struct Insert {
    const char* how;
    std::function<void(Person&)> act;
    QString tag;
  };
  const auto menuItem = [](const char* menu, const char* item) {
    return [menu, item](Person& person) {
      person.click(person.gui([menu] { return menuPoint(QString::fromLatin1(menu)); }));
      ASSERT_TRUE(person.waitUntil([item] { return !menuPoint(QString::fromLatin1(item)).isNull(); })) << item;
      person.click(person.gui([item] { return menuPoint(QString::fromLatin1(item)); }));
    };
  };
  const Insert inserts[] = {
      {"the <br> button",
       [](Person& person) {
         person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::MainWindow>(), "BreakTag")); }));
       },
       QStringLiteral("<br>")},
      {"Format > Break", menuItem("Format", "Break"), QStringLiteral("<br>")},
      {"Forms > Field... and its sheet",
       [&](Person& person) {
         menuItem("Forms", "Field...")(person);
         ASSERT_TRUE(person.waitUntil(fieldSheetReady)) << "no field sheet";
         person.type("email");
         person.key("Return");
       },
       QStringLiteral("name=\"email\"")},
  };
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "long.html", "Long") && showEditor(person, "Body"));
    blinkingCaretStopped(person);
    person.click(person.gui([] { return textPoint(editor("Body"), positionOf(editor("Body"), "<body>") + 6); }));
    for (int i = 0; i < 45; ++i) person.key("Return");
    for (const Insert& insert : inserts) {
      SCOPED_TRACE(insert.how);
      // More lines typed first: the view has followed the caret, not the program's scrolling.
      for (int i = 0; i < 3; ++i) person.key("Return");
      const std::string word = "w" + std::to_string(&insert - inserts);
      person.type(word);
      ASSERT_TRUE(person.waitUntil([&] {
        QPlainTextEdit* body = editor("Body");
        return body->toPlainText().contains(QString::fromStdString(word)) && body->verticalScrollBar()->value() > 0;
      })) << "the view did not follow the typing";
      person.settle();
      EXPECT_EQ(person.gui([] {
        const int caret = editor("Body")->textCursor().position();
        return viewAgainstItsPlace(caret, caret);
      }), "") << "after typing";
      const int before = person.gui([&] { return static_cast<int>(editor("Body")->toPlainText().count(insert.tag)); });
      insert.act(person);
      ASSERT_TRUE(person.waitUntil([&] { return editor("Body")->toPlainText().count(insert.tag) > before; }))
          << "nothing was inserted";
      person.settle();
      EXPECT_EQ(person.gui([&] {
        const QString text = editor("Body")->toPlainText();
        const int at = static_cast<int>(text.lastIndexOf(insert.tag));
        return viewAgainstItsPlace(at, at + static_cast<int>(insert.tag.size()));
      }), "");
    }
    // Undo takes an insert back (a click starts what it takes back): the caret is in view, and
    // the view stands where the model says.
    person.click(person.gui([] { return textPoint(editor("Body"), editor("Body")->textCursor().position()); }));
    const auto breaks = [] { return static_cast<int>(editor("Body")->toPlainText().count(QStringLiteral("<br>"))); };
    const int breaksBefore = person.gui(breaks);
    inserts[0].act(person);
    ASSERT_TRUE(person.waitUntil([&] { return breaks() > breaksBefore; })) << "nothing was inserted";
    person.settle();
    menuItem("Edit", "Undo")(person);
    ASSERT_TRUE(person.waitUntil([&] { return breaks() == breaksBefore; })) << "nothing was undone";
    person.settle();
    EXPECT_EQ(person.gui([] {
      const int caret = editor("Body")->textCursor().position();
      return viewAgainstItsPlace(caret, caret);
    }), "") << "after Undo";
  });
}

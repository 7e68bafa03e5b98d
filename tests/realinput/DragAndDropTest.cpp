// Drags and drops made with a person's mouse: text dragged within an editor and onto the drawer's
// clips, and a file's address dragged from another program onto the project list.
#include <QApplication>
#include <QPlainTextEdit>
#include <QThread>
#include <QTreeView>
#include <cstring>

#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "realinput/RealInput.h"
#include "support/TempFolder.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

const std::string kPage = "<html><head><title>Words</title></head>\n<body>\none two three\nfour five\n</body></html>\n";

// `page` with its first `from` replaced by `to`.
std::string replaced(std::string page, const std::string& from, const std::string& to) {
  return page.replace(page.find(from), from.size(), to);
}

int positionOf(QPlainTextEdit* edit, const char* word) {
  return edit ? static_cast<int>(edit->toPlainText().indexOf(QString::fromLatin1(word))) : -1;
}

// A point inside the character at `pos` of the body, not on its edge.
QPoint insideCharacter(int pos) {
  QPlainTextEdit* body = editor("Body");
  return (textPoint(body, pos) + textPoint(body, pos + 1)) / 2;
}

std::string bodyText() { return editor("Body")->toPlainText().toStdString(); }

// Where the input goes, for a failure that depends on it: the loop the program is in (1 is its
// main loop; more is a drag's or a prompt's inside it), the active window and the mouse grabber.
std::string inputState() {
  const QWidget* active = QApplication::activeWindow();
  const QWidget* grabber = QWidget::mouseGrabber();
  return "loop level " + std::to_string(QThread::currentThread()->loopLevel()) + ", active window " +
         (active ? active->metaObject()->className() + (" \"" + active->windowTitle().toStdString() + "\"") : "none") +
         ", modal " + (QApplication::activeModalWidget() ? "yes" : "no") + ", mouse grabber " +
         (grabber ? grabber->metaObject()->className() : "none");
}

class DragAndDrop : public RealInput {
protected:
  const fs::path page = temp.write("site/words.html", kPage);

  // Clicks after the word `word` in the body, types `typed` there and saves; whether the page on disk
  // then holds what was typed. A save that writes nothing new cannot be told from one that did not
  // happen: the typing makes sure the page is written.
  bool typeAfterAndSave(Person& person, const char* word, const std::string& typed) {
    const QPoint after = person.gui([&] { return textPoint(editor("Body"), positionOf(editor("Body"), word) + static_cast<int>(std::strlen(word))); });
    person.click(after);
    person.type(typed);
    person.key("ctrl+s");
    const std::string expected = std::string(word) + typed;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < deadline) {
      if (testsupport::readFile(page).find(expected) != std::string::npos) return true;
      person.settle();
    }
    return false;
  }

  // Selects the body's line "four five", drags it onto the drawer's clips and answers the prompt for
  // the clip's name; then clicks in the body, types and saves.
  void dragALineOntoClips(bool ok) {
    runProgram({page}, [&](Person& person) {
      ASSERT_TRUE(openedFromOutside(person, "words.html", "Words"));
      ASSERT_TRUE(showEditor(person, "Body"));
      ASSERT_TRUE(showDrawer(person));
      person.click(person.gui([] { return textPoint(editor("Body"), positionOf(editor("Body"), "four")); }));
      person.key("shift+End");
      ASSERT_TRUE(person.waitUntil([] { return editor("Body")->textCursor().selectedText() == QStringLiteral("four five"); }));

      const auto [from, to] = person.gui([] {
        auto* drawer = liveWindow<tessary::PartsDrawer>();
        return std::pair{insideCharacter(positionOf(editor("Body"), "four") + 2),
                         centreOf(static_cast<QTreeView*>(control(*drawer, "Clips"))->viewport())};
      });
      person.drag(from, to);
      ASSERT_TRUE(answerPrompt(person, "Enter a name for this clip:", "line", ok));
      ASSERT_TRUE(person.waitUntil([] {
        auto* ask = liveWindow<tessary::AskDialog>();
        return !ask || !ask->Visible();
      }));
      // The drag is over: the drawer's kind pop-up opens.
      person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::PartsDrawer>(), "PartsSelect")); }));
      ASSERT_TRUE(person.waitUntil([] { return QApplication::activePopupWidget() != nullptr; }))
          << person.gui([] { return inputState(); });
      person.key("Escape");
      ASSERT_TRUE(person.waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));

      ASSERT_TRUE(typeAfterAndSave(person, "three", "x"));
      EXPECT_EQ(testsupport::readFile(page), replaced(kPage, "three", "threex"));
      EXPECT_EQ(person.gui([] { return liveWindow<tessary::PartsDrawer>()->Clips.ListCount(); }), ok ? 1 : 0);
    });
    const fs::path clip = dataFolder() / "Tessary Clips" / "line";
    if (ok) {
      EXPECT_EQ(testsupport::readFile(clip), "four five");
    } else {
      EXPECT_FALSE(fs::exists(clip));
    }
  }
};

}  // namespace

TEST_F(DragAndDrop, ALineDroppedOnClipsAndNamedStaysInThePageAndBecomesAClip) { dragALineOntoClips(true); }

TEST_F(DragAndDrop, ALineDroppedOnClipsWhoseNameIsCancelledStaysInThePage) { dragALineOntoClips(false); }

TEST_F(DragAndDrop, AWordDraggedWithinTheBodyMovesOnceAndOneUndoPutsItBack) {
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "words.html", "Words"));
    ASSERT_TRUE(showEditor(person, "Body"));
    const std::string before = person.gui([] { return bodyText(); });
    person.doubleClick(person.gui([] { return insideCharacter(positionOf(editor("Body"), "two")); }));
    ASSERT_TRUE(person.waitUntil([] { return editor("Body")->textCursor().selectedText() == QStringLiteral("two"); }));

    // Pressed where the double-click was, at once, it would be a third click, which selects the line.
    const auto [from, to] = person.gui([] {
      return std::pair{insideCharacter(positionOf(editor("Body"), "two") + 2), textPoint(editor("Body"), positionOf(editor("Body"), "four"))};
    });
    person.drag(from, to);
    const std::string moved = replaced(replaced(before, "one two three", "one  three"), "four", "twofour");
    ASSERT_TRUE(person.waitUntil([&] { return bodyText() == moved; })) << person.gui([] { return bodyText(); });
    EXPECT_TRUE(person.gui([] { return liveWindow<tessary::MainWindow>()->DataHasChanged; }));

    person.key("ctrl+s");
    const std::string saved = replaced(replaced(kPage, "one two three", "one  three"), "four", "twofour");
    ASSERT_TRUE(person.waitUntil([&] { return testsupport::readFile(page) == saved; })) << testsupport::readFile(page);

    person.key("ctrl+z");
    EXPECT_TRUE(person.waitUntil([&] { return bodyText() == before; })) << person.gui([] { return bodyText(); });
  });
}

// The other program offers a copy or a move, as a file manager does; the file must stay where it is.
TEST_F(DragAndDrop, AFileDroppedFromAnotherProgramOnTheProjectListIsRecordedAndStaysWhereItWas) {
  temp.write("data/Tessary Library", "Site\r");
  runProgram({}, [&](Person& person) {
    ASSERT_TRUE(person.waitUntil([] {
      auto* main = liveWindow<tessary::MainWindow>();
      return main && main->Library.ListCount() == 2 && control(*main, "Library")->window()->isActiveWindow();
    }));
    // The project's files show once the project is chosen.
    person.click(person.gui([] {
      return listRowPoint(static_cast<QTreeView*>(control(*liveWindow<tessary::MainWindow>(), "Library")), 1);
    }));
    ASSERT_TRUE(person.waitUntil([] {
      QWidget* list = control(*liveWindow<tessary::MainWindow>(), "ProjectList");
      return list && list->isVisible();
    }));
    Child source({TESSARY_DRAG_SOURCE, page.string()}, {}, true, false, true);
    QRect from;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (from.isEmpty() && source.running() && std::chrono::steady_clock::now() < deadline) {
      from = person.windowGeometry("Drag source");
      person.settle();
    }
    ASSERT_FALSE(from.isEmpty()) << "the other program's window did not show";
    const QPoint to = person.gui([] {
      return centreOf(static_cast<QTreeView*>(control(*liveWindow<tessary::MainWindow>(), "ProjectList"))->viewport());
    });
    person.drag(from.center(), to);
    EXPECT_TRUE(person.waitUntil([&] {
      const fw::ListBox& list = liveWindow<tessary::MainWindow>()->ProjectList;
      return list.ListCount() == 1 && list.Cell(0, 0) == "words.html";
    }));
    source.closeInput();
    EXPECT_EQ(source.readAll(), "copy\n");
    EXPECT_EQ(source.wait(), 0);
    EXPECT_TRUE(fs::exists(page));
  });
}

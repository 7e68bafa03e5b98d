// Drags and drops made with a person's mouse: text dragged within an editor and onto the drawer's
// clips, and a file's address dragged from another program onto the project list.
#include <QApplication>
#include <QPlainTextEdit>
#include <QThread>
#include <QTreeView>
#include <QWindow>
#include <cstring>
#include <functional>
#include <tuple>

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

// Whether the small window that follows the pointer while Qt drags is on the screen.
bool dragWindowShown() {
  for (const QWindow* w : QGuiApplication::allWindows())
    if (w->isVisible() && std::strcmp(w->metaObject()->className(), "QShapedPixmapWindow") == 0) return true;
  return false;
}

// How a person drags a line out of the body: a steady hand, whose first move stays in the editor;
// or one whose first move the program hears already leaves it, a quick hand straight onto the
// target, or a slow one just past the editor's edge and then on in small steps.
enum class Hand { Steady, Quick, Slow };

// How the person answers the prompt for a clip's name: a typed name and a click on OK or Return;
// a click on Cancel (after typing) or Escape.
enum class Answer { OK, Return, Cancel, Escape };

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

  // Selects the body's line "four five" and drags it out of the editor with `hand` onto the point
  // that `target` finds.
  void dragTheLineOut(Person& person, Hand hand, const std::function<QPoint()>& target) {
    person.click(person.gui([] { return textPoint(editor("Body"), positionOf(editor("Body"), "four")); }));
    person.key("shift+End");
    ASSERT_TRUE(person.waitUntil([] { return editor("Body")->textCursor().selectedText() == QStringLiteral("four five"); }));
    const auto [from, pastTheEdge, to] = person.gui([&] {
      const QPoint in = insideCharacter(positionOf(editor("Body"), "four") + 2);
      return std::tuple{in, QPoint(screenRect(editor("Body")).left() - 12, in.y()), target()};
    });
    if (hand == Hand::Steady)
      person.drag(from, to);
    else
      person.dragThrough(from, hand == Hand::Quick ? to : pastTheEdge, to);
  }

  // Once the drag from `dropped` is over, nothing drags on: the person goes back to the body, where
  // a click and typing reach the page, and the page saved is the page with what was typed.
  void nothingDragsOn(Person& person, QPoint dropped) {
    const QPoint after = person.gui([] { return textPoint(editor("Body"), positionOf(editor("Body"), "three") + 5); });
    person.moveInSteps(dropped, after);
    EXPECT_FALSE(person.gui(dragWindowShown)) << person.gui([] { return inputState(); });
    ASSERT_TRUE(typeAfterAndSave(person, "three", "x")) << person.gui([] { return inputState(); });
    EXPECT_EQ(testsupport::readFile(page), replaced(kPage, "three", "threex"));
    EXPECT_FALSE(person.gui(dragWindowShown));
  }

  // The body's line "four five" dragged out with `hand` onto the drawer's clips, the prompt for the
  // clip's name answered so; then the person clicks in the body, types and saves.
  void dragALineOntoClips(Hand hand, Answer answer) {
    const bool named = answer == Answer::OK || answer == Answer::Return;
    runProgram({page}, [&](Person& person) {
      ASSERT_TRUE(openedFromOutside(person, "words.html", "Words"));
      ASSERT_TRUE(showEditor(person, "Body"));
      ASSERT_TRUE(showDrawer(person));
      const auto clips = [] {
        return centreOf(static_cast<QTreeView*>(control(*liveWindow<tessary::PartsDrawer>(), "Clips"))->viewport());
      };
      ASSERT_NO_FATAL_FAILURE(dragTheLineOut(person, hand, clips));
      const char* question = "Enter a name for this clip:";
      ASSERT_TRUE(person.waitUntil([&] { return prompt(question) != nullptr; })) << person.gui([] { return inputState(); });
      // The program hears of the drop once the drag is over: the prompt's loop runs right inside the
      // program's main loop, with no drag's loop between them.
      EXPECT_EQ(person.gui([] { return QThread::currentThread()->loopLevel(); }), 2) << person.gui([] { return inputState(); });
      if (answer == Answer::OK || answer == Answer::Cancel) {
        ASSERT_TRUE(answerPrompt(person, question, "line", named));
      } else {
        if (named) person.type("line");
        person.key(named ? "Return" : "Escape");
      }
      ASSERT_TRUE(person.waitUntil([] {
        auto* ask = liveWindow<tessary::AskDialog>();
        return !ask || !ask->Visible();
      })) << person.gui([] { return inputState(); });
      // The drag is over: the drawer's kind pop-up opens.
      person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::PartsDrawer>(), "PartsSelect")); }));
      ASSERT_TRUE(person.waitUntil([] { return QApplication::activePopupWidget() != nullptr; }))
          << person.gui([] { return inputState(); });
      person.key("Escape");
      ASSERT_TRUE(person.waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));

      ASSERT_NO_FATAL_FAILURE(nothingDragsOn(person, person.gui(clips)));
      EXPECT_EQ(person.gui([] { return liveWindow<tessary::PartsDrawer>()->Clips.ListCount(); }), named ? 1 : 0);
    });
    const fs::path clip = dataFolder() / "Tessary Clips" / "line";
    if (named) {
      EXPECT_EQ(testsupport::readFile(clip), "four five");
    } else {
      EXPECT_FALSE(fs::exists(clip));
    }
  }

  // The line dragged out of the body with `hand` onto the list of projects, which takes no text.
  void flingALineOntoTheLibraryList(Hand hand) {
    runProgram({page}, [&](Person& person) {
      ASSERT_TRUE(openedFromOutside(person, "words.html", "Words"));
      ASSERT_TRUE(showEditor(person, "Body"));
      const auto library = [] {
        return centreOf(static_cast<QTreeView*>(control(*liveWindow<tessary::MainWindow>(), "Library"))->viewport());
      };
      ASSERT_NO_FATAL_FAILURE(dragTheLineOut(person, hand, library));
      ASSERT_NO_FATAL_FAILURE(nothingDragsOn(person, person.gui(library)));
      EXPECT_EQ(person.gui([] { return liveWindow<tessary::MainWindow>()->Library.ListCount(); }), 2);
    });
  }
};

}  // namespace

TEST_F(DragAndDrop, ALineDroppedOnClipsAndNamedStaysInThePageAndBecomesAClip) {
  dragALineOntoClips(Hand::Steady, Answer::OK);
}

TEST_F(DragAndDrop, ALineDroppedOnClipsWhoseNameIsCancelledStaysInThePage) {
  dragALineOntoClips(Hand::Steady, Answer::Cancel);
}

// Regression: a drag whose first move left the editor started the editor's auto-scroll, which went
// on after the drag and started another drag by itself, inside the prompt for the clip's name.
TEST_F(DragAndDrop, ALineFlungOntoClipsAndNamedWithReturnEndsTheDrag) { dragALineOntoClips(Hand::Quick, Answer::Return); }

TEST_F(DragAndDrop, ALineFlungOntoClipsAndEscapedEndsTheDrag) { dragALineOntoClips(Hand::Quick, Answer::Escape); }

TEST_F(DragAndDrop, ALineDraggedSlowlyOutOfTheBodyOntoClipsAndNamedWithReturnEndsTheDrag) {
  dragALineOntoClips(Hand::Slow, Answer::Return);
}

TEST_F(DragAndDrop, ALineDraggedSlowlyOutOfTheBodyOntoClipsAndEscapedEndsTheDrag) {
  dragALineOntoClips(Hand::Slow, Answer::Escape);
}

TEST_F(DragAndDrop, ALineFlungOntoTheLibraryListEndsTheDrag) { flingALineOntoTheLibraryList(Hand::Quick); }

TEST_F(DragAndDrop, ALineDraggedSlowlyOutOfTheBodyOntoTheLibraryListEndsTheDrag) {
  flingALineOntoTheLibraryList(Hand::Slow);
}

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
    EXPECT_EQ(person.dragFromOtherProgram(source, from.center(), to), "copy");
    EXPECT_TRUE(person.waitUntil([&] {
      const fw::ListBox& list = liveWindow<tessary::MainWindow>()->ProjectList;
      return list.ListCount() == 1 && list.Cell(0, 0) == "words.html";
    }));
    source.closeInput();
    EXPECT_EQ(source.readAll(), "");
    EXPECT_EQ(source.wait(), 0);
    EXPECT_TRUE(fs::exists(page));
  });
}

// Regression guard: a clip is read apart from the window as its row is dragged out, in a long step
// that hears the held button's moves; a quick read lets the person's drag go on into the page.
// Regression: the drawer stays the active window after the drag, and ctrl+S there did nothing: the
// drawer has no Save of its own, and the enabling pass of its window did not run.
TEST_F(DragAndDrop, AClipDraggedOutOfTheDrawerGoesIntoTheBodyAndCtrlSInTheDrawerSavesIt) {
  temp.write("data/Tessary Clips/sig", "-- Ann");
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "words.html", "Words"));
    ASSERT_TRUE(showEditor(person, "Body"));
    ASSERT_TRUE(showDrawer(person));
    const QPoint from = person.gui([] {
      return listRowPoint(qobject_cast<QTreeView*>(control(*liveWindow<tessary::PartsDrawer>(), "Clips")), 0);
    });
    const QPoint to = person.gui([] { return insideCharacter(positionOf(editor("Body"), "four")); });
    person.drag(from, to);
    ASSERT_TRUE(person.waitUntil([] { return bodyText().find("-- Ann") != std::string::npos; }))
        << bodyText() << "; " << person.gui(inputState);

    ASSERT_TRUE(person.waitUntil([] {
      return QApplication::activeWindow() && QApplication::activeWindow() == frameOf(liveWindow<tessary::PartsDrawer>());
    })) << person.gui(inputState);
    person.key("ctrl+s");
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (testsupport::readFile(page).find("-- Ann") == std::string::npos && std::chrono::steady_clock::now() < deadline)
      person.settle();
    EXPECT_NE(testsupport::readFile(page).find("-- Ann"), std::string::npos) << "not saved; " << person.gui(inputState);
  });
}

// The head and body editors under a person's own mouse and keys.
#include <QApplication>
#include <QPlainTextEdit>

#include "realinput/RealInput.h"
#include "support/TempFolder.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

const char kPage[] = "<html><head><title>Words</title></head>\n<body>\none two three\nfour five\n</body></html>\n";

// Where `word` starts in the editor's text; -1 when it is not there.
int positionOf(QPlainTextEdit* edit, const char* word) { return edit ? static_cast<int>(edit->toPlainText().indexOf(QString::fromLatin1(word))) : -1; }

// The page opened from outside the library goes to a project the person names; then its body is
// shown and the main window has the keyboard.
bool bodyReady(Person& person) {
  return openedFromOutside(person, "words.html", "Words") && showEditor(person, "Body") &&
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

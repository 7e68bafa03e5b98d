// Undo's snapshot of an editor's text: taken without a copy, it records what the edits after it
// change, and whatever they were, the text it puts back is the text as it was, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "platform/Strings.h"
#include "platform/TextArea.h"
#include "platform/Window.h"
#include "support/BareApp.h"

using namespace testsupport;

namespace {

class Form : public fw::Window {
public:
  fw::TextArea One{this, "One"};
  fw::TextArea Two{this, "Two"};
  static Form& get() { return fw::accessor<Form>(); }
};

// Some 2,600 characters of markup in 60 lines with CR ends, an accented letter and a character
// beyond the basic plane in each.
std::string page() {
  std::string text;
  for (int line = 0; line < 60; ++line)
    text += "<p id=\"l" + std::to_string(line) + "\">caf\xC3\xA9 \xF0\x9D\x84\x9E and words of line " +
            std::to_string(line) + "</p>\r";
  return text;
}

// Replaces [pos, pos + length) by `text`, as code does.
void at(fw::TextArea& e, int pos, int length, const std::string& text) {
  e.select(pos, length);
  e.SetSelText(text);
}

// A key of Backspace with the caret at `caret`, as the view reports it.
void backspace(fw::TextArea& e, int caret) { e.peerEdited(caret - 1, 1, U"", caret - 1, 0); }

int find(const fw::TextArea& e, char32_t c, int from = 0) {
  return static_cast<int>(e.charsFrom(0).find(c, static_cast<size_t>(from)));
}

}  // namespace

TEST(TextSnapshot, PutsBackTheTextAsItWasAfterEveryKindOfEditRun) {
  BareApp b;
  b.app.runOpenSteps();
  fw::TextArea& e = Form::get().One;
  struct Run {
    const char* what;
    std::function<void(fw::TextArea&)> edits;
    bool recording;  // the snapshot is still the record of the editor's edits afterwards
  };
  const Run runs[] = {
      {"typing, then Backspace back past where it began",
       [](fw::TextArea& a) {
         a.userSelect(40, 0);
         for (const char* key : {"a", "b", "c"}) a.userType(key);
         for (int caret = 43; caret > 37; --caret) backspace(a, caret);
       },
       true},
      {"typing, then Delete on past its end",
       [](fw::TextArea& a) {
         a.userSelect(100, 0);
         a.userType("xy");
         for (int k = 0; k < 5; ++k) a.peerEdited(102, 1, U"", 102, 0);
       },
       true},
      {"deletes at scattered places, then one across several of them",
       [](fw::TextArea& a) {
         at(a, 10, 3, "");
         at(a, 50, 1, "");
         at(a, 200, 20, "");
         at(a, 5, 100, "");
       },
       true},
      {"replacements overlapping earlier edits",
       [](fw::TextArea& a) {
         at(a, 30, 0, "INSERTED");
         at(a, 25, 10, "R1");   // the text before the insertion and its start
         at(a, 26, 20, "R2");   // the replacement before, the insertion's end, and text after it
         at(a, 27, 1, "\xC3\xA9");  // inside the last
         at(a, 20, 5, "");      // ending where the edits begin
       },
       true},
      {"edits before earlier ones, which move them",
       [](fw::TextArea& a) {
         at(a, 300, 2, "three");
         at(a, 200, 0, "two");
         at(a, 100, 5, "");
         at(a, 10, 1, "one");
         at(a, 305, 4, "after");  // after all of them, where they moved the text
         at(a, 150, 0, "");       // nothing replaced by nothing
         at(a, 150, 1, "x");
       },
       true},
      {"a text set whole between edits",
       [](fw::TextArea& a) {
         at(a, 20, 0, "before");
         a.SetText("another page\rentirely");
         at(a, 3, 2, "after");
       },
       false},
      {"line ends: LF and CR LF typed, a CR deleted, lines joined and split",
       [](fw::TextArea& a) {
         a.userSelect(60, 0);
         a.userType("new\nline\r\nend\r");
         at(a, find(a, U'\r', 200), 1, "");
         at(a, find(a, U'\r', 400) - 3, 6, "\r\r");
       },
       true},
      {"characters beyond the basic plane",
       [](fw::TextArea& a) {
         at(a, 70, 0, "\xF0\x9F\x98\x80\xF0\x9D\x84\x9E");
         at(a, find(a, U'\U0001D11E', 300), 1, "");
         at(a, find(a, U'\U0001D11E', 500) - 1, 3, "\xF0\x9F\x98\x80");
       },
       true},
      {"edits on both sides of the gap, which reads move",
       [](fw::TextArea& a) {
         (void)a.charsFrom(500);
         at(a, 100, 2, "before the gap");
         (void)a.charsFrom(800);
         at(a, 900, 0, "after it");
         (void)a.chars();  // no gap at all
         at(a, 50, 1, "");
         (void)a.colors();
         at(a, 1000, 3, "z");
       },
       true},
      {"a drop, an edit of the view's own, an insertion by code",
       [](fw::TextArea& a) {
         a.userDropText("dropped", 1);
         a.peerEdited(0, 3, U"q", 1, 0);
         a.select(400, 0);
         a.SetSelText("<br>\r");
       },
       true},
      {"the whole text deleted (more than the page kept as a record), then typed again",
       [](fw::TextArea& a) {
         a.userSelect(0, a.Length());
         a.userType("");
         a.userType("fresh");
       },
       false},
      {"a run long enough to outgrow the page, and edits after it",
       [](fw::TextArea& a) {
         // Back to front, so that each stays where the page had it; no two touch.
         for (int k = 400; k >= 0; --k) at(a, 6 * k, 1, "YZ");
         at(a, 3, 10, "later");
       },
       false},
  };
  fw::TextArea::Snapshot snapshot;
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    e.SetText(page());
    // The gap inside the text, where the last edit left it, when the snapshot is taken.
    at(e, 1300, 0, "g");
    const std::string taken = e.Text();
    e.takeSnapshot(snapshot);
    r.edits(e);
    ASSERT_NE(e.Text(), taken);
    EXPECT_EQ(snapshot.recording(), r.recording);
    EXPECT_EQ(snapshot.text(), taken);
    e.restore(snapshot);
    EXPECT_EQ(e.Text(), taken);
    EXPECT_EQ(e.SelStart(), 0);
    // The snapshot stays: edits after the undo, and an undo again, come back to the same text.
    at(e, 7, 2, "again");
    e.userType("w");
    e.restore(snapshot);
    EXPECT_EQ(e.Text(), taken);
  }
}

TEST(TextSnapshot, RandomEditRunsPutBackTheCopyTakenWhenItWasTaken) {
  BareApp b;
  b.app.runOpenSteps();
  fw::TextArea& e = Form::get().One;
  std::mt19937 rnd(29);
  const std::u32string letters = U"ab<>/ \r\U000000E9\U0001D11E\U0001F600";
  const auto randomText = [&](size_t most) {
    std::u32string t(rnd() % (most + 1), U' ');
    for (char32_t& c : t) c = letters[rnd() % letters.size()];
    return fw::toUtf8(t);
  };
  fw::TextArea::Snapshot snapshot;
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    e.SetText(randomText(3000));
    if (rnd() % 2) (void)e.charsFrom(static_cast<int>(rnd() % (e.Length() + 1)));
    e.takeSnapshot(snapshot);
    std::string reference = e.Text();  // the copy a click would once have made
    int last = 0;
    const int edits = static_cast<int>(rnd() % 500);
    for (int k = 0; k < edits; ++k) {
      const int length = e.Length();
      const unsigned what = rnd() % 100;
      if (what < 2) {
        (void)e.charsFrom(static_cast<int>(rnd() % (length + 1)));
      } else if (what < 3) {
        e.SetText(randomText(200));
      } else if (what < 4) {
        ASSERT_EQ(snapshot.text(), reference);
      } else if (what < 5) {
        e.restore(snapshot);
        ASSERT_EQ(e.Text(), reference);
      } else if (what < 6) {
        e.takeSnapshot(snapshot);  // a click
        reference = e.Text();
      } else {
        // Half the edits near the one before, as typing, Backspace and Delete make them.
        const int pos = what < 50 ? std::clamp(last + static_cast<int>(rnd() % 5) - 2, 0, length)
                                  : static_cast<int>(rnd() % (length + 1));
        const int removed = std::min(length - pos, static_cast<int>(rnd() % 4 == 0 ? rnd() % 40 : rnd() % 2));
        at(e, pos, removed, randomText(3));
        last = e.SelStart();
      }
    }
    EXPECT_EQ(snapshot.text(), reference);
    e.restore(snapshot);
    ASSERT_EQ(e.Text(), reference);
  }
}

TEST(TextSnapshot, AnEditorIsRecordedForOneSnapshotAtATime) {
  BareApp b;
  b.app.runOpenSteps();
  Form& form = Form::get();
  form.One.SetText(page());
  form.Two.SetText("<title>Two</title>\r");
  const std::string two = form.Two.Text();

  // Taken in the other editor, the snapshot ends the first one's record: the first one's edits
  // after that are none of its business.
  fw::TextArea::Snapshot snapshot;
  form.One.takeSnapshot(snapshot);
  at(form.One, 10, 2, "first");
  form.Two.takeSnapshot(snapshot);
  at(form.One, 5, 20, "later");
  at(form.Two, 7, 3, "T");
  EXPECT_EQ(snapshot.text(), two);
  const std::string oneEdited = form.One.Text();
  form.Two.restore(snapshot);
  EXPECT_EQ(form.Two.Text(), two);
  EXPECT_EQ(form.One.Text(), oneEdited);

  // A second snapshot of the same editor: the first keeps its text as a copy.
  fw::TextArea::Snapshot second;
  form.One.takeSnapshot(snapshot);
  at(form.One, 0, 0, "x");
  form.One.takeSnapshot(second);
  EXPECT_FALSE(snapshot.recording());
  at(form.One, 0, 30, "y");
  EXPECT_EQ(snapshot.text(), oneEdited);
  EXPECT_EQ(second.text(), "x" + oneEdited);
  form.One.restore(snapshot);
  EXPECT_EQ(form.One.Text(), oneEdited);
  EXPECT_TRUE(snapshot.recording());  // the text is its own again, and it records from here
  EXPECT_EQ(second.text(), "x" + oneEdited);
}

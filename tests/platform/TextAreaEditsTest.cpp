// The editor's text after many edits at scattered places: characters, colours, lines and the
// stretch from a place to the end must read exactly as a plain string edited the same way does,
// whichever order edits, colouring and reading come in.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Strings.h"
#include "platform/TextArea.h"
#include "platform/Window.h"
#include "support/BareApp.h"

using namespace testsupport;

namespace {

class Form : public fw::Window {
public:
  fw::TextArea Editor{this, "Editor"};
  static Form& get() { return fw::accessor<Form>(); }
};

// The same text kept the plain way.
struct Plain {
  std::u32string text;
  std::vector<fw::Color> colors;
  fw::Color base{};
  void replace(size_t at, size_t removed, const std::u32string& inserted) {
    text.replace(at, removed, inserted);
    colors.erase(colors.begin() + at, colors.begin() + at + removed);
    colors.insert(colors.begin() + at, inserted.size(), base);
  }
  int lineOf(size_t pos) const {
    int line = 0;
    for (size_t i = 0; i < pos && i < text.size(); ++i) line += text[i] == U'\r';
    return line;
  }
};

void expectSame(const fw::TextArea& e, const Plain& p, std::mt19937& rnd) {
  ASSERT_EQ(e.Length(), static_cast<int>(p.text.size()));
  for (int probe = 0; probe < 5; ++probe) {
    const int pos = static_cast<int>(rnd() % (p.text.size() + 1));
    EXPECT_EQ(e.LineNumAtCharPos(pos), p.lineOf(pos)) << "at " << pos;
    EXPECT_EQ(std::u32string(e.charsFrom(pos)), p.text.substr(pos)) << "from " << pos;
    if (pos < static_cast<int>(p.text.size())) {
      EXPECT_EQ(e.colorAt(pos), p.colors[pos]) << "colour at " << pos;
    }
  }
}

}  // namespace

TEST(TextAreaEdits, ScatteredEditsReadBackAsAPlainStringEditedTheSameWay) {
  BareApp b;
  b.app.runOpenSteps();
  fw::TextArea& e = Form::get().Editor;
  std::mt19937 rnd(7);
  const fw::Color red = fw::RGB(200, 0, 0), blue = fw::RGB(0, 0, 200);

  Plain p;
  const std::string start = "<p>one</p>\rtwo é\rthree\r";
  e.SetText(start);
  p.text = fw::toUtf32(start);
  p.colors.assign(p.text.size(), p.base);

  const std::u32string pieces[] = {U"", U"x", U"\r", U"ab\rcd", U"€😀", std::u32string(300, U'z'),
                                   std::u32string(5000, U'w')};
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const size_t n = p.text.size();
    // Mostly forward through the text, as a replace session goes, with jumps back now and then.
    const size_t at = step % 7 == 0 ? rnd() % (n + 1) : std::min(n, (step * 37) % (n + 1));
    const size_t removed = std::min<size_t>(rnd() % 4 == 0 ? 0 : rnd() % 12, n - at);
    const std::u32string& inserted = pieces[rnd() % std::size(pieces)];
    const uint64_t revision = e.revision();
    switch (step % 3) {
      case 0:
        e.select(static_cast<int>(at), static_cast<int>(removed));
        e.SetSelText(fw::toUtf8(inserted));
        break;
      case 1:
        e.peerEdited(static_cast<int>(at), static_cast<int>(removed), inserted, static_cast<int>(at), 0);
        break;
      default: {
        e.select(static_cast<int>(at), static_cast<int>(removed));
        e.userType(fw::toUtf8(inserted));
      }
    }
    p.replace(at, removed, inserted);
    // The view replays exactly this edit, so it must name the edit just made, whichever way it came.
    if (removed > 0 || !inserted.empty()) {
      const fw::TextArea::Change& c = e.lastChange();
      EXPECT_EQ(c.revision, revision + 1);
      EXPECT_EQ(e.revision(), revision + 1);
      EXPECT_EQ(std::vector<int>({c.start, c.removed, c.inserted}),
                std::vector<int>({int(at), int(removed), int(inserted.size())}));
    }
    if (step % 5 == 0) {
      const size_t from = rnd() % (p.text.size() + 1), length = rnd() % 2000;
      const size_t to = std::min(p.text.size(), from + length);
      const fw::Color c = step % 2 ? red : blue;
      e.colorRange(static_cast<int>(from), static_cast<int>(to - from), c);
      std::fill(p.colors.begin() + from, p.colors.begin() + to, c);
    }
    expectSame(e, p, rnd);
    if (HasFailure()) return;
  }
  EXPECT_EQ(e.Text(), fw::toUtf8(p.text));
  EXPECT_EQ(e.chars(), p.text);
  EXPECT_EQ(e.colors(), p.colors);
  EXPECT_EQ(e.lineCount(), p.lineOf(p.text.size()) + 1);

  // A text set whole records only where it differs from the text before, for the view to replay.
  ASSERT_GT(p.text.size(), 20u);
  const std::u32string snow = U"\u2603\u2603\u2603";
  e.SetText(fw::toUtf8(p.text.substr(0, 10) + snow + p.text.substr(20)));
  EXPECT_EQ(e.lastChange().revision, e.revision());
  EXPECT_EQ(std::vector<int>({e.lastChange().start, e.lastChange().removed, e.lastChange().inserted}),
            std::vector<int>({10, 10, 3}));
}

TEST(TextAreaEdits, ColourChangesAreTakenOnceAndMoveWithEdits) {
  BareApp b;
  b.app.runOpenSteps();
  fw::TextArea& e = Form::get().Editor;
  e.SetText("0123456789abcdefghij");
  int from = -1, to = -1;
  ASSERT_TRUE(e.takeColorChanges(from, to));  // a text set whole takes the text colour everywhere
  EXPECT_EQ(std::vector<int>({from, to}), std::vector<int>({0, 20}));
  EXPECT_FALSE(e.takeColorChanges(from, to));

  e.beginColorUpdate();
  e.colorRange(12, 3, fw::RGB(0, 0, 200));
  e.colorRange(15, 2, fw::RGB(0, 0, 200));
  e.select(2, 4);
  e.SetSelText("X");  // three characters fewer before the colours
  e.endColorUpdate();
  ASSERT_TRUE(e.takeColorChanges(from, to));
  EXPECT_EQ(std::vector<int>({from, to}), std::vector<int>({9, 14}));
  // Colours whose characters are removed are no change to show.
  e.colorRange(10, 4, fw::RGB(0, 0, 200));
  e.select(8, 9);
  e.SetSelText("");
  EXPECT_FALSE(e.takeColorChanges(from, to));
}

TEST(TextAreaEdits, WholeTextColoursFillEveryCharacter) {
  BareApp b;
  b.app.runOpenSteps();
  fw::TextArea& e = Form::get().Editor;
  for (int length : {0, 1, 31, 32, 33, 100, 4097}) {
    SCOPED_TRACE(length);
    e.SetText(std::string(length, 'a'));
    e.SetTextColor(fw::RGB(1, 2, 3));
    e.colorRange(1, length - 2, fw::RGB(9, 8, 7));
    std::vector<fw::Color> want(length, fw::RGB(1, 2, 3));
    for (int i = 1; i < length - 1; ++i) want[i] = fw::RGB(9, 8, 7);
    EXPECT_EQ(e.colors(), want);
  }
}

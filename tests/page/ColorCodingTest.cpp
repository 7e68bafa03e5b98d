// Colour coding: the final colour of every character on small pages, the same colours from the fast
// passes as from the passes searched one InStr at a time, and colouring that is no edit.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "page/ColorCoding.h"
#include "platform/Strings.h"
#include "platform/TextArea.h"
#include "platform/Window.h"

using namespace tessary;

namespace {

// One letter per character: blacK, Maroon, Purple, Blue, Orange, Green.
std::string letters(const std::vector<fw::Color>& colors) {
  std::string out;
  for (fw::Color c : colors) {
    using namespace codeColors;
    // Any colour outside the six becomes '?'.
    out += c == Black ? 'k' : c == Maroon ? 'm' : c == Purple ? 'p' : c == Blue ? 'b' : c == Orange ? 'o' : c == Green ? 'g' : '?';
  }
  return out;
}

std::string rendered(std::u32string_view text, CodedEditor editor) {
  const std::vector<ColorRun> runs = colorRuns(text, editor);
  // Pre-filled with a colour outside the six, so any character that no run covers shows as '?'
  // instead of passing for a real colour.
  std::vector<fw::Color> colors(text.size(), fw::RGB(1, 2, 3));
  for (const ColorRun& r : runs)
    for (int i = r.start; i < r.start + r.length; ++i) colors.at(i) = r.color;
  return letters(colors);
}

// Converted to UTF-32 first so positions count characters: in "é<b>ü</b>" the é takes one
// position, though it is two UTF-8 bytes.
std::string rendered(const std::string& utf8, CodedEditor editor) { return rendered(fw::toUtf32(utf8), editor); }

std::string rep(char c, int n) { return std::string(n, c); }

struct PageCase {
  const char* what;
  CodedEditor editor;
  std::string text;
  std::string colors;
};

// One letter per character. "<p>Hi</p>" in the body gives kkk for the tag, bb for text in the
// body's base blue, and kkkk for the end tag.
const PageCase kPages[] = {
    {"head without </style>: no maroon", CodedEditor::Head, "p{x}function go(a)", rep('k', 12) + "ppp" + "kkk"},
    {"only rules before the first </style>", CodedEditor::Head, "<style>a{b}</style><style>c{d}</style>",
     rep('k', 8) + "mmm" + rep('k', 8) + rep('k', 19)},
    {"a rule closing after </style>", CodedEditor::Head, "<style>a{b</style>}", rep('k', 8) + rep('m', 11)},
    {"a { without } ends the style pass", CodedEditor::Head, "<style>x{y}z{w</style>", rep('k', 8) + "mmm" + rep('k', 11)},
    {"function( paints nothing, the next one is painted", CodedEditor::Head, "function(){} function go()",
     rep('k', 21) + "ppp" + "kk"},
    {"function without (", CodedEditor::Head, "function go", rep('k', 11)},
    {"FUNCTION in capitals", CodedEditor::Head, "FUNCTION Go(", rep('k', 8) + "ppp" + "k"},
    {"tags black on blue", CodedEditor::Body, "<p>Hi</p>", "kkkbbkkkk"},
    {"< without >", CodedEditor::Body, "<p>x<y", "kkkbbb"},
    {"characters, not bytes", CodedEditor::Body, "é<b>ü</b>", "bkkkbkkkk"},
    {"href value", CodedEditor::Body, "<a href=\"x.html\">go</a>", rep('k', 8) + rep('p', 8) + "k" + "bb" + "kkkk"},
    {"img over id", CodedEditor::Body, "<img id=\"p\" src=\"a.gif\">", "k" + rep('g', 22) + "k"},
    {"> right before img ends the img pass", CodedEditor::Body, "<p>img</p><img src=x>", "kkkbbbkkkk" + rep('k', 11)},
    {"img inside an href value", CodedEditor::Body, "<a href=\"img/a.html\">x</a>",
     rep('k', 8) + "p" + rep('g', 11) + "k" + "b" + "kkkk"},
    {"embed", CodedEditor::Body, "<embed src=\"m.mov\" width=10>", "k" + rep('o', 26) + "k"},
    {"IMG in capitals", CodedEditor::Body, "<IMG SRC=\"A.GIF\">", "k" + rep('g', 15) + "k"},
    {"img as the first word", CodedEditor::Body, "img>", "gggb"},
    {"embed inside a word, outside tags", CodedEditor::Body, "embedded > x", rep('o', 9) + "bbb"},
    {"empty head", CodedEditor::Head, "", ""},
    {"empty body", CodedEditor::Body, "", ""},
};

TEST(ColorCoding, PaintsSmallPages) {
  for (const PageCase& c : kPages) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rendered(c.text, c.editor), c.colors) << c.text;
  }
}

TEST(ColorCoding, RunsStartWithTheBaseColourAndAreNeverEmpty) {
  const std::vector<ColorRun> runs = colorRuns(U"function(){} <x>", CodedEditor::Body);
  ASSERT_FALSE(runs.empty());
  // The first run spans all 16 characters in the body's base blue; later runs are laid over it.
  EXPECT_EQ(runs.front(), (ColorRun{0, 16, codeColors::Blue}));
  for (size_t i = 1; i < runs.size(); ++i) EXPECT_GT(runs[i].length, 0);
  // Even empty text gives one run of length 0, in the head's base black.
  EXPECT_EQ(colorRuns(U"", CodedEditor::Head), (std::vector<ColorRun>{{0, 0, codeColors::Black}}));
}

// The passes as written, one InStr from a start position at a time: the reference the fast passes
// must agree with character for character.
std::vector<fw::Color> referenceColors(const std::u32string& t, CodedEditor editor) {
  // Every character starts in the editor's base colour. Each pass repaints over the earlier ones,
  // so a later pass wins where two overlap.
  std::vector<fw::Color> colors(t.size(), baseColor(editor));
  auto paint = [&](int start, int length, fw::Color c) {
    for (int i = start; i < start + length; ++i) colors[i] = c;
  };
  auto pass = [&](std::u32string_view pattern, int offset, std::u32string_view mark, bool through, fw::Color c,
                  int styleEnd) {
    // e is the 1-based position the next search starts from.
    int e = 1;
    for (;;) {
      int s = fw::InStr(e, t, pattern);
      // A result before the start is a miss. In the head, a match beyond the first "</style>" also
      // ends the pass; with no "</style>", styleEnd sits below every match and nothing is maroon.
      if (s < e || styleEnd < s) return;
      s += offset;
      e = fw::InStr(s, t, mark);
      if (e <= s) return;
      // through paints from the match to the mark inclusive: "<p>" found at 1 with ">" at 3 paints
      // 0-based 0 to 2. Otherwise painting runs from the shifted start to just before the mark:
      // "href=" at 4 shifts to 8, and ">" at 17 paints 0-based 8 to 15, the quoted value.
      if (through)
        paint(s - 1, e - s + 1, c);
      else
        paint(s, e - s - 1, c);
    }
  };
  using namespace codeColors;
  // A bound no position reaches, so passes given it have no style limit.
  const int none = 1 << 30;
  if (editor == CodedEditor::Head) {
    pass(U"{", 0, U"}", true, Maroon, fw::InStr(1, t, U"</style>"));
    pass(U"function", 7, U"(", false, Purple, none);
  } else {
    pass(U"<", 0, U">", true, Black, none);
    pass(U"href=", 4, U">", false, Purple, none);
    pass(U"id=", 2, U">", false, Maroon, none);
    // With offset -1 the painted span begins at the match's own first character.
    pass(U"embed", -1, U">", false, Orange, none);
    pass(U"img", -1, U">", false, Green, none);
  }
  return colors;
}

TEST(ColorCoding, FastPassesAgreeWithSearchingOneMatchAtATime) {
  // Pages of markup fragments in any order and letter case, long enough to cross the scan's blocks;
  // long s folds to "s", so "</ſtyle>" closes the style blocks as InStr sees it.
  const std::vector<std::u32string> pieces = {
      U"<", U">", U"img", U"IMG", U"iMg", U"href=", U"HREF=", U"id=", U"Id=", U"embed", U"EMBED", U"{", U"}",
      U"function", U"Function", U"(", U"</style>", U"</ſtyle>", U"ſ", U"é", U"É", U"x", U" ", U"\r", U"im", U"func"};
  // A fixed seed makes a failing page the same on every run; 400 pages of up to 119 pieces each.
  std::mt19937 random(20240611);
  for (int page = 0; page < 400; ++page) {
    std::u32string text;
    const int count = static_cast<int>(random() % 120);
    for (int i = 0; i < count; ++i) text += pieces[random() % pieces.size()];
    for (CodedEditor editor : {CodedEditor::Head, CodedEditor::Body}) {
      // ASSERT stops at the first page that differs and prints it as UTF-8.
      ASSERT_EQ(rendered(text, editor), letters(referenceColors(text, editor))) << fw::toUtf8(text);
    }
  }
}

// A window with one text area that counts its text-change and selection-change events.
class EditorForm : public fw::Window {
public:
  fw::TextArea Editor{this, "Editor"};
  int textChanges = 0, selChanges = 0;
  EditorForm() {
    Editor.onTextChange = [this] { ++textChanges; };
    Editor.onSelChange = [this] { ++selChanges; };
  }
};

TEST(ColorCoding, ColouringTheEditorIsNoEdit) {
  EditorForm f;
  f.Editor.SetText("<p>Hi <img src=x></p>");
  f.Editor.select(4, 3);
  // Counters are zeroed after setup, so only events raised by colouring are counted.
  f.textChanges = f.selChanges = 0;

  applyColorCoding(f.Editor, CodedEditor::Body);

  EXPECT_EQ(letters(f.Editor.colors()), rendered(f.Editor.chars(), CodedEditor::Body));
  EXPECT_EQ(f.Editor.Text(), "<p>Hi <img src=x></p>");
  EXPECT_EQ(f.Editor.SelStart(), 4);
  EXPECT_EQ(f.Editor.SelLength(), 3);
  EXPECT_EQ(f.textChanges, 0);
  EXPECT_EQ(f.selChanges, 0);
  // Text typed afterwards takes the base colour.
  f.Editor.SetSelText("x");
  // "x" typed at 4 after colouring takes the body's base blue, not a neighbouring colour.
  EXPECT_EQ(f.Editor.colorAt(4), codeColors::Blue);
}

TEST(ColorCoding, AfterAnEditTheColoursAreThoseOfTheWholeNewText) {
  const std::string page = "<style>p{a}</style>function go(){}\r<a href=\"img/x.html\">x</a><embed src=y>";
  for (CodedEditor editor : {CodedEditor::Head, CodedEditor::Body}) {
    EditorForm edited, fresh;
    edited.Editor.SetText(page);
    applyColorCoding(edited.Editor, editor);
    // Break a tag, an href and the style end, so that earlier colours would be wrong now.
    edited.Editor.select(10, 14);
    edited.Editor.SetSelText("}<p");
    edited.Editor.select(40, 0);
    edited.Editor.SetSelText(">");
    applyColorCoding(edited.Editor, editor);

    // A fresh editor coloured once from the same text gives the colours the recolouring must
    // match; the second check ties both to colorRuns.
    fresh.Editor.SetText(edited.Editor.Text());
    applyColorCoding(fresh.Editor, editor);
    EXPECT_EQ(letters(edited.Editor.colors()), letters(fresh.Editor.colors()));
    EXPECT_EQ(letters(fresh.Editor.colors()), rendered(fresh.Editor.chars(), editor));
  }
}

}  // namespace

// The styled text control: colours, large texts, positions outside the BMP, the scroll position both
// ways, presses the program takes, drops and the keys that make lines; long lines shown in several
// paragraphs, whose breaks never reach the model.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // AddressSanitizer's allocator
#endif

#include "QtFixture.h"
#include "desktop/PageEdit.h"
#include "platform/Strings.h"
#include "platform/TextArea.h"

namespace desktoptest {
namespace {

class Page : public fw::Window {
public:
  fw::TextArea Body{this, "Body"};
  int textChanges = 0, selChanges = 0;
  Page() {
    setDesignSize(400, 300);
    Body.setBounds(10, 10, 380, 280);
    Body.onTextChange = [this] { ++textChanges; };
    Body.onSelChange = [this] { ++selChanges; };
  }
};

std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class TextAreaPeers : public QtFixture {
protected:
  Page& page = app.adopt(std::make_unique<Page>());
  QPlainTextEdit* body() { return widget<QPlainTextEdit>(page, "Body"); }

  // The colour the view paints the character at docPos in, once it is scrolled into view: its
  // paragraph's format ranges over the document's own format, as the layout draws them. The view
  // goes back to where it was.
  QColor colourAt(int docPos) {
    QScrollBar* bar = body()->verticalScrollBar();
    const int was = bar->value();
    bar->setValue(body()->document()->findBlock(docPos).firstLineNumber());
    body()->viewport()->grab();
    const QColor colour = paintedColourAt(docPos);
    bar->setValue(was);
    return colour;
  }
  // The same for a paragraph the view painted last.
  QColor paintedColourAt(int docPos) {
    const QTextBlock block = body()->document()->findBlock(docPos);
    const int at = docPos - block.position();
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
      if (r.start <= at && at < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush))
        return r.format.foreground().color();
    QTextCursor c(body()->document());
    c.setPosition(docPos + 1);  // the format of the character before the cursor
    return c.charFormat().hasProperty(QTextFormat::ForegroundBrush) ? c.charFormat().foreground().color()
                                                                      : body()->palette().text().color();
  }
  // Pages through the whole text as a person scrolling it would, painting each page, then goes back.
  void paintEveryPage() {
    QScrollBar* bar = body()->verticalScrollBar();
    const int was = bar->value();
    for (int line = 0;; line += std::max(1, bar->pageStep())) {
      bar->setValue(line);
      body()->viewport()->grab();
      if (line >= bar->maximum()) break;
    }
    bar->setValue(was);
  }

  // The view against the model: the model's text is the view's paragraphs put together, each
  // paragraph end standing for a CR of the model or for nothing (a display break, which never
  // leaves a paragraph empty); no paragraph is long; every character is painted in the model's
  // colour once shown. `breaks` counts the display breaks.
  ::testing::AssertionResult shownAsModel(int* breaks = nullptr) {
    paintEveryPage();
    const std::u32string chars = page.Body.chars();
    QTextDocument* doc = body()->document();
    size_t i = 0;
    int found = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
      if (block != doc->begin()) {
        if (i < chars.size() && chars[i] == U'\r') {
          ++i;
        } else {
          ++found;
          if (block.text().isEmpty() || block.previous().text().isEmpty())
            return ::testing::AssertionFailure() << "an empty paragraph at a display break, model " << i;
        }
      }
      const QList<uint> text = block.text().toUcs4();
      if (text.size() > 1000) return ::testing::AssertionFailure() << "a paragraph of " << text.size();
      int at = block.position();
      for (char32_t c : text) {
        if (i >= chars.size() || chars[i] != c) return ::testing::AssertionFailure() << "the text differs at model " << i;
        const fw::Color want = page.Body.colorAt(static_cast<int>(i));
        if (paintedColourAt(at) != QColor(want.r, want.g, want.b))
          return ::testing::AssertionFailure() << "the colour differs at model " << i;
        at += c > 0xFFFF ? 2 : 1;
        ++i;
      }
    }
    if (i != chars.size()) return ::testing::AssertionFailure() << "the view ends at model " << i << " of " << chars.size();
    if (breaks) *breaks = found;
    return ::testing::AssertionSuccess();
  }

  // Counts the view's updates (one per completed edit of its document) and the ranges they report.
  struct Updates {
    int count = 0;
    std::vector<std::array<int, 3>> changes;
  };
  std::shared_ptr<Updates> watchUpdates() {
    auto updates = std::make_shared<Updates>();
    QObject::connect(body()->document(), &QTextDocument::contentsChanged, body(), [updates] { ++updates->count; });
    QObject::connect(body()->document(), &QTextDocument::contentsChange, body(),
                     [updates](int pos, int removed, int added) { updates->changes.push_back({pos, removed, added}); });
    return updates;
  }
};

// The bytes the program holds from the allocator now.
size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// Qt's own layout of plain text, when its widest paragraph is laid out narrower, gives every
// paragraph of the document a layout of its own (hundreds of bytes each) and keeps them.
TEST_F(TextAreaPeers, AWordWrappingAtTheEndOfALargePageLaysOutNoOtherParagraph) {
  std::string text;
  while (text.size() < 2'000'000) text += "plain words of a paragraph that holds no markup at all, as prose does.\r";
  text += "the last line ends in a word";
  page.Body.SetText(text);
  page.Body.select(page.Body.Length(), 0);
  body()->setFocus();
  body()->viewport()->grab();
  const size_t before = allocatedBytes();
  // The word grows past the view's width and wraps to the next line, again and again.
  for (int key = 0; key < 150; ++key) {
    QTest::keyClick(body(), Qt::Key_X);
    if (key % 10 == 0) body()->viewport()->grab();
  }
  body()->viewport()->grab();
  EXPECT_EQ(page.Body.Length(), static_cast<int>(text.size()) + 150);
  const size_t grown = allocatedBytes() - before;
  EXPECT_LT(grown, size_t{2} << 20) << "typing took " << grown / 1024 << " KB";
}

// A key that makes its paragraph take another line moves every line below it, so the whole view
// is repainted; any other key repaints its own paragraph only.
TEST_F(TextAreaPeers, AParagraphThatTakesAnotherLineRepaintsTheLinesBelowIt) {
  page.Body.SetText("a first line\rthe second\rthe third");
  page.Body.select(12, 0);  // the end of the first line
  body()->setFocus();
  body()->viewport()->grab();
  QAbstractTextDocumentLayout* layout = body()->document()->documentLayout();
  int whole = 0, paragraph = 0;
  QObject::connect(layout, &QAbstractTextDocumentLayout::update, body(), [&whole] { ++whole; });
  QObject::connect(layout, &QAbstractTextDocumentLayout::updateBlock, body(), [&paragraph] { ++paragraph; });
  const QTextBlock first = body()->document()->firstBlock();
  for (int key = 0; key < 300 && first.layout()->lineCount() == 1; ++key) {
    const int wholeBefore = whole, paragraphBefore = paragraph;
    QTest::keyClick(body(), Qt::Key_X);
    if (first.layout()->lineCount() == 1) {
      EXPECT_EQ(whole, wholeBefore) << "key " << key;
      EXPECT_GT(paragraph, paragraphBefore) << "key " << key;
    } else {
      EXPECT_GT(whole, wholeBefore) << "the key that took a second line";
    }
  }
  EXPECT_EQ(first.layout()->lineCount(), 2);
}

// The editor's own offset of its view.
struct Peek : QPlainTextEdit {
  using QPlainTextEdit::contentOffset;
};

// The view after an edit against a fresh layout of the same text: every paragraph laid out as a
// fresh layout lays it out, and every pixel the view shows as a paint of it all would draw it.
class PageLayouts : public TextAreaPeers {
protected:
  // The caret stays shown, with no blink that a look at the screen could catch half painted.
  PageLayouts() : flashTime_(QApplication::cursorFlashTime()) { QApplication::setCursorFlashTime(0); }
  ~PageLayouts() override { QApplication::setCursorFlashTime(flashTime_); }
  const int flashTime_;

  // A line of words that takes two rows of the view, the second holding only its last word.
  QString twoRowLine(const QString& start) {
    const QFontMetrics metrics(body()->document()->defaultFont());
    const int width = body()->viewport()->width() - 2 * static_cast<int>(body()->document()->documentMargin()) - 2;
    QString line = start;
    while (metrics.horizontalAdvance(line + " word") < width) line += " word";
    return line + " word";
  }

  // Each paragraph's place as a layout gives it, each laid out as a paint would lay it out.
  struct Place {
    QString text;
    int rows, firstRow;
    qreal height;
  };
  static std::vector<Place> places(QTextDocument* doc) {
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) layout->blockBoundingRect(block);
    std::vector<Place> out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
      out.push_back({block.text(), block.layout()->lineCount(), block.firstLineNumber(), layout->blockBoundingRect(block).height()});
    return out;
  }
  ::testing::AssertionResult laidOutAsAFreshLayout() {
    QTextDocument* doc = body()->document();
    QTextDocument fresh;
    fresh.setDefaultFont(doc->defaultFont());
    fresh.setDefaultTextOption(doc->defaultTextOption());
    fresh.setDocumentMargin(doc->documentMargin());
    QWidget* view = body()->viewport();
    fresh.setDocumentLayout(new desktop::PageLayout(&fresh, [view] { return view->width(); }));
    QTextCursor(&fresh).insertText(doc->toRawText());
    const std::vector<Place> shown = places(doc), wanted = places(&fresh);
    if (shown.size() != wanted.size())
      return ::testing::AssertionFailure() << shown.size() << " paragraphs, a fresh layout has " << wanted.size();
    for (size_t i = 0; i < shown.size(); ++i) {
      const Place &a = shown[i], &b = wanted[i];
      if (a.text != b.text || a.rows != b.rows || a.firstRow != b.firstRow || a.height != b.height)
        return ::testing::AssertionFailure() << "paragraph " << i << " \"" << a.text.left(20).toStdString() << "\" has "
                                             << a.rows << " rows from row " << a.firstRow << ", " << a.height
                                             << " px high; a fresh layout gives " << b.rows << " from row " << b.firstRow
                                             << ", " << b.height << " px";
    }
    return ::testing::AssertionSuccess();
  }
  // What the screen holds of the view (the offscreen screen keeps what was painted last) against
  // a paint of the whole view now.
  ::testing::AssertionResult paintedWhole() {
    settle();
    QWidget* view = body()->viewport();
    QWidget* top = view->window();
    const QImage screen = top->windowHandle()->screen()->grabWindow(top->winId()).toImage();
    const QRect at(view->mapTo(top, QPoint(0, 0)), view->size());
    const QImage shown = screen.copy(at).convertToFormat(QImage::Format_RGB32);
    const QImage whole = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != whole.size()) return ::testing::AssertionFailure() << "the screen holds no view";
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != whole.pixel(x, y))
          return ::testing::AssertionFailure() << "the screen shows the view at (" << x << ", " << y
                                               << ") other than a paint of all of it";
    return ::testing::AssertionSuccess();
  }
  // Text typed as a key that no key code names gives it.
  void typeText(const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(body(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(body(), &release);
  }
  void paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    body()->paste();
  }
};

// After each edit the view is what a fresh layout of its text shows, however many paragraphs the
// edit touched and however it changed their rows or height, on a small page and at the end of a
// large one.
TEST_F(PageLayouts, EveryEditLeavesTheViewAsAFreshLayoutOfItsText) {
  const QString tall = QString(QChar(0x0928));  // not in the editor's font: shown in a taller one
  struct Case {
    const char* edit;
    std::function<void()> act;
  };
  const auto select = [this](const char* from, int fromOffset, const char* to, int toOffset) {
    const std::u32string text = page.Body.chars();
    const int start = static_cast<int>(text.find(fw::toUtf32(from))) + fromOffset;
    const int end = static_cast<int>(text.find(fw::toUtf32(to))) + toOffset;
    ASSERT_GE(start, 0);
    page.Body.select(start, end - start);
  };
  const auto key = [this](Qt::Key k) { QTest::keyClick(body(), k); };
  const Case cases[] = {
      {"Return over a selection from the line before the two-row line into it",
       [&] { select("line one", 5, "second", 7); key(Qt::Key_Return); }},
      {"Return over a selection from the end of the line before the two-row line into it",
       [&] { select("line one", 8, "second", 7); key(Qt::Key_Return); }},
      {"Return over a selection from the two-row line's second row into the line after it",
       [&] { select("line three", -2, "line three", 3); key(Qt::Key_Return); }},
      {"a line end and text pasted over a selection across one line end",
       [&] { select("line one", 5, "second", 3); paste("x\n"); }},
      {"two lines pasted over a selection across one line end",
       [&] { select("line one", 5, "second", 3); paste("x\ny"); }},
      {"line ends pasted over a selection across two line ends",
       [&] { select("line one", 5, "line three", 2); paste("\nx\n"); }},
      {"Delete at the end of the line before the two-row line",
       [&] { select("line one", 8, "line one", 8); key(Qt::Key_Delete); }},
      {"Backspace at the start of the line after the two-row line",
       [&] { select("line three", 0, "line three", 0); key(Qt::Key_Backspace); }},
      {"a character taller than the editor's font typed into a line",
       [&] { select("line four", 4, "line four", 4); typeText(tall); }},
      // Within one paragraph that keeps its rows: that paragraph alone is painted again.
      {"spaces and a letter typed at the start of the line before the one with a taller character",
       [&] { select("line four", 0, "line four", 0); typeText("    x"); }},
      {"spaces and a letter typed at the start of the line after the one with a taller character",
       [&] { select("line six", 0, "line six", 0); typeText("    x"); }},
  };
  // The page: small, or at the end of a large page; or small in a view whose top stands a fraction of
  // a pixel off the pixel rows (a margin of four and a half pixels above the text), so that the edges
  // between its lines fall inside pixel rows.
  enum Page { kSmall, kLarge, kFractional };
  for (const Page shape : {kSmall, kLarge, kFractional}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.edit) + (shape == kLarge        ? ", at the end of a large page"
                                          : shape == kFractional ? ", in a view at a fractional offset"
                                                                 : ""));
      body()->document()->setDocumentMargin(shape == kFractional ? 4.5 : 4.);
      std::string text;
      if (shape == kLarge)
        for (int i = 0; i < 5000; ++i) text += "an earlier line " + std::to_string(i) + "\r";
      text += "line one\r" + twoRowLine("second line").toStdString() + "\rline three\rline four\rline five " +
              fw::toUtf8(U'\u0928') + "\rline six";
      page.Body.SetText(text);
      page.Body.select(static_cast<int>(text.size()), 0);
      body()->setFocus();
      settle();
      if (shape == kFractional) {
        const qreal top = (body()->*(&Peek::contentOffset))().y();
        ASSERT_NE(top, std::floor(top)) << "the view's top stands on a pixel row";
      }
      ASSERT_TRUE(laidOutAsAFreshLayout());
      c.act();
      EXPECT_TRUE(paintedWhole());
      EXPECT_TRUE(laidOutAsAFreshLayout());
    }
  }
  // The tall character indeed takes its line higher than the editor's font: else the case above
  // tells nothing. Its font comes with the set-up's packages.
  page.Body.SetText("plain\r" + fw::toUtf8(U'\u0928') + "\rplain");
  settle();
  QAbstractTextDocumentLayout* layout = body()->document()->documentLayout();
  EXPECT_GT(layout->blockBoundingRect(body()->document()->findBlockByNumber(1)).height() - 0.5,
            layout->blockBoundingRect(body()->document()->firstBlock()).height())
      << "no font on this machine shows U+0928 taller than the editor's";
}

TEST_F(TextAreaPeers, ColoursFromCodeShowWithoutAnyTextChange) {
  page.Body.SetText("<b>bold</b>");
  const int changes = page.textChanges;
  page.Body.colorRange(0, 3, fw::RGB(0, 0, 200));
  page.Body.select(7, 4);
  page.Body.SetSelTextColor(fw::RGB(0, 150, 0));
  EXPECT_EQ(colourAt(0), QColor(0, 0, 200));
  EXPECT_EQ(colourAt(2), QColor(0, 0, 200));
  EXPECT_EQ(colourAt(3), QColor(0, 0, 0));
  EXPECT_EQ(colourAt(8), QColor(0, 150, 0));
  EXPECT_EQ(page.textChanges, changes);
  EXPECT_EQ(body()->textCursor().selectedText(), "</b>");

  // New text from the person takes the model's colour, not the one of the character before it.
  QTest::keyClick(body(), Qt::Key_End);
  page.Body.select(3, 0);
  QTest::keyClick(body(), Qt::Key_X);
  EXPECT_EQ(page.Body.Text(), "<b>xbold</b>");
  EXPECT_EQ(colourAt(3), QColor(0, 0, 0));
  EXPECT_EQ(colourAt(2), QColor(0, 0, 200));
}

TEST_F(TextAreaPeers, LargeTextAndThousandsOfRunsAreOneUpdateEach) {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i) text += "<p class=\"x\">line " + std::to_string(i) + "</p>\r";
  auto updates = watchUpdates();
  page.Body.SetText(text);
  EXPECT_EQ(updates->count, 1);
  EXPECT_EQ(body()->document()->blockCount(), page.Body.lineCount());

  page.Body.beginColorUpdate();
  int runs = 0;
  for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1), ++runs)
    page.Body.colorRange(static_cast<int>(at), static_cast<int>(text.find('>', at) - at + 1), fw::RGB(0, 0, 200));
  page.Body.endColorUpdate();
  EXPECT_GT(runs, 5000);
  EXPECT_EQ(updates->count, 1);  // colours are no edit of the document
  EXPECT_TRUE(updates->changes.size() == 1);
  const int last = static_cast<int>(text.rfind("</p>"));
  EXPECT_EQ(colourAt(last), QColor(0, 0, 200));
  EXPECT_EQ(colourAt(last - 1), QColor(0, 0, 0));

  // An insert from code replaces only what changed, so the rest keeps its colours.
  updates->changes.clear();
  page.Body.select(3, 0);
  page.Body.SetSelText("!");
  ASSERT_FALSE(updates->changes.empty());
  EXPECT_EQ(updates->changes.front(), (std::array<int, 3>{3, 0, 1}));
  EXPECT_EQ(colourAt(last + 1), QColor(0, 0, 200));
}

TEST_F(TextAreaPeers, EditsAndColourBatchesFromCodeShowAsTheModelHoldsThem) {
  const std::string face = utf8(u8"\U0001F600");
  const auto length = [](const std::string& s) { return static_cast<int>(fw::toUtf32(s).size()); };
  const auto expectShown = [&] { ASSERT_TRUE(shownAsModel()); };
  for (const char* const lineEnd : {"\r", " "}) {  // many lines, and the same page as one line
    SCOPED_TRACE(std::string("line end ") + (lineEnd[0] == ' ' ? "none" : "CR"));
    std::string text;
    for (int i = 0; i < 300; ++i) text += "<p class=\"x\">" + face + " line " + std::to_string(i) + "</p>" + lineEnd;
    page.Body.SetText(text);
    page.Body.beginColorUpdate();
    page.Body.SetTextColor(fw::RGB(0, 0, 0));
    for (size_t at = 0; (at = text.find('<', at)) != std::string::npos; ++at) {
      const int start = length(text.substr(0, at));
      page.Body.colorRange(start, length(text.substr(at, text.find('>', at) - at + 1)), fw::RGB(0, 0, 200));
      page.Body.colorRange(start + 10, 3, fw::RGB(0, 130, 0));
    }
    page.Body.endColorUpdate();
    int breaks = 0;
    ASSERT_TRUE(shownAsModel(&breaks));
    EXPECT_EQ(breaks > 0, lineEnd[0] == ' ');  // the long line is shown in paragraphs

    // Edits from code: each reaches the document as its own replacement, and the colours after it
    // move with their characters.
    auto updates = watchUpdates();
    struct Edit {
      int start, length;
      std::string text;
    };
    for (const Edit& e : {Edit{5, 0, "ins"}, Edit{2000, 7, ""}, Edit{3000, 2, "two\rlines"}, Edit{40, 30, face}}) {
      updates->changes.clear();
      page.Body.select(e.start, e.length);
      page.Body.SetSelText(e.text);
      ASSERT_EQ(updates->changes.size(), 1u) << e.start;
      expectShown();
    }
    // Colouring what was just put in, then the person's key, which takes the model's colour.
    page.Body.colorRange(5, 3, fw::RGB(150, 0, 150));
    expectShown();
    page.Body.select(6, 0);
    QTest::keyClick(body(), Qt::Key_Z);
    EXPECT_EQ(page.Body.colorAt(6), fw::RGB(0, 0, 0));
    expectShown();
    // A text set whole that differs in one place changes only that place in the document.
    std::string whole = page.Body.Text();
    whole[100] = whole[100] == 'q' ? 'r' : 'q';
    updates->changes.clear();
    page.Body.SetText(whole);
    ASSERT_EQ(updates->changes.size(), 1u);
    expectShown();
  }
}

// Colours given to more paragraphs than the view marks one by one: every paragraph, painted before
// in the old colours, shows the new ones once painted again.
TEST_F(TextAreaPeers, AColourBatchOverThousandsOfParagraphsShowsEverywhere) {
  std::string text;
  for (int i = 0; i < 2500; ++i) text += "<p>line " + std::to_string(i) + "</p>\r";
  page.Body.SetText(text);
  page.Body.SetTextColor(fw::RGB(0, 0, 200));
  ASSERT_TRUE(shownAsModel());
  page.Body.beginColorUpdate();
  page.Body.SetTextColor(fw::RGB(0, 0, 0));
  for (int start = 0; start < page.Body.Length(); start += 17) page.Body.colorRange(start, 3, fw::RGB(0, 130, 0));
  page.Body.endColorUpdate();
  EXPECT_TRUE(shownAsModel());
}

TEST_F(TextAreaPeers, CharactersOutsideTheBmpCountOnceInTheModel) {
  const std::string face = utf8(u8"\U0001F600");
  page.Body.SetText(face + "a" + face + "b");
  page.Body.select(3, 0);  // after the second face
  EXPECT_EQ(body()->textCursor().position(), 5);
  QTest::keyClick(body(), Qt::Key_X);
  EXPECT_EQ(page.Body.Text(), face + "a" + face + "xb");
  EXPECT_EQ(page.Body.SelStart(), 4);
  QTest::keyClick(body(), Qt::Key_Backspace);
  QTest::keyClick(body(), Qt::Key_Backspace);  // the whole face, two units in the view
  EXPECT_EQ(page.Body.Text(), face + "ab");
  EXPECT_EQ(page.Body.SelStart(), 2);
  EXPECT_EQ(body()->toPlainText().toStdString(), page.Body.Text());
  page.Body.select(0, 2);
  EXPECT_EQ(body()->textCursor().selectedText(), QString::fromStdString(face + "a"));
  QTest::keyClick(body(), Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(page.Body.SelStart(), 0);
  EXPECT_EQ(page.Body.SelLength(), 3);
}

TEST_F(TextAreaPeers, ScrollPositionFollowsTheModelAndThePerson) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r";
  page.Body.SetText(text);
  settle();
  const int changes = page.textChanges, selections = page.selChanges;
  const int p = static_cast<int>(text.find("line 120"));
  page.Body.SetScrollPosition(page.Body.LineNumAtCharPos(p));
  QScrollBar* bar = body()->verticalScrollBar();
  EXPECT_EQ(body()->document()->findBlockByLineNumber(bar->value()).blockNumber(), 120);
  EXPECT_EQ(body()->cursorForPosition(QPoint(4, 4)).block().text(), "line 120");

  bar->setValue(bar->value() - 50);  // the person scrolls up
  EXPECT_EQ(page.Body.ScrollPosition(), 70);
  EXPECT_EQ(page.textChanges, changes);
  EXPECT_EQ(page.selChanges, selections);
}

TEST_F(TextAreaPeers, AScrollSetAfterACaretFromCodeKeepsTheViewsPlace) {
  // Colour coding puts the caret at the start, which the view scrolls to show, then sets the scroll
  // back to the line it was: the same line as the model's, and the view must go back there all the same.
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r";
  page.Body.SetText(text);
  settle();
  page.Body.select(page.Body.lineStart(125), 3);
  page.Body.SetScrollPosition(120);
  settle();
  auto firstShown = [&] {
    return body()->document()->findBlockByLineNumber(body()->verticalScrollBar()->value()).blockNumber();
  };
  ASSERT_EQ(firstShown(), 120);
  app.boundary([&] {
    page.Body.select(0, 0);
    page.Body.SetScrollPosition(120);
  });
  settle();
  EXPECT_EQ(firstShown(), 120);
  EXPECT_EQ(page.Body.ScrollPosition(), 120);
  EXPECT_EQ(body()->textCursor().position(), 0);
}

TEST_F(TextAreaPeers, PressTheProgramTakesLeavesCaretAndSelection) {
  page.Body.SetText("one two three");
  page.Body.select(4, 3);
  settle();
  std::vector<bool> contextual;
  bool take = true;
  page.Body.onMouseDown = [&](int, int) {
    contextual.push_back(fw::IsContextualClick());
    return take;
  };
  QWidget* view = body()->viewport();
  const QPoint end = body()->cursorRect(QTextCursor(body()->document())).center() + QPoint(200, 0);
  QTest::mouseClick(view, Qt::RightButton, {}, end);
  QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, end);
  QTest::mouseClick(view, Qt::LeftButton, {}, end);
  EXPECT_EQ(contextual, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(page.Body.SelStart(), 4);
  EXPECT_EQ(page.Body.SelLength(), 3);
  EXPECT_EQ(body()->textCursor().selectedText(), "two");

  take = false;
  QTest::mouseClick(view, Qt::LeftButton, {}, end);
  EXPECT_EQ(page.Body.SelStart(), 13);  // the click put the caret at the end
  EXPECT_EQ(page.Body.SelLength(), 0);
  EXPECT_TRUE(page.Body.HasFocus());
}

TEST_F(TextAreaPeers, TextDroppedFromElsewhereGoesInAsTheModelsDrop) {
  page.Body.SetText("<body></body>");
  const int changes = page.textChanges;
  QMimeData text, files;
  text.setText("<br>\n");
  files.setUrls({QUrl::fromLocalFile("/site/index.html")});
  QTextCursor at(body()->document());
  at.setPosition(6);
  const QPoint where = body()->cursorRect(at).center();
  for (const QMimeData* mime : {&files, &text}) {
    QDragEnterEvent enter(where, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(body()->viewport(), &enter);
    QDropEvent drop(QPointF(where), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(body()->viewport(), &drop);
  }
  EXPECT_EQ(page.Body.Text(), "<body><br>\r</body>");  // the file was not taken; the text's LF is a CR
  EXPECT_EQ(page.textChanges, changes + 1);
  EXPECT_EQ(page.Body.SelText(), "<br>\r");  // the dropped text stands selected
  EXPECT_EQ(body()->textCursor().selectedText(), QString("<br>") + QChar::ParagraphSeparator);
}

TEST_F(TextAreaPeers, ReturnWithOrWithoutShiftEndsTheLineWithCR) {
  QTest::keyClicks(body(), "a");
  QTest::keyClick(body(), Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(body(), "b");
  QTest::keyClick(body(), Qt::Key_Return);
  EXPECT_EQ(page.Body.Text(), "a\rb\r");
  EXPECT_EQ(body()->document()->blockCount(), page.Body.lineCount());
}

TEST_F(TextAreaPeers, PasteAndCutReachTheModelAsOneEditEach) {
  page.Body.SetText("abc");
  page.Body.select(0, 2);
  const int changes = page.textChanges;
  body()->cut();
  EXPECT_EQ(page.Body.Text(), "c");
  body()->paste();
  body()->paste();
  EXPECT_EQ(page.Body.Text(), "ababc");
  EXPECT_EQ(page.Body.SelStart(), 4);
  EXPECT_EQ(page.textChanges, changes + 3);
}


// A page of one long line, which the view shows in paragraphs: the first ends with a face (two
// units in the view) just before a tag, where the view breaks it.
class DisplayBreaks : public TextAreaPeers {
protected:
  const std::string face = utf8(u8"\U0001F600");
  std::string text;

  static constexpr int kFace = 595, kBreak = 596;  // model positions

  void SetUp() override {
    text = std::string(kFace, 'a') + face + "<b>" + std::string(500, 'c');
    for (int i = 0; text.size() < 4000; ++i) text += " <b>word " + std::to_string(i) + "</b>";
    page.Body.SetText(text);
    settle();
  }
  QTextDocument* doc() { return body()->document(); }
  int docStartOf(int block) { return doc()->findBlockByNumber(block).position(); }
  int docEndOf(int block) {
    const QTextBlock b = doc()->findBlockByNumber(block);
    return b.position() + b.length() - 1;
  }
  QPoint pointAt(int docPos) {
    QTextCursor c(doc());
    c.setPosition(docPos);
    return body()->cursorRect(c).center();
  }
  void clickAt(int docPos) { QTest::mouseClick(body()->viewport(), Qt::LeftButton, {}, pointAt(docPos)); }
  // Whether the model holds the page with its characters [from, from + count) replaced by `put`;
  // tells where it differs, not the whole page.
  ::testing::AssertionResult holds(int from, int count, const std::string& put) {
    std::u32string want = fw::toUtf32(text);
    want.replace(static_cast<size_t>(from), static_cast<size_t>(count), fw::toUtf32(put));
    const std::u32string& has = page.Body.chars();
    const size_t at = static_cast<size_t>(std::mismatch(want.begin(), want.end(), has.begin(), has.end()).first - want.begin());
    if (at == want.size() && want.size() == has.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the model differs at " << at << " (" << has.size() << " characters, "
                                         << want.size() << " wanted)";
  }
};

TEST_F(DisplayBreaks, KeysAtABreakActOnTheModelsCharacters) {
  int breaks = 0;
  ASSERT_TRUE(shownAsModel(&breaks));
  ASSERT_GT(breaks, 2);
  ASSERT_EQ(page.Body.lineCount(), 1);
  ASSERT_EQ(doc()->findBlockByNumber(1).text().left(3), "<b>");  // the break stands after the face

  // Both sides of the break are the one model position; arrows step over it in one press.
  clickAt(docStartOf(1));
  EXPECT_EQ(page.Body.SelStart(), kBreak);
  QTest::keyClick(body(), Qt::Key_Left);
  EXPECT_EQ(page.Body.SelStart(), kFace);
  QTest::keyClick(body(), Qt::Key_Right);
  EXPECT_EQ(page.Body.SelStart(), kBreak);
  QTest::keyClick(body(), Qt::Key_Right);
  EXPECT_EQ(page.Body.SelStart(), kBreak + 1);
  clickAt(docEndOf(0));
  EXPECT_EQ(page.Body.SelStart(), kBreak);

  // Backspace after the break takes the face before it; Delete before a break the tag's "<".
  clickAt(docStartOf(1));
  QTest::keyClick(body(), Qt::Key_Backspace);
  EXPECT_TRUE(holds(kFace, 1, ""));
  EXPECT_EQ(page.Body.SelStart(), kFace);
  ASSERT_TRUE(shownAsModel());
  clickAt(docEndOf(0));
  QTest::keyClick(body(), Qt::Key_Delete);
  EXPECT_TRUE(holds(kFace, 2, ""));
  ASSERT_TRUE(shownAsModel());

  // Typing at a break, then on until the paragraph outgrows the longest the view shows: the view
  // breaks it again and the keys go on where the caret is.
  page.Body.SetText("");
  page.Body.SetText(text);
  clickAt(docEndOf(0));
  QTest::keyClicks(body(), "Z");
  EXPECT_TRUE(holds(kBreak, 0, "Z"));
  QTest::keyClicks(body(), QString(30, QLatin1Char('y')));
  QTest::keyClicks(body(), "XY");
  EXPECT_TRUE(holds(kBreak, 0, "Z" + std::string(30, 'y') + "XY"));
  EXPECT_EQ(page.Body.SelStart(), kBreak + 33);
  ASSERT_TRUE(shownAsModel());
}

TEST_F(DisplayBreaks, CopyCutPasteAndDropsAcrossABreakCarryTheModelsText) {
  // Shift+Right from before the face to past the break and two characters of the tag.
  clickAt(docEndOf(0) - 2);
  ASSERT_EQ(page.Body.SelStart(), kFace);
  for (int i = 0; i < 3; ++i) QTest::keyClick(body(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(page.Body.SelText(), face + "<b");
  body()->copy();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), face + "<b");
  body()->cut();
  EXPECT_TRUE(holds(kFace, 3, ""));
  ASSERT_TRUE(shownAsModel());
  body()->paste();
  EXPECT_TRUE(holds(0, 0, ""));
  EXPECT_EQ(page.Body.SelStart(), kFace + 3);
  ASSERT_TRUE(shownAsModel());

  // A long line pasted shows in paragraphs too.
  QApplication::clipboard()->setText(QString(2500, QLatin1Char('p')));
  page.Body.select(kBreak, 0);
  body()->paste();
  EXPECT_TRUE(holds(kBreak, 0, std::string(2500, 'p')));
  ASSERT_TRUE(shownAsModel());
  page.Body.SetText(text);

  // A selection made with the mouse across two breaks copies as one line.
  const QPoint from = pointAt(docStartOf(0) + 10), to = pointAt(docStartOf(2) + 5);
  QTest::mousePress(body()->viewport(), Qt::LeftButton, {}, from);
  QMouseEvent drag(QEvent::MouseMove, QPointF(to), body()->viewport()->mapToGlobal(QPointF(to)), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(body()->viewport(), &drag);
  QTest::mouseRelease(body()->viewport(), Qt::LeftButton, {}, to);
  const int start = page.Body.SelStart(), length = page.Body.SelLength();
  ASSERT_GT(length, doc()->findBlockByNumber(1).length());  // over the whole second paragraph
  body()->copy();
  EXPECT_EQ(fw::toUtf32(QApplication::clipboard()->text().toStdString()),
            fw::toUtf32(text).substr(static_cast<size_t>(start), static_cast<size_t>(length)));

  // Text dropped from elsewhere just after a break goes in at the model's position there.
  QMimeData mime;
  mime.setText("<i>");
  const QPoint where = pointAt(docStartOf(1));
  QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(body()->viewport(), &enter);
  QDropEvent drop(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(body()->viewport(), &drop);
  EXPECT_TRUE(holds(kBreak, 0, "<i>"));
  ASSERT_TRUE(shownAsModel());
}

TEST_F(DisplayBreaks, ReplacingAcrossABreakAndUndoingShowTheModel) {
  // A replacement over the break, as find and replace makes it, then the page set back whole, as
  // undo does.
  page.Body.select(kFace - 5, 10);
  page.Body.SetSelText("--");
  EXPECT_TRUE(holds(kFace - 5, 10, "--"));
  EXPECT_EQ(body()->textCursor().position(), docStartOf(0) + kFace - 3);
  ASSERT_TRUE(shownAsModel());
  page.Body.select(10, 0);
  page.Body.SetSelText(std::string(3000, 'q'));  // a long insertion is broken as it comes in
  ASSERT_TRUE(shownAsModel());
  page.Body.SetText(text);
  ASSERT_TRUE(shownAsModel());
}

TEST_F(DisplayBreaks, LineNumbersAndTheScrollPositionAreTheModels) {
  std::string lines = "first\rsecond\r";
  for (int i = 0; lines.size() < 6000; ++i) lines += "<b>long " + std::to_string(i) + "</b> ";
  lines += "\r";
  for (int i = 3; i < 200; ++i) lines += "line " + std::to_string(i) + "\r";
  page.Body.SetText(lines);
  settle();
  ASSERT_GT(doc()->blockCount(), page.Body.lineCount() + 4);
  QScrollBar* bar = body()->verticalScrollBar();
  // The person scrolls until a later paragraph of the long line is at the top.
  const int third = doc()->findBlockByNumber(4).firstLineNumber();
  bar->setValue(third);
  EXPECT_EQ(page.Body.ScrollPosition(), 2);
  // A click in that paragraph is on the model's third line.
  clickAt(docEndOf(4) - 1);
  EXPECT_EQ(page.Body.LineNumAtCharPos(page.Body.SelStart()), 2);
  EXPECT_GT(page.Body.SelStart(), 2000);
  // The program scrolls to a line after the long one.
  page.Body.SetScrollPosition(page.Body.LineNumAtCharPos(static_cast<int>(lines.find("line 50\r"))));
  EXPECT_EQ(page.Body.ScrollPosition(), 50);
  EXPECT_EQ(body()->cursorForPosition(QPoint(4, 4)).block().text(), "line 50");
}

TEST_F(DisplayBreaks, APressInTheSelectionKeepsItForADrag) {
  // The selection a drag would carry stays through the press; a release that did not drag puts
  // the caret where the press was.
  page.Body.select(10, 20);
  settle();
  const QPoint in = pointAt(docStartOf(0) + 15);
  QTest::mousePress(body()->viewport(), Qt::LeftButton, {}, in);
  EXPECT_EQ(page.Body.SelStart(), 10);
  EXPECT_EQ(page.Body.SelLength(), 20);
  QTest::mouseRelease(body()->viewport(), Qt::LeftButton, {}, in);
  EXPECT_EQ(page.Body.SelStart(), 15);
  EXPECT_EQ(page.Body.SelLength(), 0);
}

}  // namespace
}  // namespace desktoptest

// The styled multi-line field on a plain-text editor whose characters carry their colours.
//
// The model counts characters (code points) and ends lines with CR; the Qt document counts UTF-16
// units and ends paragraphs with U+2029. Characters outside the BMP take two units. A long line
// (minified pages are one line) is shown as several paragraphs of bounded length, because Qt lays a
// whole paragraph out again at every key in it: each display break is a paragraph end the model does
// not have. The peer keeps the model positions of both, rising, so that a position maps with binary
// searches and never a walk over the text; it keeps no copy of the text or of its colours.
//
// Every change reaches the other side as (position, removed, inserted): the person's edits as the
// document reports them, turned into the model's terms; a change from code as the model's record of
// its last edit. The display paragraphs around a change are laid out afresh only when one grows too
// long or a break ends up next to a line end.
//
// Colours never become character formats of the document: every format change there is an edit that
// lays its paragraph out again. Each paragraph's layout carries the model's colours instead, as one
// format range per run, given while the document reports an edit and before it lays the paragraph
// out, so that an edit costs one layout of its paragraph. Only the paragraphs in view take their
// colours at once; the others take them when they are next painted, so that opening a page or
// colouring all of it costs what the view shows and not the page's length in format ranges.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <type_traits>
#include <unordered_map>

#include "desktop/PageEdit.h"
#include "desktop/QtControlPeer.h"
#include "desktop/QtGraphics.h"
#include "platform/Application.h"
#include "platform/TextArea.h"

namespace desktop {

namespace {

// A display paragraph holds at most this many characters: a key in one costs about what it costs
// in a page of short lines. Breaks go before a tag or after a space in the paragraph's second half.
constexpr int kLongestParagraph = 1000;

constexpr QChar kParagraphEnd = QChar::ParagraphSeparator;

// A paragraph's user state: whether its layout carries the model's colours. A paragraph coloured
// holds the peer's present round of colours (from 1 on); -1, which Qt gives a new paragraph, and a
// round before it are stale.
constexpr int kStale = -1;

// Colours owed to more paragraphs than this start a new round, which makes every paragraph stale at
// once, rather than a walk over all of them: the paragraphs in view take their colours again, and
// each other one as it is next painted, where one whose colours did not change is not laid out again.
constexpr int kMostStaledOneByOne = 2000;

// Where the model's positions stand in the document. A break at b is a paragraph end between the
// model's characters b - 1 and b; the model position b shows after it.
class Positions {
public:
  void clear() {
    wide_.clear();
    breaks_.clear();
  }
  const std::vector<int>& breaks() const { return breaks_; }
  size_t breakCount() const { return breaks_.size(); }

  int toDoc(int p) const {
    if (wide_.empty() && breaks_.empty()) return p;
    return p + wideBefore(p) + static_cast<int>(std::upper_bound(breaks_.begin(), breaks_.end(), p) - breaks_.begin());
  }
  // The same, before any break at p.
  int toDocBeforeBreak(int p) const {
    return p + wideBefore(p) + static_cast<int>(std::lower_bound(breaks_.begin(), breaks_.end(), p) - breaks_.begin());
  }
  // A document position inside a surrogate pair counts as the character's start; both sides of a
  // break are the model position after it.
  int toModel(int doc) const {
    if (wide_.empty() && breaks_.empty()) return doc;
    int lo = 0, hi = std::max(doc, 0);  // toDoc(p) >= p
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (toDoc(mid) < doc)
        lo = mid + 1;
      else
        hi = mid;
    }
    const int at = toDoc(lo);
    if (at <= doc) return lo;
    return isBreak(lo) && doc == at - 1 ? lo : lo - 1;
  }
  bool isBreak(int p) const { return std::binary_search(breaks_.begin(), breaks_.end(), p); }
  // The document position of break k's paragraph end.
  int breakDoc(size_t k) const { return breaks_[k] + wideBefore(breaks_[k]) + static_cast<int>(k); }
  int docLength(int modelLength) const {
    return modelLength + static_cast<int>(wide_.size()) + static_cast<int>(breaks_.size());
  }

  // The document's [docFrom, docTo) showed the model's [start, start + removed), which became
  // `inserted`: the breaks whose paragraph ends were there are gone, later ones move.
  void replace(int docFrom, int docTo, int start, int removed, std::u32string_view inserted) {
    const size_t first = firstBreakFrom(docFrom), last = firstBreakFrom(docTo);
    const int shift = static_cast<int>(inserted.size()) - removed;
    breaks_.erase(breaks_.begin() + static_cast<std::ptrdiff_t>(first), breaks_.begin() + static_cast<std::ptrdiff_t>(last));
    for (size_t k = first; k < breaks_.size(); ++k) breaks_[k] += shift;

    const auto from = std::lower_bound(wide_.begin(), wide_.end(), start);
    const auto to = std::lower_bound(from, wide_.end(), start + removed);
    const size_t at = static_cast<size_t>(from - wide_.begin());
    wide_.erase(from, to);
    for (size_t i = at; i < wide_.size(); ++i) wide_[i] += shift;
    std::vector<int> added;
    for (size_t i = 0; i < inserted.size(); ++i)
      if (inserted[i] > 0xFFFF) added.push_back(start + static_cast<int>(i));
    wide_.insert(wide_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  }
  void addBreaks(const std::vector<int>& more) {
    if (more.empty()) return;
    std::vector<int> all;
    all.reserve(breaks_.size() + more.size());
    std::merge(breaks_.begin(), breaks_.end(), more.begin(), more.end(), std::back_inserter(all));
    breaks_ = std::move(all);
  }
  // Drops the breaks whose paragraph ends lie in the document's [docFrom, docTo).
  void dropBreaks(int docFrom, int docTo) {
    breaks_.erase(breaks_.begin() + static_cast<std::ptrdiff_t>(firstBreakFrom(docFrom)),
                  breaks_.begin() + static_cast<std::ptrdiff_t>(firstBreakFrom(docTo)));
  }

private:
  int wideBefore(int p) const { return static_cast<int>(std::lower_bound(wide_.begin(), wide_.end(), p) - wide_.begin()); }
  // The first break whose paragraph end is at or after the document position.
  size_t firstBreakFrom(int doc) const {
    size_t lo = 0, hi = breaks_.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (breakDoc(mid) < doc)
        lo = mid + 1;
      else
        hi = mid;
    }
    return lo;
  }

  std::vector<int> wide_;    // characters that take two units
  std::vector<int> breaks_;  // display breaks
};

uint32_t packed(fw::Color c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

// Document text as model characters: every paragraph end a CR.
std::u32string toChars(const QString& s) {
  std::u32string out;
  out.reserve(static_cast<size_t>(s.size()));
  for (char32_t c : s.toUcs4()) out.push_back(c == 0x2029 ? U'\r' : c);
  return out;
}

// Text goes into a page; files (whose paths Qt would offer as text too) do not.
bool carriesPageText(const QMimeData& mime) {
  if (!mime.hasText()) return false;
  for (const QUrl& url : mime.urls())
    if (url.isLocalFile()) return false;
  return true;
}

class TextAreaPeer : public QtControlPeer {
public:
  TextAreaPeer(fw::TextArea& m, PageEdit* edit) : QtControlPeer(m, edit), edit_(edit), doc_(edit->document()) {
    edit_->setTabChangesFocus(true);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    edit_->setUndoRedoEnabled(false);  // the program keeps its own undo
    viewport_ = edit_->viewport();
    viewport_->installEventFilter(this);
    edit_->modelText = [this](int docFrom, int docTo) -> std::optional<QString> {
      if (!model_) return std::nullopt;
      const int from = pos_.toModel(docFrom);
      const std::u32string_view chars = area().charsFrom(from).substr(0, static_cast<size_t>(pos_.toModel(docTo) - from));
      return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size())).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    };
    edit_->aboutToShow = [this](const QTextBlock& block) {
      // While the document reports an edit the model's colours are not yet where it shows them.
      if (model_ && pending_.empty() && block.userState() != coloured_) {
        const fw::TextArea& m = area();
        // New formats are a change the document would otherwise add to the next edit it reports:
        // told now, it lays the paragraph out once, for this paint. Told without its end, which
        // would tell the layout that the paragraph after it changed too.
        if (colourBlock(block, true, [&m](int i) { return m.colorAt(i); }))
          doc_->markContentsDirty(block.position(), block.length() - 1);
      }
    };
    edit_->pasteText = [this](const QString& text) {
      if (!model_ || !fromUser()) return false;
      area().userType(text.toStdString());
      return true;
    };
    QObject::connect(doc_, &QTextDocument::contentsChange, this, [this](int pos, int removed, int added) {
      if (fromUser())
        personEdited(pos, removed, added);
      else if (recolour_)
        recolourShown();  // before the document lays the edit out
    });
    // Sent once the edit is complete, cursors moved and layout told: the model may answer with
    // changes of its own from here, which it could not while the document was still reporting.
    QObject::connect(doc_, &QTextDocument::contentsChanged, this, [this] {
      if (!pending_.empty()) reportEdits();
    });
    QObject::connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, [this] { selectionMoved(); });
    QObject::connect(edit_, &QPlainTextEdit::selectionChanged, this, [this] { selectionMoved(); });
    QObject::connect(edit_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
    // The editor moves its scroll bar without a word when it scrolls by itself (to show its caret,
    // or when its text grew or shrank); it asks for the view to be painted again, moved, all the same.
    QObject::connect(edit_, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
      if (dy != 0) scrolled();
    });
  }

private:
  struct Span {
    int from, to;
  };
  // The person's edit in the model's terms, reported once the document is done.
  struct ModelEdit {
    int start, removed;
    std::u32string inserted;
  };

  fw::TextArea& area() const { return static_cast<fw::TextArea&>(*model_); }

  void apply(fw::Prop what) override {
    switch (what) {
      case fw::Prop::Text:
        applyText();
        break;
      case fw::Prop::Selection:
        applySelection();
        break;
      case fw::Prop::Colors:
        applyColors();
        break;
      case fw::Prop::Scroll:
        if (!reportingScroll_) applyScroll();
        break;
      case fw::Prop::Style:
        edit_->setFrameShape(area().Border ? QFrame::StyledPanel : QFrame::NoFrame);
        break;
      default:
        break;
    }
  }
  void applyAll() override {
    edit_->setFrameShape(area().Border ? QFrame::StyledPanel : QFrame::NoFrame);
    applyText();
  }

  // ---- The model's text as the document shows it

  // The model's characters [from, from + count) in the document's terms, with the display breaks
  // among them, given to `take` in pieces of at most about `piece` units: a page is millions of
  // characters, which the document copies anyway.
  // A `take` that answers false stops the pieces.
  template <class Take>
  void modelPieces(int from, int count, qsizetype piece, Take take) const {
    const std::u32string_view chars = area().charsFrom(from).substr(0, static_cast<size_t>(std::max(count, 0)));
    const std::vector<int>& breaks = pos_.breaks();
    auto next = std::upper_bound(breaks.begin(), breaks.end(), from);
    QString out;
    for (size_t i = 0; i < chars.size();) {
      // Written in place: at most two units a character and one for a break before it.
      const size_t n = std::min(chars.size() - i, static_cast<size_t>(std::max<qsizetype>(piece, 1)));
      out.resize(static_cast<qsizetype>(3 * n));
      QChar* d = out.data();
      for (const size_t end = i + n; i < end; ++i) {
        const int at = from + static_cast<int>(i);
        if (next != breaks.end() && *next == at) {
          *d++ = kParagraphEnd;
          ++next;
        }
        const char32_t c = chars[i];
        if (c == U'\r') {
          *d++ = kParagraphEnd;
        } else if (c > 0xFFFF) {
          *d++ = QChar::highSurrogate(c);
          *d++ = QChar::lowSurrogate(c);
        } else {
          *d++ = QChar(static_cast<char16_t>(c));
        }
      }
      out.truncate(d - out.constData());
      if constexpr (std::is_same_v<decltype(take(out)), bool>) {
        if (!take(out)) return;
      } else {
        take(out);
      }
    }
  }
  QString modelQString(int from, int count) const {
    QString whole;
    modelPieces(from, count, std::numeric_limits<int>::max() / 3, [&whole](const QString& s) { whole = s; });
    return whole;
  }

  // Whether a break at b stands where a line goes on at both sides of it.
  bool soundBreak(int b) const {
    const fw::TextArea& m = area();
    const auto& breaks = pos_.breaks();
    const auto at = std::lower_bound(breaks.begin(), breaks.end(), b);
    const bool alone = at != breaks.end() && *at == b && (at + 1 == breaks.end() || at[1] != b);
    return alone && b > 0 && b < m.Length() && m.charAt(b - 1) != U'\r' && m.charAt(b) != U'\r';
  }

  // The display paragraphs around the model's [from, to], in the model's present terms: from the
  // last sound break before `from` or the start of its line, to the first sound break after `to` or
  // the end of its line.
  Span paragraphsAround(int from, int to) const {
    const fw::TextArea& m = area();
    const auto& breaks = pos_.breaks();
    int floor = 0;
    for (auto it = std::lower_bound(breaks.begin(), breaks.end(), from); it != breaks.begin();)
      if (--it; soundBreak(*it)) {
        floor = *it;
        break;
      }
    int first = from;
    while (first > floor && m.charAt(first - 1) != U'\r') --first;
    int ceiling = m.Length();
    for (auto it = std::upper_bound(breaks.begin(), breaks.end(), to); it != breaks.end(); ++it)
      if (soundBreak(*it)) {
        ceiling = *it;
        break;
      }
    int last = std::min(to, ceiling);
    while (last < ceiling && m.charAt(last) != U'\r') ++last;
    return {first, last};
  }

  // Where a display paragraph that starts at `from`, in a line that goes on past the longest a
  // paragraph may be, ends: before a tag or after a space in its second half, else at the longest.
  int breakAfter(int from) const {
    const fw::TextArea& m = area();
    const int longest = from + kLongestParagraph;
    int space = -1;
    for (int i = longest; i > from + kLongestParagraph / 2; --i) {
      if (m.charAt(i) == U'<') return i;
      if (space < 0 && m.charAt(i - 1) == U' ') space = i;
    }
    return space > 0 ? space : longest;
  }

  // The breaks the model's [from, to) needs, where `from` starts a paragraph and `to` ends one; or
  // nothing when the breaks it has are sound and leave no paragraph too long.
  std::optional<std::vector<int>> breaksNeeded(Span s) const {
    const fw::TextArea& m = area();
    const auto& breaks = pos_.breaks();
    const auto inner = std::upper_bound(breaks.begin(), breaks.end(), s.from);
    const auto innerEnd = std::lower_bound(inner, breaks.end(), s.to);
    bool fine = true;
    for (auto it = inner; it != innerEnd && fine; ++it) fine = soundBreak(*it);
    if (fine) {
      // Paragraph lengths, with the breaks as they are.
      auto next = inner;
      int start = s.from;
      for (int i = s.from; i <= s.to && fine; ++i) {
        const bool atBreak = next != innerEnd && *next == i;
        if (i == s.to || atBreak || m.charAt(i) == U'\r') {
          fine = i - start <= kLongestParagraph;
          start = atBreak ? i : i + 1;
          if (atBreak) ++next;
        }
      }
      if (fine) return std::nullopt;
    }
    std::vector<int> out;
    int start = s.from;
    for (int i = s.from; i <= s.to; ++i) {
      if (i < s.to && m.charAt(i) != U'\r') continue;
      while (i - start > kLongestParagraph) {
        start = breakAfter(start);
        out.push_back(start);
      }
      start = i + 1;
    }
    return out;
  }

  // Shows the model's [s.from, s.to) afresh, with the breaks it needs, in place of the document's
  // [docFrom, docTo); the model's text is `shift` characters longer than the document's there.
  void reshow(Span s, int docFrom, int docTo, std::vector<int> breaks) {
    pos_.dropBreaks(docFrom, docTo);
    pos_.addBreaks(breaks);
    replaceInDocument(docFrom, docTo, s);
  }

  // The document's [docFrom, docTo) becomes the model's `shown`, coloured while the document reports
  // it, as one edit.
  void replaceInDocument(int docFrom, int docTo, Span shown) {
    constexpr qsizetype kPiece = 1 << 20;
    // All of it replaced: the document starts afresh. It would keep the old text's memory, and
    // grow on, for as long as it lives.
    if (docFrom == 0 && docTo > 0 && docTo >= doc_->characterCount() - 1) {
      doc_->clear();
      docTo = 0;
    }
    recolour_ = shown;
    // Owed colours are given below also when the document fails part way.
    struct Owed {
      TextAreaPeer& peer;
      ~Owed() {
        if (peer.recolour_) {
          peer.colourLater(peer.recolour_->from, peer.recolour_->to);
          peer.recolour_.reset();
        }
      }
    } owed{*this};
    QTextCursor cursor(doc_);
    cursor.setPosition(docFrom);
    cursor.setPosition(docTo, QTextCursor::KeepAnchor);
    const std::function<bool()>& between = area().betweenPieces;
    if (between && shown.to - shown.from > kPiece) {
      // A large text set whole goes in a piece at a time, each an edit of its own, that the
      // document lays out and the view may paint before the next; a stop leaves the rest out.
      cursor.removeSelectedText();
      modelPieces(shown.from, shown.to - shown.from, kPiece, [&cursor, &between](const QString& piece) {
        cursor.insertText(piece, QTextCharFormat());
        return between();
      });
      return;
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    modelPieces(shown.from, shown.to - shown.from, kPiece, [&cursor](const QString& piece) { cursor.insertText(piece, QTextCharFormat()); });
    cursor.endEditBlock();
    // Had the document not reported the edit, the colours would still be owed (given by `owed`);
    // given now, outside a report, they would be a change the document adds to the next edit it
    // reports.
  }

  void recolourShown() {
    const Span s = *recolour_;
    recolour_.reset();
    const fw::TextArea& m = area();
    paintBlocks(s.from, s.to, [&m](int i) { return m.colorAt(i); });
  }

  // ---- From the model

  void applyText() {
    const fw::TextArea& m = area();
    // The echo of the person's own edit: the widget shows it already.
    if (m.revision() == shownRevision_ && shownOnce_) return;
    const fw::TextArea::Change& c = m.lastChange();
    const int before = m.Length() - c.inserted + c.removed;
    // A change that replaces most of the page (another page set in its place) shows it whole, which
    // lets the document start afresh.
    const bool replayable = shownOnce_ && c.revision == m.revision() && shownRevision_ + 1 == m.revision() &&
                            pos_.docLength(before) == doc_->characterCount() - 1 && c.removed <= before / 2;
    shownOnce_ = true;
    shownRevision_ = m.revision();
    // Where the view scrolls meanwhile is no one's choice, so it is not reported.
    const bool was = applyingScroll_;
    applyingScroll_ = true;
    if (replayable)
      showEdit(c.start, c.removed, c.inserted);
    else
      showWhole();
    applyingScroll_ = was;
    applyColors();  // a text set whole takes the text colour everywhere
    applySelection();
    applyScroll();
  }

  void showWhole() {
    const fw::TextArea& m = area();
    pos_.clear();
    pos_.replace(0, 0, 0, 0, m.charsFrom(0));
    const Span all{0, m.Length()};
    pos_.addBreaks(breaksNeeded(all).value_or(std::vector<int>{}));
    replaceInDocument(0, doc_->characterCount() - 1, all);
    int from, to;
    area().takeColorChanges(from, to);  // all shown
  }

  // The model's [start, start + removed) became `inserted` characters: the document's part that
  // showed them changes, and with it the display paragraphs around when they need new breaks.
  void showEdit(int start, int removed, int inserted) {
    const fw::TextArea& m = area();
    const int docFrom = pos_.toDoc(start), docTo = pos_.toDoc(start + removed);
    pos_.replace(docFrom, docTo, start, removed, m.charsFrom(start).substr(0, static_cast<size_t>(inserted)));
    if (edited_) {
      const auto moved = [&](int p) { return p >= start + removed ? p - removed + inserted : std::min(p, start); };
      edited_ = Span{moved(edited_->from), moved(edited_->to)};
    }
    const Span around = paragraphsAround(start, start + inserted);
    std::optional<std::vector<int>> breaks = breaksNeeded(around);
    if (!breaks) {
      replaceInDocument(docFrom, docTo, {start, start + inserted});
      return;
    }
    // The document still shows the text before the edit: its positions from the end of the edit
    // on are the model's shifted back by the edit.
    const int docShift = pos_.toDoc(start + inserted) - docTo;
    const int aroundFrom = pos_.isBreak(around.from) && soundBreak(around.from) ? pos_.toDoc(around.from)
                                                                                 : pos_.toDocBeforeBreak(around.from);
    const int aroundTo = (soundBreak(around.to) ? pos_.toDocBeforeBreak(around.to) : pos_.toDoc(around.to));
    // The breaks to drop are found in the model's terms, as they are now.
    pos_.dropBreaks(aroundFrom, aroundTo);
    pos_.addBreaks(*breaks);
    replaceInDocument(aroundFrom, aroundTo - docShift, around);
  }

  // Lays the display paragraphs around the model's [from, to] out afresh when they need it.
  void tidyParagraphs(int from, int to) {
    const Span around = paragraphsAround(from, to);
    std::optional<std::vector<int>> breaks = breaksNeeded(around);
    if (!breaks) return;
    const int aroundFrom = pos_.isBreak(around.from) && soundBreak(around.from) ? pos_.toDoc(around.from)
                                                                                 : pos_.toDocBeforeBreak(around.from);
    const int aroundTo = soundBreak(around.to) ? pos_.toDocBeforeBreak(around.to) : pos_.toDoc(around.to);
    reshow(around, aroundFrom, aroundTo, std::move(*breaks));
    applySelection();  // the caret stood in the text shown afresh
  }

  // Colours what changed in the model since the view last asked.
  void applyColors() {
    if (!shownOnce_ || area().revision() != shownRevision_) return;  // the text comes first; it colours
    int from, to;
    if (area().takeColorChanges(from, to)) colourLater(from, to);
  }

  // The paragraphs that hold any of the model's characters [from, to) take the model's colours when
  // they are next painted; the view paints those it shows.
  void colourLater(int from, int to) {
    const QTextBlock first = doc_->findBlock(pos_.toDoc(from));
    const QTextBlock last = doc_->findBlock(pos_.toDoc(std::max(from, to - 1)));
    if (last.blockNumber() - first.blockNumber() > kMostStaledOneByOne && coloured_ < std::numeric_limits<int>::max()) {
      ++coloured_;
      edit_->viewport()->update();
      return;
    }
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
      block.setUserState(kStale);
      if (block == last) break;
    }
    edit_->viewport()->update();
  }

  // The paragraphs the view shows, by number, and a few more: from the first at the top, as many as
  // the view has rows.
  std::pair<int, int> blocksInView() const {
    const QTextBlock top = doc_->findBlockByLineNumber(edit_->verticalScrollBar()->value());
    const int first = top.isValid() ? top.blockNumber() : 0;
    const int rows = edit_->viewport()->height() / std::max(1, edit_->fontMetrics().lineSpacing()) + 2;
    return {first, first + rows};
  }

  // While the document reports an edit, before it lays the edit out: the paragraphs that hold any
  // of the model's characters [from, to) take their colours, as `colour` says them, if they are the
  // first few of the edit (a person's edit is one or two) or in view; the others when next painted.
  template <class ColourOf>
  void paintBlocks(int from, int to, ColourOf colour) {
    constexpr int kAtOnce = 4;
    const auto [viewFirst, viewLast] = blocksInView();
    const QTextBlock first = doc_->findBlock(pos_.toDoc(from));
    int number = first.blockNumber(), k = 0;
    for (QTextBlock block = first; block.isValid(); block = block.next(), ++number, ++k) {
      if (pos_.toModel(block.position()) >= to && block != first) break;
      if (k < kAtOnce || (number >= viewFirst && number <= viewLast))
        colourBlock(block, false, colour);
      else
        block.setUserState(kStale);
    }
  }

  // Gives a paragraph its colours, as `colour` says them, as one format range per run. `keepSame`:
  // the paragraph is laid out again only if they differ from those it has. Whether its formats
  // changed.
  template <class ColourOf>
  bool colourBlock(QTextBlock block, bool keepSame, ColourOf colour) {
    const int docStart = block.position();
    const int begin = pos_.toModel(docStart);
    // The paragraph's characters, without its end.
    const int end = pos_.toModel(docStart + block.length() - 1);
    QList<QTextLayout::FormatRange> ranges;
    for (int i = begin; i < end;) {
      const fw::Color run = colour(i);
      const uint32_t packedRun = packed(run);
      int j = i + 1;
      while (j < end && packed(colour(j)) == packedRun) ++j;
      QTextLayout::FormatRange r;
      r.start = pos_.toDoc(i) - docStart;
      r.length = pos_.toDoc(j) - pos_.toDoc(i);
      r.format = formatFor(packedRun, run);
      ranges.append(r);
      i = j;
    }
    block.setUserState(coloured_);
    QTextLayout* layout = block.layout();
    if (keepSame && layout->formats() == ranges) return false;
    layout->setFormats(ranges);
    return true;
  }

  // One format per colour, shared by every run of it.
  const QTextCharFormat& formatFor(uint32_t colour, fw::Color c) {
    auto [it, added] = formats_.try_emplace(colour);
    if (added) it->second.setForeground(toQColor(c));
    return it->second;
  }

  void applySelection() {
    const int anchor = pos_.toDoc(area().SelStart());
    const int position = pos_.toDoc(area().SelStart() + area().SelLength());
    QTextCursor cursor = edit_->textCursor();
    if (cursor.selectionStart() == anchor && cursor.selectionEnd() == position) return;
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit_->setTextCursor(cursor);
  }

  // The model's first visible line at the top of the view.
  void applyScroll() {
    const int line = area().ScrollPosition();
    if (firstVisibleLine() == line) return;
    // The first paragraph of the line: the first whose line is not before it. A paragraph's line is
    // its number less the breaks before it, which rises with the number.
    int lo = line, hi = std::min(line + static_cast<int>(pos_.breakCount()), doc_->blockCount() - 1);
    if (lo > hi) return;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (lineOf(doc_->findBlockByNumber(mid)) < line)
        lo = mid + 1;
      else
        hi = mid;
    }
    const QTextBlock block = doc_->findBlockByNumber(lo);
    if (!block.isValid()) return;
    const bool was = applyingScroll_;
    applyingScroll_ = true;
    edit_->verticalScrollBar()->setValue(block.firstLineNumber());
    applyingScroll_ = was;
  }

  // The model's line a paragraph of the document belongs to: its number less the breaks before it.
  int lineOf(const QTextBlock& block) const {
    const auto& breaks = pos_.breaks();
    const int start = pos_.toModel(block.position());
    return block.blockNumber() - static_cast<int>(std::upper_bound(breaks.begin(), breaks.end(), start) - breaks.begin());
  }

  int firstVisibleLine() const {
    const QTextBlock top = doc_->findBlockByLineNumber(edit_->verticalScrollBar()->value());
    return top.isValid() ? lineOf(top) : 0;
  }

  // ---- From the widget

  // The document reports the person's edit before it lays it out: the edit is taken into the
  // model's terms, and the edited paragraphs take the model's colours, moved by the edit, now.
  void personEdited(int pos, int removed, int added) {
    const fw::TextArea& m = area();
    const int before = pos_.docLength(m.Length() + pendingShift());
    const int after = doc_->characterCount() - 1;
    // The document counts its closing paragraph mark in some reports; the model has none.
    if (const int excess = pos + removed - before; excess > 0) {
      removed -= excess;
      added -= excess;
    }
    if (pos < 0 || removed < 0 || added < 0 || before - removed + added != after) {
      lost_ = true;  // a report that does not add up; the model's text is shown again
      return;
    }
    const int start = pos_.toModel(pos);
    const int count = pos_.toModel(pos + removed) - start;
    QTextCursor range(doc_);
    range.setPosition(pos);
    range.setPosition(pos + added, QTextCursor::KeepAnchor);
    const QString now = range.selectedText();
    // Formats only: the text is as it was.
    if (removed == added && pending_.empty() && now == modelQString(start, count)) return;
    std::u32string inserted = toChars(now);
    pos_.replace(pos, pos + removed, start, count, inserted);
    const int shift = static_cast<int>(inserted.size()) - count, end = start + static_cast<int>(inserted.size());
    const fw::Color typed = m.textColor();
    const int earlier = pendingShift();
    paintBlocks(start, end, [&](int i) {
      if (i < start) return m.colorAt(i - earlier);
      if (i >= end) return m.colorAt(i - shift - earlier);
      return typed;
    });
    pending_.push_back({start, count, std::move(inserted)});
  }

  // How much longer the text the document shows is than the model's, by edits not yet reported.
  int pendingShift() const {
    int shift = 0;
    for (const ModelEdit& e : pending_) shift += static_cast<int>(e.inserted.size()) - e.removed;
    return shift;
  }

  void reportEdits() {
    std::vector<ModelEdit> edits = std::move(pending_);
    pending_.clear();
    if (lost_) {
      lost_ = false;
      Updating guard(*this);
      shownOnce_ = false;
      applyText();
      return;
    }
    const QTextCursor cursor = edit_->textCursor();
    const int selStart = pos_.toModel(cursor.selectionStart());
    const int selEnd = pos_.toModel(cursor.selectionEnd());
    fw::TextArea* m = &area();
    std::optional<Span> touched;
    for (size_t k = 0; k < edits.size() && model_; ++k) {
      const ModelEdit& e = edits[k];
      const uint64_t expected = m->revision() + 1;
      shownRevision_ = expected;
      const int end = e.start + static_cast<int>(e.inserted.size());
      edited_ = touched ? Span{std::min(touched->from, e.start), std::max(touched->to, end)} : Span{e.start, end};
      ++editing_;
      fw::Application::current()->boundary([&] {
        if (k + 1 < edits.size())
          m->peerEdited(e.start, e.removed, e.inserted, m->SelStart(), m->SelLength());
        else
          m->peerEdited(e.start, e.removed, e.inserted, selStart, selEnd - selStart);
      });
      --editing_;
      touched = edited_;
      edited_.reset();
    }
    if (!model_ || !touched) return;
    Updating guard(*this);
    // Several reports at once were coloured as well as they could be before the model had them.
    if (edits.size() > 1) colourLater(touched->from, touched->to);
    tidyParagraphs(touched->from, touched->to);
  }

  void selectionMoved() {
    if (!fromUser() || !pending_.empty() || editing_ > 0) return;
    const QTextCursor cursor = edit_->textCursor();
    const int start = pos_.toModel(cursor.selectionStart());
    const int end = pos_.toModel(cursor.selectionEnd());
    if (start == area().SelStart() && end - start == area().SelLength()) return;
    area().userSelect(start, end - start);
  }

  // The view scrolled, by the person or to show the caret: the model's first visible line follows.
  // Scrolling raises no event, so the model's setter is all it takes.
  void scrolled() {
    if (!model_ || applyingScroll_ || reportingScroll_) return;
    const int line = firstVisibleLine();
    if (line < 0 || line == area().ScrollPosition()) return;
    reportingScroll_ = true;
    area().SetScrollPosition(line);
    reportingScroll_ = false;
  }

  // Keys that step over or delete the character beside the caret act on the character beyond a
  // display break, as though the break were not there.
  void stepOverBreak(QKeyEvent& e) {
    QTextCursor cursor = edit_->textCursor();
    const int at = cursor.position();
    const int model = pos_.toModel(at);
    if (!pos_.isBreak(model)) return;
    const bool afterBreak = at == pos_.toDoc(model), beforeBreak = at == pos_.toDoc(model) - 1;
    const bool deleting = e.key() == Qt::Key_Backspace || e.matches(QKeySequence::DeleteStartOfWord) ||
                          e.matches(QKeySequence::Delete) || e.matches(QKeySequence::DeleteEndOfWord);
    if (deleting && cursor.hasSelection()) return;
    const bool back = e.key() == Qt::Key_Backspace || e.matches(QKeySequence::DeleteStartOfWord) ||
                      e.matches(QKeySequence::MoveToPreviousChar) || e.matches(QKeySequence::MoveToPreviousWord) ||
                      e.matches(QKeySequence::SelectPreviousChar) || e.matches(QKeySequence::SelectPreviousWord);
    const bool forward = e.matches(QKeySequence::Delete) || e.matches(QKeySequence::DeleteEndOfWord) ||
                         e.matches(QKeySequence::MoveToNextChar) || e.matches(QKeySequence::MoveToNextWord) ||
                         e.matches(QKeySequence::SelectNextChar) || e.matches(QKeySequence::SelectNextWord);
    int to = -1;
    if (back && afterBreak) to = at - 1;
    if (forward && beforeBreak) to = at + 1;
    if (to < 0) return;
    Updating guard(*this);  // the same model position
    if (cursor.hasSelection())
      cursor.setPosition(to, QTextCursor::KeepAnchor);
    else
      cursor.setPosition(to);
    edit_->setTextCursor(cursor);
  }

  // A drop goes in through the model, as a dropped text. A drag within the editor that moves its
  // text moves it through the model too, so the text between its ends is the model's and not what
  // the document shows of it. A drag from the other editor is a copy.
  bool dropped(QDropEvent* e) {
    auto* source = qobject_cast<QWidget*>(e->source());
    const bool ours = source && (source == edit_ || edit_->isAncestorOf(source)) && e->dropAction() == Qt::MoveAction;
    // The editor drew a caret where the text would go: it leaves with the drag.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(edit_->viewport(), &leave);
    if (!carriesPageText(*e->mimeData())) {
      e->ignore();
      return true;
    }
    const int pos = pos_.toModel(edit_->cursorForPosition(e->position().toPoint()).position());
    if (!ours) {
      e->setDropAction(Qt::CopyAction);
      e->accept();
      area().userDropText(e->mimeData()->text().toStdString(), pos);
      return true;
    }
    // The text moves here, through the model, once. Told as a move, Qt's editor would then take
    // the selection away as the source of the drag, and that is by now the moved text.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    fw::TextArea& m = area();
    const int from = m.SelStart(), to = from + m.SelLength();
    if (pos >= from && pos <= to) return true;  // onto itself
    const std::u32string_view moved = m.charsFrom(from).substr(0, static_cast<size_t>(to - from));
    std::u32string text(moved);
    std::u32string inserted;
    int start, removed, selected;
    if (pos < from) {
      start = pos;
      removed = to - pos;
      inserted = text + std::u32string(m.charsFrom(pos).substr(0, static_cast<size_t>(from - pos)));
      selected = pos;
    } else {
      start = from;
      removed = pos - from;
      inserted = std::u32string(m.charsFrom(to).substr(0, static_cast<size_t>(pos - to))) + text;
      selected = pos - static_cast<int>(text.size());
    }
    const int length = static_cast<int>(text.size());
    fw::Application::current()->boundary([&] { m.peerEdited(start, removed, inserted, selected, length); });
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Compared with the viewport kept at the start: while the editor is destroyed, its viewport
    // still sends events here, and the editor may no longer be asked for anything.
    if (watched == viewport_ && fromUser()) {
      switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {  // the second press of a double-click is a press too
          auto* e = static_cast<QMouseEvent*>(event);
          const QPoint at = e->position().toPoint();
          const int docPos = edit_->cursorForPosition(at).position();
          const int pos = pos_.toModel(docPos);
          // A plain press in the selection may start dragging it, and a Shift+press extends the
          // selection to the press: the editor decides both. In the selection as the editor counts
          // it, up to its end: a press on the right half of its last character is in it.
          const QTextCursor selection = edit_->textCursor();
          const bool contextual = isContextualClick(*e);
          const bool plainLeft = event->type() == QEvent::MouseButtonPress && !contextual && e->button() == Qt::LeftButton;
          const bool inSelection = plainLeft && e->modifiers() == Qt::NoModifier && selection.hasSelection() &&
                                   docPos >= selection.selectionStart() && docPos <= selection.selectionEnd();
          const bool extending = plainLeft && e->modifiers() == Qt::ShiftModifier;
          // The program may take the press for itself: then the caret and the selection stay.
          if (area().userMouseDown(at.x(), at.y(), pos, contextual, inSelection || extending)) return true;
          break;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove:
          if (!carriesPageText(*static_cast<QDropEvent*>(event)->mimeData())) {
            event->ignore();
            return true;
          }
          break;
        case QEvent::Drop:
          if (dropped(static_cast<QDropEvent*>(event))) return true;
          break;
        case QEvent::Show:
          if (model_) {
            Updating guard(*this);
            applyScroll();  // a hidden view could not scroll yet
          }
          break;
        default:
          break;
      }
    }
    if (watched == edit_ && fromUser()) {
      if (event->type() == QEvent::Enter) area().userMouseEnter();
      if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // Lines end with CR in the model: Shift+Return makes a new line too, not a break within one.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier) &&
            !edit_->isReadOnly()) {
          edit_->insertPlainText(QStringLiteral("\n"));
          return true;
        }
        if (pos_.breakCount() > 0) stepOverBreak(*e);
      }
    }
    return QtControlPeer::eventFilter(watched, event);
  }

  PageEdit* edit_;
  QObject* viewport_ = nullptr;
  QTextDocument* doc_;
  Positions pos_;
  uint64_t shownRevision_ = 0;
  bool shownOnce_ = false;
  std::vector<ModelEdit> pending_;  // reported by the document, not yet told to the model
  bool lost_ = false;
  std::optional<Span> recolour_;  // the model's characters an edit from code brought
  // The person's edit, in model positions, while the model answers it: edits from code meanwhile
  // move it, and its paragraphs are tidied once the model is done.
  std::optional<Span> edited_;
  std::unordered_map<uint32_t, QTextCharFormat> formats_;
  int coloured_ = 1;  // the round of colours a paragraph that carries the model's holds
  int editing_ = 0;
  bool applyingScroll_ = false;
  bool reportingScroll_ = false;
};

}  // namespace

QtControlPeer* createTextAreaPeer(fw::Control& model, QWidget* content) {
  return new TextAreaPeer(static_cast<fw::TextArea&>(model), new PageEdit(content));
}

}  // namespace desktop

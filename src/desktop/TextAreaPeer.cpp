// The styled multi-line field on a plain-text editor whose characters carry their colours.
//
// The model counts characters (code points) and ends lines with CR; the Qt document counts UTF-16
// units and ends paragraphs with U+2029. Both end marks are one unit, so the counts differ only by
// the characters outside the BMP, which take two units. The peer keeps the model positions of those
// (on most pages there are none): a position maps with a binary search, never a walk over the text.
//
// The person's edits reach the model as the document reports them, already in the model's terms and
// with no comparison of whole texts. A change from code reaches the widget as the model's own record
// of its last edit, and only when that is missing (a text set whole) as the smallest replacement
// between what the widget shows and what the model now holds.
//
// Colours never become character formats of the document: every format change there is an edit that
// lays its paragraph out again, and a page of one long line coloured run by run was laid out once per
// run. Each paragraph's layout carries the model's colours instead, as one format range per run, and
// the document is told once that the paragraphs changed, so colouring costs one pass over the text.
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <unordered_map>

#include "desktop/QtControlPeer.h"
#include "desktop/QtGraphics.h"
#include "platform/Application.h"
#include "platform/TextArea.h"

namespace desktop {

namespace {

// Model positions of the characters that take two UTF-16 units, in rising order.
class WidePositions {
public:
  void reset(const std::u32string& text) {
    wide_.clear();
    for (size_t i = 0; i < text.size(); ++i)
      if (text[i] > 0xFFFF) wide_.push_back(static_cast<int>(i));
  }

  // The text's characters [start, start + removed) became `inserted`.
  void replace(int start, int removed, const std::u32string& inserted) {
    const auto first = std::lower_bound(wide_.begin(), wide_.end(), start);
    const auto last = std::lower_bound(first, wide_.end(), start + removed);
    const size_t at = static_cast<size_t>(first - wide_.begin());
    wide_.erase(first, last);
    const int shift = static_cast<int>(inserted.size()) - removed;
    for (size_t i = at; i < wide_.size(); ++i) wide_[i] += shift;
    std::vector<int> added;
    for (size_t i = 0; i < inserted.size(); ++i)
      if (inserted[i] > 0xFFFF) added.push_back(start + static_cast<int>(i));
    wide_.insert(wide_.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
  }

  int toDoc(int pos) const {
    return pos + static_cast<int>(std::lower_bound(wide_.begin(), wide_.end(), pos) - wide_.begin());
  }

  // A document position inside a surrogate pair counts as the character's start.
  int toModel(int doc) const {
    // The wide character i starts at document position wide_[i] + i, which rises with i.
    size_t lo = 0, hi = wide_.size();
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (wide_[mid] + static_cast<int>(mid) < doc)
        lo = mid + 1;
      else
        hi = mid;
    }
    return doc - static_cast<int>(lo);
  }

  int docLength(int modelLength) const { return modelLength + static_cast<int>(wide_.size()); }

private:
  std::vector<int> wide_;
};

// Shown colours as 0xRRGGBB; what the widget shows that the peer does not know is kUnknown, which
// no model colour equals.
constexpr uint32_t kUnknown = 0xFF000000u;
uint32_t packed(fw::Color c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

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

// The smallest replacement that turns `before` into `after`: [start, start + removed) of before
// becomes [start, start + inserted) of after.
struct Difference {
  size_t start = 0, removed = 0, inserted = 0;
  bool none() const { return removed == 0 && inserted == 0; }
};

Difference difference(const std::u32string& before, const std::u32string& after) {
  const size_t limit = std::min(before.size(), after.size());
  const size_t prefix = static_cast<size_t>(std::mismatch(before.begin(), before.begin() + limit, after.begin()).first - before.begin());
  size_t suffix = 0;
  while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
  return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

// Model text for the document; insertText makes a paragraph of every CR.
QString toQString(std::u32string_view chars) {
  return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

class TextAreaPeer : public QtControlPeer {
public:
  TextAreaPeer(fw::TextArea& m, QPlainTextEdit* edit) : QtControlPeer(m, edit), edit_(edit), doc_(edit->document()) {
    edit_->setTabChangesFocus(true);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    edit_->setUndoRedoEnabled(false);  // the program keeps its own undo
    viewport_ = edit_->viewport();
    viewport_->installEventFilter(this);
    QObject::connect(doc_, &QTextDocument::contentsChange, this, [this](int pos, int removed, int added) {
      if (fromUser())
        noteEdit(pos, removed, added);
      else if (recolour_)
        recolourEdited();  // before the document lays the edit out
    });
    // Sent once the edit is complete, cursors moved and layout told: the model may answer with
    // changes of its own from here, which it could not while the document was still reporting.
    QObject::connect(doc_, &QTextDocument::contentsChanged, this, [this] {
      if (pending_ || resyncNeeded_) flushEdit();
    });
    QObject::connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, [this] { selectionMoved(); });
    QObject::connect(edit_, &QPlainTextEdit::selectionChanged, this, [this] { selectionMoved(); });
    QObject::connect(edit_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
  }

private:
  struct Edit {
    int pos, removed, added;
  };
  // The model's characters [from, to) that an edit from code brought, to colour while the document
  // reports it; `everywhere`: and any other colour that differs.
  struct Recolour {
    int from, to;
    bool everywhere;
  };
  struct Span {
    int from, to;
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

  // ---- From the model

  void applyText() {
    const fw::TextArea& m = area();
    // The echo of the person's own edit: the widget shows it already.
    if (m.revision() == shownRevision_ && shownOnce_) return;
    const fw::TextArea::Change& c = m.lastChange();
    const bool replayable = shownOnce_ && c.revision == m.revision() && shownRevision_ + 1 == m.revision() &&
                            c.start + c.removed <= static_cast<int>(shown_.size()) &&
                            static_cast<int>(shown_.size()) - c.removed + c.inserted == m.Length();
    shownOnce_ = true;
    shownRevision_ = m.revision();
    // Where the view scrolls meanwhile is no one's choice, so it is not reported.
    const bool was = applyingScroll_;
    applyingScroll_ = true;
    if (replayable) {
      // Only the edit's own characters are new; every other colour stands as shown.
      replaceShown(c.start, c.removed, m.charsFrom(c.start).substr(0, static_cast<size_t>(c.inserted)), false);
    } else {
      const std::u32string& now = m.chars();
      const Difference d = difference(shown_, now);
      if (d.none())
        applyColors();
      else
        replaceShown(static_cast<int>(d.start), static_cast<int>(d.removed),
                     std::u32string_view(now).substr(d.start, d.inserted), true);
    }
    applyingScroll_ = was;
    applySelection();
    applyScroll();
  }

  // Shows `inserted`, the model's characters from `start` on, in place of the shown [start, start +
  // removed), then colours it, and with `everywhere` whatever else differs, while the document is
  // still reporting the edit: the paragraphs are then laid out once, with their colours.
  void replaceShown(int start, int removed, std::u32string_view inserted, bool everywhere) {
    const int docStart = map_.toDoc(start), docEnd = map_.toDoc(start + removed);
    const std::u32string text(inserted);
    shown_.replace(static_cast<size_t>(start), static_cast<size_t>(removed), text);
    map_.replace(start, removed, text);
    shownColors_.erase(shownColors_.begin() + start, shownColors_.begin() + start + removed);
    shownColors_.insert(shownColors_.begin() + start, text.size(), kUnknown);
    if (edited_) {
      const auto moved = [&](int p) {
        return p >= start + removed ? p - removed + static_cast<int>(text.size()) : std::min(p, start);
      };
      edited_ = Span{moved(edited_->from), moved(edited_->to)};
    }
    recolour_ = Recolour{start, start + static_cast<int>(text.size()), everywhere};
    QTextCursor cursor(doc_);
    cursor.setPosition(docStart);
    cursor.setPosition(docEnd, QTextCursor::KeepAnchor);
    cursor.insertText(toQString(text), QTextCharFormat());
    // Had the document not reported the edit, the colours would still be owed.
    if (recolour_) recolourEdited();
  }

  void recolourEdited() {
    const Recolour r = *recolour_;
    recolour_.reset();
    paintBlocks(r.from, r.to, true);
    if (r.everywhere) applyColors();
  }

  // Colours what differs between the shown colours and the model's. Colours are read one by one,
  // as the model keeps them, rather than as a whole, which the model would first have to gather.
  void applyColors() {
    const fw::TextArea& m = area();
    const int n = m.Length();
    if (n != static_cast<int>(shownColors_.size())) return;  // the text is not over yet; applyText colours it
    int first = 0;
    while (first < n && shownColors_[first] == packed(m.colorAt(first))) ++first;
    if (first == n) return;
    int last = n;
    while (last > first && shownColors_[last - 1] == packed(m.colorAt(last - 1))) --last;
    paintBlocks(first, last - 1, false);
  }

  // Gives the paragraphs that hold any of the characters [from, to] the model's colours, each as one
  // format range per run, and tells the document once. `all` repaints each of them whatever the
  // shown colours say: an edit in a paragraph moves the colours after it.
  void paintBlocks(int from, int to, bool all) {
    const fw::TextArea& m = area();
    const int n = m.Length();
    int dirtyFrom = -1, dirtyTo = -1;
    QList<QTextLayout::FormatRange> ranges;
    for (QTextBlock block = doc_->findBlock(map_.toDoc(from)); block.isValid(); block = block.next()) {
      const int docStart = block.position();
      const int begin = map_.toModel(docStart);
      if (begin > to) break;
      // The characters of the paragraph, then its line end (a character of the model's too).
      const int end = std::min(n, map_.toModel(docStart + block.length() - 1));
      const int withEnd = std::min(n, end + 1);
      bool differs = all;
      for (int i = begin; i < withEnd && !differs; ++i) differs = shownColors_[i] != packed(m.colorAt(i));
      if (!differs) continue;
      ranges.clear();
      for (int i = begin; i < withEnd;) {
        const fw::Color run = m.colorAt(i);
        const uint32_t colour = packed(run);
        int j = i + 1;
        while (j < withEnd && packed(m.colorAt(j)) == colour) ++j;
        std::fill(shownColors_.begin() + i, shownColors_.begin() + j, colour);
        if (const int stop = std::min(j, end); stop > i) {
          QTextLayout::FormatRange r;
          r.start = map_.toDoc(i) - docStart;
          r.length = map_.toDoc(stop) - map_.toDoc(i);
          r.format = formatFor(colour, run);
          ranges.append(r);
        }
        i = j;
      }
      block.layout()->setFormats(ranges);
      if (dirtyFrom < 0) dirtyFrom = docStart;
      dirtyTo = docStart + block.length();
    }
    if (dirtyFrom >= 0) doc_->markContentsDirty(dirtyFrom, dirtyTo - dirtyFrom);
  }

  // One format per colour, shared by every run of it.
  const QTextCharFormat& formatFor(uint32_t colour, fw::Color c) {
    auto [it, added] = formats_.try_emplace(colour);
    if (added) it->second.setForeground(toQColor(c));
    return it->second;
  }

  void applySelection() {
    const int anchor = map_.toDoc(area().SelStart());
    const int position = map_.toDoc(area().SelStart() + area().SelLength());
    QTextCursor cursor = edit_->textCursor();
    if (cursor.selectionStart() == anchor && cursor.selectionEnd() == position) return;
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    edit_->setTextCursor(cursor);
  }

  // The model's first visible line at the top of the view.
  void applyScroll() {
    if (firstVisibleLine() == area().ScrollPosition()) return;
    const QTextBlock block = doc_->findBlockByNumber(area().ScrollPosition());
    if (!block.isValid()) return;
    const bool was = applyingScroll_;
    applyingScroll_ = true;
    edit_->verticalScrollBar()->setValue(block.firstLineNumber());
    applyingScroll_ = was;
  }

  int firstVisibleLine() const { return doc_->findBlockByLineNumber(edit_->verticalScrollBar()->value()).blockNumber(); }

  // ---- From the widget

  void noteEdit(int pos, int removed, int added) {
    // One report per completed edit is the rule; anything else is taken from the widget whole.
    if (pending_) resyncNeeded_ = true;
    pending_ = Edit{pos, removed, added};
  }

  void flushEdit() {
    if (!pending_) resyncNeeded_ = true;
    const Edit e = pending_.value_or(Edit{0, 0, 0});
    pending_.reset();
    const int before = map_.docLength(static_cast<int>(shown_.size()));
    const int after = doc_->characterCount() - 1;
    int removed = e.removed, added = e.added;
    // The document counts its closing paragraph mark in some reports; the model has none.
    if (const int excess = e.pos + removed - before; excess > 0) {
      removed -= excess;
      added -= excess;
    }
    if (resyncNeeded_ || e.pos < 0 || removed < 0 || added < 0 || before - removed + added != after) {
      resyncNeeded_ = false;
      resyncFromWidget();
      return;
    }
    const int start = map_.toModel(e.pos);
    const int count = map_.toModel(e.pos + removed) - start;
    QTextCursor range(doc_);
    range.setPosition(e.pos);
    range.setPosition(e.pos + added, QTextCursor::KeepAnchor);
    std::u32string inserted = toChars(range.selectedText());
    if (shown_.compare(static_cast<size_t>(start), static_cast<size_t>(count), inserted) == 0) {
      selectionMoved();  // formats only: the text is as it was
      return;
    }
    reportEdit(start, count, std::move(inserted));
  }

  // The widget's text, taken whole when its report could not be read: the smallest difference with
  // what it showed before is the edit.
  void resyncFromWidget() {
    const std::u32string now = toChars(doc_->toRawText());
    const Difference d = difference(shown_, now);
    if (d.none()) return selectionMoved();
    reportEdit(static_cast<int>(d.start), static_cast<int>(d.removed), now.substr(d.start, d.inserted));
  }

  void reportEdit(int start, int removed, std::u32string inserted) {
    shown_.replace(static_cast<size_t>(start), static_cast<size_t>(removed), inserted);
    map_.replace(start, removed, inserted);
    shownColors_.erase(shownColors_.begin() + start, shownColors_.begin() + start + removed);
    shownColors_.insert(shownColors_.begin() + start, inserted.size(), kUnknown);
    const QTextCursor cursor = edit_->textCursor();
    const int selStart = map_.toModel(cursor.selectionStart());
    const int selEnd = map_.toModel(cursor.selectionEnd());
    fw::TextArea* m = &area();
    const uint64_t expected = m->revision() + 1;
    shownRevision_ = expected;
    edited_ = Span{start, start + static_cast<int>(inserted.size())};
    ++editing_;
    fw::Application::current()->boundary(
        [&] { m->peerEdited(start, removed, inserted, selStart, selEnd - selStart); });
    --editing_;
    const Span span = *edited_;
    edited_.reset();
    if (!model_) return;
    Updating guard(*this);
    // The paragraphs of the edit take the model's colours; when a handler rewrote the text
    // meanwhile, so does whatever else differs.
    paintBlocks(span.from, span.to, true);
    if (area().revision() != expected) applyColors();
  }

  void selectionMoved() {
    if (!fromUser() || pending_ || editing_ > 0) return;
    const QTextCursor cursor = edit_->textCursor();
    const int start = map_.toModel(cursor.selectionStart());
    const int end = map_.toModel(cursor.selectionEnd());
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

  // A drop from elsewhere (the drawer's lists) goes in through the model, as a dropped text; a drag
  // within the editor stays the editor's own move.
  bool dropFromElsewhere(QDropEvent* e) {
    auto* source = qobject_cast<QWidget*>(e->source());
    if (source && (source == edit_ || edit_->isAncestorOf(source))) return false;
    // The editor drew a caret where the text would go: it leaves with the drag.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(edit_->viewport(), &leave);
    if (!carriesPageText(*e->mimeData())) {
      e->ignore();
      return true;
    }
    const int pos = map_.toModel(edit_->cursorForPosition(e->position().toPoint()).position());
    e->setDropAction(Qt::CopyAction);
    e->accept();
    area().userDropText(e->mimeData()->text().toStdString(), pos);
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
          const int pos = map_.toModel(edit_->cursorForPosition(at).position());
          // The program may take the press for itself: then the caret and the selection stay.
          if (area().userMouseDown(at.x(), at.y(), pos, isContextualClick(*e))) return true;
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
          if (dropFromElsewhere(static_cast<QDropEvent*>(event))) return true;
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
      // Lines end with CR in the model: Shift+Return makes a new line too, not a break within one.
      if (event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (e->modifiers() & Qt::ShiftModifier) &&
            !edit_->isReadOnly()) {
          edit_->insertPlainText(QStringLiteral("\n"));
          return true;
        }
      }
    }
    return QtControlPeer::eventFilter(watched, event);
  }

  QPlainTextEdit* edit_;
  QObject* viewport_ = nullptr;
  QTextDocument* doc_;
  std::u32string shown_;               // the model's text as the widget shows it
  std::vector<uint32_t> shownColors_;  // one per shown character
  WidePositions map_;                  // of shown_
  uint64_t shownRevision_ = 0;
  bool shownOnce_ = false;
  std::optional<Edit> pending_;  // reported by the document, not yet complete
  std::optional<Recolour> recolour_;
  // The person's edit, in model positions, while the model answers it: edits from code meanwhile
  // move it, and its paragraphs are coloured once the model is done.
  std::optional<Span> edited_;
  std::unordered_map<uint32_t, QTextCharFormat> formats_;
  bool resyncNeeded_ = false;
  int editing_ = 0;
  bool applyingScroll_ = false;
  bool reportingScroll_ = false;
};

}  // namespace

QtControlPeer* createTextAreaPeer(fw::Control& model, QWidget* content) {
  return new TextAreaPeer(static_cast<fw::TextArea&>(model), new QPlainTextEdit(content));
}

}  // namespace desktop

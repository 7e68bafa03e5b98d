// The styled multi-line field on a plain-text editor whose characters carry their colours.
//
// The model counts characters (code points) and ends lines with CR; the Qt document counts UTF-16
// units and ends paragraphs with U+2029. Both end marks are one unit, so the counts differ only by
// the characters outside the BMP, which take two units. The peer keeps the model positions of those
// (on most pages there are none): a position maps with a binary search, never a walk over the text.
//
// The person's edits reach the model as the document reports them, already in the model's terms and
// with no comparison of whole texts. A change from code reaches the widget as the smallest
// replacement between what the widget shows and what the model now holds, and colours go over in
// runs inside one edit block: a page coloured with thousands of runs is one update of the view.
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
#include <QUrl>
#include <algorithm>
#include <optional>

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
    edit_->viewport()->installEventFilter(this);
    QObject::connect(doc_, &QTextDocument::contentsChange, this, [this](int pos, int removed, int added) {
      if (fromUser()) noteEdit(pos, removed, added);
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
    // The echo of the person's own edit: the widget shows it already.
    if (area().revision() == shownRevision_ && shownOnce_) return;
    shownOnce_ = true;
    shownRevision_ = area().revision();
    const std::u32string& now = area().chars();
    const Difference d = difference(shown_, now);
    {
      // The text and its colours as one update of the view; where the view scrolls meanwhile is no
      // one's choice, so it is not reported.
      const bool was = applyingScroll_;
      applyingScroll_ = true;
      QTextCursor update(doc_);
      update.beginEditBlock();
      if (!d.none())
        replaceShown(static_cast<int>(d.start), static_cast<int>(d.removed),
                     std::u32string_view(now).substr(d.start, d.inserted));
      applyColors();
      update.endEditBlock();
      applyingScroll_ = was;
    }
    applySelection();
    applyScroll();
  }

  // Shows `inserted`, the model's characters from `start` on, in place of the shown [start, start +
  // removed), in the model's colour of the first of them: the rest of the runs, if any, follow.
  void replaceShown(int start, int removed, std::u32string_view inserted) {
    const fw::Color first = area().colorAt(start);
    const uint32_t colour = inserted.empty() ? kUnknown : packed(first);
    QTextCharFormat format;
    if (!inserted.empty()) format.setForeground(toQColor(first));
    QTextCursor cursor(doc_);
    cursor.setPosition(map_.toDoc(start));
    cursor.setPosition(map_.toDoc(start + removed), QTextCursor::KeepAnchor);
    cursor.insertText(toQString(inserted), format);
    const std::u32string text(inserted);
    shown_.replace(static_cast<size_t>(start), static_cast<size_t>(removed), text);
    map_.replace(start, removed, text);
    shownColors_.erase(shownColors_.begin() + start, shownColors_.begin() + start + removed);
    shownColors_.insert(shownColors_.begin() + start, text.size(), colour);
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
    paintRuns(first, last);
  }

  // Gives the characters [from, to) the model's colours, run by run, as one update of the view.
  void paintRuns(int from, int to) {
    const fw::TextArea& m = area();
    QTextCursor cursor(doc_);
    cursor.beginEditBlock();
    for (int i = from; i < to;) {
      const fw::Color run = m.colorAt(i);
      const uint32_t colour = packed(run);
      int j = i + 1;
      bool shown = shownColors_[i] == colour;
      while (j < to && packed(m.colorAt(j)) == colour) {
        shown = shown && shownColors_[j] == colour;
        ++j;
      }
      if (!shown) {
        cursor.setPosition(map_.toDoc(i));
        cursor.setPosition(map_.toDoc(j), QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setForeground(toQColor(run));
        cursor.setCharFormat(format);
        std::fill(shownColors_.begin() + i, shownColors_.begin() + j, colour);
      }
      i = j;
    }
    cursor.endEditBlock();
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
    ++editing_;
    fw::Application::current()->boundary(
        [&] { m->peerEdited(start, removed, inserted, selStart, selEnd - selStart); });
    --editing_;
    if (!model_) return;
    Updating guard(*this);
    // The new characters take the model's colours: those of the inserted text, or, when a handler
    // rewrote the text meanwhile, whatever differs.
    if (area().revision() == expected)
      paintRuns(start, start + static_cast<int>(inserted.size()));
    else
      applyColors();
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
    if (watched == edit_->viewport() && fromUser()) {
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
  QTextDocument* doc_;
  std::u32string shown_;               // the model's text as the widget shows it
  std::vector<uint32_t> shownColors_;  // one per shown character
  WidePositions map_;                  // of shown_
  uint64_t shownRevision_ = 0;
  bool shownOnce_ = false;
  std::optional<Edit> pending_;  // reported by the document, not yet complete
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

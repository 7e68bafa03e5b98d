#include "desktop/PageEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <climits>
#include <utility>

namespace desktop {

// ---- PageLayout

namespace {

// An edit that leaves the number of paragraphs as it was and touches at most this many is laid out
// at once; a longer one is left to Qt's own, which lays out those painted.
constexpr int kMostLaidOutAtOnce = 8;

}  // namespace

PageLayout::PageLayout(QTextDocument* doc, std::function<int()> viewWidth)
    : QPlainTextDocumentLayout(doc), viewWidth_(std::move(viewWidth)), blocks_(doc->blockCount()) {
  // Heard before anyone else hears of the edit (the editor and its peer connect later): those
  // may give the edited paragraphs their formats while they hear of it, which drops the lines of
  // their last layout and makes the document report more than the edit as changed.
  connect(doc, &QTextDocument::contentsChange, this, &PageLayout::noteEdit);
}

QRectF PageLayout::blockBoundingRect(const QTextBlock& block) const {
  if (block.isValid() && block.layout()->lineCount() == 0) const_cast<PageLayout*>(this)->layOut(block);
  return QPlainTextDocumentLayout::blockBoundingRect(block);
}

// The document's text has changed; its paragraphs' layouts are still those of the text before.
// The edit's text [from, from + added) touched the paragraphs it lies in and the one after it: an
// edit that took a line end away gave that paragraph the text that followed the line end, in the
// layout of whichever paragraph the document kept for it.
void PageLayout::noteEdit(int from, int, int added) {
  QTextDocument* doc = document();
  const QTextBlock first = doc->findBlock(from);
  QTextBlock last = doc->findBlock(from + added);
  if (!last.isValid()) last = doc->lastBlock();
  if (!first.isValid() || last.blockNumber() < first.blockNumber()) {
    edit_.reset();
    return;
  }
  Edit edit{first.blockNumber(), last.blockNumber(), -1.};
  // Within one paragraph, the height it took: its last layout's lines, where the document kept
  // them. Without them the height it took is not known, and the view is repainted whole.
  if (first == last && first.layout()->lineCount() > 0) edit.heightBefore = first.layout()->boundingRect().height();
  edit_ = edit;
}

void PageLayout::documentChanged(int from, int removed, int added) {
  QTextDocument* doc = document();
  const int count = doc->blockCount();
  // The report may take in more than the edit (paragraphs given their formats while it was told),
  // never less.
  std::optional<Edit> edit = std::exchange(edit_, std::nullopt);
  if (edit && (doc->findBlock(from).blockNumber() > edit->first || edit->last >= count)) edit.reset();
  if (edit && count == blocks_ && edit->last - edit->first < kMostLaidOutAtOnce) {
    QTextBlock block = doc->findBlockByNumber(edit->first);
    // The lines it had, as its last layout counted them.
    const int linesBefore = block.lineCount();
    for (;; block = block.next()) {
      layOut(block);
      if (block.blockNumber() == edit->last) break;
    }
    const bool inPlace = edit->first == edit->last && edit->heightBefore >= 0 && block.lineCount() == linesBefore &&
                         block.layout()->boundingRect().height() == edit->heightBefore;
    if (inPlace)
      emit updateBlock(block);
    else  // the lines below it moved
      emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
    return;
  }
  blocks_ = count;
  QPlainTextDocumentLayout::documentChanged(from, removed, added);
}

void PageLayout::layOut(const QTextBlock& block) {
  QTextDocument* doc = document();
  const qreal margin = doc->documentMargin();
  QTextLayout* layout = block.layout();
  const QTextOption option = doc->defaultTextOption();
  layout->setTextOption(option);
  int extraMargin = 0;
  if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
    extraMargin += QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
  qreal width = viewWidth_();
  if (width <= 0) width = qreal(INT_MAX);
  width -= 2 * margin + extraMargin;
  qreal height = 0;
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(width);
    line.setPosition(QPointF(margin, height));
    height += line.height();
    if (line.leading() < 0) height += qCeil(line.leading());
  }
  layout->endLayout();
  const int lines = doc->lineCount();
  QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
  if (doc->lineCount() != lines) emit documentSizeChanged(documentSize());
}

// ---- PageEdit

PageEdit::PageEdit(QWidget* parent) : QPlainTextEdit(parent) {
  auto* doc = new QTextDocument(this);
  doc->setDocumentLayout(new PageLayout(doc, [this] { return viewport()->width(); }));
  setDocument(doc);
  // The editor repaints one paragraph from where it would stand at a whole-pixel offset, a pixel
  // either way, and paints a neighbour only where its rectangle reaches a whole pixel row of that:
  // at a fractional offset, the pixel row a paragraph shares with the one below is painted over
  // without the one below. The rows it shares are painted again here, with both paragraphs on them.
  connect(doc->documentLayout(), &QAbstractTextDocumentLayout::updateBlock, this, [this](const QTextBlock& block) {
    const QRectF at = blockBoundingGeometry(block).translated(contentOffset());
    const int top = qFloor(at.top()) - 1, bottom = qCeil(at.bottom()) + 1;
    viewport()->update(QRect(0, top, viewport()->width(), bottom - top));
  });
}

void PageEdit::paintEvent(QPaintEvent* e) {
  if (aboutToShow) {
    const int height = viewport()->height();
    qreal top = contentOffset().y();
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && top <= height; block = block.next()) {
      if (!block.isVisible()) continue;
      aboutToShow(block);
      top += blockBoundingRect(block).height();
    }
  }
  QPlainTextEdit::paintEvent(e);
}

void PageEdit::mousePressEvent(QMouseEvent* e) {
  dragOver_ = false;
  QPlainTextEdit::mousePressEvent(e);
}

void PageEdit::mouseDoubleClickEvent(QMouseEvent* e) {
  dragOver_ = false;
  QPlainTextEdit::mouseDoubleClickEvent(e);
}

void PageEdit::mouseMoveEvent(QMouseEvent* e) {
  if (dragOver_ && (e->buttons() & Qt::LeftButton)) return;
  const int drags = drags_;
  QPlainTextEdit::mouseMoveEvent(e);
  if (drags_ == drags) return;
  dragOver_ = true;
  stopAutoScroll();
}

void PageEdit::timerEvent(QTimerEvent* e) {
  QPlainTextEdit::timerEvent(e);
  if (dragOver_) stopAutoScroll();
}

QMimeData* PageEdit::createMimeDataFromSelection() const {
  ++drags_;  // made as a drag starts (and for a copy, which no move makes)
  const QTextCursor c = textCursor();
  if (c.hasSelection() && modelText)
    if (std::optional<QString> text = modelText(c.selectionStart(), c.selectionEnd())) {
      auto* mime = new QMimeData;
      mime->setText(*text);
      return mime;
    }
  return QPlainTextEdit::createMimeDataFromSelection();
}

void PageEdit::insertFromMimeData(const QMimeData* source) {
  if (source->hasText() && pasteText && pasteText(source->text())) return;
  QPlainTextEdit::insertFromMimeData(source);
}

void PageEdit::stopAutoScroll() {
  const QPointF at = viewport()->mapFromGlobal(QCursor::pos());
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport()->mapTo(window(), at), QCursor::pos(), Qt::NoButton,
                      Qt::NoButton, QGuiApplication::keyboardModifiers());
  QPlainTextEdit::mouseReleaseEvent(&release);
}

}  // namespace desktop

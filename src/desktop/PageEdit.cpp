#include "desktop/PageEdit.h"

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

PageLayout::PageLayout(QTextDocument* doc, std::function<int()> viewWidth)
    : QPlainTextDocumentLayout(doc), viewWidth_(std::move(viewWidth)), blocks_(doc->blockCount()) {}

QRectF PageLayout::blockBoundingRect(const QTextBlock& block) const {
  if (block.isValid() && block.layout()->lineCount() == 0) const_cast<PageLayout*>(this)->layOut(block);
  return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void PageLayout::documentChanged(int from, int removed, int added) {
  QTextDocument* doc = document();
  const int count = doc->blockCount();
  // With as many paragraphs as before, the edit is within one when the text it brought is. Qt's
  // own counts what it removed after that too, which takes in the paragraphs that follow when a
  // paragraph's colours are given during the edit (they report its whole text as changed).
  const QTextBlock first = doc->findBlock(from);
  const QTextBlock last = doc->findBlock(std::max(from, from + added - 1));
  // As Qt's own does with an edit within one paragraph, laid out here instead.
  if (first == last && count == blocks_ && first.isValid() && first.length() > 0) {
    // The lines it had, as its last layout counted them: asking for its place would lay the
    // edited text out once more.
    const int linesBefore = first.lineCount();
    layOut(first);
    if (first.lineCount() == linesBefore)
      emit updateBlock(first);
    else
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

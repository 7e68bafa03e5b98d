#pragma once
// The page editor: a plain-text editor whose copies, cuts, drags and pastes carry the model's text,
// over a layout that lays each paragraph out as Qt's own does but keeps no widest paragraph.
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <functional>
#include <optional>

class QMimeData;
class QTextBlock;
class QTextDocument;

namespace desktop {

// Qt's layout of plain text, which lays each paragraph out as Qt's own does but keeps no widest
// paragraph. Qt's own remembers its widest, and whenever that one is laid out narrower (a word typed
// at the end of a long line wraps to the next) it measures every paragraph of the document again,
// giving each one that has none a layout of its own: in a page of a hundred thousand lines, tenths
// of a second at one key and tens of megabytes kept from then on, and a walk over every paragraph
// at each such key after that. The paragraphs are wrapped to the view, which has no horizontal
// scroll bar: the widest is never needed. Paragraphs are laid out when first asked for their place
// and when an edit that leaves the number of paragraphs as it was touches them: every paragraph
// the edit's text touched is laid out again then, and the view is repainted whole unless the edit
// stayed within one paragraph that kept its height and rows. Edits that add or remove paragraphs
// go to Qt's own, which lays nothing out then and leaves the paragraphs they touched to be laid
// out when next painted.
class PageLayout : public QPlainTextDocumentLayout {
public:
  PageLayout(QTextDocument* doc, std::function<int()> viewWidth);

  QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
  void documentChanged(int from, int removed, int added) override;

private:
  // The paragraphs an edit touched, by number, and the height the one it stayed within took
  // before it (negative when it spans several or had no layout).
  struct Edit {
    int first, last;
    qreal heightBefore;
  };
  void noteEdit(int from, int removed, int added);
  // As Qt's own lays a paragraph out, at the width the editor gave it, the view's.
  void layOut(const QTextBlock& block);

  std::function<int()> viewWidth_;
  int blocks_;  // the document's paragraphs as Qt's own layout last counted them
  std::optional<Edit> edit_;  // the edit the document reported and has not yet laid out
};

// The editor, whose copies, cuts and drags carry the model's text: a display break is no line end.
// What is pasted goes in through the model, which shows it with the breaks it needs: the editor
// would first lay a long pasted line out as one paragraph.
class PageEdit : public QPlainTextEdit {
public:
  explicit PageEdit(QWidget* parent);

  std::function<std::optional<QString>(int docFrom, int docTo)> modelText;
  std::function<bool(const QString&)> pasteText;
  // Told of each paragraph a paint is about to show, before the paint lays it out.
  std::function<void(const QTextBlock&)> aboutToShow;

protected:
  void paintEvent(QPaintEvent* e) override;
  // Qt's editor starts a drag of its selection from a move with the button held, and runs the drag
  // inside that move. When the drag is over, the button is up, but the editor has not heard it go:
  // a first move that left the view also started its auto-scroll, whose moves, with the button
  // held, would each start another drag, inside whatever the program does next (the question that
  // a drop on the clips asks). Once a drag is over, the auto-scroll stops, and no move starts
  // anything until the button is pressed again.
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  // When the move that started the drag came from a tick of the auto-scroll, the tick restarts it
  // once the move is over.
  void timerEvent(QTimerEvent* e) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

private:
  // The release of no button: the editor stops its auto-scroll at any release, while its text
  // control would take the left button's for a click in the selection and drop the selection.
  void stopAutoScroll();

  mutable int drags_ = 0;  // drags started (data made for the selection)
  bool dragOver_ = false;  // since the last press
};

}  // namespace desktop

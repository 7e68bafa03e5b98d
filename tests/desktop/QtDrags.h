#pragma once
// Drags through the real widgets, as a person makes them: a row of a list dragged out, and what it
// carries dropped on another widget.
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace desktoptest {

// The person presses on a row and moves the mouse far enough to drag it. The offscreen screen
// cannot carry a drag anywhere, so the drag ends at once; what it carried stays to be read.
inline std::unique_ptr<QMimeData> dragListRow(QTreeView* list, int row) {
  QWidget* viewport = list->viewport();
  const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
  QTest::mousePress(viewport, Qt::LeftButton, {}, at);
  for (int dy : {2, 30}) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(0, dy)), viewport->mapToGlobal(QPointF(at + QPoint(0, dy))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
  auto* drag = list->findChild<QDrag*>();
  if (!drag) return nullptr;
  auto copy = std::make_unique<QMimeData>();
  for (const QString& format : drag->mimeData()->formats()) copy->setData(format, drag->mimeData()->data(format));
  delete drag;
  return copy;
}

// Drags `mime` over `target` and drops it at `at`, and the drag is still going on (the drop has
// just returned); whether the target took the drop and as what.
inline Qt::DropAction dropBeforeTheDragEnds(QWidget* target, const QMimeData& mime, QPoint at) {
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &move);
  if (!move.isAccepted()) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target, &leave);
    return Qt::IgnoreAction;
  }
  QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &dropped);
  return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
}

// The drag is over: what a target leaves until then (the lists tell the program of a drop only
// once the drag has ended) happens now.
inline void afterTheDrag() {
  for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

// Drags `mime` over `target` and drops it at `at`, and the drag ends; whether the target took the drop.
inline bool dropOn(QWidget* target, const QMimeData& mime, QPoint at) {
  const bool taken = dropBeforeTheDragEnds(target, mime, at) != Qt::IgnoreAction;
  afterTheDrag();
  return taken;
}

}  // namespace desktoptest

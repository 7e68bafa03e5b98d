// The list box: a tree widget used flat. Columns take their share of the width by the model's
// percentages; a column of 0% is hidden. Selection follows the model in both directions.
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>

#include "desktop/QtControlPeer.h"
#include "platform/ListBox.h"

namespace desktop {

namespace {

class ListBoxPeer : public QtControlPeer {
public:
  ListBoxPeer(fw::ListBox& m, QTreeWidget* tree) : QtControlPeer(m, tree), tree_(tree) {
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionsMovable(false);
    tree_->viewport()->installEventFilter(this);
    QObject::connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
      if (fromUser()) list().userSelectRow(selectedRow());
    });
    QObject::connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
      if (fromUser()) list().userDoubleClick(tree_->indexOfTopLevelItem(item));
    });
  }

private:
  fw::ListBox& list() const { return static_cast<fw::ListBox&>(*model_); }

  int selectedRow() const {
    const auto items = tree_->selectedItems();
    return items.isEmpty() ? -1 : tree_->indexOfTopLevelItem(items.front());
  }

  void apply(fw::Prop what) override {
    switch (what) {
      case fw::Prop::Rows:
        applyRows();
        applySelection();
        break;
      case fw::Prop::Cells:
        applyCells();
        break;
      case fw::Prop::Columns:
        applyColumns();
        applyRows();
        applySelection();
        break;
      case fw::Prop::Selection:
        applySelection();
        break;
      case fw::Prop::Geometry:
        applyWidths();
        break;
      default:
        break;
    }
  }
  void applyAll() override {
    applyColumns();
    applyRows();
    applySelection();
  }

  void applyColumns() {
    const fw::ListBox& m = list();
    tree_->setColumnCount(m.ColumnCount());
    QStringList headings;
    for (int c = 0; c < m.ColumnCount(); ++c) headings << QString::fromStdString(m.Heading(c));
    tree_->setHeaderLabels(headings);
    tree_->setHeaderHidden(!m.HasHeading);
    applyWidths();
  }

  void applyWidths() {
    const fw::ListBox& m = list();
    const int total = tree_->viewport()->width() > 0 ? tree_->viewport()->width() : m.Width();
    for (int c = 0; c < m.ColumnCount(); ++c) {
      const int percent = m.columnPercent(c);
      tree_->setColumnHidden(c, percent <= 0);
      if (percent > 0) tree_->setColumnWidth(c, total * percent / 100);
    }
  }

  void fill(QTreeWidgetItem* item, int row) {
    const auto& cells = list().rowCells(row);
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) item->setText(c, displayText(cells[c]));
  }

  void applyRows() {
    const fw::ListBox& m = list();
    tree_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(m.ListCount());
    for (int r = 0; r < m.ListCount(); ++r) {
      auto* item = new QTreeWidgetItem;
      fill(item, r);
      items << item;
    }
    tree_->addTopLevelItems(items);
  }

  void applyCells() {
    const fw::ListBox& m = list();
    if (tree_->topLevelItemCount() != m.ListCount()) return applyRows();
    for (int r = 0; r < m.ListCount(); ++r) fill(tree_->topLevelItem(r), r);
  }

  void applySelection() {
    const int row = list().ListIndex();
    if (row == selectedRow()) return;
    if (row < 0 || row >= tree_->topLevelItemCount()) {
      tree_->clearSelection();
      tree_->setCurrentItem(nullptr);
      return;
    }
    QTreeWidgetItem* item = tree_->topLevelItem(row);
    tree_->setCurrentItem(item);
    item->setSelected(true);
    tree_->scrollToItem(item);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A click below the last row selects nothing, and the model hears of it.
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress && fromUser()) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!tree_->itemAt(e->position().toPoint())) {
        list().userSelectRow(-1);
        if (model_ && list().AcceptFocus && !model_->HasFocus()) model_->userFocus();
        return true;
      }
    }
    if (watched == tree_->viewport() && event->type() == QEvent::Resize && model_) {
      Updating guard(*this);
      applyWidths();
    }
    return QtControlPeer::eventFilter(watched, event);
  }

  QTreeWidget* tree_;
};

}  // namespace

QtControlPeer* createListBoxPeer(fw::Control& model, QWidget* content) {
  return new ListBoxPeer(static_cast<fw::ListBox&>(model), new QTreeWidget(content));
}

}  // namespace desktop

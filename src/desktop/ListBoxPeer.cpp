// The list box: a tree view used flat, over an item model that reads the list's rows where the
// framework keeps them. Nothing is copied, so a row added to a list of 100,000 costs what one row
// costs, and a changed cell is a repaint. Columns take their share of the width by the model's
// percentages; a column of 0% is hidden. Selection follows the model in both directions.
//
// Everything that changes rows goes through the framework: an edited cell, a row dragged to a new
// place and a drop all call the list's user entries, and the view shows what the list then holds.
// The view never moves or edits a row on its own.
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QAbstractTableModel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "desktop/QtControlPeer.h"
#include "desktop/QtDriver.h"
#include "desktop/QtGraphics.h"
#include "platform/Application.h"
#include "platform/ListBox.h"

namespace desktop {

namespace {

// A row dragged within its own list carries "<list>:<row>" in this form, besides what the program
// gives a row dragged out; <list> tells the lists of the program apart.
constexpr const char* kRowMime = "application/x-tessary-list-row";

class ListBoxPeer;

class ListView : public QTreeView {
public:
  ListView(QWidget* parent) : QTreeView(parent) {}
  ListBoxPeer* peer = nullptr;

protected:
  void startDrag(Qt::DropActions) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

// The list's rows as Qt's views read them: every cell straight from the framework's list. The row
// and column counts are the ones the view was last told of, so that the view is never asked about a
// row before it has heard of it.
class RowsModel : public QAbstractTableModel {
public:
  RowsModel(ListBoxPeer& peer, QObject* parent) : QAbstractTableModel(parent), peer_(peer) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // For the drop indicator between rows; the rows themselves move in the framework's list.
  QStringList mimeTypes() const override { return {QString::fromLatin1(kRowMime)}; }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

  // The list gained row `at`.
  void inserted(int at) {
    beginInsertRows({}, at, at);
    ++rows_;
    endInsertRows();
  }
  // Anything else: the view reads the whole list again.
  void reset(int rows, int columns) {
    beginResetModel();
    rows_ = rows;
    columns_ = columns;
    endResetModel();
  }
  void cellsChanged() {
    if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::DisplayRole});
  }
  void headingsChanged() {
    if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
  }

private:
  ListBoxPeer& peer_;
  int rows_ = 0;
  int columns_ = 0;
};

// Paints the program's cell backgrounds under the selection highlight and the text, and edits the
// editable columns for the model.
class CellDelegate : public QStyledItemDelegate {
public:
  CellDelegate(ListBoxPeer& peer, QObject* parent) : QStyledItemDelegate(parent), peer_(peer) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
  ListBoxPeer& peer_;
};

// The key as the model's key handlers read it: the typed character, or the classic control codes
// of the keys that type none.
std::string keyText(const QKeyEvent& e) {
  switch (e.key()) {
    case Qt::Key_Backspace: return "\x08";
    case Qt::Key_Tab: return "\x09";
    case Qt::Key_Return:
    case Qt::Key_Enter: return "\x0D";
    case Qt::Key_Escape: return "\x1B";
    case Qt::Key_Left: return "\x1C";
    case Qt::Key_Right: return "\x1D";
    case Qt::Key_Up: return "\x1E";
    case Qt::Key_Down: return "\x1F";
    case Qt::Key_Delete: return "\x7F";
    default: return e.text().toStdString();
  }
}

class ListBoxPeer : public QtControlPeer {
public:
  ListBoxPeer(fw::ListBox& m, ListView* tree) : QtControlPeer(m, tree), tree_(tree) {
    tree_->peer = this;
    rows_ = new RowsModel(*this, tree_);
    tree_->setModel(rows_);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree_->header()->setStretchLastSection(false);
    tree_->header()->setSectionsMovable(false);
    tree_->header()->setSectionsClickable(false);
    tree_->setItemDelegate(new CellDelegate(*this, tree_));
    viewport_ = tree_->viewport();
    viewport_->installEventFilter(this);
    QObject::connect(tree_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
      if (fromUser()) list().userSelectRow(selectedRow());
    });
    QObject::connect(tree_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
      if (fromUser()) list().userDoubleClick(index.row());
    });
  }

  fw::ListBox& list() const { return static_cast<fw::ListBox&>(*model_); }
  bool attached() const { return model_ != nullptr; }

  // ---- Painting, from the delegate

  void paintCell(QPainter* painter, QStyleOptionViewItem opt, const QModelIndex& index) {
    fw::Application* app = fw::Application::current();
    const int row = index.row(), col = index.column();
    const QRect cell = opt.rect;
    if (attached() && app && row < list().ListCount() && QtDriver::programMayPaint(tree_->viewport())) {
      if (list().onCellBackgroundPaint) {
        // Whatever the handler answers, the selection highlight and the text are drawn over it.
        painter->save();
        painter->translate(cell.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), cell.size()));
        QtGraphics g(*painter, cell.width(), cell.height());
        app->boundary([&] { (void)list().onCellBackgroundPaint(g, row, col); });
        painter->restore();
      }
      if (attached() && list().onCellTextPaint) {
        const QColor text = opt.palette.color(QPalette::Text);
        const QRect textRect = tree_->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, tree_);
        const QFontMetrics metrics(opt.font);
        // Where the style starts the text: its rectangle less the margin it keeps inside it.
        const int margin = tree_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree_) + 1;
        const int x = textRect.left() - cell.left() + margin;
        const int y = textRect.top() - cell.top() + (textRect.height() + metrics.ascent() - metrics.descent()) / 2;
        painter->save();
        painter->translate(cell.topLeft());
        painter->setClipRect(QRect(QPoint(0, 0), cell.size()));
        QtGraphics g(*painter, cell.width(), cell.height());
        g.ForeColor = fw::RGB(text.red(), text.green(), text.blue());
        bool drawn = false;
        app->boundary([&] { drawn = list().onCellTextPaint(g, row, col, x, y); });
        painter->restore();
        if (drawn)
          opt.text.clear();
        else if (g.ForeColor != fw::RGB(text.red(), text.green(), text.blue()))
          opt.palette.setColor(QPalette::Text, toQColor(g.ForeColor));  // the colour the handler chose
      }
    }
    // The list as a whole shows the focus; a frame round one cell would only puzzle.
    opt.state &= ~QStyle::State_HasFocus;
    opt.features &= ~QStyleOptionViewItem::Alternate;
    tree_->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, tree_);
  }

  // ---- Editing, from the delegate

  bool editable(int col) const {
    return attached() && col >= 0 && col < list().ColumnCount() &&
           list().ColumnType(col) == fw::ListBox::ColumnKind::Editable;
  }
  // A cell of an editable column that its editor can hold whole.
  bool editable(int row, int col) const {
    if (!editable(col) || row < 0 || row >= list().ListCount()) return false;
    const std::vector<std::string>& cells = list().rowCells(row);
    return col >= static_cast<int>(cells.size()) || fitsLineEditor(cells[col]);
  }

  // The person finished an edit: the model takes it, and the cell shows what the model then holds.
  void cellEdited(int row, int col, const QString& text) {
    if (fromUser()) list().userEditCell(row, col, text.toStdString());
  }

  // ---- Dragging

  void startDrag() {
    // What the program gives a row dragged out may take a long step (a clip read from its file), in
    // which the view goes on hearing the held button's moves: one drag at a time.
    if (!fromUser() || startingDrag_) return;
    const int row = selectedRow();
    if (row < 0) return;
    const bool reorder = list().EnableDragReorder;
    auto mime = std::make_unique<QMimeData>();
    bool carries = false;
    if (list().EnableDrag) {
      fw::DragItem drag;
      const bool held = QGuiApplication::mouseButtons() & Qt::LeftButton;
      startingDrag_ = true;
      const bool goesOn = list().userDragRowOut(row, drag);
      startingDrag_ = false;
      // The button let go meanwhile ended the drag: a drag begun now would follow the pointer until
      // the next click.
      if (held && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
      if (goesOn) {
        if (drag.TextAvailable()) mime->setText(displayText(drag.Text));
        QList<QUrl> urls;
        for (const auto& file : drag.Files)
          if (file) urls << localUrl(file->AbsolutePath());
        if (!urls.isEmpty()) mime->setUrls(urls);
        carries = drag.TextAvailable() || !urls.isEmpty();
      }
    }
    if (!model_) return;
    if (reorder) {
      mime->setData(QString::fromLatin1(kRowMime), token() + ':' + QByteArray::number(row));
      carries = true;
    }
    if (!carries) return;
    auto* drag = new QDrag(tree_);
    drag->setMimeData(mime.release());
    drag->exec(reorder ? Qt::MoveAction | Qt::CopyAction : Qt::CopyAction, reorder ? Qt::MoveAction : Qt::CopyAction);
  }

  QByteArray token() const { return QByteArray::number(reinterpret_cast<quintptr>(this), 16); }

  // The row of this list that the drag carries; -1 for anything else.
  int draggedRow(const QMimeData& mime) const {
    const QList<QByteArray> parts = mime.data(QString::fromLatin1(kRowMime)).split(':');
    if (parts.size() != 2 || parts[0] != token()) return -1;
    bool ok = false;
    const int row = parts[1].toInt(&ok);
    return ok ? row : -1;
  }

  // A row of this list dragged within it.
  bool isReorder(const QDropEvent* e) const {
    return attached() && list().EnableDragReorder && draggedRow(*e->mimeData()) >= 0;
  }

  // The file's path as the system's bytes. A name need not be UTF-8 text, and Qt's text would put
  // U+FFFD in place of such bytes, naming a file that is not there; the URL keeps them encoded.
  static std::filesystem::path localPath(const QUrl& url) {
    return std::filesystem::path(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
  }

  // The same the other way: the URL of a path, its bytes kept encoded.
  static QUrl localUrl(const std::string& path) {
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"), QUrl::StrictMode);
  }

  // What the drop carries, as the model reads it: files (of which only the first counts), or text.
  static fw::DragItem dragItem(const QMimeData& mime) {
    fw::DragItem item;
    for (const QUrl& url : mime.urls())
      if (url.isLocalFile()) item.Files.push_back(fw::Ref<fw::FolderItem>::make(localPath(url)));
    if (mime.hasText()) item.setText(mime.text().toStdString());
    return item;
  }

  bool acceptsDrop(const QDropEvent* e) const {
    if (!fromUser() || !list().Enabled()) return false;
    if (isReorder(e)) return true;
    return list().accepts(dragItem(*e->mimeData()));
  }

  // Where a dragged row would land: the index in the list without it.
  int reorderTarget(const QPoint& at, int from) const {
    int insertAt = rows_->rowCount();
    if (const QModelIndex index = tree_->indexAt(at); index.isValid())
      insertAt = index.row() + (at.y() >= tree_->visualRect(index).center().y() ? 1 : 0);
    return insertAt > from ? insertAt - 1 : insertAt;
  }

  // A drop on a list is always a copy: the source keeps what was dragged. What the drop carries is
  // read now, while the drag's data still exists; the program hears of it once the drag is over, so
  // that a question it asks about the drop runs in an ordinary modal loop. Asked inside the drop,
  // it would keep the drag going under it, and the source would take the drop for a move.
  void dropped(QDropEvent* e) {
    if (!acceptsDrop(e)) {
      e->ignore();
      return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    if (isReorder(e)) {
      // The rows are the model's to move; the drag itself moves nothing.
      const int from = draggedRow(*e->mimeData());
      const int to = reorderTarget(e->position().toPoint(), from);
      if (to == from) return;
      afterTheDrag([this, from, to] {
        if (from >= 0 && from < list().ListCount()) list().userDragReorder(from, to);
      });
      return;
    }
    afterTheDrag([this, item = dragItem(*e->mimeData())]() mutable { list().userDrop(std::move(item)); });
  }

  // Runs `work` once the drag is over, unless the list has gone by then. A drag of this program's
  // own ends its loop after the pass of the loop that delivered the drop, and Qt leaves what is
  // posted during a pass to a later one: posted twice, the work runs after that loop has ended.
  void afterTheDrag(std::function<void()> work) {
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work)]() mutable {
          QMetaObject::invokeMethod(
              this,
              [this, work = std::move(work)] {
                if (fromUser()) work();
              },
              Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
  }

  bool keyPressed(QKeyEvent* e) {
    if (!fromUser() || !list().onKeyDown) return false;
    const std::string key = keyText(*e);
    return !key.empty() && list().userKey(key);
  }

  ListView* tree() const { return tree_; }

private:
  // A row is being dragged out, and the program is giving what it carries.
  bool startingDrag_ = false;

  int selectedRow() const {
    const QModelIndexList rows = tree_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
  }

  void apply(fw::Prop what) override {
    switch (what) {
      case fw::Prop::Rows:
        applyRows();
        applySelection();
        break;
      case fw::Prop::Cells:
        rows_->cellsChanged();
        break;
      case fw::Prop::Columns:
        applyColumns();
        applySelection();
        break;
      case fw::Prop::Selection:
        applySelection();
        break;
      case fw::Prop::Geometry:
        applyWidths();
        break;
      case fw::Prop::Redraw:
        tree_->viewport()->update();
        break;
      default:
        break;
    }
  }
  void applyAll() override {
    applyColumns();
    applySelection();
  }

  void applyColumns() {
    const fw::ListBox& m = list();
    rows_->reset(m.ListCount(), m.ColumnCount());
    rows_->headingsChanged();
    tree_->setHeaderHidden(!m.HasHeading);
    bool anyEditable = false;
    for (int c = 0; c < m.ColumnCount(); ++c) anyEditable = anyEditable || editable(c);
    // A click on a cell of the selected row, or the edit key, opens an editable cell; a double-click
    // stays the list's own event.
    tree_->setEditTriggers(anyEditable ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
    tree_->setDragEnabled(m.EnableDrag || m.EnableDragReorder);
    tree_->setAcceptDrops(true);
    tree_->viewport()->setAcceptDrops(true);
    tree_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_->setDropIndicatorShown(m.EnableDragReorder);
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

  void applyRows() {
    const fw::ListBox& m = list();
    const int known = rows_->rowCount();
    // One row more, where the list says it put it: an added or inserted row.
    if (m.ListCount() == known + 1 && m.LastIndex() >= 0 && m.LastIndex() <= known) {
      rows_->inserted(m.LastIndex());
      return;
    }
    // Rows removed or moved: read again, where the person was looking.
    const int top = tree_->verticalScrollBar()->value();
    rows_->reset(m.ListCount(), m.ColumnCount());
    if (top > 0 && m.ListCount() > 0) {
      tree_->doItemsLayout();
      tree_->verticalScrollBar()->setValue(top);
    }
  }

  void applySelection() {
    const int row = list().ListIndex();
    if (row == selectedRow()) return;
    QItemSelectionModel* selection = tree_->selectionModel();
    if (row < 0 || row >= rows_->rowCount()) {
      selection->clear();
      return;
    }
    const QModelIndex index = rows_->index(row, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree_->scrollTo(index);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A click below the last row selects nothing, and the model hears of it.
    // Compared with the viewport kept at the start: while the tree is destroyed, its viewport still
    // sends events here, and the tree may no longer be asked for anything.
    if (watched == viewport_ && event->type() == QEvent::MouseButtonPress && fromUser()) {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!tree_->indexAt(e->position().toPoint()).isValid()) {
        list().userSelectRow(-1);
        if (model_ && list().AcceptFocus && !model_->HasFocus()) model_->userFocus();
        return true;
      }
    }
    if (watched == viewport_ && event->type() == QEvent::Resize && model_) {
      Updating guard(*this);
      applyWidths();
    }
    return QtControlPeer::eventFilter(watched, event);
  }

  ListView* tree_;
  QObject* viewport_ = nullptr;
  RowsModel* rows_;
};

// ---- The model

QVariant RowsModel::data(const QModelIndex& index, int role) const {
  if ((role != Qt::DisplayRole && role != Qt::EditRole) || !peer_.attached()) return {};
  const fw::ListBox& list = peer_.list();
  if (index.row() >= list.ListCount() || index.column() >= list.ColumnCount()) return {};
  const std::vector<std::string>& cells = list.rowCells(index.row());
  if (index.column() >= static_cast<int>(cells.size())) return QString();
  // The view sizes, paints and elides what it is given whole, at every layout and paint: a cell
  // of 40 MB would hold the window for minutes. The editor takes the whole text, or opens not at all.
  const std::string& text = cells[index.column()];
  return role == Qt::EditRole && fitsLineEditor(text) ? displayText(text) : shownText(text);
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !peer_.attached()) return {};
  if (section >= peer_.list().ColumnCount()) return {};
  return QString::fromStdString(peer_.list().Heading(section));
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;  // drops land between rows
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (peer_.editable(index.column())) flags |= Qt::ItemIsEditable;
  if (peer_.attached() && (peer_.list().EnableDrag || peer_.list().EnableDragReorder)) flags |= Qt::ItemIsDragEnabled;
  return flags;
}

// ---- The view's overrides, handed to the peer

void ListView::startDrag(Qt::DropActions) {
  if (peer) peer->startDrag();
}

void ListView::dragEnterEvent(QDragEnterEvent* e) {
  if (!peer || !peer->acceptsDrop(e)) return e->ignore();
  if (peer->isReorder(e)) {
    QTreeView::dragEnterEvent(e);  // the drop indicator between rows
    e->setDropAction(Qt::MoveAction);
  } else {
    e->setDropAction(Qt::CopyAction);
  }
  e->accept();
}

void ListView::dragMoveEvent(QDragMoveEvent* e) {
  if (!peer || !peer->acceptsDrop(e)) return e->ignore();
  if (peer->isReorder(e)) {
    QTreeView::dragMoveEvent(e);
    e->setDropAction(Qt::MoveAction);
  } else {
    e->setDropAction(Qt::CopyAction);
  }
  e->accept();
}

void ListView::dropEvent(QDropEvent* e) {
  // The view forgets its drag state and indicator before the model may rebuild the rows.
  stopAutoScroll();
  setState(NoState);
  viewport()->update();
  if (peer)
    peer->dropped(e);
  else
    e->ignore();
}

void ListView::keyPressEvent(QKeyEvent* e) {
  if (peer && peer->keyPressed(e)) return;
  QTreeView::keyPressEvent(e);
}

// ---- The delegate

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  peer_.paintCell(painter, opt, index);
}

QWidget* CellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (!peer_.editable(index.row(), index.column())) return nullptr;
  QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(editor)) boundLineEdit(line);
  return editor;
}

void CellDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  const QByteArray property = editor->metaObject()->userProperty().name();
  peer_.cellEdited(index.row(), index.column(), editor->property(property.constData()).toString());
}

}  // namespace

QtControlPeer* createListBoxPeer(fw::Control& model, QWidget* content) {
  return new ListBoxPeer(static_cast<fw::ListBox&>(model), new ListView(content));
}

}  // namespace desktop

/*
 * Implements the list box's model: rows of cell texts, one tag per row, a single selection index,
 * and per-column headings, kinds and sort directions, each change followed by notify with the
 * property it touched. The user* methods are the entry points for the person's input: they ignore
 * input while the control is disabled and run the matching event through userEvent, while code
 * calls the setters directly. rows_ and tags_ are kept the same length and are moved together, and
 * index_ is shifted so that the selected row stays selected when rows before it are inserted,
 * removed or dragged.
 */
#include "platform/ListBox.h"

#include <algorithm>

#include "platform/Application.h"
#include "platform/Strings.h"
#include "platform/Window.h"

namespace fw {

// Every row access goes through this check, so an index outside 0..ListCount()-1 throws
// OutOfBoundsException naming the control, the call and the count, e.g. "List1.Cell: row 5 of 3".
void ListBox::checkRow(int row, const char* what) const {
  if (row < 0 || row >= ListCount())
    throw OutOfBoundsException(Name() + "." + what + ": row " + std::to_string(row) + " of " +
                               std::to_string(ListCount()));
}

void ListBox::checkColumn(int col, const char* what) const {
  // Column 0 always passes, since columns_ is never below 1.
  if (col < 0 || col >= std::max(columns_, 1))
    throw OutOfBoundsException(Name() + "." + what + ": column " + std::to_string(col));
}

void ListBox::SetColumnCount(int n) {
  // A count below 1 becomes 1. Every row and the kind, sort and heading vectors are resized, so
  // each row holds exactly columns_ cells; shrinking drops the cells past the new count.
  columns_ = std::max(1, n);
  for (auto& r : rows_) r.resize(columns_);
  kinds_.resize(columns_, ColumnKind::Default);
  sorts_.resize(columns_, SortDirection::None);
  headings_.resize(columns_);
  notify(Prop::Columns);
}

void ListBox::SetColumnWidths(const std::string& widths) {
  widths_ = widths;
  notify(Prop::Columns);
}

int ListBox::columnPercent(int col) const {
  // With no widths string the columns share 100 by integer division (3 columns give 33 each).
  // Otherwise the col-th comma-separated entry is converted with Val, and a column past the last
  // entry gives 0.
  if (widths_.empty()) return col < columns_ ? 100 / columns_ : 0;
  if (col >= CountFields(widths_, ",")) return 0;
  return static_cast<int>(Val(NthField(widths_, ",", col + 1)));
}

void ListBox::SetHeading(int col, const std::string& text) {
  checkColumn(col, "Heading");
  // headings_ starts empty while columns_ starts at 1, so it is grown before the write; kinds_ and
  // sorts_ are grown the same way below.
  headings_.resize(columns_);
  headings_[col] = text;
  notify(Prop::Columns);
}

std::string ListBox::Heading(int col) const {
  checkColumn(col, "Heading");
  return col < static_cast<int>(headings_.size()) ? headings_[col] : std::string();
}

void ListBox::AddRow(const std::string& firstCell) {
  std::vector<std::string> cells(columns_);
  // cells has columns_ entries, at least 1, so cells[0] always exists.
  cells[0] = firstCell;
  rows_.push_back(std::move(cells));
  tags_.push_back(0);
  // lastIndex_ is the row most recently added or inserted.
  lastIndex_ = ListCount() - 1;
  notify(Prop::Rows);
}

void ListBox::AddRow(const std::vector<std::string>& cells) {
  std::vector<std::string> row(columns_);
  // Cells beyond columns_ are dropped, and missing ones stay empty.
  for (int c = 0; c < columns_ && c < static_cast<int>(cells.size()); ++c) row[c] = cells[c];
  rows_.push_back(std::move(row));
  tags_.push_back(0);
  lastIndex_ = ListCount() - 1;
  notify(Prop::Rows);
}

void ListBox::AddRow(std::vector<std::string>&& cells) {
  // Pads or cuts the moved vector to columns_ cells.
  cells.resize(columns_);
  rows_.push_back(std::move(cells));
  tags_.push_back(0);
  lastIndex_ = ListCount() - 1;
  notify(Prop::Rows);
}

void ListBox::InsertRow(int row, const std::string& firstCell) {
  // row may equal ListCount(), which appends.
  if (row < 0 || row > ListCount()) throw OutOfBoundsException(Name() + ".InsertRow: " + std::to_string(row));
  std::vector<std::string> cells(columns_);
  cells[0] = firstCell;
  rows_.insert(rows_.begin() + row, std::move(cells));
  tags_.insert(tags_.begin() + row, 0);
  lastIndex_ = row;
  // A selection of -1 is unaffected, since row is at least 0.
  if (index_ >= row) ++index_;  // the same row stays selected
  notify(Prop::Rows);
}

void ListBox::RemoveRow(int row) {
  checkRow(row, "RemoveRow");
  rows_.erase(rows_.begin() + row);
  tags_.erase(tags_.begin() + row);
  // lastIndex_ is pulled back when it pointed past the new end, becoming -1 once the list is
  // empty.
  if (lastIndex_ >= ListCount()) lastIndex_ = ListCount() - 1;
  // Removing the selected row clears the selection and raises Change after notify. Removing a row
  // above it only shifts index_ down, with no event: if row 4 is selected and row 1 is removed,
  // the selection becomes 3.
  if (row == index_) {
    index_ = -1;
    notify(Prop::Rows);
    raise(onChange);
    return;
  }
  if (row < index_) --index_;
  notify(Prop::Rows);
}

void ListBox::DeleteAllRows() {
  rows_.clear();
  tags_.clear();
  lastIndex_ = -1;
  // Change is raised only when a selection was lost, so clearing a list with nothing selected
  // raises nothing.
  const bool hadSelection = index_ != -1;
  index_ = -1;
  notify(Prop::Rows);
  if (hadSelection) raise(onChange);
}

std::string ListBox::Cell(int row, int col) const {
  checkRow(row, "Cell");
  checkColumn(col, "Cell");
  const auto& r = rows_[row];
  return col < static_cast<int>(r.size()) ? r[col] : std::string();
}

void ListBox::SetCell(int row, int col, const std::string& text) {
  checkRow(row, "Cell");
  checkColumn(col, "Cell");
  auto& r = rows_[row];
  if (col >= static_cast<int>(r.size())) r.resize(col + 1);
  r[col] = text;
  notify(Prop::Cells);
}

const std::vector<std::string>& ListBox::rowCells(int row) const {
  checkRow(row, "row");
  return rows_[row];
}

int64_t ListBox::RowTag(int row) const {
  checkRow(row, "RowTag");
  return tags_[row];
}

void ListBox::SetRowTag(int row, int64_t tag) {
  checkRow(row, "RowTag");
  // No notify, since tags are never shown.
  tags_[row] = tag;
}

void ListBox::SetListIndex(int row) {
  // -1 is allowed and clears the selection. Setting the index it already holds returns before
  // Change; any other value raises Change, even when set from code.
  if (row < -1 || row >= ListCount())
    throw OutOfBoundsException(Name() + ".ListIndex = " + std::to_string(row));
  if (row == index_) return;
  index_ = row;
  notify(Prop::Selection);
  raise(onChange);
}

void ListBox::SetColumnType(int col, ColumnKind k) {
  checkColumn(col, "ColumnType");
  kinds_.resize(columns_, ColumnKind::Default);
  kinds_[col] = k;
  notify(Prop::Columns);
}

ListBox::ColumnKind ListBox::ColumnType(int col) const {
  checkColumn(col, "ColumnType");
  return col < static_cast<int>(kinds_.size()) ? kinds_[col] : ColumnKind::Default;
}

void ListBox::SetColumnSortDirection(int col, SortDirection d) {
  checkColumn(col, "ColumnSortDirection");
  sorts_.resize(columns_, SortDirection::None);
  sorts_[col] = d;
}

ListBox::SortDirection ListBox::ColumnSortDirection(int col) const {
  checkColumn(col, "ColumnSortDirection");
  return col < static_cast<int>(sorts_.size()) ? sorts_[col] : SortDirection::None;
}

void ListBox::AcceptFileDrop(const std::string& typeName) {
  // A type name given twice is kept once.
  if (std::find(fileTypes_.begin(), fileTypes_.end(), typeName) == fileTypes_.end()) fileTypes_.push_back(typeName);
}

bool ListBox::accepts(const DragItem& item) const {
  // A drag that carries a file is judged only by the file's type against fileTypes_, even if it
  // carries text too. Text is taken only after AcceptTextDrop.
  if (item.FolderItemAvailable()) {
    const std::string type = item.FolderItem()->Type();
    for (const auto& t : fileTypes_)
      if (textEquals(t, type)) return true;
    return false;
  }
  return acceptsText_ && item.TextAvailable();
}

void ListBox::userSelectRow(int row) {
  if (!Enabled()) return;
  // An index past the end becomes -1, which clears the selection; a value below -1 would make
  // SetListIndex throw.
  if (row >= ListCount()) row = -1;  // below the last row
  userEvent([this, row] { SetListIndex(row); });
}

void ListBox::userDoubleClick(int row) {
  if (!Enabled()) return;
  userSelectRow(row);
  // The row is selected first, with its own Change, and DoubleClick is raised in a second
  // userEvent.
  userEvent([this] { raise(onDoubleClick); });
}

void ListBox::userEditCell(int row, int col, const std::string& text) {
  if (!Enabled()) return;
  // A too-long edit is refused before any event runs, and the application, when there is one, is
  // told.
  if (tooLongForAField(text)) {
    if (Application* app = Application::current()) app->userTextTooLong();
    return;
  }
  userEvent([this, row, col, text] {
    // The column kind is checked when the event runs; an edit to a column that is not Editable is
    // ignored.
    if (ColumnType(col) != ColumnKind::Editable) return;
    // The old text is saved before SetCell so that CellAction can read it. The Reset guard clears
    // it on the way out, even if CellAction throws.
    textBeforeEdit_ = Cell(row, col);
    SetCell(row, col, text);
    struct Reset {
      std::string& text;
      ~Reset() { text.clear(); }
    } reset{textBeforeEdit_};
    if (onCellAction) onCellAction(row, col);
  });
}

void ListBox::userDragReorder(int from, int to) {
  if (!Enabled() || !EnableDragReorder) return;
  userEvent([this, from, to] {
    checkRow(from, "DragReorder");
    // The target is clamped into the list: with 5 rows, a `to` of 9 becomes 4.
    const int target = std::clamp(to, 0, ListCount() - 1);
    // DragSourceRow shows the dragged row while DragReorderRows runs, and the guard sets it back
    // to -1 on every way out.
    dragSource_ = from;
    struct Reset {
      int& row;
      ~Reset() { row = -1; }
    } reset{dragSource_};
    // The handler gets the target and -1 as the parent row; returning true leaves rows, tags and
    // selection untouched.
    if (onDragReorderRows && onDragReorderRows(target, -1)) return;  // refused
    const bool wasSelected = index_ == from;
    auto row = std::move(rows_[from]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + target, std::move(row));
    const int64_t tag = tags_[from];
    tags_.erase(tags_.begin() + from);
    tags_.insert(tags_.begin() + target, tag);
    // The selection follows its row. Moving row 1 to 3 while row 2 is selected makes it 1; moving
    // row 4 to 0 while row 2 is selected makes it 3.
    if (wasSelected)
      index_ = target;
    else if (index_ != -1) {
      if (from < index_ && target >= index_) --index_;
      else if (from > index_ && target <= index_) ++index_;
    }
    notify(Prop::Rows);
  });
}

bool ListBox::userDragRowOut(int row, DragItem& drag) {
  if (!Enabled() || !EnableDrag || row < 0 || row >= ListCount()) return false;
  bool goOn = false;
  // The drag goes on only when an onDragRow handler exists and returns true.
  userEvent([&] { goOn = onDragRow && onDragRow(drag, row); });
  return goOn;
}

void ListBox::userDrop(DragItem item) {
  if (!Enabled() || !accepts(item)) return;
  userEvent([this, &item] {
    if (onDropObject) onDropObject(item, 0);
  });
}

bool ListBox::userKey(const std::string& key) {
  bool taken = false;
  // The key counts as taken only when onKeyDown exists and returns true.
  userEvent([&] { taken = onKeyDown && onKeyDown(key); });
  return taken;
}

}  // namespace fw

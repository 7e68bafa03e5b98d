#pragma once
// A list box with columns. Rows hold one text per column; a column of width 0% is hidden but still
// holds its cells. Selection is single; changing it from code raises Change as a click does.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Control.h"
#include "platform/DragItem.h"
#include "platform/Graphics.h"

namespace fw {

class ListBox : public Control {
public:
  enum class ColumnKind { Default, Editable };
  enum class SortDirection { None, Ascending };

  ListBox(Window* w, std::string name) : Control(w, std::move(name)) { AcceptFocus = true; }

  // Design.
  void SetColumnCount(int n);
  int ColumnCount() const { return columns_; }
  // "25%,15%,15%,0%,45%": 0% or a missing entry hides a column.
  void SetColumnWidths(const std::string& widths);
  const std::string& ColumnWidths() const { return widths_; }
  int columnPercent(int col) const;
  void SetHeading(int col, const std::string& text);
  std::string Heading(int col) const;
  bool HasHeading = false;
  bool EnableDragReorder = false;
  bool EnableDrag = false;  // rows can be dragged out

  // Rows.
  void AddRow(const std::string& firstCell);
  void AddRow(const std::vector<std::string>& cells);
  // The same, taking the cells: a library of a million records is read into a list without
  // copying each of its cells again.
  void AddRow(std::vector<std::string>&& cells);
  void InsertRow(int row, const std::string& firstCell);
  void RemoveRow(int row);
  void DeleteAllRows();
  int ListCount() const { return static_cast<int>(rows_.size()); }
  int LastIndex() const { return lastIndex_; }
  std::string List(int row) const { return Cell(row, 0); }
  void SetList(int row, const std::string& text) { SetCell(row, 0, text); }
  std::string Cell(int row, int col) const;
  void SetCell(int row, int col, const std::string& text);  // raises no event
  const std::vector<std::string>& rowCells(int row) const;
  // A number the program keeps with a row, never shown. It stays with its row when rows before it
  // are removed or the row is dragged elsewhere; a new row carries 0.
  int64_t RowTag(int row) const;
  void SetRowTag(int row, int64_t tag);

  // Selection; -1 is none.
  int ListIndex() const { return index_; }
  void SetListIndex(int row);

  void SetColumnType(int col, ColumnKind k);
  ColumnKind ColumnType(int col) const;
  void SetColumnSortDirection(int col, SortDirection d);
  SortDirection ColumnSortDirection(int col) const;

  // Drops it takes: files of these type names, and text.
  void AcceptFileDrop(const std::string& typeName);
  void AcceptTextDrop() { acceptsText_ = true; }
  bool acceptsText() const { return acceptsText_; }
  const std::vector<std::string>& acceptedFileTypes() const { return fileTypes_; }
  bool accepts(const DragItem& item) const;

  // Events.
  std::function<void()> onChange;
  std::function<void()> onDoubleClick;
  std::function<void(int row, int col)> onCellAction;
  std::function<bool(Graphics& g, int row, int col)> onCellBackgroundPaint;
  std::function<bool(Graphics& g, int row, int col, int x, int y)> onCellTextPaint;
  std::function<bool(int newPosition, int parentRow)> onDragReorderRows;  // true refuses the move
  std::function<bool(DragItem& drag, int row)> onDragRow;                  // true lets the drag go on
  std::function<void(DragItem& obj, int action)> onDropObject;
  std::function<bool(const std::string& key)> onKeyDown;
  // While CellAction runs: what the cell held before the person's edit, so that an edit can be
  // refused. While DragReorderRows runs: the row being dragged. Empty and -1 otherwise.
  const std::string& CellTextBeforeEdit() const { return textBeforeEdit_; }
  int DragSourceRow() const { return dragSource_; }

  // User entry. Selecting -1 is a click below the last row.
  void userSelectRow(int row);
  void userDoubleClick(int row);
  // An edit too long for a field (tooLongForAField) is refused whole, as a field refuses it.
  void userEditCell(int row, int col, const std::string& text);
  // Drags row `from` so that it lands at index `to` (of the list without it).
  void userDragReorder(int from, int to);
  // Starts dragging row `row` out; whether the drag goes on, and what it carries.
  bool userDragRowOut(int row, DragItem& drag);
  // Drops an item on the list; items of kinds it does not take raise nothing.
  void userDrop(DragItem item);
  bool userKey(const std::string& key);

private:
  void checkRow(int row, const char* what) const;
  void checkColumn(int col, const char* what) const;

  int columns_ = 1;
  std::string widths_;
  std::vector<std::string> headings_;
  std::vector<std::vector<std::string>> rows_;
  std::vector<int64_t> tags_;  // one per row
  std::string textBeforeEdit_;
  int dragSource_ = -1;
  std::vector<ColumnKind> kinds_;
  std::vector<SortDirection> sorts_;
  std::vector<std::string> fileTypes_;
  bool acceptsText_ = false;
  int index_ = -1;
  int lastIndex_ = -1;
};

}  // namespace fw

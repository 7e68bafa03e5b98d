// The two record lists: LibraryItems, every record of the library, and ProjectList, the page
// records of the selected project. Striped rows, remarks edited in place, the selection of
// ProjectList mirrored into LibraryItems, opening by a double-click, and files dropped on
// ProjectList.
#include "app/FileTypes.h"
#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "platform/Strings.h"

namespace tessary {

using namespace records;

namespace {

void detach(fw::Control& c) {
  if (c.Parent()) c.SetParent(nullptr);
}

// Every record list is set up alike: its Remarks editable, nothing sorting by itself.
void setUpRecordList(fw::ListBox& list) {
  detach(list);
  list.SetColumnType(kRemarks, fw::ListBox::ColumnKind::Editable);
  for (int c = 0; c < list.ColumnCount(); ++c) list.SetColumnSortDirection(c, fw::ListBox::SortDirection::None);
}

bool paintStripe(fw::Graphics& g, int row) {
  g.ForeColor = row % 2 == 0 ? fw::RGB(218, 230, 242) : fw::RGB(255, 255, 255);
  g.FillRect(0, 0, g.Width(), g.Height());
  return false;  // the list still draws its selection and the text
}

bool remarkRefused(const std::string& remark) {
  const std::string why = fieldProblem(remark, "The remark");
  if (why.empty()) return false;
  showRefusal("This remark cannot be kept.", why + " The remark is as it was.");
  return true;
}

// Opens the record's file the way a double-click does; a row without a file opens nothing.
void openRecordFile(const std::string& location) {
  fw::Ref<fw::FolderItem> file = fileAt(location);
  if (file.isNil()) return;
  if (file->Directory()) {
    fw::MsgBox("hey, this is a folder, dude.");
    return;
  }
  App().openFile(file);
}

}  // namespace

void MainWindow::LibraryItems_Open() {
  setUpRecordList(LibraryItems);
  LibraryItems.SetColumnSortDirection(kProject, fw::ListBox::SortDirection::Ascending);
}

void MainWindow::ProjectList_Open() {
  setUpRecordList(ProjectList);
  for (const fw::FileType* type : {&FileTypes::pVideoQuicktime, &FileTypes::pImageJpeg, &FileTypes::pImageGif,
                                   &FileTypes::pImagePng, &FileTypes::pTextHtml, &FileTypes::pTextPhp,
                                   &FileTypes::pTextCss, &FileTypes::pTextJs})
    ProjectList.AcceptFileDrop(type->Name);
}

void MainWindow::LibraryItems_GotFocus() { theFocus = "LibraryItems"; }

void MainWindow::ProjectList_GotFocus() { theFocus = "ProjectList"; }

void MainWindow::LibraryItems_LostFocus() { LibraryItems.SetListIndex(-1); }

void MainWindow::ProjectList_LostFocus() { ProjectList.SetListIndex(-1); }

bool MainWindow::LibraryItems_CellTextPaint(fw::Graphics&, int, int, int, int) { return false; }

bool MainWindow::ProjectList_CellTextPaint(fw::Graphics&, int, int, int, int) { return false; }

bool MainWindow::LibraryItems_CellBackgroundPaint(fw::Graphics& g, int row, int) { return paintStripe(g, row); }

bool MainWindow::ProjectList_CellBackgroundPaint(fw::Graphics& g, int row, int) { return paintStripe(g, row); }

void MainWindow::LibraryItems_CellAction(int row, int column) {
  // The cell is the record itself: a refused remark goes back to what it was.
  if (remarkRefused(LibraryItems.Cell(row, column))) {
    LibraryItems.SetCell(row, column, LibraryItems.CellTextBeforeEdit());
    return;
  }
  libraryHasChanged = true;
}

void MainWindow::ProjectList_CellAction(int row, int column) {
  const std::string remark = ProjectList.Cell(row, column);
  if (remarkRefused(remark)) {
    ProjectList.SetCell(row, column, ProjectList.CellTextBeforeEdit());
    return;
  }
  if (const int record = recordOfProjectRow(row); record >= 0) {
    LibraryItems.SetCell(record, kRemarks, remark);
    LibraryItems.SetListIndex(record);
  }
  libraryHasChanged = true;
}

int MainWindow::recordOfProjectRow(int projectRow) const {
  // A project may hold the same file twice (a folder added twice): the row's tag, never its
  // Location, tells which of those records the person chose.
  return rowOfRecord(ProjectList.RowTag(projectRow));
}

int MainWindow::projectRowOfRecord(int recordRow) { return rowWithTag(ProjectList, recordTag(recordRow)); }

void MainWindow::listInProjectList(int recordRow) {
  ProjectList.AddRow(LibraryItems.rowCells(recordRow));
  ProjectList.SetRowTag(ProjectList.LastIndex(), recordTag(recordRow));
}

void MainWindow::ProjectList_Change() {
  const int row = ProjectList.ListIndex();
  if (row == -1) return;
  if (const int record = recordOfProjectRow(row); record >= 0) LibraryItems.SetListIndex(record);
}

void MainWindow::LibraryItems_DoubleClick() {
  if (LibraryItems.ListIndex() == -1) return;
  openRecordFile(LibraryItems.Cell(LibraryItems.ListIndex(), kLocation));
}

void MainWindow::ProjectList_DoubleClick() {
  if (ProjectList.ListIndex() == -1) return;
  openRecordFile(ProjectList.Cell(ProjectList.ListIndex(), kLocation));
}

void MainWindow::ProjectList_DropObject(fw::DragItem& obj, int action) {
  if (!obj.FolderItemAvailable()) return;
  fw::Ref<fw::FolderItem> file = obj.FolderItem();  // only the first of several
  if (file->Directory()) return;
  const std::string path = file->AbsolutePath();
  for (int r = LibraryItems.ListCount() - 1; r >= 0; --r)
    if (LibraryItems.Cell(r, kLocation) == path) return;  // recorded already, in whatever project
  addToLibrary(file);
}

}  // namespace tessary

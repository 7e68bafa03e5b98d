// File > Get Info...: the selected record of LibraryItems on the Get Info sheet, to be opened from
// the library view or updated from an editor's view.
#include "library/FileInfo.h"
#include "mainwindow/MainWindow.h"

namespace tessary {

bool MainWindow::_FileGetInfo_Action() {
  getInfo();
  return false;
}

void MainWindow::getInfo() {
  const int row = LibraryItems.ListIndex();
  if (row >= 0) {
    FileInfo& sheet = FileInfo::get();
    // Cell by cell: nothing of one field can spill into the next.
    sheet.theFile.SetText(LibraryItems.Cell(row, 0));
    sheet.aProject.SetText(LibraryItems.Cell(row, 1));
    sheet.theType.SetText(LibraryItems.Cell(row, 2));
    sheet.thePath.SetText(LibraryItems.Cell(row, 3));
    sheet.aRemark.SetText(LibraryItems.Cell(row, 4));
    sheet.recordTag = recordTag(row);
    sheet.UpdateBtn.SetCaption(Head.Visible() || Body.Visible() ? "Update" : "Open");
    sheet.ShowModal();
  }
  Refresh();
}

}  // namespace tessary

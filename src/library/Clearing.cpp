// Edit > Clear in the library view: the selected record of the focused record list, or the selected
// project with all its records, after the delete sheet has confirmed it. A record's file may go too.
#include "app/HelpMessage.h"
#include "library/DeleteMessage.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "platform/Strings.h"

namespace tessary {

using namespace records;

namespace {

// Deletes the file of a record being cleared; false, after telling the person why, when the file
// is still there. Only a file, or a link itself, is ever deleted: never a folder.
bool deleteRecordFile(const std::string& location) {
  const std::string keeps = " The record stays in the library.";
  fw::Ref<fw::FolderItem> file = fileAt(location);
  if (file.isNil()) {
    showRefusal("No file was deleted.", "The record has no location that names a file." + keeps);
    return false;
  }
  if (!file->Exists()) return true;  // gone already: nothing stands in the way of clearing
  const std::string name = "“" + shownOnOneLine(file->Name()) + "”";
  if (file->Directory()) {
    showRefusal(name + " was not deleted.", "It is a folder, and Tessary deletes only files." + keeps);
    return false;
  }
  if (!file->Delete()) {
    showRefusal(name + " was not deleted.", file->LastError() + keeps);
    return false;
  }
  return true;
}

}  // namespace

bool MainWindow::_EditClear_Action() {
  if (fw::textEquals(theFocus, "LibraryItems"))
    clearRecord(LibraryItems);
  else if (fw::textEquals(theFocus, "Library"))
    clearProject();
  else if (fw::textEquals(theFocus, "ProjectList"))
    clearRecord(ProjectList);
  return false;
}

void MainWindow::clearRecord(fw::ListBox& list) {
  const int selected = list.ListIndex();
  if (selected < 0) return;
  // The selected row itself, and the row that stands for the same record in the other list.
  const std::string location = list.Cell(selected, kLocation);
  int itemRow = selected, projectRow = selected;
  if (&list == &LibraryItems)
    projectRow = projectRowOfRecord(itemRow);
  else
    itemRow = recordOfProjectRow(selected);

  DeleteMessage& sheet = DeleteMessage::get();
  sheet.StaticText1.SetText("Clear this file from the Library?");
  sheet.CheckBox1_Action();  // the warning that goes with the box as it stands
  sheet.ShowModal();
  const bool confirmed = sheet.buttonpressed == "Delete";
  const bool deleteFile = sheet.CheckBox1.Value();
  sheet.Close();
  if (!confirmed) return;

  // The file first: when it cannot go, the record stays, so that nothing is lost track of.
  if (deleteFile && !deleteRecordFile(location)) return;
  if (itemRow >= 0) LibraryItems.RemoveRow(itemRow);
  if (projectRow >= 0) ProjectList.RemoveRow(projectRow);
  libraryHasChanged = true;
}

void MainWindow::clearProject() {
  const int row = Library.ListIndex();
  if (row <= 0) return;  // "Library" is the whole library, not a project
  const std::string name = Library.List(row);

  DeleteMessage& sheet = DeleteMessage::get();
  sheet.StaticText1.SetText("Clear this project and its items from the Library?");
  sheet.StaticText2.SetText("Clearing will only remove information from the Library.");
  sheet.CheckBox1.SetVisible(false);
  sheet.ShowModal();
  const bool confirmed = sheet.buttonpressed == "Delete";
  sheet.Close();
  if (!confirmed) return;

  for (int r = LibraryItems.ListCount() - 1; r >= 0; --r)
    if (fw::textEquals(LibraryItems.Cell(r, kProject), name)) LibraryItems.RemoveRow(r);
  libraryHasChanged = true;
  // The selected row goes, and with no row selected the selection turns to the whole library.
  Library.RemoveRow(row);
}

}  // namespace tessary

/*
 * Builds the Get Info sheet and writes its edits back into the main window's lists. The
 * constructor lays out the labels, the two editable fields and the buttons, and connects their
 * events. The main button opens the record's file while its caption is "Open". Once formHasChanged
 * has turned the caption to "Update", the button runs updateLibrary, and the sheet closes only
 * when that succeeds. updateLibrary checks every field and the project name before it changes
 * anything. It then writes the five cells into LibraryItems, and into ProjectList when that list
 * is shown, and adds the project to Library when Library does not list it yet.
 */
#include "library/FileInfo.h"

#include "app/HelpMessage.h"
#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "platform/Strings.h"

namespace tessary {

using namespace records;

namespace {

// Sets a static text's bounds, text and font in one call, once for each label of the layout.
void label(fw::StaticText& t, int left, int top, int width, int height, const char* text, const char* font) {
  t.setBounds(left, top, width, height);
  t.SetText(text);
  t.SetTextFont(font);
}

// The first record of that Location from row 0; a new empty one when none is.
int recordRowFor(fw::ListBox& list, const std::string& path) {
  for (int r = 0; r < list.ListCount(); ++r)
    if (list.Cell(r, kLocation) == path) return r;
  // Five empty cells, one for each record field; updateLibrary fills every one of them right
  // after.
  list.AddRow(std::vector<std::string>(5));
  return list.LastIndex();
}

}  // namespace

FileInfo::FileInfo() {
  Kind = fw::WindowKind::Sheet;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(300, 320);
  setDesignTitle("");

  Canvas1.setBounds(20, 14, 32, 32);
  Canvas1.SetBackdrop(Tessary32());
  label(StaticText2, 64, 20, 60, 20, "Project:", "System");
  StaticText2.Alignment = fw::Align::Right;
  aProject.setBounds(135, 19, 135, 22);
  label(StaticText1, 43, 58, 30, 20, "File:", "System");
  label(theFile, 85, 58, 185, 20, "", "System");
  Separator1.setBounds(20, 91, 260, 4);
  label(StaticText4, 20, 107, 60, 20, "Location:", "SmallSystem");
  label(StaticText3, 155, 107, 30, 20, "Type:", "SmallSystem");
  label(theType, 190, 107, 90, 20, "", "SmallSystem");
  label(thePath, 20, 132, 260, 56, "", "SmallSystem");
  thePath.Multiline = true;
  for (fw::StaticText* name : {&theFile, &theType, &thePath}) name->OutsideText = true;
  Separator2.setBounds(20, 200, 260, 4);
  label(StaticText5, 20, 216, 53, 20, "Remarks:", "SmallSystem");
  aRemark.setBounds(20, 236, 260, 22);
  CancelBtn.setBounds(116, 280, 69, 20);
  CancelBtn.SetCaption("Cancel");
  CancelBtn.Cancel = true;
  UpdateBtn.setBounds(211, 280, 69, 20);
  UpdateBtn.SetCaption("Open");
  UpdateBtn.Default = true;

  aProject.onOpen = [this] { aProject_Open(); };
  aRemark.onOpen = [this] { aRemark_Open(); };
  UpdateBtn.onAction = [this] { UpdateBtn_Action(); };
  Canvas1.onOpen = [this] { Canvas1_Open(); };
  CancelBtn.onAction = [this] { CancelBtn_Action(); };
}

void FileInfo::aProject_Open() { aProject.SetTextFont(App().setDefaultFont()); }

void FileInfo::aRemark_Open() { aRemark.SetTextFont(App().setDefaultFont()); }

void FileInfo::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

void FileInfo::CancelBtn_Action() { Close(); }

void FileInfo::formHasChanged() {
  UpdateBtn.SetCaption("Update");
  UpdateBtn.SetEnabled(true);
}

void FileInfo::UpdateBtn_Action() {
  // The caption decides what the button does: getInfo sets it from which views are shown, and
  // formHasChanged turns it to Update.
  if (UpdateBtn.Caption() == "Update") {
    if (!updateLibrary()) return;  // the sheet stays, for the person to put the field right
  } else {
    fw::Ref<fw::FolderItem> file = fileAt(thePath.Text());
    if (file.isNil()) {
      showRefusal("There is no file to open.", "The record has no location that names a file.");
      return;
    }
    App().openFile(file);
  }
  Close();
}

bool FileInfo::updateLibrary() {
  const std::vector<std::string> cells{theFile.Text(), aProject.Text(), theType.Text(), thePath.Text(), aRemark.Text()};
  const char* const fields[] = {"The File field", "The Project field", "The Type field", "The Location field",
                                "The Remarks field"};
  // Every field is checked before anything is written, so a refused field leaves the library
  // exactly as it was.
  for (int c = 0; c < 5; ++c)
    if (const std::string why = fieldProblem(cells[c], fields[c]); !why.empty()) {
      showRefusal("The record cannot be updated.", why);
      return false;
    }
  MainWindow& main = MainWindow::get();
  // The record the sheet was opened for; a file that is no record yet takes the first record of its
  // Location, or a new one.
  int row = main.rowOfRecord(recordTag);
  // "Library" is no project row, but the program itself files records under it (a page opened or
  // a folder added with "Library" chosen): such a record keeps it, for no row is added then.
  const bool staysUnderLibrary = row >= 0 && fw::textEquals(cells[kProject], "Library") &&
                                 fw::textEquals(main.LibraryItems.Cell(row, kProject), "Library");
  // A record staying under "Library" is checked with the choose-or-add use, as askForProject
  // checks; every other name gets the add use.
  if (const std::string why = projectNameProblem(
          cells[kProject], staysUnderLibrary ? ProjectNameUse::ChoosesOrAdds : ProjectNameUse::Adds);
      !why.empty()) {
    showRefusal("This project name cannot be used.", why);
    return false;
  }

  // Reached only when the tag finds no row, as for tag 0: the first record with the same Location
  // is reused, or a new one is added.
  if (row < 0) row = recordRowFor(main.LibraryItems, cells[kLocation]);
  for (int c = 0; c < 5; ++c) main.LibraryItems.SetCell(row, c, cells[c]);
  // The record is written to ProjectList only while that list is shown; a record missing from it
  // is listed first and then overwritten cell by cell.
  if (main.ProjectList.Visible()) {
    int projectRow = main.projectRowOfRecord(row);
    if (projectRow < 0) {
      main.listInProjectList(row);
      projectRow = main.ProjectList.LastIndex();
    }
    for (int c = 0; c < 5; ++c) main.ProjectList.SetCell(projectRow, c, cells[c]);
  }
  // The search starts at row 1 because row 0 of Library is "Library" itself; a record staying
  // under it adds no row.
  bool known = staysUnderLibrary;
  for (int r = 1; r < main.Library.ListCount() && !known; ++r) known = fw::textEquals(main.Library.List(r), cells[kProject]);
  if (!known) main.Library.AddRow(cells[kProject]);
  main.libraryHasChanged = true;
  return true;
}

}  // namespace tessary

// The project list at the left of the main window: selecting the whole library or a project, the
// return to the library view, and reordering the projects by dragging.
#include "app/TessaryApplication.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace tessary {

using namespace records;

void MainWindow::Library_Open() {
  // The list keeps the user's order; it never sorts by itself.
  for (int c = 0; c < Library.ColumnCount(); ++c) Library.SetColumnSortDirection(c, fw::ListBox::SortDirection::None);
}

void MainWindow::Library_GotFocus() { theFocus = "Library"; }

bool MainWindow::Library_DragReorderRows(int newPosition, int parentRow) {
  // "Library" stands first for good: the writer skips row 0 and the selection takes row 0 for the
  // whole library, so it is neither dragged nor has a project dropped above it.
  if (Library.DragSourceRow() == 0 || newPosition == 0) return true;
  libraryHasChanged = true;
  return false;
}

std::string MainWindow::selectedProject() const {
  const int row = Library.ListIndex();
  if (row < 0) return {};
  std::string name = Library.List(row);
  if (fw::textEquals(name, "Library")) return {};
  return name;
}

void MainWindow::Library_Change() {
  // Putting the shown row back after a cancelled switch: the lists already show it.
  if (restoringProject_) return;
  if (Library.ListIndex() == -1) {
    // A click below the last row means the whole library; selecting it runs this handling at once.
    Library.SetListIndex(0);
    return;
  }
  const int row = Library.ListIndex();
  const std::string name = Library.List(row);

  if (App().checkToSaveDocument()) {
    // The page stays open, so the selection goes back to the row whose lists still stand, quietly:
    // asking again, or rebuilding the lists, would part the selection from what is shown.
    const int shown = rowWithTag(Library, shownProjectTag_);
    if (shown >= 0 && shown != row) {
      restoringProject_ = true;
      struct Done {
        bool& flag;
        ~Done() { flag = false; }
      } done{restoringProject_};
      Library.SetListIndex(shown);
    }
    Refresh();
    return;
  }
  shownProjectTag_ = tagRow(Library, row);

  makeCurrentFileNil();
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.Images.DeleteAllRows();
  drawer.PartsSelect.SetListIndex(row == 0 ? 0 : 1);
  ProjectList.DeleteAllRows();

  if (fw::textEquals(name, "Library")) {
    if (!App().passDisplay) {
      displayLibraryList();
      StaticText1.SetText("");
      Filename.SetText("Select a project or a file.");
    }
  } else {
    // One pass over the records, whatever the size of the library.
    for (int r = 0, n = LibraryItems.ListCount(); r < n; ++r) {
      const std::vector<std::string>& cells = LibraryItems.rowCells(r);
      if (!fw::textEquals(cells[kProject], name)) continue;
      if (isPageType(cells[kType]))
        listInProjectList(r);
      else
        drawer.Images.AddRow(cells[kFile]);
    }
    if (!App().passDisplay) {
      displayLibraryList();
      StaticText1.SetText("Project:");
      Filename.SetText(Library.List(Library.ListIndex()));
    }
  }
  if (LibraryItems.Top() == 206) {
    Pages.SetVisible(true);
    Images.SetVisible(true);
  }
  Refresh();
}

void MainWindow::displayLibraryList() {
  if (App().checkToSaveDocument()) return;
  makeCurrentFileNil();
  const int row = Library.ListIndex();
  if (row == 0) {
    LibraryItems.SetVisible(true);
    ProjectList.SetVisible(false);
  } else if (row > 0) {
    LibraryItems.SetVisible(false);
    ProjectList.SetVisible(true);
  }
  Body.SetVisible(false);
  Head.SetVisible(false);
  for (fw::Control* c : std::initializer_list<fw::Control*>{&FunctionButton, &LeftButton, &CenterButton, &RightButton,
                                                            &StyleButton, &ParagraphTag, &BreakTag})
    c->SetEnabled(false);
  HeadButton.SetValue(false);
  HeadButton.SetEnabled(false);
  BodyButton.SetEnabled(false);
  Refresh();
  if (PartsDrawer* drawer = fw::liveWindow<PartsDrawer>(); drawer && drawer->Visible()) drawer->Refresh();
  fw::Application::current()->EnableMenuItems();
}

// ---- Row identities

int64_t MainWindow::tagRow(fw::ListBox& list, int row) {
  if (list.RowTag(row) == 0) list.SetRowTag(row, ++lastTag_);
  return list.RowTag(row);
}

int MainWindow::rowWithTag(const fw::ListBox& list, int64_t tag) {
  if (tag == 0) return -1;
  for (int r = 0, n = list.ListCount(); r < n; ++r)
    if (list.RowTag(r) == tag) return r;
  return -1;
}

int64_t MainWindow::recordTag(int row) { return tagRow(LibraryItems, row); }

int MainWindow::rowOfRecord(int64_t tag) const { return rowWithTag(LibraryItems, tag); }

}  // namespace tessary

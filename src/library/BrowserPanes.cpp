// Edit > Show Browser: two panes above the record lists listing every page and every image and
// movie of the library. An entry knows its record by the record's tag, not by a row number, so an
// entry whose record was cleared meanwhile selects and opens nothing.
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "platform/Strings.h"

namespace tessary {

using namespace records;

namespace {
constexpr int kListTop = 58;
constexpr int kBrowserTop = 206;
}  // namespace

bool MainWindow::_EditShowBrowser_Action() {
  // Truncated, as the resize step works it out.
  const int w = LibraryItems.Width() / 2 - 5;
  const bool hide = LibraryItems.Top() == kBrowserTop;
  const int top = hide ? kListTop : kBrowserTop;
  const int height = hide ? Library.Height() : Library.Height() - 145;
  auto placeLists = [&] {
    for (fw::ListBox* list : {&LibraryItems, &ProjectList}) {
      list->SetTop(top);
      list->SetHeight(height);
    }
  };
  if (hide) {
    placeLists();
    for (fw::ListBox* pane : {&Pages, &Images}) {
      pane->SetVisible(false);
      pane->DeleteAllRows();
    }
    if (LibraryItems.Visible()) LibraryItems.SetFocus();
    if (ProjectList.Visible()) ProjectList.SetFocus();
  } else {
    for (int r = 0, n = LibraryItems.ListCount(); r < n; ++r) {
      const std::string type = LibraryItems.Cell(r, kType);
      fw::ListBox* pane = isPageType(type) ? &Pages : isImageOrMovieType(type) ? &Images : nullptr;
      if (!pane) continue;
      // Column 1 keeps the row number the entry was made from; the tag is what finds the record.
      pane->AddRow(std::vector<std::string>{LibraryItems.Cell(r, kFile), fw::Str(r)});
      pane->SetRowTag(pane->LastIndex(), recordTag(r));
    }
    Pages.SetWidth(w);
    Images.SetLeft(Pages.Left() + w + 10);
    Images.SetWidth(w);
    Pages.SetVisible(true);
    Images.SetVisible(true);
    placeLists();
  }
  menuItem("EditShowBrowser").Checked = !hide;
  return false;
}

void MainWindow::Pages_Open() {
  if (Pages.Parent()) Pages.SetParent(nullptr);
}

void MainWindow::Images_Open() {
  if (Images.Parent()) Images.SetParent(nullptr);
}

void MainWindow::Pages_GotFocus() { theFocus = "Pages"; }

void MainWindow::Images_GotFocus() { theFocus = "Images"; }

void MainWindow::Pages_LostFocus() { Pages.SetListIndex(-1); }

void MainWindow::Images_LostFocus() { Images.SetListIndex(-1); }

void MainWindow::Pages_Change() { paneChange(Pages); }

void MainWindow::Images_Change() { paneChange(Images); }

void MainWindow::Pages_DoubleClick() { paneDoubleClick(Pages); }

void MainWindow::Images_DoubleClick() { paneDoubleClick(Images); }

void MainWindow::paneChange(fw::ListBox& pane) {
  if (pane.ListIndex() == -1) return;
  if (const int record = rowOfRecord(pane.RowTag(pane.ListIndex())); record >= 0) LibraryItems.SetListIndex(record);
}

void MainWindow::paneDoubleClick(fw::ListBox& pane) {
  if (pane.ListIndex() == -1) return;
  const int record = rowOfRecord(pane.RowTag(pane.ListIndex()));
  if (record < 0) return;
  fw::Ref<fw::FolderItem> file = fileAt(LibraryItems.Cell(record, kLocation));
  if (file.isNil() || !file->Exists()) return;
  App().openFile(file);
}

}  // namespace tessary

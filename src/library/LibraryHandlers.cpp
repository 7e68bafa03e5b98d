// The site library's handlers on the main window's lists, bound by their Control_Event names.
#include "mainwindow/MainWindow.h"

namespace tessary {

// Each lambda captures this and forwards to the MainWindow member named after the list and its
// event.
void MainWindow::bindLibraryHandlers() {
  Library.onOpen = [this] { Library_Open(); };

  LibraryItems.onLostFocus = [this] { LibraryItems_LostFocus(); };
  // Both paint hooks return the handler's bool; the background handlers return false so the list
  // still draws its selection and text over the stripe.
  LibraryItems.onCellTextPaint = [this](fw::Graphics& g, int r, int c, int x, int y) {
    return LibraryItems_CellTextPaint(g, r, c, x, y);
  };
  LibraryItems.onCellBackgroundPaint = [this](fw::Graphics& g, int r, int c) {
    return LibraryItems_CellBackgroundPaint(g, r, c);
  };
  LibraryItems.onCellAction = [this](int r, int c) { LibraryItems_CellAction(r, c); };
  LibraryItems.onDoubleClick = [this] { LibraryItems_DoubleClick(); };

  // ProjectList gets the same events as LibraryItems plus onChange, which mirrors its selection
  // into LibraryItems, and onDropObject for dropped files.
  ProjectList.onLostFocus = [this] { ProjectList_LostFocus(); };
  ProjectList.onCellTextPaint = [this](fw::Graphics& g, int r, int c, int x, int y) {
    return ProjectList_CellTextPaint(g, r, c, x, y);
  };
  ProjectList.onCellBackgroundPaint = [this](fw::Graphics& g, int r, int c) {
    return ProjectList_CellBackgroundPaint(g, r, c);
  };
  ProjectList.onCellAction = [this](int r, int c) { ProjectList_CellAction(r, c); };
  ProjectList.onDoubleClick = [this] { ProjectList_DoubleClick(); };
  ProjectList.onChange = [this] { ProjectList_Change(); };
  ProjectList.onDropObject = [this](fw::DragItem& obj, int action) { ProjectList_DropObject(obj, action); };

  Pages.onLostFocus = [this] { Pages_LostFocus(); };
  Pages.onChange = [this] { Pages_Change(); };
  Pages.onDoubleClick = [this] { Pages_DoubleClick(); };
  Images.onLostFocus = [this] { Images_LostFocus(); };
  Images.onChange = [this] { Images_Change(); };
  Images.onDoubleClick = [this] { Images_DoubleClick(); };
}

}  // namespace tessary

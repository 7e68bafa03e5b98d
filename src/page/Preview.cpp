// Preview: the page is saved to its own file and that file is opened with the system's default
// application for it. The button at the top left colours and saves any page shown; Window > Review
// In Web Browser only previews a page that has a file already.
#include "app/HelpMessage.h"
#include "library/NameCheck.h"
#include "mainwindow/MainWindow.h"

namespace tessary {

void MainWindow::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

bool MainWindow::Canvas1_MouseDown(int, int) { return true; }

void MainWindow::Canvas1_MouseUp(int, int) {
  if (!Head.Visible() && !Body.Visible()) {
    showRefusal("A web page is not currently open.", "To view a web page, please open it's HTML first.");
    return;
  }
  colorCode("Head");
  colorCode("Body");
  // Only what was just written is opened: after a failed save the file on disk is the old page,
  // and showing it would pass it off as the one in the editors.
  if (saveFile() && !currentFile.isNil()) showInBrowser(currentFile);
}

bool MainWindow::_WindowPreviewwithBrowser_Action() {
  if (!currentFile.isNil() && saveFile()) showInBrowser(currentFile);
  return false;
}

void MainWindow::showInBrowser(fw::Ref<fw::FolderItem> page) {
  if (!page->Launch(true))
    showRefusal("“" + shownOnOneLine(page->Name()) + "” could not be shown in a web browser.", page->LastError());
}

}  // namespace tessary

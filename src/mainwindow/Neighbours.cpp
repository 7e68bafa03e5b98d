// What the main window asks of its neighbours, cut down to what opening the window needs. Each of
// those subsystems replaces its share of this file.
#include "mainwindow/MainWindow.h"
#include "publish/UploadDialog.h"

namespace tessary {

bool MainWindow::_FileUpload_Action() {
  UploadDialog::get().ShowModal();
  return false;
}

}  // namespace tessary

// What the main window asks of its neighbours (markup insertion and publishing), cut down to what
// opening the window needs. Each of those subsystems replaces its share of this file.
#include "mainwindow/MainWindow.h"
#include "publish/UploadDialog.h"

namespace tessary {

// ---- Menu commands of markup insertion and publishing: bound by name now, filled in as those
// subsystems land.

bool MainWindow::_HTMLstyle_Action() { return false; }
bool MainWindow::_HTMLstyleid_Action() { return false; }
bool MainWindow::_HTMLParagraph_Action() { return false; }
bool MainWindow::_HTMLBreak_Action() { return false; }
bool MainWindow::_HTMLRule_Action() { return false; }
bool MainWindow::_HTMLAnchor_Action() { return false; }
bool MainWindow::_HTMLLink_Action() { return false; }
bool MainWindow::_ContentLayer_Action() { return false; }
bool MainWindow::_ContentImage_Action() { return false; }
bool MainWindow::_FormsForm_Action() { return false; }
bool MainWindow::_FormsField_Action() { return false; }
bool MainWindow::_FormsTextArea_Action() { return false; }
bool MainWindow::_FormsButton_Action() { return false; }
bool MainWindow::_FormsRadio_Action() { return false; }
bool MainWindow::_FormsCheckBox_Action() { return false; }
bool MainWindow::_FormsSelector_Action() { return false; }
bool MainWindow::_FormsOption_Action() { return false; }
bool MainWindow::_JavaScriptScript_Action() { return false; }
bool MainWindow::_JavaScriptFunction_Action() { return false; }
bool MainWindow::_JavaScriptIf_Action() { return false; }
bool MainWindow::_JavaScriptElse_Action() { return false; }
bool MainWindow::_JavaScriptFor_Action() { return false; }
bool MainWindow::_HTMLComment_Action() { return false; }
bool MainWindow::_ContentMap_Action() { return false; }
bool MainWindow::_ContentMapArea_Action() { return false; }
bool MainWindow::_ContentMovie_Action() { return false; }
bool MainWindow::_HTMLTable_Action() { return false; }
bool MainWindow::_FileUpload_Action() {
  UploadDialog::get().ShowModal();
  return false;
}
bool MainWindow::_JavascriptWhile_Action() { return false; }

}  // namespace tessary

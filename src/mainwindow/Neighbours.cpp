// What the main window asks of its neighbours (the page documents, the drawer, markup insertion and
// publishing), cut down to what opening the window, switching views and closing need. Each of those
// subsystems replaces its share of this file.
#include "app/TessaryApplication.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

// A control that a design nests in another stands on the window itself once it opens.
void detach(fw::Control& c) {
  if (c.Parent()) c.SetParent(nullptr);
}

}  // namespace

// ---- Page documents

void MainWindow::makeCurrentFileNil() {
  styles.resize(1);
  javascript.resize(1);
  elements.resize(1);
  PartsDrawer::get().Tags.DeleteAllRows();
  Filename.SetText("");
  currentFile = nullptr;
  DataHasChanged = false;
}

std::string MainWindow::encodeSysDefault(const std::string& text) const {
  if (!saveTextEncoding) throw fw::NilObjectException("saveTextEncoding");
  return fw::ConvertEncoding(text, *saveTextEncoding);
}

// Writes the page file; the library check after saving comes with the page documents.
void MainWindow::saveFile() {
  if (currentFile.isNil()) currentFile = fw::driver().saveFileDialog("", Filename.Text());
  if (currentFile.isNil()) return;
  fw::Ref<fw::TextOutputStream> out = currentFile->CreateTextFile();
  const std::string name = currentFile->Name();
  if (fw::InStr(name, ".css") > 0 || fw::InStr(name, ".js") > 0) {
    out->WriteLine(encodeSysDefault(Head.Text()));
  } else {
    out->WriteLine(encodeSysDefault(Head.Text()));
    out->WriteLine(encodeSysDefault("<!--"));
    const std::pair<const char*, const std::vector<std::string>*> parts[] = {
        {"Functions", &javascript}, {"Styles", &styles}, {"Objects", &elements}};
    for (const auto& [keyword, names] : parts) {
      out->WriteLine(encodeSysDefault(keyword));
      for (size_t i = 1; i < names->size(); ++i) out->WriteLine(encodeSysDefault((*names)[i]));
    }
    out->WriteLine(encodeSysDefault("-->"));
    out->Write(encodeSysDefault(Body.Text()));
  }
  // A page that did not reach the disk must not count as saved.
  if (!out->Close()) throw fw::IOException(out->errorMessage());
  Filename.SetText(name);
  DataHasChanged = false;
}

void MainWindow::displayHead() {
  Head.SetWidth(LibraryItems.Width());
  Head.SetHeight(Library.Height());
  Head.SetTop(58);
  Head.SetVisible(true);
  for (fw::Control* c : std::initializer_list<fw::Control*>{&Body, &Pages, &Images, &LibraryItems, &ProjectList})
    c->SetVisible(false);
  FunctionButton.SetEnabled(true);
  for (fw::Control* c : std::initializer_list<fw::Control*>{&LeftButton, &CenterButton, &RightButton})
    c->SetEnabled(false);
  StyleButton.SetEnabled(true);
  ParagraphTag.SetEnabled(false);
  BreakTag.SetEnabled(false);
  HeadButton.SetEnabled(true);
  BodyButton.SetEnabled(true);
  theText.clear();
  undoSelLoc = 0;
  unDoable = false;
  fw::Application::current()->EnableMenuItems();
}

void MainWindow::displayBody() {
  Body.SetWidth(LibraryItems.Width());
  Body.SetHeight(Library.Height());
  Body.SetTop(58);
  Head.SetVisible(false);
  Body.SetVisible(true);
  for (fw::Control* c : std::initializer_list<fw::Control*>{&LibraryItems, &ProjectList, &Pages, &Images})
    c->SetVisible(false);
  FunctionButton.SetEnabled(false);
  for (fw::Control* c : std::initializer_list<fw::Control*>{&LeftButton, &CenterButton, &RightButton, &StyleButton,
                                                            &ParagraphTag, &BreakTag, &HeadButton, &BodyButton})
    c->SetEnabled(true);
  theText.clear();
  undoSelLoc = 0;
  unDoable = false;
  fw::Application::current()->EnableMenuItems();
}

// Colour coding comes with the page documents; until then the editors keep their plain colour.
void MainWindow::colorCode(const std::string& editorName) {}

void MainWindow::HeadButton_Action() { displayHead(); }

void MainWindow::BodyButton_Action() { displayBody(); }

void MainWindow::Head_Open() { detach(Head); }

void MainWindow::Body_Open() { detach(Body); }

void MainWindow::Head_GotFocus() { theFocus = "Head"; }

void MainWindow::Body_GotFocus() { theFocus = "Body"; }

void MainWindow::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

void MainWindow::Canvas2_Open() { Canvas2.Backdrop->Transparent = 1; }

// ---- Menu commands of the page documents, markup insertion and publishing:
// bound by name now, filled in as those subsystems land.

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
bool MainWindow::_FileSave_Action() {
  saveFile();
  return false;
}
bool MainWindow::_FileSaveAs_Action() { return false; }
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
bool MainWindow::_EditFind_Action() { return false; }
bool MainWindow::_EditFindAgain_Action() { return false; }
bool MainWindow::_EditSelectAll_Action() { return false; }
bool MainWindow::_EditUndo_Action() { return false; }
bool MainWindow::_WindowPreviewwithBrowser_Action() { return false; }
bool MainWindow::_HTMLTable_Action() { return false; }
// The upload sheet comes with publishing.
bool MainWindow::_FileUpload_Action() { return false; }
bool MainWindow::_JavascriptWhile_Action() { return false; }

}  // namespace tessary

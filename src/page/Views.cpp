// The head and body views of the main window's large rectangle, and colour coding of the editor
// shown, on demand from the re-colour button.
#include "mainwindow/MainWindow.h"
#include "page/ColorCoding.h"

namespace tessary {

namespace {

void hide(std::initializer_list<fw::Control*> controls) {
  for (fw::Control* c : controls) c->SetVisible(false);
}

void enable(std::initializer_list<fw::Control*> controls, bool on) {
  for (fw::Control* c : controls) c->SetEnabled(on);
}

// The editor shown takes the record list's width and the project list's height, from the top of the
// rectangle, also in browser mode where the record list stands lower.
void placeEditor(fw::TextArea& editor, const fw::ListBox& recordList, const fw::ListBox& projects) {
  editor.SetWidth(recordList.Width());
  editor.SetHeight(projects.Height());
  editor.SetTop(58);
}

}  // namespace

void MainWindow::displayHead() {
  placeEditor(Head, LibraryItems, Library);
  Head.SetVisible(true);
  hide({&Body, &Pages, &Images, &LibraryItems, &ProjectList});
  FunctionButton.SetEnabled(true);
  enable({&LeftButton, &CenterButton, &RightButton}, false);
  StyleButton.SetEnabled(true);
  enable({&ParagraphTag, &BreakTag}, false);
  enable({&HeadButton, &BodyButton}, true);
  resetUndo();
  fw::Application::current()->EnableMenuItems();
}

void MainWindow::displayBody() {
  placeEditor(Body, LibraryItems, Library);
  Head.SetVisible(false);
  Body.SetVisible(true);
  hide({&LibraryItems, &ProjectList, &Pages, &Images});
  FunctionButton.SetEnabled(false);
  enable({&LeftButton, &CenterButton, &RightButton, &StyleButton, &ParagraphTag, &BreakTag, &HeadButton, &BodyButton},
         true);
  resetUndo();
  fw::Application::current()->EnableMenuItems();
}

void MainWindow::HeadButton_Action() { displayHead(); }

void MainWindow::BodyButton_Action() { displayBody(); }

void MainWindow::colorCode(const std::string& editorName) {
  // Colouring changes no text: it neither marks the page changed nor gives undo anything to do.
  // The head's selection stays, so that the next key typed replaces nothing it did not select.
  if (editorName == "Head") applyColorCoding(Head, CodedEditor::Head);
  if (editorName == "Body") {
    applyColorCoding(Body, CodedEditor::Body);
    // Both editors start again from their first character, each seen where it was: a view moves to
    // show the caret it is given, so the place each showed is put back.
    const int headLine = Head.ScrollPosition(), bodyLine = Body.ScrollPosition();
    Head.select(0, 0);
    Body.select(0, 0);
    Head.SetScrollPosition(headLine);
    Body.SetScrollPosition(bodyLine);
  }
}

void MainWindow::Canvas2_Open() { Canvas2.Backdrop->Transparent = 1; }

bool MainWindow::Canvas2_MouseDown(int, int) { return true; }

void MainWindow::Canvas2_MouseUp(int, int) {
  if (Head.Visible()) colorCode("Head");
  if (Body.Visible()) colorCode("Body");
}

}  // namespace tessary

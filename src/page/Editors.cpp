// The head and body editors: what focus, clicks, typing and selecting do to the page, the one-level
// undo, and Select All.
#include "mainwindow/MainWindow.h"

namespace tessary {

namespace {

// The design nests Body in Head; each editor stands on the window itself once it opens, so that
// showing or moving one never touches the other.
void detach(fw::Control& c) {
  if (c.Parent()) c.SetParent(nullptr);
}

}  // namespace

void MainWindow::Head_Open() { detach(Head); }

void MainWindow::Body_Open() { detach(Body); }

void MainWindow::Head_GotFocus() { editorGotFocus(Head, "Head"); }

void MainWindow::Body_GotFocus() { editorGotFocus(Body, "Body"); }

bool MainWindow::Head_MouseDown(int, int) { return editorMouseDown(Head, "Head"); }

bool MainWindow::Body_MouseDown(int, int) { return editorMouseDown(Body, "Body"); }

// Every change of either editor's text, typed or made by code, is an unsaved edit that undo can take
// back; the operations that must leave the page unchanged clear the mark afterwards.
void MainWindow::Head_TextChange() {
  DataHasChanged = true;
  unDoable = true;
}

void MainWindow::Body_TextChange() {
  DataHasChanged = true;
  unDoable = true;
}

void MainWindow::Head_SelChange() { editorSelChange(Head); }

void MainWindow::Body_SelChange() { editorSelChange(Body); }

void MainWindow::Head_MouseEnter() {}

void MainWindow::Body_MouseEnter() {}

void MainWindow::editorGotFocus(fw::TextArea& editor, const char* focusName) {
  theFocus = focusName;
  // An edit still pending keeps its older snapshot, but can no longer be undone.
  if (!unDoable) {
    editor.takeSnapshot(theText);
    undoEditor_ = focusName;
  }
  unDoable = false;
}

bool MainWindow::editorMouseDown(fw::TextArea& editor, const char* focusName) {
  if (fw::IsContextualClick()) {
    // Taken over: the editor keeps its caret and selection, which the menu's commands work on.
    ContextualMenu1.Open();
    return true;
  }
  editor.takeSnapshot(theText);
  undoEditor_ = focusName;
  return false;
}

void MainWindow::editorSelChange(fw::TextArea& editor) {
  // While an edit is pending the caret stays where it was before the edit's first change.
  if (!unDoable) undoSelLoc = editor.SelStart();
}

void MainWindow::resetUndo() {
  theText.clear();
  undoSelLoc = 0;
  unDoable = false;
  undoEditor_.clear();
}

bool MainWindow::canUndo() const {
  // A snapshot of the other editor, or none since the view or the page changed: nothing of it can
  // be put back, and Undo would be on for nothing.
  return unDoable && (theFocus == "Head" || theFocus == "Body") && undoEditor_ == theFocus;
}

void MainWindow::undoInto(fw::TextArea& editor, const char* focusName) {
  if (theFocus != focusName || !canUndo()) return;
  // The text set back puts the caret at the start and the view at the top, as any text set whole
  // does. The view goes back where it stood, and the caret set then moves it only as far as it takes
  // to show the caret; a caret put back at the start needs the top, where the view stands already.
  const int line = editor.ScrollPosition();
  editor.restore(theText);
  if (undoSelLoc > 0) editor.SetScrollPosition(line);
  // unDoable is still set, so the caret set here does not move undoSelLoc.
  editor.SetSelStart(undoSelLoc);
  unDoable = false;
}

bool MainWindow::_EditUndo_Action() {
  undoInto(Body, "Body");
  undoInto(Head, "Head");
  return false;
}

bool MainWindow::_EditSelectAll_Action() {
  // By what is shown, not by the focus; the focus stays where it is.
  for (fw::TextArea* editor : {&Head, &Body})
    if (editor->Visible()) {
      editor->SetSelStart(0);
      editor->SetSelLength(editor->Length());
    }
  return false;
}

}  // namespace tessary

// Find and replace in the editor shown: Edit > Find... and Find Again, and the find window's Find
// and Replace buttons.
#include "library/NameCheck.h"
#include "mainwindow/MainWindow.h"
#include "page/FindDialog.h"
#include "page/TextFinder.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

// Searches the editor for the find text from the 0-based place `from`, selects the match and puts
// its line at the top; or says it is not there, leaving the selection as it was. There is no wrap to
// the top. Only the text from `from` on is read: a replace session of thousands of presses reads
// the page about once, whatever its size.
bool searchEditor(fw::TextArea& editor, const std::string& findText, int from) {
  const TextFinder finder(fw::toUtf32(findText));
  const size_t at = finder.find(editor.charsFrom(from));
  if (at == TextFinder::npos) {
    fw::MsgBox("\"" + shownOnOneLine(findText) + "\" not found.");
    return false;
  }
  const int start = from + static_cast<int>(at);
  editor.select(start, static_cast<int>(finder.length()));
  editor.SetScrollPosition(editor.LineNumAtCharPos(start));
  return true;
}

// The first character after the selection, or after the insertion point when nothing is selected.
int afterSelection(const fw::TextArea& editor) { return editor.SelStart() + editor.SelLength(); }

// Replaces the selection and selects what was put in, so that the next search starts after it, and
// so that a replacement repeated after "not found" only replaces that text with itself: it never
// piles copies up at an insertion point.
void replaceSelection(fw::TextArea& editor, const std::string& replacement) {
  const int start = editor.SelStart();
  editor.SetSelText(replacement);
  editor.select(start, editor.SelStart() - start);
}

}  // namespace

bool MainWindow::_EditFind_Action() {
  FindDialog::get().Show();
  return false;
}

bool MainWindow::_EditFindAgain_Action() {
  findStringAgain();
  return false;
}

void MainWindow::findString() {
  FindDialog& dialog = FindDialog::get();
  theString = dialog.EditField1.Text();
  replaceString = dialog.EditField2.Text();
  const bool fromTop = dialog.CheckBox1.Value();
  dialog.replaceFlag = false;
  for (fw::TextArea* editor : {&Head, &Body}) {
    if (!editor->Visible()) continue;
    const bool found = searchEditor(*editor, theString, fromTop ? 0 : afterSelection(*editor));
    if (found && !replaceString.empty()) dialog.ReplaceButton.SetEnabled(true);
    dialog.CheckBox1.SetValue(false);
  }
}

void MainWindow::findStringAgain() {
  for (fw::TextArea* editor : {&Head, &Body}) {
    if (!editor->Visible()) continue;
    // Find Again with no find window open opens a fresh one, in which replace mode is off.
    FindDialog& dialog = FindDialog::get();
    if (dialog.replaceFlag && !dialog.EditField2.Text().empty()) replaceSelection(*editor, dialog.EditField2.Text());
    searchEditor(*editor, theString, afterSelection(*editor));
  }
}

}  // namespace tessary

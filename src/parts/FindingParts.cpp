// Finding the selected name of the Tags list in the page: a function in the head, an element in the
// body, a style in whichever editor is shown, each in the form the page's markup gives it.
#include <string>

#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace tessary {

void PartsDrawer::PushButton2_Action() {
  if (!Tags.Visible()) return;
  findSelectedPart(false);
}

void PartsDrawer::Tags_DoubleClick() { findSelectedPart(true); }

void PartsDrawer::findSelectedPart(bool giveFocus) {
  MainWindow* main = pageWindow();
  if (!main || Tags.ListIndex() < 0) return;
  const std::string name = Tags.Cell(Tags.ListIndex(), 0);
  const std::string quoted = "\"" + name + "\"";
  std::string search;
  switch (PartsSelect.ListIndex()) {
    case 2:  // a rule's selector in the head, a layer's id in the body
      search = main->Head.Visible() ? "#" + name : quoted;
      break;
    case 3:
      main->HeadButton.SetValue(true);
      main->displayHead();
      search = name + "(";
      break;
    case 4:
      main->BodyButton.SetValue(true);
      main->displayBody();
      search = quoted;
      break;
    default:
      return;
  }
  for (fw::TextArea* editor : {&main->Head, &main->Body}) {
    if (!editor->Visible()) continue;
    if (giveFocus) editor->SetFocus();
    // Always from the page's first character, so that asking again finds the same place.
    const int at = fw::InStr(editor->Text(), search);
    // A name the page does not hold leaves the selection and the scroll where the person had them.
    if (at == 0) continue;
    editor->SetSelStart(at - 1);
    editor->SetSelLength(fw::Len(search));
    editor->SetScrollPosition(editor->LineNumAtCharPos(editor->SelStart()));
  }
}

}  // namespace tessary

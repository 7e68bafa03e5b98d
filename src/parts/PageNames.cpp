// The open page's style, function and element names in the drawer's Tags list: dragged into an
// editor in the form that editor wants, and added by dropping text on the list.
#include <string>
#include <vector>

#include "app/TessaryApplication.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace tessary {

void PartsDrawer::Tags_Open() {
  Tags.SetParent(nullptr);
  useBrowserFont(Tags);
  Tags.AcceptTextDrop();
}

void PartsDrawer::Tags_Change() {
  const bool selected = Tags.ListIndex() >= 0;
  PushButton1.SetEnabled(selected);
  PushButton2.SetEnabled(selected);
}

// Every key gets the list's own handling.
bool PartsDrawer::Tags_KeyDown(const std::string&) { return false; }

bool PartsDrawer::Tags_DragRow(fw::DragItem& drag, int row) {
  const MainWindow* main = pageWindow();
  // As with clips: no editor is shown to take the name.
  if (!main || (!main->Head.Visible() && !main->Body.Visible())) return false;
  const std::string name = Tags.Cell(row, 0);
  const std::string kind = PartsSelect.Text();
  std::string text = name;
  // A style becomes a layer of the body, a function an empty definition in the head.
  if (main->Body.Visible() && fw::textEquals(kind, "Styles")) text = "<div id=\"" + name + "\">\r\r</div>";
  if (main->Head.Visible() && fw::textEquals(kind, "Functions")) text = "function " + name + "() {\r\r}";
  drag.setText(text);
  return true;
}

void PartsDrawer::Tags_DropObject(fw::DragItem& obj, int) {
  if (!obj.TextAvailable() || !pageEditorHadFocus()) return;
  MainWindow& main = *pageWindow();
  const std::string kind = PartsSelect.Text();
  void (MainWindow::*add)(const std::string&) = nullptr;
  const std::vector<std::string>* names = nullptr;
  if (fw::textEquals(kind, "Styles")) add = &MainWindow::addStyle, names = &main.styles;
  if (fw::textEquals(kind, "Functions")) add = &MainWindow::addFunction, names = &main.javascript;
  if (fw::textEquals(kind, "Elements")) add = &MainWindow::addObject, names = &main.elements;
  if (!add) return;
  // The add routine refills this list when it takes the name; one it refuses, or has already,
  // leaves the list and the page as they were.
  const size_t before = names->size();
  (main.*add)(fw::withCRLineEnds(obj.Text));
  if (names->size() != before) main.DataHasChanged = true;
}

}  // namespace tessary

// The open page's parts lists (its functions, styles and elements), the three add operations, and
// the editors' contextual menu that adds the selected text as a name.
#include <string>
#include <string_view>
#include <vector>

#include "app/HelpMessage.h"
#include "library/NameCheck.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

// The name as a notice's headline can show it: on one line, and a whole page selected by mistake cut
// down to its beginning.
std::string shownName(const std::string& name) {
  constexpr int kShown = 40;
  const std::string oneLine = shownOnOneLine(name);
  return fw::Len(oneLine) <= kShown ? oneLine : fw::Left(oneLine, kShown) + "…";
}

// Why the page file could not give this name back as it was added; "" when it can. The parts block
// keeps one name per line between its keyword lines, and the body begins at the file's first
// "<body"; the head ends at its first "</head>", which a name must not be taken for when the head
// has none of its own.
std::string namePartProblem(std::string_view name) {
  if (name.find_first_of("\r\n") != std::string_view::npos)
    return "A name must fit on one line: the page file keeps one name per line.";
  for (const char* keyword : {"Functions", "Styles", "Objects", "<!--", "-->"})
    if (fw::textEquals(name, keyword))
      return std::string("“") + keyword + "” is a line of the page file's own list of names.";
  // The list stands in the head inside "<!--" and "-->": a browser would end the comment there and
  // show the rest of the names as the page's text.
  if (name.find("-->") != std::string_view::npos)
    return "“-->” in a name would end the page file's list of names, which a browser would then show as text.";
  if (fw::InStr(name, "<body") > 0) return "The page file would read “<body” in a name as the start of the page's body.";
  if (fw::InStr(name, "</head>") > 0) return "The page file could read “</head>” in a name as the end of the page's head.";
  return {};
}

// `kind` is both the drawer's row that shows the list and the word the notice uses for it.
void addName(std::vector<std::string>& list, NameIndex& index, const char* kind, const std::string& name) {
  // Entry 0 is empty, so an empty name is always "already there".
  if (index.contains(list, name)) return;
  if (const std::string why = namePartProblem(name); !why.empty()) {
    showRefusal("“" + shownName(name) + "” cannot be added to " + kind + ".", why);
    return;
  }
  index.add(list, name);
  PartsDrawer& drawer = PartsDrawer::get();
  if (drawer.PartsSelect.Text() == kind) drawer.tagAdded(list);
}

constexpr const char* kAddToStyles = "Add to Styles";
constexpr const char* kAddToFunctions = "Add to Functions";
constexpr const char* kAddToElements = "Add to Elements";

}  // namespace

void MainWindow::addFunction(const std::string& name) { addName(javascript, javascriptIndex_, "Functions", name); }

void MainWindow::addStyle(const std::string& name) { addName(styles, stylesIndex_, "Styles", name); }

void MainWindow::addObject(const std::string& name) { addName(elements, elementsIndex_, "Elements", name); }

void MainWindow::namesReplaced() {
  for (NameIndex* index : {&javascriptIndex_, &stylesIndex_, &elementsIndex_}) index->forget();
}

void MainWindow::ContextualMenu1_Open() {
  for (const char* row : {kAddToStyles, kAddToFunctions, kAddToElements}) ContextualMenu1.AddRow(row);
}

void MainWindow::ContextualMenu1_Action(const std::string& item) {
  void (MainWindow::*add)(const std::string&) = nullptr;
  if (item == kAddToFunctions) add = &MainWindow::addFunction;
  if (item == kAddToStyles) add = &MainWindow::addStyle;
  if (item == kAddToElements) add = &MainWindow::addObject;
  if (add) {
    // Only one editor is shown at a time; the hidden one's selection is not the person's choice.
    if (Head.Visible()) (this->*add)(Head.SelText());
    if (Body.Visible()) (this->*add)(Body.SelText());
  }
  DataHasChanged = true;
}

}  // namespace tessary

// The insert commands of the Format, Content, Forms and Javascript menus and the editing buttons:
// each builds its markup from fixed pieces, the editor's selection and the person's answer, puts it
// in place of the selection (the caret then stands after it) and records the names it makes in the
// page parts lists. The edit itself marks the page changed and gives undo something to take back.
#include <optional>
#include <string>

#include "app/AskDialog.h"
#include "mainwindow/MainWindow.h"
#include "markup/FormDialogs.h"
#include "markup/SheetDesign.h"
#include "markup/StyleDialog.h"
#include "markup/TableDialog.h"
#include "platform/Strings.h"

namespace tessary {

using markup::ClosedAtEnd;

namespace {

const std::string Q = "\"";
const std::string CR = "\r";

// The prompt sheet's answer as typed; none unless the person pressed OK with something typed.
std::optional<std::string> askFor(const std::string& prompt) {
  AskDialog& ask = AskDialog::get();
  ClosedAtEnd closed(ask);
  ask.EditField1.SetVisible(true);
  ask.StaticText1.SetText(prompt);
  ask.ShowModal();
  if (!fw::textEquals(ask.ButtonPressed, "OK")) return std::nullopt;
  return ask.EditField1.Text();
}

// A form control's name: the answer without any of its spaces.
std::string spaceless(std::string answer) {
  std::erase(answer, ' ');
  return answer;
}

void wrapSelection(fw::TextArea& editor, const std::string& before, const std::string& after) {
  editor.SetSelText(before + editor.SelText() + after);
}

// The skeleton commands of the Javascript menu write into whichever editor is shown.
void intoShownEditor(MainWindow& main, const std::string& text) {
  if (main.Head.Visible()) main.Head.SetSelText(text);
  if (main.Body.Visible()) main.Body.SetSelText(text);
}


// A radio button or check box: named and valued without spaces, labelled as typed.
void insertChoice(MainWindow& main, const std::string& prompt, const std::string& type) {
  const std::optional<std::string> answer = askFor(prompt);
  if (!answer) return;
  const std::string name = spaceless(*answer);
  main.Body.SetSelText("<input type=" + Q + type + Q + " name=" + Q + name + Q + " value=" + Q + name + Q + ">" +
                       *answer);
  main.addObject(name);
}

}  // namespace

void MainWindow::bindMarkupHandlers() {
  FunctionButton.onAction = [this] { FunctionButton_Action(); };
  StyleButton.onAction = [this] { StyleButton_Action(); };
  LeftButton.onAction = [this] { LeftButton_Action(); };
  CenterButton.onAction = [this] { CenterButton_Action(); };
  RightButton.onAction = [this] { RightButton_Action(); };
  ParagraphTag.onAction = [this] { ParagraphTag_Action(); };
  BreakTag.onAction = [this] { BreakTag_Action(); };
}

// ---- The methods the buttons and menus share

void MainWindow::makeStyle() {
  StyleDialog& sheet = StyleDialog::get();
  ClosedAtEnd closed(sheet);
  sheet.ShowModal();
  if (!fw::textEquals(sheet.ButtonPressed, "OK")) return;
  Head.SetSelText(sheet.styleString);
  addStyle(sheet.styleID.Text());
}

void MainWindow::makeLayer() {
  const std::optional<std::string> name = askFor("Enter a name for this layer:");
  if (!name) return;
  Body.SetSelText("<div id=" + Q + *name + Q + ">" + CR + CR + "</div>");
  // A layer's id is styled like any other: it is listed among the styles.
  addStyle(*name);
}

void MainWindow::makeFunction() {
  const std::optional<std::string> name = askFor("Enter a name for this function:");
  if (!name) return;
  Head.SetSelText("function " + *name + "() {" + CR + CR + "}");
  addFunction(*name);
}

// ---- Format

bool MainWindow::_HTMLstyle_Action() {
  wrapSelection(Head, "<style type=" + Q + "text/css" + Q + ">" + CR, CR + "</style>");
  return false;
}

bool MainWindow::_HTMLstyleid_Action() {
  makeStyle();
  return false;
}

bool MainWindow::_HTMLParagraph_Action() {
  wrapSelection(Body, "<p>", "</p>");
  return false;
}

bool MainWindow::_HTMLBreak_Action() {
  Body.SetSelText("<br>");
  return false;
}

bool MainWindow::_HTMLRule_Action() {
  Body.SetSelText("<hr>");
  return false;
}

bool MainWindow::_HTMLTable_Action() {
  // The sheet inserts the table and closes itself; closed here too when it ended another way.
  TableDialog& sheet = TableDialog::get();
  ClosedAtEnd closed(sheet);
  sheet.ShowModal();
  return false;
}

bool MainWindow::_HTMLAnchor_Action() {
  const std::optional<std::string> answer = askFor("Enter a name for this anchor:");
  if (!answer) return false;
  // Selected text names the anchor and is its text; the answer is then not used.
  const std::string name = Body.SelText().empty() ? *answer : Body.SelText();
  Body.SetSelText("<a name=" + Q + name + Q + ">" + name + "</a>");
  return false;
}

bool MainWindow::_HTMLLink_Action() {
  const std::optional<std::string> url = askFor("Enter the URL for this link:");
  if (url) wrapSelection(Body, "<a href=" + Q + *url + Q + ">", "</a>");
  return false;
}

bool MainWindow::_HTMLComment_Action() {
  wrapSelection(Head.Visible() ? Head : Body, "<!--", "-->");
  return false;
}

// ---- Content

bool MainWindow::_ContentLayer_Action() {
  makeLayer();
  return false;
}

bool MainWindow::_ContentMap_Action() {
  const std::optional<std::string> name = askFor("Enter a name for this image map:");
  if (!name) return false;
  wrapSelection(Body, "<map name=" + Q + *name + Q + ">" + CR, CR + "</map>");
  addObject(*name);
  return false;
}

bool MainWindow::_ContentMapArea_Action() {
  const std::optional<std::string> function = askFor("Enter the function name for this area of the map:");
  if (!function) return false;
  Body.SetSelText("<area href=" + Q + "javascript:" + *function + "()" + Q + " coords=" + Q + "left,top,right,bottom" +
                  Q + " shape=" + Q + "rect" + Q + ">");
  addFunction(*function);
  return false;
}

// ---- Forms

bool MainWindow::_FormsForm_Action() {
  const std::optional<std::string> answer = askFor("Enter a name for this form:");
  if (!answer) return false;
  const std::string name = spaceless(*answer);
  Body.SetSelText("<form name=" + Q + name + Q + " method=" + Q + "post" + Q + " action=" + Q + "serverURL" + Q +
                  " enctype=" + Q + "multipart/form-data" + Q + " onSubmit=" + Q + "return submitClicked(this)" + Q +
                  ">" + CR + CR + "</form>");
  addObject(name);
  addFunction("submitClicked");
  return false;
}

bool MainWindow::_FormsField_Action() {
  FieldDialog& sheet = FieldDialog::get();
  ClosedAtEnd closed(sheet);
  sheet.ShowModal();
  if (!fw::textEquals(sheet.ButtonPressed, "OK")) return false;
  const std::string name = spaceless(sheet.fieldName.Text());
  Body.SetSelText("<input type=" + Q + "text" + Q + " name=" + Q + name + Q + " size=" + sheet.fieldSize.Text() + ">");
  addObject(name);
  return false;
}

bool MainWindow::_FormsTextArea_Action() {
  const std::optional<std::string> answer = askFor("Enter a name for this field:");
  if (!answer) return false;
  const std::string name = spaceless(*answer);
  Body.SetSelText("<textarea name=" + Q + name + Q + " rows=20 cols=80></textarea>");
  addObject(name);
  return false;
}

bool MainWindow::_FormsButton_Action() {
  ButtonDialog& sheet = ButtonDialog::get();
  ClosedAtEnd closed(sheet);
  sheet.ShowModal();
  if (!fw::textEquals(sheet.ButtonPressed, "OK")) return false;
  // The typed name is the button's caption; its name and handler lose the spaces.
  const std::string caption = sheet.buttonName.Text();
  const std::string name = spaceless(caption);
  if (sheet.ButtonRadio.Value()) {
    Body.SetSelText("<input type=" + Q + "button" + Q + " name=" + Q + name + Q + " value=" + Q + caption + Q +
                    " onClick=" + Q + name + "Clicked()" + Q + ">");
    addObject(name);
    addFunction(name + "Clicked");
  }
  if (sheet.SubmitRadio.Value()) {
    Body.SetSelText("<input type=" + Q + "submit" + Q + " value=" + Q + caption + Q + ">");
    addObject("submit");
  }
  return false;
}

bool MainWindow::_FormsRadio_Action() {
  insertChoice(*this, "Enter a name for this radio button:", "radio");
  return false;
}

bool MainWindow::_FormsCheckBox_Action() {
  insertChoice(*this, "Enter a name for this checkbox button:", "checkbox");
  return false;
}

bool MainWindow::_FormsSelector_Action() {
  const std::optional<std::string> answer = askFor("Enter a name for this popup selector:");
  if (!answer) return false;
  const std::string name = spaceless(*answer);
  Body.SetSelText("<select name=" + Q + name + Q + " onChange=" + Q + name + "Changed(this.value)" + Q + ">" + CR + CR +
                  "</select>" + CR);
  addObject(name);
  return false;
}

bool MainWindow::_FormsOption_Action() {
  const std::optional<std::string> answer = askFor("Enter a name for this popup option:");
  if (answer) Body.SetSelText("<option value= " + Q + spaceless(*answer) + Q + ">" + *answer);
  return false;
}

// ---- Javascript

bool MainWindow::_JavaScriptScript_Action() {
  // Each editor wraps its own selection; only the one shown is written.
  for (fw::TextArea* editor : {&Head, &Body})
    if (editor->Visible()) wrapSelection(*editor, "<script language=" + Q + "JavaScript" + Q + ">" + CR, CR + "</script>");
  return false;
}

bool MainWindow::_JavaScriptFunction_Action() {
  makeFunction();
  return false;
}

bool MainWindow::_JavaScriptIf_Action() {
  intoShownEditor(*this, "if ( == ) {" + CR + CR + "}");
  return false;
}

bool MainWindow::_JavaScriptElse_Action() {
  intoShownEditor(*this, " else {" + CR + CR + "}");
  return false;
}

bool MainWindow::_JavaScriptFor_Action() {
  intoShownEditor(*this, "for (i = 0; i<x.length; i++) {" + CR + CR + "}");
  return false;
}

bool MainWindow::_JavascriptWhile_Action() {
  intoShownEditor(*this, "while ( == ) {" + CR + CR + "}");
  return false;
}

// ---- The editing buttons

void MainWindow::FunctionButton_Action() { makeFunction(); }

void MainWindow::StyleButton_Action() {
  if (Head.Visible())
    makeStyle();
  else
    makeLayer();
}

void MainWindow::LeftButton_Action() { wrapSelection(Body, "<left>", "</left>"); }

void MainWindow::CenterButton_Action() { wrapSelection(Body, "<center>", "</center>"); }

void MainWindow::RightButton_Action() { wrapSelection(Body, "<right>", "</right>"); }

void MainWindow::ParagraphTag_Action() { Body.SetSelText("<p>"); }

void MainWindow::BreakTag_Action() { Body.SetSelText("<br>"); }

}  // namespace tessary

/*
 * Builds the "Table" sheet's controls and, on OK, turns its fields into HTML table markup for the
 * body editor. The constructor lays out each control and wires its handlers. PushButton1_Action
 * reads the two counts with count, checks them with countsProblem, and only then has tableMarkup
 * build the text, which replaces the body editor's selection before the sheet closes. When the
 * counts are refused, the sheet stays open with its fields as typed.
 */
#include "markup/TableDialog.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "app/HelpMessage.h"
#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "library/NameCheck.h"
#include "mainwindow/MainWindow.h"
#include "markup/SheetDesign.h"
#include "platform/Strings.h"

namespace tessary {

using namespace markup;

namespace {

// Every tag in the built markup ends with this carriage return, so each tag sits on a line of its
// own.
const std::string CR = "\r";

// " name=value" when the field holds something, else nothing.
std::string optional(const char* name, const fw::TextField& field) {
  // The typed text goes in as it stands, unquoted, and is not checked.
  return field.Text().empty() ? std::string() : std::string(" ") + name + "=" + field.Text();
}

// A count as typed: nothing typed is no rows or no cells, as the sheet always took it. Anything but
// digits (a sign, a point, a letter) is no count: guessing at it would build another table than
// the one the person meant.
std::optional<int> count(const std::string& text) {
  // An empty or all-blank field counts as 0. Any other text is left to wholeNumber, and an empty
  // result from it means no count.
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); })) return 0;
  return wholeNumber(text);
}

// Why these counts make no table this sheet builds; "" when they do. The upper limits keep the
// markup within what an editor holds without stalling; rows without cells count as rows.
std::string countsProblem(const std::optional<int>& columns, const std::optional<int>& rows) {
  // Columns are checked first, then rows, then their product. For example, 100 columns by 101 rows
  // passes the first two checks, but 10,100 cells fails the third.
  if (!columns || *columns > TableDialog::kMaxColumns)
    return "The number of columns must be a whole number from 0 to " + fw::Str(TableDialog::kMaxColumns) + ".";
  // Rows alone may reach kMaxCells, because with 0 columns each row is an empty "<tr>" pair.
  if (!rows || *rows > TableDialog::kMaxCells) return "The number of rows must be a whole number from 0 to 10,000.";
  // The product is taken in long long before it is compared or shown.
  if (static_cast<long long>(*columns) * *rows > TableDialog::kMaxCells)
    return "A table can have at most 10,000 cells (rows times columns); " + fw::Str(*rows) + " rows of " +
           fw::Str(*columns) + " columns are " + fw::Str(static_cast<long long>(*columns) * *rows) + ".";
  return {};
}

}  // namespace

TableDialog::TableDialog() {
  Kind = fw::WindowKind::Sheet;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(300, 338);
  setDesignTitle("Table");

  designField(tblWidth, 200, 14, 80, 22);
  designField(tblHeight, 200, 48, 80, 22);
  designPopup(tAlign, 200, 82, 80, {"center", "left", "right"});
  designField(CellSpace, 101, 114, 30, 22, "", 13);
  designField(CellPad, 239, 114, 30, 22);
  designField(colCount, 20, 164, 30, 22);
  designField(rowCount, 20, 216, 30, 22);
  designField(rHeight, 200, 214, 80, 22);
  designLabel(StaticText1, 138, 15, 50, 20, "Width:", fw::Align::Right);
  designLabel(StaticText2, 138, 49, 50, 20, "Height:", fw::Align::Right);
  designLabel(StaticText3, 112, 216, 76, 20, "Height:", fw::Align::Right);
  designLabel(StaticText4, 53, 250, 120, 20, "Vertical Alignment:", fw::Align::Right);
  designLabel(StaticText5, 88, 81, 100, 20, "Alignment:", fw::Align::Right, 13);
  designLabel(StaticText6, 112, 166, 76, 20, "Alignment:", fw::Align::Right);
  designLabel(StaticText7, 64, 15, 40, 20, "Table:", fw::Align::Right);
  designLabel(StaticText8, 59, 215, 40, 20, "rows");
  designLabel(StaticText9, 59, 166, 40, 20, "cols");
  designLabel(StaticText10, 20, 115, 69, 20, "Cell Space:");
  designLabel(StaticText11, 143, 115, 84, 20, "Cell Padding:", fw::Align::Left, 13);
  designSeparator(Separator1, 20, 148, 260, 4);
  designSeparator(Separator2, 20, 198, 260, 4);
  designSeparator(Separator3, 20, 282, 260, 4);
  designButton(PushButton1, 211, 298, 69, 20, "OK");
  PushButton1.Default = true;
  designButton(PushButton2, 130, 298, 69, 20, "Cancel");
  PushButton2.Cancel = true;
  designPopup(cAlign, 200, 166, 80, {"center", "left", "right"});
  designPopup(vAlign, 185, 250, 95, {"top", "middle", "bottom"});
  Canvas1.setBounds(20, 14, 32, 32);
  Canvas1.SetBackdrop(Tessary32());

  // Every text field except CellSpace gets the default font when it opens.
  for (fw::TextField* field : {&tblWidth, &tblHeight, &CellPad, &colCount, &rowCount, &rHeight})
    field->onOpen = [this, field] { dialogFont_Open(*field); };
  PushButton1.onAction = [this] { PushButton1_Action(); };
  PushButton2.onAction = [this] { PushButton2_Action(); };
  Canvas1.onOpen = [this] { Canvas1_Open(); };
}

void TableDialog::dialogFont_Open(fw::TextField& field) { field.SetTextFont(App().setDefaultFont()); }

void TableDialog::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

// The attribute text is the same for each row and each cell, so it is built once and repeated. For
// example, 3 columns gives each cell width=33%.
std::string TableDialog::tableMarkup(int columns, int rows) const {
  std::string s = "<table" + optional("width", tblWidth) + optional("height", tblHeight) +
                  optional("cellspacing", CellSpace) + optional("cellpadding", CellPad) + " align=" + tAlign.Text() +
                  ">" + CR;
  // Every cell gets the same share of the width, a whole percent.
  const std::string cell =
      columns > 0 ? "<td width=" + fw::Format(1.0 / columns * 100, "xx0") + "% align=" + cAlign.Text() + "></td>" + CR
                  : std::string();
  const std::string rowTag = "<tr" + optional("height", rHeight) + " valign=" + vAlign.Text() + ">" + CR;
  for (int r = 1; r <= rows; ++r) {
    s += rowTag;
    for (int c = 1; c <= columns; ++c) s += cell;
    s += "</tr>" + CR;
    // Gives the platform a turn after each row, since a table may have up to 10,000 rows.
    fw::driver().yield();
  }
  return s + "</table>" + CR;
}

void TableDialog::PushButton1_Action() {
  // An empty optional here means the text was no count; countsProblem refuses it before either
  // value is read.
  const std::optional<int> columns = count(colCount.Text()), rows = count(rowCount.Text());
  if (const std::string why = countsProblem(columns, rows); !why.empty()) {
    showRefusal("This table cannot be made.", why);
    return;
  }
  // The markup replaces the body editor's selection, or goes in at the caret.
  MainWindow::get().Body.SetSelText(tableMarkup(*columns, *rows));
  // Reached only when the counts pass, so a refusal leaves the sheet open.
  Close();
}

void TableDialog::PushButton2_Action() { Close(); }

}  // namespace tessary

#pragma once
// The "Table" sheet: the table's size, spacing, padding and alignment, the numbers of columns and
// rows and the rows' height. OK builds the whole table into the body editor and closes the sheet;
// Cancel only closes it. Column and row counts beyond what a page can hold are refused, the sheet
// staying open with what was typed.
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary {

class TableDialog : public fw::Window {
public:
  TableDialog();
  static TableDialog& get() { return fw::accessor<TableDialog>(); }

  // The limits: a page of 10,000 empty cells is already some 350 KB of markup.
  static constexpr int kMaxColumns = 100;
  static constexpr int kMaxCells = 10000;

  fw::TextField tblWidth{this, "tblWidth"};
  fw::TextField tblHeight{this, "tblHeight"};
  fw::PopupMenu tAlign{this, "tAlign"};
  fw::TextField CellSpace{this, "CellSpace"};
  fw::TextField CellPad{this, "CellPad"};
  fw::TextField colCount{this, "colCount"};
  fw::TextField rowCount{this, "rowCount"};
  fw::TextField rHeight{this, "rHeight"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::StaticText StaticText2{this, "StaticText2"};
  fw::StaticText StaticText3{this, "StaticText3"};
  fw::StaticText StaticText4{this, "StaticText4"};
  fw::StaticText StaticText5{this, "StaticText5"};
  fw::StaticText StaticText6{this, "StaticText6"};
  fw::StaticText StaticText7{this, "StaticText7"};
  fw::StaticText StaticText8{this, "StaticText8"};
  fw::StaticText StaticText9{this, "StaticText9"};
  fw::StaticText StaticText10{this, "StaticText10"};
  fw::StaticText StaticText11{this, "StaticText11"};
  fw::Separator Separator1{this, "Separator1"};
  fw::Separator Separator2{this, "Separator2"};
  fw::Separator Separator3{this, "Separator3"};
  fw::PushButton PushButton1{this, "PushButton1"};
  fw::PushButton PushButton2{this, "PushButton2"};
  fw::PopupMenu cAlign{this, "cAlign"};
  fw::PopupMenu vAlign{this, "vAlign"};
  fw::Canvas Canvas1{this, "Canvas1"};

  void PushButton1_Action();
  void PushButton2_Action();
  void Canvas1_Open();

  // The table's markup for these values; nothing is checked here.
  std::string tableMarkup(int columns, int rows) const;

private:
  void dialogFont_Open(fw::TextField& field);
};

}  // namespace tessary

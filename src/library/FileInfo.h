#pragma once
// The Get Info sheet: one library record, its project and remarks editable. Its main button either
// writes the record back ("Update") or opens the record's file ("Open"); either button closes it.
#include <cstdint>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Window.h"

namespace tessary {

class FileInfo : public fw::Window {
public:
  FileInfo();
  static FileInfo& get() { return fw::accessor<FileInfo>(); }

  // The record the sheet shows, when it shows one of LibraryItems (see MainWindow::recordTag): Update
  // writes that very record, even when another record holds the same Location. 0 for a file that is
  // no record yet: Update then takes the first record of that Location, or makes one.
  int64_t recordTag = 0;

  fw::Canvas Canvas1{this, "Canvas1"};
  fw::StaticText StaticText2{this, "StaticText2"};
  fw::TextField aProject{this, "aProject"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::StaticText theFile{this, "theFile"};
  fw::Separator Separator1{this, "Separator1"};
  fw::StaticText StaticText4{this, "StaticText4"};
  fw::StaticText StaticText3{this, "StaticText3"};
  fw::StaticText theType{this, "theType"};
  fw::StaticText thePath{this, "thePath"};
  fw::Separator Separator2{this, "Separator2"};
  fw::StaticText StaticText5{this, "StaticText5"};
  fw::TextField aRemark{this, "aRemark"};
  fw::PushButton CancelBtn{this, "CancelBtn"};
  fw::PushButton UpdateBtn{this, "UpdateBtn"};

  void aProject_Open();
  void aRemark_Open();
  void UpdateBtn_Action();
  void Canvas1_Open();
  void CancelBtn_Action();
  void formHasChanged();

private:
  // Writes the sheet's record into the library; false, after telling why, when it cannot be kept.
  bool updateLibrary();
};

}  // namespace tessary

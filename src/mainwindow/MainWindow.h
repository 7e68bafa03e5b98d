#pragma once
// The main window: the project list on the left, and one rectangle on the right that shows either a
// library record list or one of the open page's two editors. Its controls and properties are the
// program's shared state: the library lives in its lists, the open page in its editors.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Encoding.h"
#include "platform/FolderItem.h"
#include "platform/ListBox.h"
#include "platform/TextArea.h"
#include "platform/Window.h"

namespace tessary {

class MainWindow : public fw::Window {
public:
  MainWindow();
  static MainWindow& get() { return fw::accessor<MainWindow>(); }

  // ---- Properties
  bool DataHasChanged = false;        // the open page has unsaved edits
  fw::Ref<fw::FolderItem> currentFile;  // nil for a new page or when no page is open
  std::string theString;              // the find text
  // Page parts lists: entry 0 never holds a name.
  std::vector<std::string> javascript{""};
  std::vector<std::string> styles{""};
  std::vector<std::string> elements{""};
  bool libraryHasChanged = false;     // the close writes the library file while set
  std::string theFocus;               // focus name of the list or editor that last had the focus
  std::string windowSettings;         // width, TAB, height; "" while no size is known
  // Set when the library file is read; null before.
  const fw::TextEncoding* openTextEncoding = nullptr;
  const fw::TextEncoding* saveTextEncoding = nullptr;
  std::string replaceString;          // the replace text

  // ---- Controls, in creation order. The four controls of the right-hand rectangle are nested in
  // the design (Body in Head, LibraryItems in Body, ProjectList in LibraryItems); their open steps
  // put each straight on the window, so that showing or moving one never touches another.
  fw::ListBox Library{this, "Library"};
  fw::ListBox Pages{this, "Pages"};
  fw::ListBox Images{this, "Images"};
  fw::TextArea Head{this, "Head"};
  fw::TextArea Body{this, "Body"};
  fw::ListBox LibraryItems{this, "LibraryItems"};
  fw::ListBox ProjectList{this, "ProjectList"};
  fw::ContextualMenu ContextualMenu1{this, "ContextualMenu1"};
  fw::Canvas Canvas1{this, "Canvas1"};
  fw::RadioButton HeadButton{this, "HeadButton"};
  fw::RadioButton BodyButton{this, "BodyButton"};
  fw::PushButton PushButton1{this, "PushButton1"};
  fw::PushButton FunctionButton{this, "FunctionButton"};
  fw::PushButton StyleButton{this, "StyleButton"};
  fw::PushButton LeftButton{this, "LeftButton"};
  fw::PushButton CenterButton{this, "CenterButton"};
  fw::PushButton RightButton{this, "RightButton"};
  fw::PushButton ParagraphTag{this, "ParagraphTag"};
  fw::PushButton BreakTag{this, "BreakTag"};
  fw::BevelButton BevelButton1{this, "BevelButton1"};
  fw::Canvas Canvas2{this, "Canvas2"};
  fw::Separator Separator1{this, "Separator1"};
  fw::TextField Filename{this, "Filename"};
  fw::StaticText StaticText1{this, "StaticText1"};

  // ---- Window events
  void Event_Open() override;
  void Event_Resized() override;
  bool Event_CancelClose(bool appQuitting) override;
  void Event_EnableMenuItems() override;
  void AddMenuHandlers() override;

  // ---- The window's own
  // Width, TAB, height, in decimal.
  std::string changeWindowSettings() const;
  void setBrowserViews();
  void setEditorViews();
  void PushButton1_Action();
  void BevelButton1_Open();
  void BevelButton1_Action();
  void Filename_Open();

  // ---- The library file
  void openLibrary();
  // Writes the library file; false, with the reason in `why`, when it could not. The file on disk
  // is then as it was, and libraryHasChanged stays set.
  bool saveLibrary(std::string* why = nullptr);

  // ---- Neighbours: what opening, showing the library and closing need of the page documents, the
  // site library and the drawer (Neighbours.cpp).
  void makeCurrentFileNil();
  void saveFile();
  std::string encodeSysDefault(const std::string& text) const;
  void displayHead();
  void displayBody();
  void colorCode(const std::string& editorName);
  void displayLibraryList();
  void Library_Change();
  bool Library_DragReorderRows(int newPosition, int parentRow);
  void Library_GotFocus();
  void Pages_GotFocus();
  void Images_GotFocus();
  void LibraryItems_GotFocus();
  void ProjectList_GotFocus();
  void Head_GotFocus();
  void Body_GotFocus();
  void HeadButton_Action();
  void BodyButton_Action();
  void Canvas1_Open();
  void Canvas2_Open();
  void Pages_Open();
  void Images_Open();
  void Head_Open();
  void Body_Open();
  void LibraryItems_Open();
  void ProjectList_Open();

  // ---- Menu handlers, bound by item name; each returns false.
  bool _HTMLstyle_Action();
  bool _HTMLstyleid_Action();
  bool _HTMLParagraph_Action();
  bool _HTMLBreak_Action();
  bool _HTMLRule_Action();
  bool _HTMLAnchor_Action();
  bool _HTMLLink_Action();
  bool _ContentLayer_Action();
  bool _ContentImage_Action();
  bool _FormsForm_Action();
  bool _FormsField_Action();
  bool _FormsTextArea_Action();
  bool _FormsButton_Action();
  bool _FormsRadio_Action();
  bool _FormsCheckBox_Action();
  bool _FileSave_Action();
  bool _FileSaveAs_Action();
  bool _FormsSelector_Action();
  bool _FormsOption_Action();
  bool _JavaScriptScript_Action();
  bool _JavaScriptFunction_Action();
  bool _JavaScriptIf_Action();
  bool _JavaScriptElse_Action();
  bool _JavaScriptFor_Action();
  bool _HTMLComment_Action();
  bool _ContentMap_Action();
  bool _ContentMapArea_Action();
  bool _ContentMovie_Action();
  bool _EditFind_Action();
  bool _EditFindAgain_Action();
  bool _EditSelectAll_Action();
  bool _EditClear_Action();
  bool _EditUndo_Action();
  bool _FileClose_Action();
  bool _FileGetInfo_Action();
  bool _EditShowBrowser_Action();
  bool _WindowPreviewwithBrowser_Action();
  bool _HTMLTable_Action();
  bool _FileUpload_Action();
  bool _JavascriptWhile_Action();
  bool _EditPreferences_Action();

private:
  // The prompt after the library file could not be written: true closes anyway.
  bool closeWithoutLibrary(const std::string& why);

  // The one-level undo snapshot of the editors.
  std::string theText;
  int32_t undoSelLoc = 0;
  bool unDoable = false;

  // Why the library file that is there could not be read at open; "" when it was read or absent.
  // Such a file is never replaced without asking: it may hold a library this window never saw.
  std::string libraryUnreadable_;
};

}  // namespace tessary

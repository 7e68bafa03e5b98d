#pragma once
// The main window: the project list on the left, and one rectangle on the right that shows either a
// library record list or one of the open page's two editors. Its controls and properties are the
// program's shared state: the library lives in its lists, the open page in its editors.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "page/NameIndex.h"
#include "page/PageFile.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/DragItem.h"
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
  // currentFile as it was when the page was opened or last saved: a save over a file that
  // something else changed since asks first.
  std::optional<fw::FolderItem::Stamp> currentFileStamp;
  std::string theString;              // the find text
  // Page parts lists: entry 0 never holds a name.
  std::vector<std::string> javascript{""};
  std::vector<std::string> styles{""};
  std::vector<std::string> elements{""};
  // How the open page's file is laid out (its line ends, what stands between head and body), so
  // that saving writes it the same way; a new page's by default.
  PageLayout pageLayout;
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

  // ---- The page documents (src/page/)
  // Saving: writes the open page, asking for a file when it has none. A page that could not be
  // written is told about and stays unsaved; currentFile then still names the file it had. True
  // when the page was written.
  bool saveFile();
  // The text in saveTextEncoding; throws when that encoding cannot hold one of its characters.
  std::string encodeSysDefault(const std::string& text) const;
  // Forgets the open page: no file, no page parts, no unsaved edits. The editors keep their texts.
  void makeCurrentFileNil();
  // Opens the saved page in the web browser, or says why it could not.
  void showInBrowser(fw::Ref<fw::FolderItem> page);
  // The views.
  void displayHead();
  void displayBody();
  void HeadButton_Action();
  void BodyButton_Action();
  // Colour coding of "Head" or "Body"; any other name does nothing.
  void colorCode(const std::string& editorName);
  void Canvas2_Open();
  bool Canvas2_MouseDown(int x, int y);
  void Canvas2_MouseUp(int x, int y);
  // The page parts lists and the editors' contextual menu. A name already listed (letter case
  // ignored) or empty adds nothing; a name the page file could not read back is refused with a notice.
  void addFunction(const std::string& name);
  void addStyle(const std::string& name);
  void addObject(const std::string& name);
  // The names lists were replaced, cut or rebuilt: the add operations read them afresh.
  void namesReplaced();
  void ContextualMenu1_Open();
  void ContextualMenu1_Action(const std::string& item);
  // Find and replace, with the find window's fields.
  void findString();
  void findStringAgain();
  // Preview: the button and Window > Review In Web Browser.
  void Canvas1_Open();
  bool Canvas1_MouseDown(int x, int y);
  void Canvas1_MouseUp(int x, int y);
  // The editors.
  void Head_Open();
  void Body_Open();
  void Head_GotFocus();
  void Body_GotFocus();
  bool Head_MouseDown(int x, int y);
  bool Body_MouseDown(int x, int y);
  void Head_TextChange();
  void Body_TextChange();
  void Head_SelChange();
  void Body_SelChange();
  void Head_MouseEnter();
  void Body_MouseEnter();

  // ---- The site library (src/library/)
  // Binds the handlers of the project list, the record lists and the browser panes by their names.
  void bindLibraryHandlers();
  // Project selection and the library view.
  void displayLibraryList();
  void Library_Open();
  void Library_Change();
  bool Library_DragReorderRows(int newPosition, int parentRow);
  void Library_GotFocus();
  // The selected project's name; "" while the whole library (or nothing) is selected.
  std::string selectedProject() const;
  // The record lists.
  void LibraryItems_Open();
  void ProjectList_Open();
  void LibraryItems_GotFocus();
  void ProjectList_GotFocus();
  void LibraryItems_LostFocus();
  void ProjectList_LostFocus();
  bool LibraryItems_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
  bool ProjectList_CellTextPaint(fw::Graphics& g, int row, int column, int x, int y);
  bool LibraryItems_CellBackgroundPaint(fw::Graphics& g, int row, int column);
  bool ProjectList_CellBackgroundPaint(fw::Graphics& g, int row, int column);
  void LibraryItems_CellAction(int row, int column);
  void ProjectList_CellAction(int row, int column);
  void LibraryItems_DoubleClick();
  void ProjectList_DoubleClick();
  void ProjectList_Change();
  void ProjectList_DropObject(fw::DragItem& obj, int action);
  // The LibraryItems row of the record that ProjectList's row stands for; -1 once it is gone.
  int recordOfProjectRow(int projectRow) const;
  // The ProjectList row that stands for the record of that LibraryItems row; -1 when none does.
  int projectRowOfRecord(int recordRow);
  // Shows the record of that LibraryItems row as the last row of ProjectList, standing for that
  // record and no other of the same file.
  void listInProjectList(int recordRow);
  // Adding files and projects.
  // The project prompt for adding the item called `itemName`, its answer field preset: asks again
  // after a name no project can have, until the answer can be used; nothing when cancelled.
  std::optional<std::string> askForProject(const std::string& itemName, const std::string& preset);
  // Selects the first row of that name from row 0, "Library" being the whole library; a name no
  // row has is added as the last project first.
  void selectProjectNamed(const std::string& name);
  void addProject(fw::Ref<fw::FolderItem> folder);
  void addToLibrary(fw::Ref<fw::FolderItem> item);
  // False when the file cannot become a record: its path holds a TAB or a line end.
  bool addFile(fw::Ref<fw::FolderItem> file);
  std::string filetypeFromDotExtension(const std::string& name) const;
  // Clearing records and projects.
  void clearRecord(fw::ListBox& list);
  void clearProject();
  // The browser panes.
  void Pages_Open();
  void Images_Open();
  void Pages_GotFocus();
  void Images_GotFocus();
  void Pages_LostFocus();
  void Images_LostFocus();
  void Pages_Change();
  void Images_Change();
  void Pages_DoubleClick();
  void Images_DoubleClick();
  // Get Info.
  void getInfo();
  // A record's identity while the window lives: its LibraryItems row's tag, given on first use.
  int64_t recordTag(int row);
  // The LibraryItems row holding the record of that tag; -1 once the record is gone.
  int rowOfRecord(int64_t tag) const;

  // ---- Markup insertion (src/markup/)
  // Binds the editing buttons' handlers.
  void bindMarkupHandlers();
  // The style sheet's rule into the head; a layer (a div named by the person) into the body; a
  // function skeleton into the head. Each records the name it makes in the page parts lists.
  void makeStyle();
  void makeLayer();
  void makeFunction();
  // Embeds a movie at the body's selection, offering to move it beside the page and recording it.
  void makeMovie(fw::Ref<fw::FolderItem> file);
  // What pictures and movies share on their way into the page: offers to move the file into the
  // page's folder (while a project is selected and the file lies in another folder), then records it
  // under the project, asking for one under "Library", unless its location is recorded already.
  // `kind` ("image", "movie") is the word the questions use. False when the move failed: the person
  // was told why and nothing changed, so the caller inserts nothing.
  bool moveAndRecord(fw::Ref<fw::FolderItem> file, const std::string& kind);
  // The editing buttons under the editors.
  void FunctionButton_Action();
  void StyleButton_Action();
  void LeftButton_Action();
  void CenterButton_Action();
  void RightButton_Action();
  void ParagraphTag_Action();
  void BreakTag_Action();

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

  // What addFunction, addStyle and addObject know of their lists.
  NameIndex javascriptIndex_, stylesIndex_, elementsIndex_;

  // The one-level undo snapshot of the editors, and the editor it was taken from: undo restores it
  // only into that editor, so that it never puts one editor's text into the other. Taken at every
  // click and return of focus, so it copies no page: it records what the edits since changed.
  fw::TextArea::Snapshot theText;
  int32_t undoSelLoc = 0;
  bool unDoable = false;
  std::string undoEditor_;
  void resetUndo();
  void editorGotFocus(fw::TextArea& editor, const char* focusName);
  bool editorMouseDown(fw::TextArea& editor, const char* focusName);
  void editorSelChange(fw::TextArea& editor);
  void undoInto(fw::TextArea& editor, const char* focusName);
  // An edit is pending and the snapshot is of the editor that Undo restores, the one theFocus names.
  bool canUndo() const;

  // Writes the open page into `file`, then makes it the page's file; false, after telling why, when
  // it could not be written (the file on disk is then as it was) or the person chose not to.
  bool savePageTo(const fw::Ref<fw::FolderItem>& file);

  // The site library's own state: the last tag given to a record or project row, the Library row
  // whose records the lists show, and whether Library_Change is putting that row back.
  int64_t lastTag_ = 0;
  int64_t shownProjectTag_ = 0;
  bool restoringProject_ = false;
  int64_t tagRow(fw::ListBox& list, int row);
  static int rowWithTag(const fw::ListBox& list, int64_t tag);
  void paneChange(fw::ListBox& pane);
  void paneDoubleClick(fw::ListBox& pane);

  // Why the library file that is there could not be read at open; "" when it was read or absent.
  // Such a file is never replaced without asking: it may hold a library this window never saw.
  std::string libraryUnreadable_;
};

}  // namespace tessary

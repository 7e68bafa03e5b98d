// The File menu's commands that work with no page open: New, Open..., New Project... and Add to
// Library....
#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "page/PageRules.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

// The file at the selected record's Location, when the list named by the focus has one selected.
fw::Ref<fw::FolderItem> selectedRecordFile(const MainWindow& main, const char* focusName, const fw::ListBox& list) {
  if (main.theFocus != focusName || list.ListIndex() < 0) return nullptr;
  // An empty or relative Location names no file.
  return records::fileAt(list.Cell(list.ListIndex(), records::kLocation));
}

// The new project's name, asked until it is one a project can have; nothing when cancelled.
std::optional<std::string> askNewProjectName() {
  std::string preset;
  for (;;) {
    AskDialog& ask = AskDialog::get();
    ask.StaticText1.SetText("Enter a name for the new project:");
    ask.DontSaveButton.SetVisible(false);
    if (!preset.empty()) ask.EditField1.SetText(preset);
    ask.ShowModal();
    const bool ok = ask.ButtonPressed == "OK";
    std::string name = ask.EditField1.Text();
    // Closed before going on: the library view may ask about unsaved edits in this same sheet.
    ask.Close();
    if (!ok) return std::nullopt;
    const std::string why = newProjectNameProblem(name, ProjectNameUse::Adds);
    if (why.empty()) return name;
    showRefusal("This project name cannot be used.", why);
    preset = name;
  }
}

}  // namespace

bool TessaryApplication::_FileNew_Action() {
  if (checkToSaveDocument()) return false;
  MainWindow& main = MainWindow::get();
  main.Head.SetText(kNewPageHead);
  main.Body.SetText(kNewPageBody);
  main.HeadButton.SetValue(true);
  // After the templates, whose filling counts as an edit: a new page starts with none.
  main.makeCurrentFileNil();
  main.StaticText1.SetText("File:");
  main.Filename.SetText("untitled");
  main.displayHead();
  return false;
}

bool TessaryApplication::_FileOpen_Action() {
  MainWindow& main = MainWindow::get();
  // The list that last had the focus, even when it is no longer shown.
  fw::Ref<fw::FolderItem> file = selectedRecordFile(main, "LibraryItems", main.LibraryItems);
  if (file.isNil()) file = selectedRecordFile(main, "ProjectList", main.ProjectList);
  if (file.isNil() || !file->Exists()) file = fw::driver().openFileDialog("text/html;text/php;text/css;text/js");
  // openFile asks about unsaved edits itself, before a page replaces the open one.
  if (!file.isNil()) openFile(file);
  return false;
}

bool TessaryApplication::_FileNewProject_Action() {
  const std::optional<std::string> name = askNewProjectName();
  if (!name) return false;
  fw::Ref<fw::FolderItem> parent =
      fw::driver().selectFolderDialog("Create a folder for the project \"" + shownOnOneLine(*name) + "\"?", "Choose");
  if (parent.isNil()) return false;
  // A child of the chosen folder, by name; one that is there already is the project's folder.
  fw::Ref<fw::FolderItem> folder = parent->Child(*name);
  if (folder.isNil() || !folder->CreateAsFolder()) {
    showRefusal("The project “" + shownOnOneLine(*name) + "” was not added.",
                folder.isNil() ? "Its folder cannot be named “" + shownOnOneLine(*name) + "”." : folder->LastError());
    return false;
  }
  MainWindow& main = MainWindow::get();
  main.displayLibraryList();
  // A project of that name already listed is selected, not listed twice: clearing one of two rows
  // of one name would clear the records of both.
  main.selectProjectNamed(*name);
  main.libraryHasChanged = true;
  return false;
}

bool TessaryApplication::_FileAddtoLibrary_Action() {
  fw::Ref<fw::FolderItem> folder = fw::driver().selectFolderDialog("", "");
  if (folder.isNil() || checkToSaveDocument()) return false;
  MainWindow& main = MainWindow::get();
  main.addProject(folder);
  // Also after a cancelled prompt: the files go to the row selected before.
  main.addToLibrary(folder);
  if (main.Library.ListIndex() > 0) {
    main.ProjectList.SetVisible(true);
    main.LibraryItems.SetVisible(false);
  }
  return false;
}

}  // namespace tessary

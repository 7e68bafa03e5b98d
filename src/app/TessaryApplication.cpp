#include "app/TessaryApplication.h"

#include "app/AboutBox.h"
#include "app/AskDialog.h"
#include "app/TessaryMenuBar.h"
#include "library/NameCheck.h"
#include "mainwindow/MainWindow.h"
#include "page/PageFile.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace tessary {

TessaryApplication& App() {
  auto* app = dynamic_cast<TessaryApplication*>(fw::Application::current());
  if (!app) throw fw::NilObjectException("no application");
  return *app;
}

bool TessaryApplication::Event_UnhandledException(const fw::FrameworkException& error) {
  fw::MsgBox("Tessary was unable to complete a task.\r" + std::to_string(error.Number) + ":" + error.Message +
             "\rPlease press OK to continue.");
  return true;
}

void TessaryApplication::Event_EnableMenuItems() {
  // Only what works with no window open; the front window enables the rest.
  for (const char* name : {"AppleAbout", "FileNew", "FileOpen", "WindowTessary", "HelpTessaryHelp"})
    menuItem(name).Enabled = true;
}

void TessaryApplication::Event_Open() {
  // The main window's own open step comes after this one and replaces these defaults with the
  // library file's settings.
  df = "Helvetica";
  browserFont = "Helvetica";
  editorFont = "Helvetica";
  browserFontSize = 13;
  editorFontSize = 13;
  // Neither tested nor made here: a missing folder just lists no clips.
  clipFolder = fw::GetFolderItem("Tessary Clips");
  MainWindow::get().Show();
}

void TessaryApplication::AddMenuHandlers() {
  AddMenuHandler("AppleAbout", [this] { return _AppleAbout_Action(); });
  AddMenuHandler("FileNew", [this] { return _FileNew_Action(); });
  AddMenuHandler("FileOpen", [this] { return _FileOpen_Action(); });
  AddMenuHandler("FileAddtoLibrary", [this] { return _FileAddtoLibrary_Action(); });
  AddMenuHandler("HelpTessaryHelp", [this] { return _HelpTessaryHelp_Action(); });
  AddMenuHandler("FileNewProject", [this] { return _FileNewProject_Action(); });
  AddMenuHandler("WindowTessary", [this] { return _WindowTessary_Action(); });
  AddMenuHandler("WindowParts", [this] { return _WindowParts_Action(); });
}

bool TessaryApplication::_AppleAbout_Action() {
  AboutBox::get().Show();
  return false;
}

bool TessaryApplication::_HelpTessaryHelp_Action() {
  // A missing guide is no error: the command quietly does nothing.
  fw::Ref<fw::FolderItem> guide = fw::GetFolderItem("Tessary Guide.pdf");
  if (guide->Exists()) guide->Launch(true);
  return false;
}

bool TessaryApplication::_WindowTessary_Action() {
  // Builds a fresh main window when it was closed; that one reads the library again.
  MainWindow& main = MainWindow::get();
  if (!main.Visible()) main.Show();
  return false;
}

bool TessaryApplication::_WindowParts_Action() {
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.SetVisible(!drawer.Visible());
  menuItem("WindowParts").Checked = drawer.Visible();
  return false;
}

std::string TessaryApplication::setDefaultFont() const {
  long version = 0;
  // Binary-coded decimal: every Mac OS X version is 0x1000 or more, so 0x0A00 is the line.
  if (fw::driver().systemVersion(version) && version < 0x0A00) return df;
  return "System";
}

// Page documents: the commands below are filled in with page opening, saving and the library. Until
// then there is never a page, so there is nothing to open or create; only the unsaved-changes check
// is in place, for the main window's close.

void TessaryApplication::Event_OpenDocument(fw::Ref<fw::FolderItem> item) {}

bool TessaryApplication::_FileNew_Action() { return false; }

bool TessaryApplication::_FileOpen_Action() { return false; }

// The least of Add to Library that the library needs until the page documents bring the command.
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

bool TessaryApplication::_FileNewProject_Action() { return false; }

// The least of opening that the library needs until the page documents bring it: images and
// movies go to the desktop's own application, a page into the editors under its project.
void TessaryApplication::openFile(fw::Ref<fw::FolderItem> file) {
  if (file.isNil()) throw fw::NilObjectException("openFile: no file");
  const std::string type = file->Type();
  for (const char* shown : {"image/jpeg", "image/gif", "image/png", "video/quicktime"})
    if (fw::textEquals(type, shown)) {
      file->Launch(true);
      return;
    }
  if (!file->Exists()) {
    file = fw::driver().openFileDialog("text/html;text/php;text/css;text/js");
    if (file.isNil()) return;
  }
  // Asked before anything changes: a page of the project already selected switches no row, so the
  // project selection would not ask, and a Cancel there would not stop the opening.
  if (checkToSaveDocument()) return;

  MainWindow& main = MainWindow::get();
  passDisplay = true;
  main.SetMouseCursor(fw::Cursor::Watch);
  struct End {
    TessaryApplication& app;
    MainWindow& main;
    ~End() {
      app.passDisplay = false;
      app.theFile = nullptr;
      main.SetMouseCursor(fw::Cursor::Default);
    }
  } end{*this, main};
  theFile = file;

  const std::string path = file->AbsolutePath();
  int record = -1;
  for (int r = 0; r < main.LibraryItems.ListCount() && record == -1; ++r)
    if (main.LibraryItems.Cell(r, 3) == path) record = r;
  if (record >= 0) {
    // A project with no row of its own: the whole library.
    int row = 0;
    for (int r = 0; r < main.Library.ListCount(); ++r)
      if (fw::textEquals(main.Library.List(r), main.LibraryItems.Cell(record, 1))) {
        row = r;
        break;
      }
    main.Library.SetListIndex(row);
  } else if (const std::string why = recordPathProblem(path); !why.empty()) {
    showRefusal("“" + shownOnOneLine(file->Name()) + "” is opened without being added to the library.", why);
    main.Library.SetListIndex(0);
  } else if (std::optional<std::string> project = main.askForProject(file->Name(), "")) {
    main.selectProjectNamed(*project);
    const std::vector<std::string> cells{file->Name(), *project, type, path, ""};
    main.LibraryItems.AddRow(cells);
    if (!main.selectedProject().empty()) main.ProjectList.AddRow(cells);
    main.libraryHasChanged = true;
  } else {
    main.Library.SetListIndex(0);
  }

  main.Head.SetText("");
  main.Body.SetText("");
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.Tags.DeleteAllRows();
  for (fw::ListBox* list : {&drawer.Images, &drawer.Clips, &drawer.Tags}) list->SetListIndex(-1);
  drawer.PartsSelect.SetListIndex(0);
  main.StaticText1.SetText("File:");
  main.Filename.SetText(file->Name());
  main.currentFile = file;
  fw::Ref<fw::TextInputStream> in = file->OpenAsTextFile();
  if (in.isNil()) throw fw::IOException("“" + file->Name() + "” cannot be read.");
  in->Encoding = main.openTextEncoding;
  const PageParts page = splitPage(in->ReadAll(), isHeadOnlyName(file->Name()));
  in->Close();
  main.Head.SetText(page.head);
  main.Body.SetText(page.body);
  main.javascript = page.functions;
  main.styles = page.styles;
  main.elements = page.elements;
  main.DataHasChanged = false;
  main.colorCode("Head");
  main.colorCode("Body");
  main.HeadButton.SetValue(true);
}

bool TessaryApplication::checkToSaveDocument() {
  MainWindow& main = MainWindow::get();
  if (!main.DataHasChanged) return false;
  for (;;) {
    AskDialog& ask = AskDialog::get();
    ask.EditField1.SetVisible(false);
    ask.DontSaveButton.SetVisible(true);
    ask.StaticText1.SetText("Save changes before closing the document \"" + main.Filename.Text() + "\"?");
    ask.OKButton.SetCaption("Save");
    ask.ShowModal();
    const std::string answer = ask.ButtonPressed;
    // Closed before saving, so that a save that fails leaves no half-used prompt behind.
    ask.Close();
    if (answer == "Dont") {
      main.DataHasChanged = false;
      return false;
    }
    if (answer == "Cancel") return true;
    if (answer == "OK") {
      // A save dialog cancelled on the way leaves the edits unsaved: whatever was to replace the
      // page must not go on and drop them.
      main.saveFile();
      return main.DataHasChanged;
    }
  }
}

}  // namespace tessary

#include "app/TessaryApplication.h"

#include <filesystem>

#include "app/AboutBox.h"
#include "app/HelpMessage.h"
#include "app/TessaryMenuBar.h"
#include "library/NameCheck.h"
#include "library/OldData.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"
#include "platform/Temporaries.h"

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
  // What a copy killed while it wrote the library or a clip left behind. The data folder is this
  // copy's alone now, but only what nobody holds locked goes all the same.
  fw::removeLeftTemporaries(fw::applicationFolder());
  fw::removeLeftTemporaries(fw::applicationFolder() / kClipsFolderName);
  // A library from before the data folder, beside the executable, moves into the user's data folder
  // (never into a folder a test chose), before the main window reads it.
  if (fw::applicationFolder() == fw::userDataFolder()) {
    const OldDataNotice moved = moveOldData(executableFolder(), fw::applicationFolder());
    if (!moved.headline.empty()) post([moved] { showRefusal(moved.headline, moved.explanation); });
  }
  // Neither tested nor made here: a missing folder just lists no clips.
  clipFolder = fw::GetFolderItem(kClipsFolderName);
  MainWindow::get().Show();
}

void TessaryApplication::Event_SessionEnding() {
  // The projects are kept, changed or not, since nothing more may happen after this. The page's
  // unsaved edits are not: no one can be asked about them now.
  if (MainWindow* main = fw::liveWindow<MainWindow>()) {
    std::string why;
    if (!main->saveLibrary(&why)) throw fw::IOException(why);
  }
}

void TessaryApplication::Event_OpenFailed(const std::string& target, const std::string& why) {
  // A file by its name, as the notices of the commands that open files name it; an address whole.
  const std::filesystem::path path(target);
  refuseToOpen(path.is_absolute() ? path.filename().string() : target, why);
}

void TessaryApplication::Event_TextTooLong() {
  // The bound as a person reads a number: 100,000.
  std::string most = std::to_string(fw::kMostFieldCharacters);
  for (int at = static_cast<int>(most.size()) - 3; at > 0; at -= 3) most.insert(static_cast<size_t>(at), ",");
  showRefusal("The text is too long for this field.",
              "A field holds at most " + most +
                  " characters, and with this text it would hold more. Nothing was put in: the field holds "
                  "what it held before.");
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

std::filesystem::path TessaryApplication::dialogFolder() const {
  const MainWindow* main = liveWindow<MainWindow>();
  if (!main) return {};
  if (!main->currentFile.isNil()) return main->currentFile->path().parent_path();
  const std::string project = main->selectedProject();
  if (project.empty()) return {};
  for (int r = 0, n = main->LibraryItems.ListCount(); r < n; ++r) {
    const std::vector<std::string>& cells = main->LibraryItems.rowCells(r);
    if (!fw::textEquals(cells[records::kProject], project)) continue;
    // A location that names no file leaves the choice to the dialog.
    const std::filesystem::path location(cells[records::kLocation]);
    return location.is_absolute() ? location.parent_path() : std::filesystem::path();
  }
  return {};
}

bool TessaryApplication::_AppleAbout_Action() {
  AboutBox::get().Show();
  return false;
}

bool TessaryApplication::_HelpTessaryHelp_Action() {
  // A missing guide is no error: the command quietly does nothing.
  fw::Ref<fw::FolderItem> guide = fw::GetFolderItem("Tessary Guide.pdf");
  if (guide->Exists() && !guide->Launch(true)) refuseToOpen(guide->Name(), guide->LastError());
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

// The document commands, opening and the unsaved-changes check are the page documents' (src/page/).

}  // namespace tessary

// Files entering the library: the project prompt of Add to Library, the files lying directly in a
// folder (or one dropped file), one record each, and the item type that a file's name gives.
#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace tessary {

using namespace records;

namespace {

// A file the library takes: not a folder, visible, and of one of the eight file types.
bool suitable(const fw::FolderItem& item) {
  if (item.Directory() || !item.Visible()) return false;
  const std::string type = item.Type();
  return isPageType(type) || isImageOrMovieType(type);
}

}  // namespace

std::optional<std::string> MainWindow::askForProject(const std::string& itemName, const std::string& preset) {
  // A refused name asks again, so that the files do not go to a project nobody chose.
  for (;;) {
    AskDialog& ask = AskDialog::get();
    ask.DontSaveButton.SetVisible(false);
    ask.StaticText1.SetText("Add \"" + shownOnOneLine(itemName) + "\" to library project:");
    ask.EditField1.SetText(preset);
    ask.ShowModal();
    const bool ok = fw::textEquals(ask.ButtonPressed, "OK");
    std::string name = ask.EditField1.Text();
    // Closed before the project is selected: that selection may ask its own question in this sheet.
    ask.Close();
    if (!ok) return std::nullopt;
    const std::string why = projectNameProblem(name, ProjectNameUse::ChoosesOrAdds);
    if (why.empty()) return name;
    showRefusal("This project name cannot be used.", why);
  }
}

void MainWindow::selectProjectNamed(const std::string& name) {
  int row = -1;
  for (int r = 0; r < Library.ListCount() && row == -1; ++r)
    if (fw::textEquals(Library.List(r), name)) row = r;
  if (row == -1) {
    Library.AddRow(name);
    row = Library.LastIndex();
  }
  Library.SetListIndex(row);
}

void MainWindow::addProject(fw::Ref<fw::FolderItem> folder) {
  const std::optional<std::string> project = askForProject(folder->Name(), folder->Name());
  if (!project) return;
  selectProjectNamed(*project);
  libraryHasChanged = true;
}

void MainWindow::addToLibrary(fw::Ref<fw::FolderItem> item) {
  std::vector<std::string> refused;
  auto consider = [&](const fw::Ref<fw::FolderItem>& file) {
    if (suitable(*file) && !addFile(file)) refused.push_back(file->AbsolutePath());
  };
  if (item->Directory()) {
    // The items lying directly in the folder; sub-folders are not entered.
    for (int i = 1, n = item->Count(); i <= n; ++i) consider(item->Item(i));
  } else {
    consider(item);
  }
  if (refused.size() == 1) {
    fw::Ref<fw::FolderItem> file = fw::GetFolderItem(refused.front());
    showRefusal("“" + shownOnOneLine(file.isNil() ? refused.front() : file->Name()) + "” was not added to the library.",
                recordPathProblem(refused.front()));
  } else if (refused.size() > 1) {
    // All of them in one notice, by what is wrong with them; the first few by name, so that a
    // folder of thousands still gives a notice that fits the screen.
    constexpr int kNamed = 3;
    struct Kind {
      std::string list;
      int count = 0;
    } breaking, notUtf8;
    for (const std::string& p : refused) {
      Kind& kind = fitsOneField(p) ? notUtf8 : breaking;
      if (kind.count++ < kNamed) kind.list += (kind.list.empty() ? "" : ", ") + shownOnOneLine(p);
    }
    auto listed = [](const Kind& kind) {
      return kind.list + (kind.count > kNamed ? " and " + std::to_string(kind.count - kNamed) + " more" : "") + ".";
    };
    std::string why;
    if (breaking.count > 0)
      why = "Locations that hold a TAB or a line break, which the library file cannot keep: " + listed(breaking);
    if (notUtf8.count > 0)
      why += std::string(why.empty() ? "" : " ") +
             "Locations that are not UTF-8 text, which the library file cannot keep as they are: " + listed(notUtf8);
    showRefusal(std::to_string(refused.size()) + " files were not added to the library.", why);
  }
}

bool MainWindow::addFile(fw::Ref<fw::FolderItem> file) {
  const int row = Library.ListIndex();
  if (row < 0) return true;  // no project to record it under; nothing to refuse either
  const std::string path = file->AbsolutePath();
  if (!recordPathProblem(path).empty()) return false;
  const std::string name = file->Name();
  const std::vector<std::string> cells{name, Library.List(row), filetypeFromDotExtension(name), path, ""};
  LibraryItems.AddRow(cells);
  // The views show the selected project only; under "Library" the new record stands in LibraryItems.
  if (!selectedProject().empty()) {
    if (isPageType(file->Type()))
      listInProjectList(LibraryItems.LastIndex());
    else
      PartsDrawer::get().Images.AddRow(name);
  }
  libraryHasChanged = true;
  return true;
}

std::string MainWindow::filetypeFromDotExtension(const std::string& name) const {
  static constexpr std::pair<const char*, const char*> kTests[] = {
      {".htm", "text/html"}, {".php", "text/php"},  {".css", "text/css"},  {".js", "text/js"},
      {".hqx", "binhex"},    {".txt", "text/plain"}, {".jpg", "image/jpeg"}, {".gif", "image/gif"},
      {".png", "image/png"}, {".mov", "video/quicktime"}};
  // Every test is made; a later match replaces an earlier one.
  std::string type = "text";
  for (const auto& [part, itemType] : kTests)
    if (fw::InStr(name, part) > 0) type = itemType;
  return type;
}

}  // namespace tessary

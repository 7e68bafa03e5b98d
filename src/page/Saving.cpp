// Saving the open page, Save As, forgetting the open page, and the question about unsaved edits
// before anything replaces or drops the page.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "library/FileInfo.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "page/PageFile.h"
#include "page/PageRules.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"
#include "platform/TextStream.h"

namespace tessary {

namespace {

std::string quoted(const std::string& text) { return "“" + text + "”"; }

// Where the first character lies that the encoding cannot hold, said as the person knows the page;
// "" when every character that would be written can be.
std::string unwritableCharacter(const PageParts& page, bool headOnly, const fw::TextEncoding& encoding) {
  auto check = [&](const std::string& text, const std::string& where) -> std::string {
    const fw::EncodeResult r = fw::encodeText(text, encoding);
    if (r.ok) return {};
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(r.badChar));
    return "The character " + quoted(fw::toUtf8(r.badChar)) + " (" + code + "), character " +
           std::to_string(r.badCharIndex + 1) + " of " + where + ", cannot be written in " + encodingName(encoding) +
           ", the save encoding.";
  };
  if (std::string why = check(page.head, "the head"); !why.empty()) return why;
  if (writesHeadOnly(page, headOnly)) return {};
  const std::pair<const std::vector<std::string>*, const char*> lists[] = {
      {&page.functions, "function"}, {&page.styles, "style"}, {&page.elements, "element"}};
  for (const auto& [names, kind] : lists)
    for (size_t i = 1; i < names->size(); ++i)
      if (std::string why = check((*names)[i], std::string("the ") + kind + " name " + quoted(shownOnOneLine((*names)[i])));
          !why.empty())
        return why;
  return check(page.body, "the body");
}

// Another program, or another copy of the page, changed or removed the file since it was opened or
// last saved: its work is not overwritten without asking.
bool saveOverChangedFile(const std::string& name) {
  AskDialog& ask = AskDialog::get();
  ask.EditField1.SetVisible(false);
  ask.DontSaveButton.SetVisible(false);
  ask.StaticText1.SetText(quoted(shownOnOneLine(name)) + " has changed on disk since it was opened. Save over it?");
  ask.OKButton.SetCaption("Save");
  ask.ShowModal();
  const bool save = ask.ButtonPressed == "OK";
  ask.Close();
  return save;
}

}  // namespace

std::string MainWindow::encodeSysDefault(const std::string& text) const {
  if (!saveTextEncoding) throw fw::NilObjectException("saveTextEncoding");
  return fw::ConvertEncoding(text, *saveTextEncoding);
}

bool MainWindow::saveFile() {
  fw::Ref<fw::FolderItem> file = currentFile;
  if (file.isNil()) file = fw::driver().saveFileDialog("", Filename.Text());
  if (file.isNil()) return false;
  return savePageTo(file);
}

bool MainWindow::savePageTo(const fw::Ref<fw::FolderItem>& file) {
  if (!saveTextEncoding) throw fw::NilObjectException("saveTextEncoding");
  const std::string name = file->Name();
  const std::string headline = quoted(shownOnOneLine(name)) + " was not saved.";
  // The same name test as opening, so that a file is read back as the kind it was written as.
  const bool headOnly = isHeadOnlyName(name);
  const PageParts page{Head.Text(), javascript, styles, elements, Body.Text(), pageLayout};

  // Refused before the file is touched: a page cut short at a character would lose the rest.
  if (const std::string why = unwritableCharacter(page, headOnly, *saveTextEncoding); !why.empty()) {
    showRefusal(headline, why + " The file is as it was.");
    return false;
  }
  if (!currentFile.isNil() && currentFile->path() == file->path() && currentFileStamp != file->stamp() &&
      !saveOverChangedFile(name))
    return false;
  const std::string bytes = encodeSysDefault(joinPage(page, headOnly));
  errno = 0;
  fw::Ref<fw::TextOutputStream> out = file->CreateTextFile();
  if (out.isNil()) {
    const int error = errno;
    std::error_code ec;
    if (std::filesystem::is_directory(file->path(), ec))
      showRefusal(headline, quoted(shownOnOneLine(file->AbsolutePath())) + " is a folder.");
    else if (fw::isLockedFile(file->path()))
      showRefusal(headline, "The file is locked or you may not write it. It is as it was.");
    else
      showRefusal(headline, "No file can be made in its folder" +
                                (error ? " (" + std::string(std::strerror(error)) + ")." : std::string(".")));
    return false;
  }
  out->Write(bytes);
  if (!out->Close()) {
    showRefusal(headline, out->errorMessage() + " The file is as it was.");
    return false;
  }

  // Told when it opened that the library cannot record it: not again at every save.
  const bool toldAtOpening = !currentFile.isNil() && currentFile->path() == file->path();
  currentFile = file;
  currentFileStamp = file->stamp();
  Filename.SetText(shownAsText(name));

  // A page the library does not know is recorded now, through Get Info.
  const std::string path = file->AbsolutePath();
  bool recorded = false;
  for (int r = 0, n = LibraryItems.ListCount(); r < n && !recorded; ++r)
    recorded = LibraryItems.Cell(r, records::kLocation) == path;
  if (!recorded) {
    if (const std::string why = recordPathProblem(path); !why.empty()) {
      // Get Info could not record it and, with no way to cancel, would never let go.
      if (!toldAtOpening) showRefusal(quoted(shownOnOneLine(name)) + " is saved, but cannot be added to the library.", why);
    } else {
      FileInfo& sheet = FileInfo::get();
      sheet.theFile.SetText(name);
      const int row = Library.ListIndex();
      const std::string project = row < 0 ? "Library" : Library.List(row);
      sheet.aProject.SetText(fw::textEquals(project, "Library") ? "New Project" : project);
      sheet.theType.SetText(file->Type());
      sheet.thePath.SetText(path);
      // No way to decline: a page saved is a page recorded.
      sheet.CancelBtn.SetEnabled(false);
      sheet.UpdateBtn.SetCaption("Update");
      sheet.ShowModal();
      Refresh();
    }
  }
  DataHasChanged = false;
  return true;
}

bool MainWindow::_FileSave_Action() {
  saveFile();
  return false;
}

bool MainWindow::_FileSaveAs_Action() {
  const std::string proposed = currentFile.isNil() ? "untitled" : currentFile->DisplayName();
  App().theFile = fw::driver().saveFileDialog("", proposed);
  if (App().theFile.isNil()) return false;
  // Only a page that reached the new file moves to it; the old file and its record stay as they are.
  savePageTo(App().theFile);
  return false;
}

void MainWindow::makeCurrentFileNil() {
  styles.resize(1);
  javascript.resize(1);
  elements.resize(1);
  namesReplaced();
  PartsDrawer::get().Tags.DeleteAllRows();
  Filename.SetText("");
  currentFile = nullptr;
  currentFileStamp.reset();
  pageLayout = {};
  DataHasChanged = false;
}

bool TessaryApplication::checkToSaveDocument(bool* dropped) {
  if (dropped) *dropped = false;
  MainWindow& main = MainWindow::get();
  if (!main.DataHasChanged) return false;
  for (;;) {
    AskDialog& ask = AskDialog::get();
    ask.EditField1.SetVisible(false);
    ask.DontSaveButton.SetVisible(true);
    ask.StaticText1.SetText("Save changes before closing the document \"" + shownOnOneLine(main.Filename.Text()) + "\"?");
    ask.OKButton.SetCaption("Save");
    ask.ShowModal();
    const std::string answer = ask.ButtonPressed;
    // Closed before saving: the save may show sheets of its own.
    ask.Close();
    if (answer == "Dont") {
      main.DataHasChanged = false;
      if (dropped) *dropped = true;
      return false;
    }
    if (answer == "Cancel") return true;
    if (answer == "OK") {
      // A save dialog cancelled, or a save that failed, leaves the edits unsaved: whatever was to
      // replace the page must not go on and drop them.
      main.saveFile();
      return main.DataHasChanged;
    }
  }
}

}  // namespace tessary

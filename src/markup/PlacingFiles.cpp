// Pictures and movies going into the page: the move beside the page and the library record that
// both share, and the movie's embed tag. A move that fails changes nothing and inserts nothing; a
// record the library file could not keep is not made, and the person is told.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/CopyMessage.h"
#include "app/HelpMessage.h"
#include "app/WaitMessage.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "markup/SheetDesign.h"
#include "parts/PartsDrawer.h"
#include "platform/Movie.h"
#include "platform/Strings.h"

namespace tessary {

using namespace records;
using markup::ClosedAtEnd;

namespace {

// The same folder, however it is spelled (a link, "..", a trailing "/").
bool sameFolder(const fw::FolderItem& a, const fw::FolderItem& b) {
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a.path(), b.path(), ec);
  return ec ? a.path() == b.path() : same;
}

bool askToMove(const std::string& kind) {
  CopyMessage& question = CopyMessage::get();
  ClosedAtEnd closed(question);
  question.StaticText1.SetText("Move this " + kind + " to the project folder?");
  question.StaticText2.SetText("If you cancel, you must supply a path to the " + kind +
                               " for it to appear in your web page.");
  question.ShowModal();
  return fw::textEquals(question.ButtonPressed, "Move");
}

// The last record of that exact location; -1 when there is none.
int lastRecordAt(const fw::ListBox& records, const std::string& location) {
  for (int r = records.ListCount() - 1; r >= 0; --r)
    if (records.Cell(r, kLocation) == location) return r;
  return -1;
}

std::string quotedName(const std::string& name) { return "“" + shownOnOneLine(name) + "”"; }

}  // namespace

bool MainWindow::moveAndRecord(fw::Ref<fw::FolderItem> file, const std::string& kind) {
  const std::string name = file->Name();
  const int selected = Library.ListIndex();
  std::string project = selected < 0 ? std::string("Library") : Library.List(selected);
  const std::string type = file->Type();
  std::string location = file->AbsolutePath();
  std::string remarks;

  fw::Ref<fw::FolderItem> pageFolder = currentFile->Parent();
  fw::Ref<fw::FolderItem> folder = file->Parent();
  if (!fw::textEquals(project, "Library") && !pageFolder.isNil() && !folder.isNil() &&
      !sameFolder(*folder, *pageFolder) && askToMove(kind)) {
    if (!file->MoveFileTo(*pageFolder)) {
      showRefusal("The " + kind + " " + quotedName(name) + " was not moved.", file->LastError());
      return false;
    }
    // The record follows the file, remarks and all.
    if (const int old = lastRecordAt(LibraryItems, location); old >= 0) {
      remarks = LibraryItems.Cell(old, kRemarks);
      LibraryItems.RemoveRow(old);
      libraryHasChanged = true;
    }
    location = file->AbsolutePath();
    if (!file->LastNotice().empty()) showRefusal("The " + kind + " " + quotedName(name) + " was copied.", file->LastNotice());
  }

  for (int r = 0, n = LibraryItems.ListCount(); r < n; ++r)
    if (LibraryItems.Cell(r, kLocation) == location) return true;

  if (const std::string why = recordPathProblem(location); !why.empty()) {
    showRefusal("The " + kind + " " + quotedName(name) + " is not added to the library.", why);
    return true;
  }
  if (fw::textEquals(project, "Library")) {
    const std::optional<std::string> answer = askForProject(name, "");
    if (!answer || fw::textEquals(*answer, "Library")) return true;
    project = *answer;
    // A new project gets its row; the selection stays, and so does the open page.
    bool listed = false;
    for (int r = 0; r < Library.ListCount() && !listed; ++r) listed = fw::textEquals(Library.List(r), project);
    if (!listed) Library.AddRow(project);
  }
  LibraryItems.AddRow(std::vector<std::string>{name, project, type, location, remarks});
  libraryHasChanged = true;

  // The drawer lists the project's pictures and movies, whichever of them was just placed: a
  // double-click there inserts or embeds, which no other kind of file can be.
  fw::ListBox& images = PartsDrawer::get().Images;
  images.DeleteAllRows();
  for (int r = 0, n = LibraryItems.ListCount(); r < n; ++r) {
    const std::vector<std::string>& cells = LibraryItems.rowCells(r);
    if (fw::textEquals(cells[kProject], project) && isImageOrMovieType(cells[kType])) images.AddRow(cells[kFile]);
  }
  return true;
}

void MainWindow::makeMovie(fw::Ref<fw::FolderItem> file) {
  if (currentFile.isNil()) {
    showRefusal("Please save your web page before adding movies to it.",
                "Tessary does not know what project this web page belongs to if you don't save it.");
    return;
  }
  fw::MovieRead read;
  {
    ReadingWait wait(file->Name());
    read = fw::readMovieSize(file->path(), wait.step);
  }
  const std::string headline = quotedName(file->Name()) + " cannot be embedded.";
  using Outcome = fw::MovieRead::Outcome;
  switch (read.outcome) {
    case Outcome::Stopped:
      return;  // the person stopped it: nothing to tell
    case Outcome::TooLong:
      showRefusal(headline, readTookTooLong());
      return;
    case Outcome::Unreadable:
      showRefusal(headline, "It " + read.why + ".");
      return;
    case Outcome::NoMovie:
    case Outcome::Size:
      break;
  }
  // A movie with sound alone is 0 by 0; one with a picture must have a size a page can hold.
  const fw::MovieSize size = read.size;
  const bool soundAlone = read.outcome == Outcome::Size && size.width == 0 && size.height == 0;
  if (read.outcome == Outcome::NoMovie || (!soundAlone && !markup::placeableSize(size.width, size.height))) {
    showRefusal(headline, "Tessary cannot read it as a movie: it is no movie, or one of a kind Tessary does not know.");
    return;
  }
  // The tag names the movie alone: the page finds it when both lie in one folder. The height has
  // room for the controller below the picture.
  const std::string Q = "\"";
  const std::string tag = "<embed src=" + Q + file->Name() + Q + " width=" + Q + std::to_string(size.width) + Q +
                          " height=" + Q + std::to_string(size.height + 16) + Q + " controller=" + Q + "true" + Q +
                          " autostart=" + Q + "false" + Q + " kioskmode=" + Q + "true" + Q + ">";
  if (!moveAndRecord(file, "movie")) return;
  Body.SetSelText(tag);
}

bool MainWindow::_ContentMovie_Action() {
  fw::Ref<fw::FolderItem> movie = fw::driver().openFileDialog("video/quicktime");
  if (!movie.isNil()) makeMovie(movie);
  return false;
}

bool MainWindow::_ContentImage_Action() {
  fw::Ref<fw::FolderItem> picture = fw::driver().openFileDialog("image/jpeg;image/gif;image/png");
  if (!picture.isNil()) PartsDrawer::get().makeImage(picture);
  return false;
}

}  // namespace tessary

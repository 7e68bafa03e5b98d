// Clips: named pieces of text kept for reuse, one plain file per clip in the clips folder, the
// file's name being the clip's. Text dropped from a page editor onto the list becomes a clip; a row
// dragged into an editor carries the file's text as it is at that moment.
//
// Clip files are UTF-8 whatever the page encodings are set to, so that a clip comes back as it was
// kept. A file that is not UTF-8 (one kept by an older version, or put there by hand) is read in the
// open encoding. Line ends are kept as the text holds them: CR, as in the editors.
#include <optional>
#include <string>

#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "app/WaitMessage.h"
#include "library/NameCheck.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/Encoding.h"
#include "platform/Strings.h"
#include "platform/TextStream.h"

namespace tessary {

namespace {

std::string quotedName(const std::string& name) { return "“" + shownOnOneLine(name) + "”"; }

// Why the name cannot be a clip's; "" when it can. A clip is a file directly in the clips folder,
// listed when the desktop shows it: a name that would go elsewhere, or be hidden, is refused.
std::string clipNameProblem(const fw::FolderItem& folder, const std::string& name) {
  if (name.find_first_of("\t\r\n") != std::string::npos)
    return "A clip's name cannot hold a TAB or a line break: the list of clips shows each name on one line.";
  if (fw::firstInvalidUtf8Byte(name) >= 0)
    return "A clip's name must be UTF-8 text: the list of clips could not show it, nor find the clip again by it.";
  if (!name.empty() && name.front() == '.')
    return "A name beginning with “.” makes a hidden file, which the list of clips would never show.";
  if (folder.Child(name).isNil()) return "A clip's name cannot hold “/”: the clip is kept as a file of that name.";
  return {};
}

// The file of the clip of that name; nil for a name no clip can have.
fw::Ref<fw::FolderItem> clipFile(const std::string& name) {
  fw::Ref<fw::FolderItem> folder = App().clipFolder;
  return folder.isNil() ? fw::Ref<fw::FolderItem>() : folder->Child(name);
}

// The clip's text from its file's bytes.
std::string clipText(const std::string& bytes) {
  if (fw::firstInvalidUtf8Byte(bytes) < 0) return bytes;
  const MainWindow* main = pageWindow();
  const fw::TextEncoding* encoding = main ? main->openTextEncoding : nullptr;
  return fw::decodeText(bytes, encoding ? *encoding : fw::Encodings::SystemDefault()).text;
}

}  // namespace

void PartsDrawer::Clips_Open() {
  Clips.SetParent(nullptr);
  useBrowserFont(Clips);
  Clips.AcceptTextDrop();
}

void PartsDrawer::listClips(fw::Ref<fw::FolderItem> folder) {
  Clips.DeleteAllRows();
  if (folder.isNil()) return;
  // A folder that is not there has no items.
  for (int i = 1, n = folder->Count(); i <= n; ++i)
    if (fw::Ref<fw::FolderItem> item = folder->Item(i); item->Visible()) Clips.AddRow(item->Name());
}

void PartsDrawer::refreshClips() {
  fw::Ref<fw::FolderItem> folder = App().clipFolder;
  if (folder.isNil()) return;
  if (!folder->Exists()) folder->CreateAsFolder();
  // Something else of that name leaves the list as it was.
  if (folder->Directory()) listClips(folder);
}

void PartsDrawer::Clips_Change() {
  if (Clips.ListIndex() >= 0) {
    PushButton1.SetEnabled(true);
  } else {
    PushButton1.SetEnabled(false);
    PushButton2.SetEnabled(false);
  }
}

void PartsDrawer::saveClip(const std::string& text) {
  fw::Ref<fw::FolderItem> folder = App().clipFolder;
  if (folder.isNil()) throw fw::NilObjectException("clipFolder");
  std::string name;
  std::string preset;  // a refused name comes back to be mended
  for (;;) {
    AskDialog& ask = AskDialog::get();
    ask.StaticText1.SetText("Enter a name for this clip:");
    ask.EditField1.SetText(preset);
    ask.ShowModal();
    const bool ok = fw::textEquals(ask.ButtonPressed, "OK");
    name = ask.EditField1.Text();
    ask.Close();
    if (!ok) return;
    const std::string why = clipNameProblem(*folder, name);
    if (why.empty()) break;
    showRefusal(quotedName(name) + " cannot be a clip's name.", why);
    preset = name;
  }

  const std::string headline = "The clip " + quotedName(name) + " was not saved.";
  if (!folder->Directory() && !folder->CreateAsFolder()) {
    showRefusal(headline, folder->LastError());
    return;
  }
  fw::Ref<fw::FolderItem> file = folder->Child(name);
  if (file->Directory()) {
    showRefusal(headline, "The clips folder holds a folder of that name.");
    return;
  }
  // Written beside the old clip and put in its place whole: a failed save leaves the old one as it was.
  // A link of that name is replaced, never written through: the clip belongs in the clips folder,
  // and the file the link points to may be anything of the person's, anywhere.
  fw::Ref<fw::TextOutputStream> out = file->CreateTextFile(fw::TextOutputStream::AtALink::ReplaceIt);
  if (out.isNil()) {
    showRefusal(headline, "No file can be made in the clips folder " + quotedName(folder->AbsolutePath()) + ".");
    return;
  }
  out->Write(text);
  if (!out->Close()) {
    showRefusal(headline, out->errorMessage());
    return;
  }
  listClips(file->Parent());
}

bool PartsDrawer::Clips_DragRow(fw::DragItem& drag, int row) {
  // A clip goes into a page editor; with the library lists shown there is none to take it.
  const MainWindow* main = pageWindow();
  if (!main || (!main->Head.Visible() && !main->Body.Visible())) return false;
  const std::string name = Clips.Cell(row, 0);
  fw::Ref<fw::FolderItem> file = clipFile(name);
  // A folder in the clips folder is listed like a clip, but holds no text to drag; nor does a clip
  // taken away since the list was made. Neither is worth an error box in the middle of a drag.
  if (file.isNil() || !file->Exists() || file->Directory()) return false;
  // Read apart from the window's thread, which offers the stop once the reading takes longer than
  // a glance: a stopped clip is not dragged, and nothing is told.
  fw::WholeFileRead read;
  {
    ReadingWait wait(name, kTextReadLimitMs);
    read = fw::readWholeFile(file->path(), wait.step);
  }
  using Outcome = fw::WholeFileRead::Outcome;
  if (read.outcome != Outcome::Read) {
    // A clip that cannot be read (larger than a text file may be, or not ours to read) is told,
    // once the press that would have dragged it is over.
    if (read.outcome != Outcome::Stopped) {
      const std::string why =
          read.outcome == Outcome::TooLong ? readTookTooLong(kTextReadLimitMs) : "It " + read.why + ".";
      App().post([name, why] { showRefusal(quotedName(name) + " cannot be dragged.", why); });
    }
    return false;
  }
  theclip = clipText(read.bytes);
  drag.setText(theclip);
  return true;
}

void PartsDrawer::Clips_DropObject(fw::DragItem& obj, int) {
  if (!obj.TextAvailable() || !pageEditorHadFocus()) return;
  // Text dragged between windows of the desktop ends its lines with LF; the editors, and so the
  // clips, with CR. A clip dragged out and dropped back is then the same text, and not saved again.
  App().clipText = fw::withCRLineEnds(obj.Text);
  if (!fw::textEquals(App().clipText, theclip)) saveClip(App().clipText);
}

void PartsDrawer::deleteClip(int row) {
  const std::string name = Clips.Cell(row, 0);
  fw::Ref<fw::FolderItem> file = clipFile(name);
  if (file.isNil()) return;
  const std::string headline = quotedName(name) + " was not deleted.";
  if (file->Exists()) {
    if (file->Directory()) {
      showRefusal(headline, "It is a folder, not a clip. Folders in the clips folder are left to the desktop.");
      return;
    }
    if (!file->Delete()) {
      showRefusal(headline, file->LastError());
      return;
    }
  }
  // A clip already gone from the folder just leaves the list.
  Clips.RemoveRow(row);
}

}  // namespace tessary

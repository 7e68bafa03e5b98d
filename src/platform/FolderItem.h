#pragma once
// References to files and folders, which need not exist yet.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Picture.h"
#include "platform/Ref.h"
#include "platform/TextStream.h"

namespace fw {

class FolderItem {
public:
  // An absolute path; made lexically normal ("a/./b/../c" is "a/c") and without a trailing "/".
  explicit FolderItem(std::filesystem::path absolutePath);

  std::string Name() const;
  std::string DisplayName() const { return Name(); }
  // A folder's path ends with "/", since the program addresses a child as folder path + name.
  std::string AbsolutePath() const;
  Ref<FolderItem> Parent() const;  // nil for the root
  bool Exists() const;
  // A link is taken as itself: a link to a folder is not a folder.
  bool Directory() const;
  bool Visible() const;  // names starting with "." are hidden
  // The declared file type of the name (see FileTypes), "" when none.
  std::string Type() const;

  // The entries of a folder, sorted by name (byte order) so that the order is the same on every
  // file system and every run. Count reads the folder; Item(i), 1-based, answers from the list
  // that Count read last, so a loop over 1..Count() sees one listing even while it deletes or
  // moves entries. Item throws OutOfBoundsException outside 1..Count().
  int Count() const;
  Ref<FolderItem> Item(int index) const;

  // The entry called name inside this folder. Names are joined as names, never as paths: a name
  // with "/" or NUL, "", "." or ".." gives nil.
  Ref<FolderItem> Child(std::string_view name) const;

  // True when the folder is there afterwards, made now or before.
  bool CreateAsFolder();
  // Files, links (never what they point to) and empty folders only; a folder with anything in it
  // stays. Never recursive.
  bool Delete();
  // Moves into folder under the same name; fails when the folder holds that name already, and never
  // replaces a file. Onto another file system a file is copied to a temporary name in the folder,
  // flushed to the disk and only then given its name; a failed copy leaves nothing behind. Once the
  // copy stands under its name the move has succeeded: an original that could not be removed then
  // is told in LastNotice. The reference follows the file to its new place.
  // A symbolic link still points at the same file afterwards: a relative one is written anew for its
  // new folder, and one that would not lead to that file from there (or leads nowhere now) is
  // refused before anything changes.
  bool MoveFileTo(const FolderItem& folder);
  // Why the last of CreateAsFolder, Delete, MoveFileTo or Launch failed.
  const std::string& LastError() const { return lastError_; }
  // What the last MoveFileTo that succeeded left undone; "" when nothing.
  const std::string& LastNotice() const { return lastNotice_; }
  // Makes every move of a file take the copy path, as onto another file system (tests).
  static void setAlwaysCopyOnMove(bool on);

  // The file's size and modification time, to tell later whether something changed it meanwhile;
  // nothing when it is not there. A link is followed to its file.
  struct Stamp {
    std::uintmax_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  std::optional<Stamp> stamp() const;

  Ref<TextOutputStream> CreateTextFile(TextOutputStream::AtALink atALink = TextOutputStream::AtALink::WriteItsFile) const;
  Ref<TextInputStream> OpenAsTextFile() const;
  Ref<Picture> OpenAsPicture() const;
  // Opens the file with the desktop's default application, through the driver. The classic
  // "activate" flag is taken but not passed on: the desktop opens the file as it always does.
  bool Launch(bool activate = true);

  const std::filesystem::path& path() const { return path_; }

private:
  bool failed(std::string reason);
  // The move onto another file system; `cannot` begins the reason of a failure.
  bool copyInto(const std::filesystem::path& target, const std::string& cannot);
  bool moveLink(const FolderItem& folder, const std::filesystem::path& target, const std::string& cannot);

  std::filesystem::path path_;
  std::string lastError_;
  std::string lastNotice_;
  mutable std::optional<std::vector<std::filesystem::path>> listing_;
};

// An absolute path, or a bare name in the application folder. Nil when no reference can be made:
// an empty text, a relative path with "/", a name with NUL, "." or "..".
Ref<FolderItem> GetFolderItem(std::string_view path);

// The environment variable that names another data folder (a relative path counts from the current
// folder). The tests that start the real program use it.
inline constexpr const char* kDataFolderVariable = "TESSARY_DATA_DIR";

// The file in a data folder that the copy of the program running on it holds locked for the whole
// run; it says where that copy listens for the files of later starts. Hidden, and no page type.
inline constexpr const char* kDataFolderLockName = ".tessary-running";

// The user's data folder, where the library file and the clips folder live: the folder named by
// kDataFolderVariable, else $XDG_DATA_HOME/Tessary, by default ~/.local/share/Tessary. Never the
// executable's folder. Only computed here; nothing is made.
std::filesystem::path userDataFolder();

// "Beside the application": the folder set by setApplicationFolder, else userDataFolder(), made when
// missing. An empty path given to setApplicationFolder goes back to the user's data folder.
std::filesystem::path applicationFolder();
void setApplicationFolder(std::filesystem::path folder);

}  // namespace fw

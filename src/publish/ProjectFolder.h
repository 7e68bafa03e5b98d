#pragma once
// The local folder of a project, found from its records.
#include <optional>
#include <string>

namespace tessary {

class MainWindow;

// The first record of `project` (in LibraryItems order) whose Location lies in a folder named
// exactly like the project gives the folder: its path up to and including the last such folder,
// with "/" at its end. None when no record lies in one.
std::optional<std::string> projectFolder(const MainWindow& main, const std::string& project);

// Why `project` has no folder to upload, told whole: what the upload looks for, the project's name,
// and the folder its first file lies in (or that it has none), with what to do.
std::string projectFolderRefusal(const MainWindow& main, const std::string& project);

}  // namespace tessary

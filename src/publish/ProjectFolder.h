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

}  // namespace tessary

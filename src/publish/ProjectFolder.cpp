/*
 * Finds the local folder a project's upload sends, from the library list's rows, and words the
 * refusal when there is none. Both functions take only rows of the project whose Location is
 * absolute.
 */
#include "publish/ProjectFolder.h"

#include <filesystem>

#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "platform/Strings.h"

namespace tessary {

std::optional<std::string> projectFolder(const MainWindow& main, const std::string& project) {
  if (project.empty()) return std::nullopt;
  const fw::ListBox& items = main.LibraryItems;
  for (int row = 0; row < items.ListCount(); ++row) {
    if (!fw::textEquals(items.Cell(row, records::kProject), project)) continue;
    const std::filesystem::path location(items.Cell(row, records::kLocation));
    if (!location.is_absolute()) continue;
    std::filesystem::path folder, found;
    // Parts are joined one by one, and the last part equal to the project wins: project "Site"
    // with location "/a/Site/b/Site/p.html" gives "/a/Site/b/Site/".
    for (const auto& part : location.parent_path()) {
      folder /= part;
      if (part.string() == project) found = folder;
    }
    // A row with no such folder leaves `found` empty, and the next row is tried.
    if (!found.empty()) return found.string() + "/";
  }
  return std::nullopt;
}

std::string projectFolderRefusal(const MainWindow& main, const std::string& project) {
  const std::string name = "“" + shownOnOneLine(project) + "”";
  std::string found;
  const fw::ListBox& items = main.LibraryItems;
  // Stops at the first matching row; its folder is the one named.
  for (int row = 0; row < items.ListCount() && found.empty(); ++row) {
    const std::filesystem::path location(items.Cell(row, records::kLocation));
    if (fw::textEquals(items.Cell(row, records::kProject), project) && location.is_absolute())
      found = location.parent_path().string();
  }
  std::string text = "The project " + name +
                     " cannot be uploaded. The upload sends the folder named like the project that its files lie in, "
                     "and no folder of that name was found in their locations. ";
  // Empty `found` means no row of the project had an absolute location.
  if (found.empty())
    return text + "The project has no files, so no folder was found. Add its pages to the library, then upload again.";
  const std::string folder = std::filesystem::path(found).filename().string();
  return text + "Its first file lies in “" + shownOnOneLine(found) + "”. Name the project like that folder (“" +
         shownOnOneLine(folder) + "”), or keep its files in a folder named " + name + ", then upload again.";
}

}  // namespace tessary

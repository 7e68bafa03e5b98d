#include "publish/ProjectFolder.h"

#include <filesystem>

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
    for (const auto& part : location.parent_path()) {
      folder /= part;
      if (part.string() == project) found = folder;
    }
    if (!found.empty()) return found.string() + "/";
  }
  return std::nullopt;
}

}  // namespace tessary

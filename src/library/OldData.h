#pragma once
// Before the library and the clips lived in the user's data folder, they lived in the folder of the
// executable. A data folder without a library takes them over from there, once.
#include <filesystem>
#include <string>

namespace tessary {

inline constexpr const char* kClipsFolderName = "Tessary Clips";

// Moves "Tessary Library" and the folder "Tessary Clips" from `oldFolder` into `dataFolder` when
// `dataFolder` holds no library and `oldFolder` holds one. Each file is copied, flushed to the disk,
// put in place under a name that nothing holds (never replacing a file), and only then removed from
// the old place, so that a failure at any step leaves every file whole in one place or the other.
struct OldDataNotice {
  std::string headline, explanation;  // both "" when there was nothing to move
};
// What to tell the person: where the files went, and what could not be moved.
OldDataNotice moveOldData(const std::filesystem::path& oldFolder, const std::filesystem::path& dataFolder);

// The folder of the running executable; empty when the system does not say.
std::filesystem::path executableFolder();

}  // namespace tessary

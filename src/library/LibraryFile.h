#pragma once
// The library file "Tessary Library" beside the application: its project lines, its one settings
// line and its record lines, TAB-separated, each line ended by CR.
//
// The file is always UTF-8, whatever encoding pages are saved in: a library written in one encoding
// and read in another garbles every non-ASCII name and path in it. Reading is forgiving (any line
// end, short or long lines, a missing or partial settings line, an unknown encoding name), because a
// line it can read must never be lost to a line it cannot.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Encoding.h"

namespace tessary {

inline constexpr const char* kLibraryFileName = "Tessary Library";
inline constexpr const char* kSettingsKeyword = "LibraryItems";
inline constexpr int kRecordFields = 5;  // File, Project, Type, Location, Remarks

// What the settings line carries, read or to be written.
struct LibrarySettings {
  std::string browserFont = "Helvetica";
  int32_t browserFontSize = 0;
  std::string editorFont = "Helvetica";
  int32_t editorFontSize = 0;
  // Width, TAB, height as the line holds them; "" while no size is known.
  std::string windowSettings;
  const fw::TextEncoding* openEncoding = &fw::Encodings::SystemDefault();
  const fw::TextEncoding* saveEncoding = &fw::Encodings::SystemDefault();
};

// Where the lines of a file go as they are read, in file order.
struct LibraryReader {
  std::function<void(std::string&& name)> project;
  std::function<void(const LibrarySettings&)> settings;  // at most once
  std::function<void(std::vector<std::string>&& cells)> record;  // always kRecordFields cells
};

// Reads the bytes of a library file, each line on its own. A line that is not UTF-8 comes from a
// library written before the file was kept in UTF-8, in the save encoding that its own settings
// line names, and is read in that encoding; every other line is read as the UTF-8 it is.
void readLibraryFile(std::string_view bytes, const LibraryReader& reader);
// The same, straight from the file, a piece at a time: a library of a million records is about
// 100 MB, which would otherwise be held whole, and touched page by page, besides the lists it fills.
// False, with why as fw::readWholeFile says it, when the file cannot be read; a read that fails part
// way has handed on the lines before it.
bool readLibraryFromFile(const std::filesystem::path& file, const LibraryReader& reader, std::string* why = nullptr,
                     size_t pieceBytes = 256 * 1024);

// The settings line as a reader takes it; fields it lacks read as empty.
LibrarySettings parseSettingsLine(std::string_view line);

// The lines as written, without their CR. A TAB, CR or LF inside a field would split the line or
// the record on the next reading, shifting every later field; each becomes a space.
std::string projectLine(std::string_view name);
std::string settingsLine(const LibrarySettings& settings);
std::string recordLine(const std::vector<std::string>& cells);

}  // namespace tessary

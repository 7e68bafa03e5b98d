#pragma once
// The file types the program declares at start-up. Dialogs, drops and folder items know files by
// these type names ("text/html"), never by raw extensions.
#include <string>
#include <string_view>
#include <vector>

namespace fw {

struct FileType {
  std::string Name;
  std::string Extensions;  // ";"-joined, each with its leading dot: ".html;.htm"
  std::string MacType;
  std::string MacCreator;
};

namespace FileTypes {
void declare(FileType type);
void clear();
const std::vector<FileType>& all();
// The name of the first declared type (in declaration order) with an extension the file name ends
// with, ignoring case; "" when none has.
std::string typeOfName(std::string_view fileName);
// Whether the file name has an extension of any of the ";"-joined type names.
bool nameMatchesTypes(std::string_view fileName, std::string_view typeNames);
}  // namespace FileTypes

}  // namespace fw

/*
 * Keeps the declared file types in one process-wide list, in declaration order. typeOfName and
 * nameMatchesTypes both scan that list and test whether the file name ends with one of a type's
 * ";"-joined extensions.
 */
#include "platform/FileTypes.h"

#include "platform/Strings.h"

namespace fw::FileTypes {

namespace {

std::vector<FileType>& declared() {
  static std::vector<FileType> types;
  return types;
}

// Compared by characters, not bytes, so that case folding can never split a character.
bool hasExtension(std::string_view fileName, const FileType& type) {
  const int nameLength = Len(fileName);
  for (const std::string& extension : Split(type.Extensions, ";")) {
    const int length = Len(extension);
    // Skips the empty pieces a stray ";" leaves, and extensions longer than the name; ".htm" takes
    // the last 4 characters of "page.htm".
    if (length == 0 || length > nameLength) continue;
    if (textEquals(Right(fileName, length), extension)) return true;
  }
  return false;
}

}  // namespace

void declare(FileType type) { declared().push_back(std::move(type)); }

void clear() { declared().clear(); }

const std::vector<FileType>& all() { return declared(); }

std::string typeOfName(std::string_view fileName) {
  // The first match wins, so an earlier type shadows a later one sharing an extension.
  for (const FileType& type : declared())
    if (hasExtension(fileName, type)) return type.Name;
  return {};
}

bool nameMatchesTypes(std::string_view fileName, std::string_view typeNames) {
  // A requested name with no declared type matches nothing.
  for (const std::string& name : Split(typeNames, ";"))
    for (const FileType& type : declared())
      if (textEquals(type.Name, name) && hasExtension(fileName, type)) return true;
  return false;
}

}  // namespace fw::FileTypes

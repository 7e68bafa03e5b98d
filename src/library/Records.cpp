/*
 * Answers two questions about records for the library's other files: whether a type string belongs
 * to one of two fixed groups, checked by a linear scan with fw::textEquals, and which file a
 * Location names.
 */
#include "library/Records.h"

#include "platform/Strings.h"

namespace tessary::records {

namespace {

bool isOneOf(std::string_view type, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (fw::textEquals(type, name)) return true;
  return false;
}

}  // namespace

bool isPageType(std::string_view type) { return isOneOf(type, {"text/html", "text/php", "text/css", "text/js"}); }

bool isImageOrMovieType(std::string_view type) {
  return isOneOf(type, {"image/jpeg", "image/gif", "image/png", "video/quicktime"});
}

fw::Ref<fw::FolderItem> fileAt(const std::string& location) {
  // Only a Location starting with "/" is looked up, so "notes.html" yields nil rather than a file.
  if (location.empty() || location.front() != '/') return nullptr;
  return fw::GetFolderItem(location);
}

}  // namespace tessary::records

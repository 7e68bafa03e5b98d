#pragma once
// What the library's own files share about records: the columns of LibraryItems and ProjectList,
// the type groups, and the file a record's Location names.
#include <string>
#include <string_view>

#include "platform/FolderItem.h"
#include "platform/Ref.h"

namespace tessary::records {

enum Column { kFile = 0, kProject = 1, kType = 2, kLocation = 3, kRemarks = 4 };

// "text/html", "text/php", "text/css" or "text/js", in any letter case.
bool isPageType(std::string_view type);
// "image/jpeg", "image/gif", "image/png" or "video/quicktime", in any letter case.
bool isImageOrMovieType(std::string_view type);

// The file at a record's Location; nil when the Location is no absolute path (empty, or a bare
// name that would otherwise be taken from the application's folder).
fw::Ref<fw::FolderItem> fileAt(const std::string& location);

}  // namespace tessary::records

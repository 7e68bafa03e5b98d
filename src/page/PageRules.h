#pragma once
// Rules the page documents share between opening, saving and the file commands.
#include <string>
#include <string_view>

#include "library/NameCheck.h"
#include "platform/Encoding.h"

namespace tessary {

// The encoding as the preferences name it to the person: "UTF-8", "Mac OS Roman", "Windows Latin 1".
std::string encodingName(const fw::TextEncoding& encoding);

// Why the name cannot be a project's name, "" when it can. A project may get a folder of its name
// (New Project makes one as a child of the chosen folder), so besides what the library file cannot
// keep, an empty name, "/", NUL, "." and ".." are refused wherever a project is named.
std::string newProjectNameProblem(std::string_view name, ProjectNameUse use);

}  // namespace tessary

/*
 * Names the save encoding for the person and checks a new project's name against what its folder
 * name cannot hold, before the library's own name checks.
 */
#include "page/PageRules.h"

namespace tessary {

std::string encodingName(const fw::TextEncoding& encoding) {
  switch (encoding.id()) {
    case fw::TextEncoding::Id::MacRoman: return "Mac OS Roman";
    case fw::TextEncoding::Id::WindowsLatin1: return "Windows Latin 1";
    // Any encoding id other than the two above is shown as "UTF-8".
    default: return "UTF-8";
  }
}

std::string newProjectNameProblem(std::string_view name, ProjectNameUse use) {
  if (name.empty()) return "A project needs a name.";
  if (name.find('/') != std::string_view::npos)
    return "A project name cannot hold “/”: the project's folder is named after it.";
  if (name.find('\0') != std::string_view::npos) return "A project name cannot hold a NUL character.";
  // These name the current and parent folder, so no project folder could take them.
  if (name == "." || name == "..")
    return "“" + std::string(name) + "” cannot be a project name: it cannot name the project's folder.";
  // Reached only once the folder rules pass, so a folder problem is the one reported.
  return projectNameProblem(name, use);
}

}  // namespace tessary

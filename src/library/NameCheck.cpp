/*
 * Checks every name, path and remark that goes into the library file, and words each refusal for
 * the person. offendingCharacter finds the first TAB or line break, and the project, field and
 * record-path checks all build their messages on it. A record path also has to be valid UTF-8. The
 * display helpers turn odd bytes into something a notice or label can show, and refuseToOpen wraps
 * the name and the reason into one refusal notice. Each check returns "" when the text is
 * acceptable, so a caller only needs to test for emptiness.
 */
#include "library/NameCheck.h"

#include "app/HelpMessage.h"
#include "library/LibraryFile.h"
#include "platform/Encoding.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

// "a TAB", "a line break" or "" for the first offending character.
std::string offendingCharacter(std::string_view text) {
  // The scan stops at the first offending character, so "a\nb\tc" is reported as "a line break"
  // even though it also holds a TAB.
  for (char c : text) {
    if (c == '\t') return "a TAB";
    if (c == '\r' || c == '\n') return "a line break";
  }
  return {};
}

}  // namespace

// This looks for the same three characters as offendingCharacter but builds no message, for
// callers that only need yes or no.
bool fitsOneField(std::string_view text) { return text.find_first_of("\t\r\n") == std::string_view::npos; }

std::string projectNameProblem(std::string_view name, ProjectNameUse use) {
  if (const std::string c = offendingCharacter(name); !c.empty())
    return "A project name cannot hold " + c + ": the library file keeps each project on a line of its own.";
  // A project with this name would be read back as the settings line, so it is refused for both
  // uses.
  if (fw::textEquals(name, kSettingsKeyword))
    return "“LibraryItems” is the name under which the library file keeps its settings.";
  // Only Adds refuses "Library"; ChoosesOrAdds lets it through so that typing it picks the
  // whole-library row.
  if (use == ProjectNameUse::Adds && fw::textEquals(name, "Library"))
    return "“Library” stands for the whole library at the top of the project list.";
  return {};
}

std::string fieldProblem(std::string_view text, std::string_view field) {
  if (const std::string c = offendingCharacter(text); !c.empty())
    return std::string(field) + " holds " + c +
           ", which the library file cannot keep: it keeps each record on one line, its fields apart by TABs.";
  return {};
}

std::string pathEncodingProblem(std::string_view absolutePath) {
  // A negative result means no invalid byte was found, so the path is accepted.
  if (fw::firstInvalidUtf8Byte(absolutePath) < 0) return {};
  return "Its location is not UTF-8 text, which the library file cannot keep as it is: " + shownOnOneLine(absolutePath);
}

std::string recordPathProblem(std::string_view absolutePath) {
  if (const std::string c = offendingCharacter(absolutePath); !c.empty())
    return "Its location holds " + c + ", which the library file cannot keep: " + shownOnOneLine(absolutePath);
  // The character check runs first, so a path with both a TAB and invalid bytes reports the TAB.
  return pathEncodingProblem(absolutePath);
}

std::string shownAsText(std::string_view text) {
  if (fw::firstInvalidUtf8Byte(text) < 0) return std::string(text);
  // Valid text is returned unchanged; only text with an invalid byte goes through decodeText as
  // UTF-8.
  return fw::decodeText(text, fw::Encodings::UTF8()).text;
}

std::string shownOnOneLine(std::string_view text) { return fw::echoed(text); }

void refuseToOpen(std::string_view name, const std::string& why) {
  showRefusal("“" + shownOnOneLine(name) + "” could not be opened.", why);
}

}  // namespace tessary

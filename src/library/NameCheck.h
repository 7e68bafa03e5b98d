#pragma once
// The one check for every text that becomes part of the library file: a project name, a record's
// path or a remark. The file keeps one project or record per line and a record's fields apart by
// TABs, and its settings under the first field "LibraryItems"; a TAB or line end inside a field, or
// a project of that name, would shift or swallow lines the next time the file is read. So every
// place where a name, a record or a remark is made asks here first, and a refusal is told to the
// person with what was wrong.
#include <string>
#include <string_view>

namespace tessary {

// True when the text holds no TAB, CR or LF.
bool fitsOneField(std::string_view text);

enum class ProjectNameUse {
  // The project prompts of opening a page and of Add to Library: "Library" chooses the row
  // "Library" that stands for the whole library, which is not a new project.
  ChoosesOrAdds,
  // New Project and Get Info's Update: a name that would add a project row, so "Library" too is
  // refused, as it would stand in the list beside the row of that name.
  Adds,
};

// Why the name cannot be a project name there; "" when it can.
std::string projectNameProblem(std::string_view name, ProjectNameUse use);

// Why the text cannot stand in a record field; "" when it can. `field` names the field in the
// sentence, as the person knows it ("The remark", "The Project field").
std::string fieldProblem(std::string_view text, std::string_view field);

// Why the file at that path cannot be recorded for the bytes of its name: "" when the path is UTF-8
// text. The system allows any bytes in a name, but the library file is text, read line by line in
// one encoding, so such a name would not come back as the same bytes.
std::string pathEncodingProblem(std::string_view absolutePath);

// Why the file at that path cannot become a record; "" when it can.
std::string recordPathProblem(std::string_view absolutePath);

// The text with each byte that is not UTF-8 as "�": a name as a label shows it.
std::string shownAsText(std::string_view text);

// A name, a path or a person's text as a notice shows it: on one line (TAB as "⇥", each line end as
// "↵", each byte that is not UTF-8 as "�"), and a long one cut to a few lines' worth, the cut
// marked by "…" (fw::echoed).
std::string shownOnOneLine(std::string_view text);

// The notice that a file (by its name) or a web address could not be opened, and why.
void refuseToOpen(std::string_view name, const std::string& why);

}  // namespace tessary

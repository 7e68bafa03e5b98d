#pragma once
// The program's own temporary files: a new file is written under a hidden name beside the file it
// will become and given that name only once it is whole. A copy killed while it writes leaves its
// temporary behind; these are how the next one finds and removes it without touching a temporary
// that another copy (one with another data folder, saving into the same site folder) still writes.
//
// The writer holds an flock on its temporary for as long as it may still put it in place; the
// system releases the lock when the process ends, however it ends. So a temporary of ours whose
// lock can be taken is one that nobody is writing any more.
#include <filesystem>
#include <string_view>

namespace fw {

// The start of every temporary's name; six random characters follow.
inline constexpr std::string_view kTemporaryPrefix = ".tessary-save-";

// Makes a temporary file in `folder`, open for writing and locked as long as any descriptor of its
// open file stays open (keep a dup() of it open to close the writing descriptor earlier). Its name
// goes to `path`. -1, with errno set, when none can be made.
int makeTemporary(const std::filesystem::path& folder, std::filesystem::path& path);

// Removes from `folder` the temporaries that copies of the program left when they were killed:
// only plain files of our own names, and only those whose lock this process can take.
void removeLeftTemporaries(const std::filesystem::path& folder);

}  // namespace fw

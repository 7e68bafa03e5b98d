#pragma once
// The two upload scripts and the operations that run them. Script 168 sends one file, script 169 a
// folder with what it holds. Both take six values: the local path, the host, the port, the user
// name, the password and the remote folder (a path beginning with "/" is absolute, any other counts
// from the login folder); both answer "true" when every file arrived, "cancelled" when the person
// stopped them, and any other text when something failed.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Scripts.h"
#include "publish/FtpClient.h"

namespace tessary {

inline constexpr int kUploadFileScript = 168;
inline constexpr int kUploadDirectoryScript = 169;
inline const std::string kScriptCancelled = "cancelled";

// Runs the script with these values: integers as integer parameters, the rest as texts; an empty
// list runs it without parameters.
std::string uploadFile(const std::vector<fw::ScriptValue>& values);
std::string uploadDirectory(const std::vector<fw::ScriptValue>& values);

// Registers both scripts with the runner; done once at start-up.
void registerUploadScripts();

// What a folder upload sends of a folder and what it leaves behind. Hidden files go (".htaccess",
// ".well-known/"); version-control folders, the program's own save temporaries and anything that is
// not a plain file or folder (a symbolic link above all, which is never followed) stay behind.
struct SiteContents {
  std::vector<std::filesystem::path> files;  // to be sent, sorted
  int leftBehind = 0;                        // entries left behind, a folder counting once
  std::string firstLeftBehind;               // the first of them: its path inside the folder
  std::string firstLeftBehindWhy;            // and why: "a link", "version control"
  std::string unsendable;  // the first file whose path inside the folder cannot travel in an FTP command
  std::string unreadable;  // why the folder could not be read; empty when it was
};
// A walk that `stop` ends early answers what it found by then, its `unreadable` saying it was stopped.
SiteContents siteContents(const std::filesystem::path& folder, const std::atomic<bool>* stop = nullptr);
// What a walk found, held by whoever needs it (the sheet, the upload's thread). Whichever lets go of
// it last, it is freed on a thread of its own: the paths of a site of 200,000 files take a second
// and more to free, which the window's thread must not wait for at a stop or at the upload's end.
std::shared_ptr<const SiteContents> sharedSite(SiteContents site);
// What a folder upload left behind, short enough for two lines of the sheet's status text: how many
// and the first (a long path shows its end, where the name is). Empty when nothing was.
std::string leftBehindText(const SiteContents& site);
// An upload that ended after the server's old file was deleted, the new one left under its
// temporary name: what the script answers, naming why it ended and both names, with what to do.
std::string leftUnderTemporaryName(const std::string& why, const std::string& name, const std::string& temporary);
// Whether a script's answer tells of such a file (the server holds nothing under its name), or of a
// part that may be left under a temporary name (kPartMayBeLeftAs): either way the person must know.
bool tellsOfATemporaryName(const std::string& answer);
// What an answer says after its reason when an upload given up inside the read of its file may have
// left what arrived of it on the server under its temporary name, followed by that name.
inline const std::string kPartMayBeLeftAs = "; what arrived of it may be left on the server as “";
inline const std::string kLeftUnderTemporaryName = " was deleted, and the new one is on the server as “";

// Why that file cannot be sent, for the person: its path inside the folder, and what to do.
std::string unsendableName(const std::string& pathInside);

}  // namespace tessary

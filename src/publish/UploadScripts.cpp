#include "publish/UploadScripts.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <tuple>

#include "library/NameCheck.h"
#include "platform/FolderItem.h"
#include "platform/Strings.h"
#include "publish/FtpClient.h"
#include "publish/FtpTalk.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

std::string text(const fw::ScriptValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return std::to_string(std::get<int64_t>(v));
}

std::string run(int script, const std::vector<fw::ScriptValue>& values) {
  if (values.empty()) return fw::RunScript(script);
  fw::ScriptRun run(script);
  for (const fw::ScriptValue& v : values) {
    if (const auto* i = std::get_if<int64_t>(&v))
      run.AddIntegerParameter(*i);
    else
      run.AddStringParameter(text(v));
  }
  return run.Complete();
}

std::optional<Target> targetOf(const std::vector<fw::ScriptValue>& p) {
  if (p.size() != 6) return std::nullopt;
  Target t{text(p[0]), text(p[1]), text(p[3]), text(p[4]), text(p[5])};
  const auto* number = std::get_if<int64_t>(&p[2]);
  try {
    t.port = number ? static_cast<long>(*number) : std::stol(text(p[2]));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (t.port < 1 || t.port > 65535 || t.host.empty()) return std::nullopt;
  return t;
}

using Commands = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

std::string escaped(CURL* curl, const std::string& segment) {
  char* e = curl_easy_escape(curl, segment.c_str(), static_cast<int>(segment.size()));
  std::string out = e ? e : "";
  curl_free(e);
  return out;
}

// ftp://host:port/ and the folder, each of its parts escaped, ending with "/". An absolute folder
// starts from the server's root ("%2F"), any other from the login folder.
std::string folderUrl(CURL* curl, const Target& t, const std::vector<std::string>& below) {
  const bool v6 = t.host.find(':') != std::string::npos;
  std::string url = "ftp://" + (v6 ? "[" + t.host + "]" : t.host) + ":" + std::to_string(t.port) + "/";
  if (!t.folder.empty() && t.folder.front() == '/') url += "%2F";
  std::vector<std::string> parts;
  for (const fs::path& part : fs::path(t.folder))
    if (part != "/" && !part.empty()) parts.push_back(part.string());
  parts.insert(parts.end(), below.begin(), below.end());
  for (const std::string& part : parts) {
    if (url.back() != '/') url += "/";
    url += escaped(curl, part);
  }
  if (url.back() != '/') url += "/";
  return url;
}

// A local file as libcurl reads it, on the upload's thread.
struct Source {
  Client* client;
  std::FILE* file;
  std::string path;
};

size_t readFile(char* buffer, size_t size, size_t count, void* source) {
  auto* from = static_cast<Source*>(source);
  const Client::LocalRead reading(*from->client, from->path);
  return std::fread(buffer, size, count, from->file);
}

// The hidden name a file is sent under before it takes its own.
std::string temporaryNameOf(const std::string& name) { return "." + name + ".upload"; }

// What the script answers for an upload that the person stopped, a silent server or a silent local
// file ended; empty when none did. An upload given up inside the read of its file, once the server
// was asked to store it, may have left what arrived under the temporary name: the answer says so.
std::string endedEarly(const Client& client) {
  const std::string stuck = client.stuckFile();
  const std::string name = fs::path(stuck).filename().string();
  std::string why;
  switch (client.ending()) {
    case Client::Ending::None:
      return {};
    case Client::Ending::TooLong:
      return "the server did not answer within " + std::to_string(kStageLimitMs / 1000) + " seconds";
    case Client::Ending::Stopped:
      if (stuck.empty() || !client.stored()) return kScriptCancelled;
      why = "it was stopped while the file “" + shownOnOneLine(name) + "” was being read";
      break;
    case Client::Ending::FileStalled:
      why = "the file “" + shownOnOneLine(name) + "” gave nothing for " + std::to_string(kStageLimitMs / 1000) +
            " seconds (its disk or network folder did not answer)";
      if (!client.stored()) return why;
      break;
  }
  return why + kPartMayBeLeftAs + shownOnOneLine(temporaryNameOf(name)) + "”: delete it there, then upload again";
}

// Why an exchange failed, in the program's own words: libcurl's texts never reach the person.
std::string failureText(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "the server's name was not found";
    case CURLE_COULDNT_CONNECT:
      return "the server could not be reached";
    case CURLE_OPERATION_TIMEDOUT:
      return "the server did not answer within " + std::to_string(kStageLimitMs / 1000) + " seconds";
    case CURLE_LOGIN_DENIED:
      return "the server refused the user name or password";
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return "the server refused the folder (it is missing, or may not be written)";
    case CURLE_UPLOAD_FAILED:
      return "the server refused to store the file";
    case CURLE_QUOTE_ERROR:
      return "the server refused to put the file under its name";
    case CURLE_REMOTE_DISK_FULL:
      return "the server's disk is full";
    case CURLE_READ_ERROR:
      return "the file could not be read";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return "the connection to the server was lost";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
      return "the server answered in a way FTP servers do not";
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_PORT_FAILED:
      return "no data connection could be made to the server";
    case CURLE_OUT_OF_MEMORY:
      return "the program ran out of memory";
    default:
      return "the transfer failed (error " + std::to_string(static_cast<int>(code)) + ")";
  }
}

// FTP commands run in `url`'s folder after changing to it, without a transfer; `finish` as in
// Client::perform.
CURLcode commandsIn(Client& client, const Target& t, const std::string& url, const std::vector<std::string>& commands,
                    bool finish = false) {
  CURL* curl = client.get();
  client.prepare(t);
  Commands list(nullptr, curl_slist_free_all);
  for (const std::string& c : commands) list.reset(curl_slist_append(list.release(), c.c_str()));
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTQUOTE, list.get());
  return client.perform(finish);
}

// Sends one file into the folder at `url` under its own name: first under a hidden temporary name,
// which is renamed over the old file once everything has arrived, so that a live page is replaced
// whole or not at all. Answers "true", kScriptCancelled or the reason it failed.
std::string sendFile(Client& client, const Target& t, const std::string& url, const fs::path& file, bool makeFolders) {
  CURL* curl = client.get();
  const std::string name = file.filename().string();
  // The names travel inside FTP commands: a line end would end the command early.
  if (hasControlCharacter(name)) return "a file name holds a control character";
  const std::string temporary = temporaryNameOf(name);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(nullptr, std::fclose);
  std::error_code error;
  uintmax_t size = 0;
  {
    const Client::LocalRead reading(client, file.string());
    in.reset(std::fopen(file.c_str(), "rb"));
    if (!in) return "cannot read " + file.string();
    size = fs::file_size(file, error);
  }
  if (error) return "cannot read " + file.string();
  Source source{&client, in.get(), file.string()};

  client.prepare(t);
  const std::string target = url + escaped(curl, temporary);
  Commands rename(nullptr, curl_slist_free_all);
  rename.reset(curl_slist_append(rename.release(), ("RNFR " + temporary).c_str()));
  rename.reset(curl_slist_append(rename.release(), ("RNTO " + name).c_str()));
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
  curl_easy_setopt(curl, CURLOPT_READDATA, &source);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, makeFolders ? CURLFTP_CREATE_DIR : CURLFTP_CREATE_DIR_NONE);
  curl_easy_setopt(curl, CURLOPT_POSTQUOTE, rename.get());
  CURLcode sent = client.perform();
  const bool stored = client.stored();
  if (sent == CURLE_OK) return "true";

  if (sent == CURLE_QUOTE_ERROR && client.ending() == Client::Ending::None) {
    // Everything arrived, but the server would not rename onto a name that exists: the old file
    // goes first. Once it may be gone, a stop or a limit leaves the rename its moment, and the new
    // file is never deleted: the server keeps one or the other, whatever happens.
    sent = commandsIn(client, t, url, {"DELE " + name, "RNFR " + temporary, "RNTO " + name}, true);
    if (sent == CURLE_OK) return "true";
    if (client.deleted()) {
      // Not a plain stop or failure: the server holds no file under the name, and the person is told.
      std::string reason = endedEarly(client);
      if (reason == kScriptCancelled) reason = "it was stopped";
      if (reason.empty()) reason = failureText(sent);
      return leftUnderTemporaryName(reason, name, temporary);
    }
  }
  std::string reason = endedEarly(client);
  if (reason.empty()) reason = failureText(sent);
  // What arrived of it is no use; where the server allows, it goes. A server that was never asked to
  // store it (a login refused, a folder missing) holds nothing of it: it is not asked again.
  if (stored) commandsIn(client, t, url, {"DELE " + temporary});
  return reason;
}

// Why an entry of the folder stays behind, or empty when it goes.
std::string leftBehindBecause(const fs::path& path, const fs::file_status& status) {
  const std::string name = path.filename().string();
  if (fs::is_symlink(status)) return "a link";
  // A public server is no place for a project's history, a save that has not finished, or the lock of
  // a data folder kept inside the site.
  if (name == ".git" || name == ".hg" || name == ".svn") return "version control";
  if (name.starts_with(".tessary-save-")) return "an unfinished save";
  if (name == fw::kDataFolderLockName) return "a data folder's lock";
  if (!fs::is_regular_file(status) && !fs::is_directory(status)) return "not a file";
  return {};
}

// Script 168: one file into the folder.
std::string fileScript(const std::vector<fw::ScriptValue>& parameters) {
  auto t = targetOf(parameters);
  if (!t) return "the script needs six values";
  const std::shared_ptr<Client> client = Client::make();
  if (!*client) return "no transfer library";
  client->fileStarted(1, 1);
  // The upload's thread holds what it uses: it may be let go, and outlive this call.
  const auto result = client->run([client, t = *t] {
    if (std::string early = endedEarly(*client); !early.empty()) return early;
    return sendFile(*client, t, folderUrl(client->get(), t, {}), t.local, false);
  });
  return result ? *result : endedEarly(*client);
}

// Script 169: what the folder holds into the folder, subfolders made where missing. Every name is
// checked before the first byte goes, so that a name that cannot travel stops nothing half-way. The
// folder is walked here unless the watcher hands over its walk.
std::string folderScript(const std::vector<fw::ScriptValue>& parameters) {
  auto t = targetOf(parameters);
  if (!t) return "the script needs six values";
  const fs::path root = fs::path(t->local);
  const TransferWatcher* w = TransferWatch::current();
  const std::shared_ptr<const SiteContents> site =
      w && w->site ? w->site : sharedSite(siteContents(root));
  if (!site->unreadable.empty()) return site->unreadable;
  if (!site->unsendable.empty()) return unsendableName(site->unsendable);
  if (w && w->listed) w->listed(*site);

  const std::shared_ptr<Client> client = Client::make();
  if (!*client) return "no transfer library";
  const int count = static_cast<int>(site->files.size());
  if (count > 0) client->fileStarted(1, count);
  // The upload's thread holds what it uses: it may be let go, and outlive this call.
  const auto result = client->run([client, t = *t, root, site, count]() -> std::string {
    for (int i = 0; i < count; ++i) {
      const fs::path inside = site->files[i].lexically_relative(root);
      // A stop that came as a file arrived in whole ends the upload after it.
      std::string result = endedEarly(*client);
      if (result.empty()) {
        client->fileStarted(i + 1, count);
        std::vector<std::string> below;
        for (const fs::path& part : inside.parent_path())
          if (part != ".") below.push_back(part.string());
        result = sendFile(*client, t, folderUrl(client->get(), t, below), site->files[i], true);
        if (result == "true") continue;
      }
      if (result == kScriptCancelled) return result;
      return "“" + shownOnOneLine(inside.string()) + "” was not sent: " + result + ". " +
             (i == 0 ? std::string("Nothing was sent before it.")
                     : "The " + std::to_string(i) + (i == 1 ? " file" : " files") +
                           " before it arrived and stay on the server.");
    }
    return client->ending() == Client::Ending::Stopped ? kScriptCancelled : std::string("true");
  });
  if (result) return *result;
  // Let go: the file it was given up in is named as any file that was not sent.
  const std::string early = endedEarly(*client);
  const std::string stuck = client->stuckFile();
  if (early == kScriptCancelled || stuck.empty()) return early;
  return "“" + shownOnOneLine(fs::path(stuck).lexically_relative(root).string()) + "” was not sent: " + early + ".";
}

}  // namespace

std::string uploadFile(const std::vector<fw::ScriptValue>& values) { return run(kUploadFileScript, values); }
std::string uploadDirectory(const std::vector<fw::ScriptValue>& values) { return run(kUploadDirectoryScript, values); }

void registerUploadScripts() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  fw::RegisterScript(kUploadFileScript, fileScript);
  fw::RegisterScript(kUploadDirectoryScript, folderScript);
}

SiteContents siteContents(const fs::path& root, const std::atomic<bool>* stop) {
  SiteContents site;
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(root, error))) {
    site.unreadable = "There is no folder " + shownOnOneLine(root.string()) + ".";
    return site;
  }
  std::vector<std::pair<std::string, std::string>> behind;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end;
  for (; !error && it != end; it.increment(error)) {
    if (stop && *stop) {
      site.unreadable = "The walk through " + shownOnOneLine(root.string()) + " was stopped.";
      return site;
    }
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    const std::string inside = it->path().lexically_relative(root).string();
    if (std::string why = leftBehindBecause(it->path(), status); !why.empty()) {
      if (fs::is_directory(status)) it.disable_recursion_pending();
      behind.emplace_back(inside, why);
      continue;
    }
    if (!fs::is_regular_file(status)) continue;
    site.files.push_back(it->path());
    // The folders' names travel in commands as well as the file's own.
    if (hasControlCharacter(inside) && (site.unsendable.empty() || inside < site.unsendable)) site.unsendable = inside;
  }
  if (error) {
    site.unreadable = "The folder " + shownOnOneLine(root.string()) + " could not be read: " + error.message() + ".";
    return site;
  }
  std::sort(site.files.begin(), site.files.end());
  std::sort(behind.begin(), behind.end());
  site.leftBehind = static_cast<int>(behind.size());
  if (!behind.empty()) std::tie(site.firstLeftBehind, site.firstLeftBehindWhy) = behind.front();
  return site;
}

std::shared_ptr<const SiteContents> sharedSite(SiteContents site) {
  return std::shared_ptr<const SiteContents>(new SiteContents(std::move(site)), [](const SiteContents* listing) {
    try {
      std::thread([listing] { delete listing; }).detach();
    } catch (const std::system_error&) {
      delete listing;  // no thread to be had: freed here, late rather than never
    }
  });
}

std::string leftBehindText(const SiteContents& site) {
  if (site.leftBehind == 0) return {};
  std::string path = shownOnOneLine(site.firstLeftBehind);
  if (fw::Len(path) > 30) path = "…" + fw::Right(path, 29);
  const std::string first = "“" + path + "” (" + site.firstLeftBehindWhy + ").";
  return site.leftBehind == 1 ? "Left behind: " + first
                              : std::to_string(site.leftBehind) + " left behind, the first " + first;
}

std::string leftUnderTemporaryName(const std::string& why, const std::string& name, const std::string& temporary) {
  const std::string named = "“" + shownOnOneLine(name) + "”";
  return why + "; the old " + named + kLeftUnderTemporaryName + shownOnOneLine(temporary) + "”: rename it " + named +
         " there, or upload again";
}

bool tellsOfATemporaryName(const std::string& answer) {
  return answer.find(kLeftUnderTemporaryName) != std::string::npos || answer.find(kPartMayBeLeftAs) != std::string::npos;
}

std::string unsendableName(const std::string& pathInside) {
  return "“" + shownOnOneLine(pathInside) +
         "” cannot be sent: its name holds a control character (a line end or a tab), which cannot travel in an FTP "
         "command. Nothing was sent. Rename it, then upload again.";
}

}  // namespace tessary

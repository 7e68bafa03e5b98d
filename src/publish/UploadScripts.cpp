#include "publish/UploadScripts.h"

#include <curl/curl.h>

#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>

#include "library/NameCheck.h"
#include "platform/FolderItem.h"
#include "platform/Strings.h"
#include "publish/FtpTalk.h"
#include "publish/HeldSockets.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

const TransferWatcher* g_watcher = nullptr;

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

// Where the files go and who logs in.
struct Target {
  std::string local, host, user, password, folder;
  long port = 21;
};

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

// How often the program looks at the person's input, and paints, while the server works.
constexpr int kLookMs = 20;
// What is left of an upload after a stop or a limit (the clean-up of its temporary, the goodbye),
// and a goodbye at any time, gets this long before it is dropped and its connection cut: the person
// is not kept waiting for a server that may never answer again.
constexpr int64_t kAfterStopMs = 700;
// libcurl's own waits (for a connection, a greeting, a reply) stand behind the watch's limit, which
// ends an exchange first and cuts its connection; libcurl would go on to wait for a goodbye as long
// again.
constexpr long kCurlReplyLimitS = 2 * kStageLimitMs / 1000;

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One server's worth of transfers: the handle, and the multi handle that runs it and keeps its
// connection open from one file to the next.
//
// A whole upload (every exchange with the server, clean-ups and the goodbye included) runs on one
// thread of its own (`run`), while the program's thread watches it: the windows are painted, the
// person's stop is taken, and a server that has said nothing for the stage limit is given up. No
// exchange waits for the program's thread, so a site of small files goes at the server's pace even
// on a busy machine. libcurl waits inside some of its calls (for the reply after a file's bytes, for
// the reply to a goodbye) and looks at nothing else meanwhile; a stop or a limit therefore cuts the
// connections under it, which ends every such wait at once and leaves no goodbye to wait for.
class Client {
public:
  enum class Ending { None, Stopped, TooLong };

  Client() : easy_(curl_easy_init()), multi_(curl_multi_init()) {}
  ~Client() { close(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  explicit operator bool() const { return easy_ && multi_; }
  CURL* get() const { return easy_; }

  // Runs `work` and then the goodbye on the upload's thread, while this thread watches; answers
  // what `work` answered.
  std::string run(const std::function<std::string()>& work) {
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
    std::string result;
    std::exception_ptr failure;
    lastWord_ = steadyMs();
    // The first file is told, and the person has a look, before anything else happens.
    tellFile();
    look();
    std::thread worker([&] {
      try {
        result = work();
      } catch (...) {
        failure = std::current_exception();
      }
      close();
      std::lock_guard lock(mutex);
      done = true;
      over.notify_one();
    });
    try {
      for (;;) {
        {
          std::unique_lock lock(mutex);
          if (over.wait_for(lock, std::chrono::milliseconds(kLookMs), [&] { return done; })) break;
        }
        look();
      }
    } catch (...) {
      // The watch's look failed: nothing more is waited for.
      dropAt_ = steadyMs();
      if (ending_ == Ending::None) ending_ = Ending::Stopped;
      cut();
      worker.join();
      throw;
    }
    worker.join();
    tellFile();
    if (failure) std::rethrow_exception(failure);
    return result;
  }

  // File `number` of `count` begins: told at once before `run`, else at the watch's next look.
  void fileStarted(int number, int count) {
    fileCount_ = count;
    fileNumber_ = number;
  }

  // The handle, cleared of the last exchange's settings, logging in to `t` under the watch.
  void prepare(const Target& t) {
    curl_easy_reset(easy_);
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy_, CURLOPT_USERNAME, t.user.c_str());
    curl_easy_setopt(easy_, CURLOPT_PASSWORD, t.password.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // A greeting that never comes is a silence like any other: the watch's limit ends it first.
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, kCurlReplyLimitS);
    curl_easy_setopt(easy_, CURLOPT_SERVER_RESPONSE_TIMEOUT, kCurlReplyLimitS);
    curl_easy_setopt(easy_, CURLOPT_TRANSFERTEXT, 0L);
    // A name still being looked up is left to finish by itself.
    curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETDATA, this);
    // What the server says and what it takes, as it happens: the watch's clock of its last word.
    curl_easy_setopt(easy_, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy_, CURLOPT_DEBUGFUNCTION, heard);
    curl_easy_setopt(easy_, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  }

  // What curl_easy_perform does, but that waits a second whenever libcurl believes it has nothing to
  // wait for, as this libcurl does after an FTP passive-mode reply that had arrived before it looked
  // (most files, on a busy machine). Here no wait is longer than 10 ms. On the upload's thread.
  //
  // An exchange that must `finish` is not cut at a stop or a limit but given their moment (the
  // replacement of a live page, whose old version may already be gone).
  CURLcode perform(bool finish = false) {
    // After a stop or a limit, what is left has its moment and no more.
    abort_ = false;
    if (dropped()) return CURLE_ABORTED_BY_CALLBACK;
    stored_ = false;
    deleSent_ = awaitingDele_ = deleRefused_ = false;
    finishing_ = finish;
    lastWord_ = steadyMs();
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode result = CURLE_FAILED_INIT;
    for (int running = 1; running && !abort_;) {
      if (curl_multi_perform(multi_, &running) != CURLM_OK) break;
      if (!running) break;
      // While it makes an FTP data connection, libcurl may name nothing to wait on: it is asked
      // again after a millisecond rather than ten.
      fd_set reading, writing, failing;
      FD_ZERO(&reading);
      FD_ZERO(&writing);
      FD_ZERO(&failing);
      int highest = -1;
      curl_multi_fdset(multi_, &reading, &writing, &failing, &highest);
      curl_multi_poll(multi_, nullptr, 0, highest < 0 ? 1 : 10, nullptr);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left))
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) result = message->data.result;
    if (abort_ && result == CURLE_FAILED_INIT) result = CURLE_ABORTED_BY_CALLBACK;
    curl_multi_remove_handle(multi_, easy_);
    finishing_ = false;
    return result;
  }

  // Why the upload ended before its time, if it did.
  Ending ending() const { return ending_; }
  // Whether the last exchange asked the server to store a file: only then can a piece of it be there.
  bool stored() const { return stored_; }
  // Whether the last exchange may have deleted a file: it asked to, and no refusal came back.
  bool deleted() const { return deleSent_ && !deleRefused_; }

private:
  bool dropped() const {
    const int64_t at = dropAt_;
    return at != 0 && steadyMs() >= at;
  }

  // On the program's thread, every few milliseconds while the upload runs.
  void look() {
    const TransferWatcher* w = g_watcher;
    const bool stop = w && w->goOn && !w->goOn();
    tellFile();
    const int64_t now = steadyMs();
    if (ending_ == Ending::None && !closing_) {
      if (stop)
        end(Ending::Stopped);
      else if (now - lastWord_ >= kStageLimitMs)
        end(Ending::TooLong);
    } else if (closing_ && stop) {
      cut();
    }
    if (dropped()) cut();
  }

  // Tells the watcher of the file under way, once.
  void tellFile() {
    const int number = fileNumber_;
    if (number == toldFile_) return;
    toldFile_ = number;
    if (const TransferWatcher* w = g_watcher; w && w->fileStarted) w->fileStarted(number, fileCount_);
  }

  void end(Ending why) {
    ending_ = why;
    dropAt_ = steadyMs() + kAfterStopMs;
    if (!finishing_) cut();
  }

  // Ends the exchange under way: every connection is shut at once, so that whatever libcurl waits
  // for fails now, and a goodbye cannot be sent.
  void cut() {
    abort_ = true;
    sockets_.shutDown();
  }

  // Closes the connection. A goodbye is said only while the server is answering, for a moment.
  void close() {
    if (!multi_ && !easy_) return;
    closing_ = true;
    if (ending_ != Ending::None) {
      cut();
    } else {
      abort_ = false;
      const int64_t by = steadyMs() + kAfterStopMs;
      const int64_t at = dropAt_;
      if (at == 0 || by < at) dropAt_ = by;
    }
    if (multi_) curl_multi_cleanup(multi_);
    if (easy_) curl_easy_cleanup(easy_);
    multi_ = nullptr;
    easy_ = nullptr;
  }

  static curl_socket_t openSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* client = static_cast<Client*>(self);
    const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s == CURL_SOCKET_BAD || client->sockets_.opened(s)) return s;
    ::close(s);
    return CURL_SOCKET_BAD;
  }

  static int closeSocket(void* self, curl_socket_t s) { return static_cast<Client*>(self)->sockets_.close(s); }

  static int heard(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* client = static_cast<Client*>(self);
    switch (type) {
      case CURLINFO_HEADER_IN:
        client->lastWord_ = steadyMs();
        // The last line of the reply to a DELE: "550 ..." keeps the file.
        if (client->awaitingDele_ && size > 3 && data[3] == ' ' && data[0] >= '1' && data[0] <= '5') {
          client->awaitingDele_ = false;
          client->deleRefused_ = data[0] >= '4';
        }
        break;
      case CURLINFO_DATA_IN:
      case CURLINFO_DATA_OUT:
        client->lastWord_ = steadyMs();
        break;
      case CURLINFO_HEADER_OUT: {
        const std::string_view command(data, size);
        if (command.starts_with("STOR ")) client->stored_ = true;
        if (command.starts_with("DELE ")) client->deleSent_ = client->awaitingDele_ = true;
        break;
      }
      default:
        break;
    }
    return 0;
  }

  static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Client*>(self)->abort_ ? 1 : 0;
  }

  CURL* easy_;
  CURLM* multi_;
  HeldSockets sockets_;  // every socket libcurl has open for this server
  // Shared by the upload's thread and the watch.
  std::atomic<bool> abort_{false};
  std::atomic<bool> stored_{false};
  std::atomic<bool> deleSent_{false}, awaitingDele_{false}, deleRefused_{false};
  std::atomic<bool> finishing_{false};
  std::atomic<int64_t> lastWord_{0};
  std::atomic<Ending> ending_{Ending::None};
  std::atomic<int64_t> dropAt_{0};  // when what is left is cut; 0 while nothing ended
  std::atomic<bool> closing_{false};
  std::atomic<int> fileNumber_{0}, fileCount_{0};
  int toldFile_ = 0;  // the watch's own
};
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

size_t readFile(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<std::FILE*>(file));
}

// What the script answers for an upload that the person stopped or a silent server ended; empty
// when neither did.
std::string endedEarly(const Client& client) {
  switch (client.ending()) {
    case Client::Ending::Stopped:
      return kScriptCancelled;
    case Client::Ending::TooLong:
      return "the server did not answer within " + std::to_string(kStageLimitMs / 1000) + " seconds";
    case Client::Ending::None:
      break;
  }
  return {};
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
  const std::string temporary = "." + name + ".upload";
  std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(file.c_str(), "rb"), std::fclose);
  if (!in) return "cannot read " + file.string();
  std::error_code error;
  const auto size = fs::file_size(file, error);
  if (error) return "cannot read " + file.string();

  client.prepare(t);
  const std::string target = url + escaped(curl, temporary);
  Commands rename(nullptr, curl_slist_free_all);
  rename.reset(curl_slist_append(rename.release(), ("RNFR " + temporary).c_str()));
  rename.reset(curl_slist_append(rename.release(), ("RNTO " + name).c_str()));
  curl_easy_setopt(curl, CURLOPT_URL, target.c_str());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readFile);
  curl_easy_setopt(curl, CURLOPT_READDATA, in.get());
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
      std::string reason = endedEarly(client);
      if (reason == kScriptCancelled) return reason;
      if (reason.empty()) reason = failureText(sent);
      return reason + "; the old “" + shownOnOneLine(name) + "” was deleted, and the new one is on the server as “" +
             shownOnOneLine(temporary) + "”";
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
  Client client;
  if (!client) return "no transfer library";
  client.fileStarted(1, 1);
  return client.run([&] {
    if (std::string early = endedEarly(client); !early.empty()) return early;
    return sendFile(client, *t, folderUrl(client.get(), *t, {}), t->local, false);
  });
}

// Script 169: what the folder holds into the folder, subfolders made where missing. Every name is
// checked before the first byte goes, so that a name that cannot travel stops nothing half-way.
std::string folderScript(const std::vector<fw::ScriptValue>& parameters) {
  auto t = targetOf(parameters);
  if (!t) return "the script needs six values";
  const fs::path root = fs::path(t->local);
  const SiteContents site = siteContents(root);
  if (!site.unreadable.empty()) return site.unreadable;
  if (!site.unsendable.empty()) return unsendableName(site.unsendable);
  if (const TransferWatcher* w = g_watcher; w && w->listed) w->listed(site);

  Client client;
  if (!client) return "no transfer library";
  const int count = static_cast<int>(site.files.size());
  if (count > 0) client.fileStarted(1, count);
  return client.run([&]() -> std::string {
    for (int i = 0; i < count; ++i) {
      const fs::path inside = site.files[i].lexically_relative(root);
      // A stop that came as a file arrived in whole ends the upload after it.
      std::string result = endedEarly(client);
      if (result.empty()) {
        client.fileStarted(i + 1, count);
        std::vector<std::string> below;
        for (const fs::path& part : inside.parent_path())
          if (part != ".") below.push_back(part.string());
        result = sendFile(client, *t, folderUrl(client.get(), *t, below), site.files[i], true);
        if (result == "true") continue;
      }
      if (result == kScriptCancelled) return result;
      return "“" + shownOnOneLine(inside.string()) + "” was not sent: " + result + ". " +
             (i == 0 ? std::string("Nothing was sent before it.")
                     : "The " + std::to_string(i) + (i == 1 ? " file" : " files") +
                           " before it arrived and stay on the server.");
    }
    return client.ending() == Client::Ending::Stopped ? kScriptCancelled : std::string("true");
  });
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

SiteContents siteContents(const fs::path& root) {
  SiteContents site;
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(root, error))) {
    site.unreadable = "There is no folder " + shownOnOneLine(root.string()) + ".";
    return site;
  }
  std::vector<std::pair<std::string, std::string>> behind;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, error), end;
  for (; !error && it != end; it.increment(error)) {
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

std::string leftBehindText(const SiteContents& site) {
  if (site.leftBehind == 0) return {};
  std::string path = shownOnOneLine(site.firstLeftBehind);
  if (fw::Len(path) > 30) path = "…" + fw::Right(path, 29);
  const std::string first = "“" + path + "” (" + site.firstLeftBehindWhy + ").";
  return site.leftBehind == 1 ? "Left behind: " + first
                              : std::to_string(site.leftBehind) + " left behind, the first " + first;
}

std::string unsendableName(const std::string& pathInside) {
  return "“" + shownOnOneLine(pathInside) +
         "” cannot be sent: its name holds a control character (a line end or a tab), which cannot travel in an FTP "
         "command. Nothing was sent. Rename it, then upload again.";
}

TransferWatch::TransferWatch(TransferWatcher watcher) : previous_(g_watcher), watcher_(std::move(watcher)) {
  g_watcher = &watcher_;
}

TransferWatch::~TransferWatch() { g_watcher = previous_; }

const TransferWatcher* TransferWatch::current() { return g_watcher; }

}  // namespace tessary

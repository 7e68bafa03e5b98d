#pragma once
// The FTP client of the upload scripts: one server's worth of transfers through libcurl, run on a
// thread of its own while the program's thread watches it, and the watcher a caller sets for the
// length of a run.
#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "publish/HeldSockets.h"

namespace tessary {

struct SiteContents;

// Who watches a running upload: told as each file starts, and asked whether to go on every few
// milliseconds while the server works (each of its exchanges, the clean-up of a temporary and the
// goodbye included), on the program's own thread: the moment to paint and to look for the person's
// stop. After a stop or once the server has said nothing for the stage limit, what is left gets
// 700 ms, then its connection is cut without a goodbye. One is set for the length of a run by the
// caller (TransferWatch below).
struct TransferWatcher {
  std::function<void(int number, int count)> fileStarted;
  std::function<bool()> goOn;
  // What a folder upload found in the folder, told before its first file.
  std::function<void(const SiteContents&)> listed;
  // The folder's contents, walked already by the caller: the folder upload sends these and does not
  // walk the folder again. Without them it walks the folder itself.
  std::shared_ptr<const SiteContents> site;
};

class TransferWatch {
public:
  explicit TransferWatch(TransferWatcher watcher);
  ~TransferWatch();
  TransferWatch(const TransferWatch&) = delete;
  TransferWatch& operator=(const TransferWatch&) = delete;
  static const TransferWatcher* current();

private:
  const TransferWatcher* previous_;
  TransferWatcher watcher_;
};

// Where the files go and who logs in.
struct Target {
  std::string local, host, user, password, folder;
  long port = 21;
};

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
//
// What the upload's thread does with a local file (opening it, reading it for libcurl) no cut ends:
// a file on a network or FUSE folder may not give its bytes for minutes. So after a stop or a limit
// the upload's thread is let go (left to end by itself) once it is seen stuck in such a read (inside
// it for longer than a moment), or once the moment left after the stop is over: the person is not
// kept waiting, nor the program's end. A read that is merely slow (a network folder's) ends as a
// stop from a local disk does, the temporary cleaned up. A silence while a local read is under way is
// the file's, not the server's. A client is therefore held by shared_ptr, and `work` holds copies (or shared_ptrs) of all it
// uses: the thread keeps those alive for as long as it runs, and nothing else of the program's.
class Client : public std::enable_shared_from_this<Client> {
public:
  // TooLong: the server said nothing for the stage limit; FileStalled: nor did a local file being
  // read (stuckFile() names it).
  enum class Ending { None, Stopped, TooLong, FileStalled };

  static std::shared_ptr<Client> make() { return std::shared_ptr<Client>(new Client); }
  ~Client() { close(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  explicit operator bool() const { return easy_ && multi_; }
  CURL* get() const { return easy_; }

  // Runs `work` and then the goodbye on the upload's thread, while this thread watches; answers
  // what `work` answered, or nothing when the upload's thread was let go after a stop or a limit
  // (ending() tells which).
  std::optional<std::string> run(std::function<std::string()> work);

  // Marks the upload's thread as inside the opening or reading of the local file `file` for as long
  // as it lives: a stop finding it there for longer than a moment lets the thread go.
  class LocalRead {
  public:
    LocalRead(Client& client, const std::string& file);
    ~LocalRead();
    LocalRead(const LocalRead&) = delete;
    LocalRead& operator=(const LocalRead&) = delete;

  private:
    Client& client_;
  };

  // File `number` of `count` begins: told at once before `run`, else at the watch's next look.
  void fileStarted(int number, int count) {
    fileCount_ = count;
    fileNumber_ = number;
  }

  // The handle, cleared of the last exchange's settings, logging in to `t` under the watch.
  void prepare(const Target& t);

  // What curl_easy_perform does, but that waits a second whenever libcurl believes it has nothing to
  // wait for, as this libcurl does after an FTP passive-mode reply that had arrived before it looked
  // (most files, on a busy machine). Here no wait is longer than 10 ms. On the upload's thread.
  //
  // An exchange that must `finish` is not cut at a stop or a limit but given their moment (the
  // replacement of a live page, whose old version may already be gone).
  CURLcode perform(bool finish = false);

  // Why the upload ended before its time, if it did.
  Ending ending() const { return ending_; }
  // Whether the last exchange asked the server to store a file: only then can a piece of it be there.
  bool stored() const { return stored_; }
  // Whether the last exchange may have deleted a file: it asked to, and no refusal came back.
  bool deleted() const { return deleSent_ && !deleRefused_; }
  // The local file whose read the upload was given up in (let go in a stuck read, or ended by its
  // silence); empty when none.
  std::string stuckFile() const;

private:
  Client() : easy_(curl_easy_init()), multi_(curl_multi_init()) {}
  bool dropped() const;
  // After a stop or a limit: whether the upload's thread, not yet back, is let go now.
  bool toBeLetGo() const;
  // The upload's thread is let go: it is given no more time (every exchange it starts ends at once,
  // no connection opens) and its connections are shut.
  void letGo();
  // On the program's thread, every few milliseconds while the upload runs.
  void look();
  // Tells the watcher of the file under way, once.
  void tellFile();
  void end(Ending why);
  // Ends the exchange under way: every connection is shut at once, so that whatever libcurl waits
  // for fails now, and a goodbye cannot be sent.
  void cut();
  // Closes the connection. A goodbye is said only while the server is answering, for a moment.
  void close();

  static curl_socket_t openSocket(void* self, curlsocktype, curl_sockaddr* address);
  static int closeSocket(void* self, curl_socket_t s);
  static int heard(CURL*, curl_infotype type, char* data, size_t size, void* self);
  static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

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
  // Since when a LocalRead has been alive, 0 when none is; the file it reads, and the one the upload
  // was given up in.
  std::atomic<int64_t> localReadSince_{0};
  mutable std::mutex localFileMutex_;
  std::string localFile_, stuckFile_;
  int toldFile_ = 0;  // the watch's own
};

}  // namespace tessary

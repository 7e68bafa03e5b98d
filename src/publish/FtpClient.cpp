#include "publish/FtpClient.h"

#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/Threads.h"
#include "publish/FtpTalk.h"

namespace tessary {

namespace {

const TransferWatcher* g_watcher = nullptr;

// How often the program looks at the person's input, and paints, while the server works.
constexpr int kLookMs = 20;
// What is left of an upload after a stop or a limit (the clean-up of its temporary, the goodbye),
// and a goodbye at any time, gets this long before it is dropped and its connection cut: the person
// is not kept waiting for a server that may never answer again.
constexpr int64_t kAfterStopMs = 700;
// After that, once its connections were cut, the upload's thread gets this long to come back before
// it is let go.
constexpr int64_t kLetGoAfterMs = 200;
// A local read that has not come back for this long is stuck: after a stop it is not waited for. A
// network folder's slow read comes back well within it.
constexpr int64_t kStuckReadMs = 500;
// libcurl's own waits (for a connection, a greeting, a reply) stand behind the watch's limit, which
// ends an exchange first and cuts its connection; libcurl would go on to wait for a goodbye as long
// again.
constexpr long kCurlReplyLimitS = 2 * kStageLimitMs / 1000;

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::optional<std::string> Client::run(std::function<std::string()> work) {
  // What the upload's thread hands back, shared with it: it may outlive this call.
  struct Outcome {
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
    std::string result;
    std::optional<fw::FrameworkException> failure;
  };
  const auto outcome = std::make_shared<Outcome>();
  lastWord_ = steadyMs();
  // The first file is told, and the person has a look, before anything else happens.
  tellFile();
  look();
  std::thread worker([self = shared_from_this(), outcome, work = std::move(work)] {
    std::string result;
    std::optional<fw::FrameworkException> failure;
    fw::runAsThreadWork([&] { result = work(); },
                        [&](const fw::FrameworkException& e) {
                          failure = e;
                          return true;
                        });
    self->close();
    std::lock_guard lock(outcome->mutex);
    outcome->result = std::move(result);
    outcome->failure = failure;
    outcome->done = true;
    outcome->over.notify_one();
  });
  auto over = [&](int64_t waitMs) {
    std::unique_lock lock(outcome->mutex);
    return outcome->over.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return outcome->done; });
  };
  try {
    for (;;) {
      if (over(kLookMs)) break;
      look();
      if (toBeLetGo()) {
        letGo();
        worker.detach();
        tellFile();
        return std::nullopt;
      }
    }
  } catch (...) {
    // The watch's look failed: nothing more is waited for than a moment.
    dropAt_ = steadyMs();
    if (ending_ == Ending::None) ending_ = Ending::Stopped;
    cut();
    if (over(kLetGoAfterMs)) {
      worker.join();
    } else {
      letGo();
      worker.detach();
    }
    throw;
  }
  worker.join();
  tellFile();
  if (outcome->failure) throw *outcome->failure;
  return std::move(outcome->result);
}

bool Client::toBeLetGo() const {
  if (ending_ == Ending::None) return false;
  // A stuck local read is never a server's exchange that a stop leaves its moment.
  const int64_t now = steadyMs();
  if (const int64_t since = localReadSince_; since != 0 && now - since >= kStuckReadMs) return true;
  const int64_t at = dropAt_;
  return at != 0 && now >= at + kLetGoAfterMs;
}

void Client::letGo() {
  const int64_t now = steadyMs();
  if (dropAt_ == 0 || dropAt_ > now) dropAt_ = now;
  if (localReadSince_ != 0) {
    const std::lock_guard lock(localFileMutex_);
    if (stuckFile_.empty()) stuckFile_ = localFile_;
  }
  cut();
}

Client::LocalRead::LocalRead(Client& client, const std::string& file) : client_(client) {
  {
    const std::lock_guard lock(client_.localFileMutex_);
    client_.localFile_ = file;
  }
  client_.localReadSince_ = steadyMs();
}

Client::LocalRead::~LocalRead() { client_.localReadSince_ = 0; }

std::string Client::stuckFile() const {
  const std::lock_guard lock(localFileMutex_);
  return stuckFile_;
}

void Client::prepare(const Target& t) {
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

CURLcode Client::perform(bool finish) {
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

bool Client::dropped() const {
  const int64_t at = dropAt_;
  return at != 0 && steadyMs() >= at;
}

void Client::look() {
  const TransferWatcher* w = g_watcher;
  const bool stop = w && w->goOn && !w->goOn();
  tellFile();
  const int64_t now = steadyMs();
  if (ending_ == Ending::None && !closing_) {
    if (stop) {
      end(Ending::Stopped);
    } else if (now - lastWord_ >= kStageLimitMs) {
      // The server had nothing to answer while the upload waited on its own file.
      const bool reading = localReadSince_ != 0;
      if (reading) {
        const std::lock_guard lock(localFileMutex_);
        stuckFile_ = localFile_;
      }
      end(reading ? Ending::FileStalled : Ending::TooLong);
    }
  } else if (closing_ && stop) {
    cut();
  }
  if (dropped()) cut();
}

void Client::tellFile() {
  const int number = fileNumber_;
  if (number == toldFile_) return;
  toldFile_ = number;
  if (const TransferWatcher* w = g_watcher; w && w->fileStarted) w->fileStarted(number, fileCount_);
}

void Client::end(Ending why) {
  ending_ = why;
  dropAt_ = steadyMs() + kAfterStopMs;
  if (!finishing_) cut();
}

void Client::cut() {
  abort_ = true;
  sockets_.shutDown();
}

void Client::close() {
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

curl_socket_t Client::openSocket(void* self, curlsocktype, curl_sockaddr* address) {
  auto* client = static_cast<Client*>(self);
  // Once what is left was dropped, nothing connects any more.
  if (client->dropped()) return CURL_SOCKET_BAD;
  const curl_socket_t s = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (s == CURL_SOCKET_BAD || client->sockets_.opened(s)) return s;
  ::close(s);
  return CURL_SOCKET_BAD;
}

int Client::heard(CURL*, curl_infotype type, char* data, size_t size, void* self) {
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

int Client::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Client*>(self)->abort_ ? 1 : 0;
}
int Client::closeSocket(void* self, curl_socket_t s) { return static_cast<Client*>(self)->sockets_.close(s); }

TransferWatch::TransferWatch(TransferWatcher watcher) : previous_(g_watcher), watcher_(std::move(watcher)) {
  g_watcher = &watcher_;
}

TransferWatch::~TransferWatch() { g_watcher = previous_; }

const TransferWatcher* TransferWatch::current() { return g_watcher; }

}  // namespace tessary

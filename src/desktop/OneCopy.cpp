#include "desktop/OneCopy.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>

#include "platform/FileDescriptor.h"
#include "platform/FolderItem.h"

namespace desktop {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// How long a start waits for the running copy to take its files. A copy that does not answer in
// that time is hung, and a second copy on its library is what this class exists to prevent.
constexpr int kAnswerMs = 10000;
// How often a start looks again at a lock file whose copy has not yet said where it listens, or
// whose socket does not answer yet.
constexpr int kLookAgainMs = 50;

// A hand-over is the paths to open, each ended by a NUL, which no path can hold, and an empty path
// after the last. A path is at most what the system takes (PATH_MAX, with its NUL), the whole list
// at most this much: twice what a command line holds by default.
constexpr size_t kHandOverBytes = 4 * 1024 * 1024;
// A connection that has not sent its whole list in this time is closed. A start writes its list
// as soon as it is connected.
constexpr int kHandOverMs = 5000;
// Starts at once (several files opened from a file manager, each by a start of its own); a start
// turned away tries again.
constexpr size_t kHandOversAtOnce = 16;
// Descriptors a connection must leave free for the program's own work (reading and saving a page,
// a helper's pipes): past them it is let go at once.
constexpr rlim_t kKeptFree = 8;
// What the copy answers once it has the whole list.
constexpr char kTaken = '\x06';

constexpr std::string_view kNamePrefix = "tessary-";

// The list a start sends; none when it is more than a copy takes.
std::optional<std::string> handOverMessage(const std::vector<std::string>& paths) {
  std::string message;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    if (path.size() >= PATH_MAX || message.size() + path.size() + 2 > kHandOverBytes) return std::nullopt;
    message += path;
    message += '\0';
  }
  message += '\0';
  return message;
}

// The address of an abstract socket: a NUL, then the name, and nothing after it.
socklen_t abstractAddress(const std::string& name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const size_t size = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), size);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
}

// An abstract socket has no owner and no permissions: anyone may listen under a name or connect to
// one. So each side asks the system who the other is.
bool sameUser(int socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Waits until `socket` is ready for `events` or the deadline has passed (looking once more then);
// whether it is ready.
bool waitFor(int socket, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd look{socket, events, 0};
    const int ready = ::poll(&look, 1, static_cast<int>(std::max<long long>(0, left)));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Hands `message` to the copy listening under `name`: true once that copy answered that it took it,
// before the deadline. False when no one listens there yet, the queue is full, the other side is
// not this user, or it hung up or kept silent.
bool handTo(const std::string& name, const std::string& message, Clock::time_point deadline) {
  const fw::FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (socket.get() < 0) return false;
  sockaddr_un address;
  const socklen_t size = abstractAddress(name, address);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0) return false;
  // Someone else who took the name learns nothing of our files.
  if (!sameUser(socket.get())) return false;
  for (size_t sent = 0; sent < message.size();) {
    if (!waitFor(socket.get(), POLLOUT, deadline)) return false;
    const ssize_t n = ::send(socket.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n > 0) sent += static_cast<size_t>(n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
  }
  for (;;) {
    if (!waitFor(socket.get(), POLLIN, deadline)) return false;
    char answer = 0;
    const ssize_t n = ::recv(socket.get(), &answer, 1, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    return n == 1 && answer == kTaken;
  }
}

// The lock file, made when missing. Never through a link put in its place, nor a fifo or device
// (which the non-blocking open keeps from stalling the start). Where it may not be written (a
// read-only view of the data folder) it is opened for reading: a lock can be asked for on that
// too, and so the copy that runs there is found all the same. `writable` says which.
int openLockFile(const fs::path& path, bool& writable, std::string& why) {
  constexpr int kHow = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kHow, 0600);
  writable = fd >= 0;
  if (fd < 0) {
    // The first reason is the one to give: a missing file on a read-only disk is read-only first.
    why = std::strerror(errno);
    if (errno != EROFS && errno != EACCES) return -1;
    fd = ::open(path.c_str(), O_RDONLY | kHow);
    if (fd < 0) return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    why = "it is not a plain file";
    return -1;
  }
  return fd;
}

// What another user wrote in a lock file must not send our files elsewhere.
bool ownLockFile(int lockFile) {
  struct stat status {};
  return ::fstat(lockFile, &status) == 0 && status.st_uid == ::getuid();
}

// What the lock file says: a name as our copies write them, else "".
std::string nameIn(int lockFile) {
  char buffer[128];
  const ssize_t got = ::pread(lockFile, buffer, sizeof buffer, 0);
  if (got <= 0) return {};
  // A name still being written has no line end yet.
  const std::string_view said(buffer, static_cast<size_t>(got));
  const size_t end = said.find('\n');
  if (end == std::string_view::npos) return {};
  const std::string_view name = said.substr(0, end);
  if (!name.starts_with(kNamePrefix) || name.size() == kNamePrefix.size()) return {};
  for (const char c : name.substr(kNamePrefix.size()))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return {};
  return std::string(name);
}

// A name no other copy takes, whichever user and data folder it runs with.
std::string freshName() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  QString name = QString::fromLatin1(kNamePrefix.data(), static_cast<qsizetype>(kNamePrefix.size()));
  for (const quint32 word : words) name += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
  return name.toStdString();
}

// The start of every refusal to a start that finds a copy running.
std::string alreadyRuns(const fs::path& dataFolder) {
  return "Tessary already runs on the data folder “" + dataFolder.string() + "”";
}

std::string doesNotAnswer(const fs::path& dataFolder) {
  return alreadyRuns(dataFolder) +
         ", but that copy does not answer. Nothing was opened: switch to that copy, or quit it and start "
         "Tessary again.";
}

}  // namespace

// One start's connection, kept until its list is whole, it breaks a bound or its time is up.
class OneCopy::Connection : public QObject {
public:
  Connection(int socket, QObject* parent) : QObject(parent), fd(socket), readable(socket, QSocketNotifier::Read, this) {
    timeUp.setSingleShot(true);
    timeUp.start(kHandOverMs);
  }
  ~Connection() override { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void close() {
    if (fd < 0) return;
    readable.setEnabled(false);
    timeUp.stop();
    ::close(fd);
    fd = -1;
  }

  int fd;
  QSocketNotifier readable;
  QTimer timeUp;
  std::string received;
  size_t pathStart = 0;  // where the path being received begins
};

QString OneCopy::serverName(const fs::path& dataFolder) {
  std::string why;
  bool writable = false;
  const int lockFile = openLockFile(dataFolder / fw::kDataFolderLockName, writable, why);
  if (lockFile < 0) return {};
  const std::string name = ownLockFile(lockFile) ? nameIn(lockFile) : std::string();
  ::close(lockFile);
  return QString::fromStdString(name);
}

OneCopy::Claim OneCopy::claim(const fs::path& dataFolder, const std::vector<std::string>& absolutePaths,
                              HandOver handOver) {
  const fs::path lockPath = dataFolder / fw::kDataFolderLockName;
  std::string why;
  bool writable = false;
  int lockFile = openLockFile(lockPath, writable, why);
  const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerMs);
  while (lockFile >= 0) {
    if (::flock(lockFile, LOCK_EX | LOCK_NB) == 0) {
      if (!writable) {
        // No copy runs, and this one could not say where it listens: it runs alone, and leaves the
        // lock to a start that can.
        ::close(lockFile);
        lockFile = -1;
        break;
      }
      std::unique_ptr<OneCopy> copy(new OneCopy(lockFile, std::move(handOver)));
      if (const std::string failed = copy->listen(freshName()); !failed.empty())
        std::cerr << "Tessary: later starts on this data folder cannot hand their files to this copy: " << failed
                  << std::endl;
      return {std::move(copy), {}};
    }
    if (errno != EWOULDBLOCK) {
      why = std::strerror(errno);
      ::close(lockFile);
      lockFile = -1;
      break;
    }
    // A copy runs on this data folder, and may not yet have said where it listens.
    const bool ours = ownLockFile(lockFile);
    if (const std::string name = ours ? nameIn(lockFile) : std::string(); !name.empty()) {
      const std::optional<std::string> message = handOverMessage(absolutePaths);
      if (!message) {
        ::close(lockFile);
        return {nullptr, alreadyRuns(dataFolder) +
                             ", and the names of the files to open are too long to hand to it (a name may have " +
                             std::to_string(PATH_MAX - 1) + " bytes, all of them " +
                             std::to_string(kHandOverBytes / (1024 * 1024)) +
                             " MB). Nothing was opened: open them from that copy."};
      }
      if (handTo(name, *message, deadline)) {
        ::close(lockFile);
        return {};
      }
    }
    if (!ours || Clock::now() >= deadline) {
      ::close(lockFile);
      return {nullptr, doesNotAnswer(dataFolder)};
    }
    QThread::msleep(kLookAgainMs);
  }
  // Say, a data folder on a read-only disk, where no copy can write the library either.
  std::cerr << "Tessary: the data folder cannot be locked (" << lockPath.string() << ": " << why
            << "); another copy started on it would not find this one." << std::endl;
  return {std::unique_ptr<OneCopy>(new OneCopy(-1, std::move(handOver))), {}};
}

OneCopy::OneCopy(int lock, HandOver handOver) : lock_(lock), handOver_(std::move(handOver)) {}

OneCopy::~OneCopy() {
  // No start may find the lock still held after its socket has gone: it would wait for an answer
  // that never comes.
  delete listening_;
  if (listener_ >= 0) ::close(listener_);
  if (spare_ >= 0) ::close(spare_);
  for (Connection* connection : connections_) delete connection;
  if (lock_ >= 0) ::close(lock_);
}

std::string OneCopy::listen(const std::string& name) {
  // What a copy before this one wrote is no longer true.
  if (::ftruncate(lock_, 0) != 0) return std::strerror(errno);
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) return std::strerror(errno);
  sockaddr_un address;
  const socklen_t size = abstractAddress(name, address);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(listener_, SOMAXCONN) != 0) {
    const std::string failed = std::strerror(errno);
    ::close(listener_);
    listener_ = -1;
    return failed;
  }
  spare_ = ::fcntl(listener_, F_DUPFD_CLOEXEC, 0);
  listening_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
  connect(listening_, &QSocketNotifier::activated, this, [this] {
    // Whatever fails here fails for one connection; the copy and its listener go on.
    try {
      accept();
    } catch (const std::exception&) {
      pauseListening();
    }
  });
  const std::string line = name + '\n';
  if (::pwrite(lock_, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) return std::strerror(errno);
  return {};
}

void OneCopy::accept() {
  // A few at a time, so that a flood of connections leaves the loop its other work.
  for (int taken = 0; taken < 64; ++taken) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      switch (errno) {
        case EINTR:
        case ECONNABORTED:
          continue;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
          return;
        case EMFILE:
        case ENFILE:
          // The system looks for a free descriptor before it looks at the queue.
          if (dropNewest()) continue;
          return;
        default:  // short of memory, say: a moment later
          pauseListening();
          return;
      }
    }
    rlimit limit{};
    const bool crowded = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
                         static_cast<rlim_t>(fd) + kKeptFree >= limit.rlim_cur;
    if (crowded || !sameUser(fd) || connections_.size() >= kHandOversAtOnce) {
      ::close(fd);
      continue;
    }
    auto* connection = new Connection(fd, this);
    connections_.push_back(connection);
    connect(&connection->readable, &QSocketNotifier::activated, this, [this, connection] {
      try {
        read(connection);
      } catch (const std::exception&) {
        drop(connection);
      }
    });
    connect(&connection->timeUp, &QTimer::timeout, this, [this, connection] { drop(connection); });
  }
}

bool OneCopy::dropNewest() {
  if (spare_ >= 0) {
    ::close(spare_);
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    const bool none = fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    if (fd >= 0) ::close(fd);
    spare_ = ::fcntl(listener_, F_DUPFD_CLOEXEC, 0);
    if (spare_ >= 0 && (fd >= 0 || none)) return fd >= 0;
  }
  // No descriptor to take it with: it waits, and the listener with it, for a moment.
  pauseListening();
  return false;
}

void OneCopy::pauseListening() {
  if (!listening_ || !listening_->isEnabled()) return;
  listening_->setEnabled(false);
  QTimer::singleShot(100, this, [this] {
    if (spare_ < 0) spare_ = ::fcntl(listener_, F_DUPFD_CLOEXEC, 0);
    listening_->setEnabled(true);
  });
}

void OneCopy::read(Connection* connection) {
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t got = ::recv(connection->fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the rest comes later
    // Hung up before the end of its list, or more than a list may be.
    if (got <= 0 || connection->received.size() + static_cast<size_t>(got) > kHandOverBytes) {
      drop(connection);
      return;
    }
    std::string& received = connection->received;
    const size_t scanFrom = received.size();
    received.append(chunk, static_cast<size_t>(got));
    for (size_t end = received.find('\0', scanFrom); end != std::string::npos; end = received.find('\0', end + 1)) {
      if (end - connection->pathStart >= PATH_MAX) {
        drop(connection);
        return;
      }
      if (end == connection->pathStart) {
        // The empty path after the last: the list is whole. It counts as taken only when the start
        // hears so; one that gave up waiting is gone, and its files stay unopened as it said.
        std::vector<std::string> paths;
        for (size_t from = 0; from < end;) {
          const size_t to = received.find('\0', from);
          paths.emplace_back(received, from, to - from);
          from = to + 1;
        }
        const bool heard = ::send(connection->fd, &kTaken, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
        drop(connection);
        if (heard && handOver_) handOver_(paths);
        return;
      }
      connection->pathStart = end + 1;
    }
    if (received.size() - connection->pathStart >= PATH_MAX) {
      drop(connection);
      return;
    }
  }
}

void OneCopy::drop(Connection* connection) {
  const auto it = std::find(connections_.begin(), connections_.end(), connection);
  if (it == connections_.end()) return;
  connections_.erase(it);
  connection->close();
  // Its notifier or timer may be the one calling.
  connection->deleteLater();
}

}  // namespace desktop

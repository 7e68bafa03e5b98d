#include "desktop/OneCopy.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string_view>

#include "platform/FolderItem.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

// How long a start waits for the running copy to take its files. A copy that does not answer in
// that time is hung, and a second copy on its library is what this class exists to prevent.
constexpr int kAnswerMs = 10000;
// How often a start looks again at a lock file whose copy has not yet said where it listens, or
// whose socket does not answer yet.
constexpr int kLookAgainMs = 50;

constexpr std::string_view kNamePrefix = "tessary-";

// Paths are sent one after another, each ended by a NUL, which no path can hold.
QByteArray encodePaths(const std::vector<std::string>& paths) {
  QByteArray bytes;
  for (const std::string& path : paths) {
    bytes.append(path.data(), static_cast<qsizetype>(path.size()));
    bytes.append('\0');
  }
  return bytes;
}

std::vector<std::string> decodePaths(const QByteArray& bytes) {
  std::vector<std::string> paths;
  qsizetype start = 0;
  for (qsizetype end; (end = bytes.indexOf('\0', start)) >= 0; start = end + 1)
    if (end > start) paths.emplace_back(bytes.constData() + start, static_cast<size_t>(end - start));
  return paths;
}

// An abstract socket has no owner and no permissions: anyone may listen under a name or connect to
// one. So each side asks the system who the other is.
bool sameUser(qintptr socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

bool handTo(const QString& name, const std::vector<std::string>& paths) {
  QLocalSocket socket;
  socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
  socket.connectToServer(name);
  if (!socket.waitForConnected(kAnswerMs)) return false;
  // Someone else who took the name learns nothing of our files.
  if (!sameUser(socket.socketDescriptor())) {
    socket.abort();
    return false;
  }
  socket.write(encodePaths(paths));
  socket.disconnectFromServer();  // writes what is left first
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kAnswerMs);
  return true;
}

// The lock file, made when missing. Never through a link put in its place, nor a fifo or device
// (which the non-blocking open keeps from stalling the start).
int openLockFile(const fs::path& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    why = std::strerror(errno);
    return -1;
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
QString nameIn(int lockFile) {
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
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// A name no other copy takes, whichever user and data folder it runs with.
QString freshName() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  QString name = QString::fromLatin1(kNamePrefix.data(), static_cast<qsizetype>(kNamePrefix.size()));
  for (const quint32 word : words) name += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
  return name;
}

}  // namespace

QString OneCopy::serverName(const fs::path& dataFolder) {
  std::string why;
  const int lockFile = openLockFile(dataFolder / fw::kDataFolderLockName, why);
  if (lockFile < 0) return {};
  const QString name = ownLockFile(lockFile) ? nameIn(lockFile) : QString();
  ::close(lockFile);
  return name;
}

OneCopy::Claim OneCopy::claim(const fs::path& dataFolder, const std::vector<std::string>& absolutePaths,
                              HandOver handOver) {
  const fs::path lockPath = dataFolder / fw::kDataFolderLockName;
  std::string why;
  int lockFile = openLockFile(lockPath, why);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
  while (lockFile >= 0) {
    if (::flock(lockFile, LOCK_EX | LOCK_NB) == 0) {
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
    if (const QString name = ours ? nameIn(lockFile) : QString(); !name.isEmpty() && handTo(name, absolutePaths)) {
      ::close(lockFile);
      return {};
    }
    if (!ours || std::chrono::steady_clock::now() >= deadline) {
      ::close(lockFile);
      return {nullptr, "Tessary already runs on the data folder “" + dataFolder.string() +
                           "”, but that copy does not answer. Nothing was opened: switch to that copy, or quit "
                           "it and start Tessary again."};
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
  delete server_;
  if (lock_ >= 0) ::close(lock_);
}

std::string OneCopy::listen(const QString& name) {
  // What a copy before this one wrote is no longer true.
  if (::ftruncate(lock_, 0) != 0) return std::strerror(errno);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
  connect(server_, &QLocalServer::newConnection, this, &OneCopy::accept);
  if (!server_->listen(name)) return server_->errorString().toStdString();
  const QByteArray line = name.toLatin1() + '\n';
  if (::pwrite(lock_, line.constData(), static_cast<size_t>(line.size()), 0) != line.size()) return std::strerror(errno);
  return {};
}

void OneCopy::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (!sameUser(socket->socketDescriptor())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The socket keeps what arrives; a start sends its files and hangs up.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      const std::vector<std::string> paths = decodePaths(socket->readAll());
      socket->deleteLater();
      if (handOver_) handOver_(paths);
    });
  }
}

}  // namespace desktop

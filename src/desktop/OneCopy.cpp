#include "desktop/OneCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <iostream>

namespace desktop {

namespace {

// How long a start waits for the running copy to take its files. A copy that does not answer in
// that time is hung, and a second copy on its library is what this class exists to prevent.
constexpr int kAnswerMs = 10000;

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

bool handTo(const QString& name, const std::vector<std::string>& paths) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kAnswerMs)) return false;
  socket.write(encodePaths(paths));
  socket.disconnectFromServer();  // writes what is left first
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kAnswerMs);
  return true;
}

}  // namespace

QString OneCopy::serverName(const std::filesystem::path& dataFolder) {
  // The runtime folder is the user's own (mode 0700), so no one else can take the name or connect.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  const QByteArray key = QCryptographicHash::hash(QByteArray::fromStdString(dataFolder.lexically_normal().string()),
                                                  QCryptographicHash::Sha256)
                             .toHex()
                             .left(24);
  return folder + QStringLiteral("/tessary-") + QString::fromLatin1(key);
}

std::unique_ptr<OneCopy> OneCopy::claim(const std::filesystem::path& dataFolder,
                                        const std::vector<std::string>& absolutePaths, HandOver handOver) {
  const QString name = serverName(dataFolder);
  // Two starts at the same moment take turns: the second finds the first listening. A lock left by
  // a crashed copy is recognised by its dead process and taken over.
  QLockFile lock(name + QStringLiteral(".lock"));
  // Without the lock (say, an unwritable runtime folder) the claim goes on, only less sure of a race.
  lock.tryLock(kAnswerMs);
  // With no copy listening, the attempt fails at once.
  if (handTo(name, absolutePaths)) return nullptr;
  std::unique_ptr<OneCopy> copy(new OneCopy(std::move(handOver)));
  if (!copy->listen(name))
    std::cerr << "Tessary: later starts on this data folder will not find this copy: "
              << copy->server_->errorString().toStdString() << std::endl;
  return copy;
}

OneCopy::OneCopy(HandOver handOver) : handOver_(std::move(handOver)) {}

OneCopy::~OneCopy() = default;

bool OneCopy::listen(const QString& name) {
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &OneCopy::accept);
  if (server_->listen(name)) return true;
  // Nothing answered on the name: the socket was left by a copy that crashed.
  QLocalServer::removeServer(name);
  return server_->listen(name);
}

void OneCopy::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection())
    // The socket keeps what arrives; a start sends its files and hangs up.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      const std::vector<std::string> paths = decodePaths(socket->readAll());
      socket->deleteLater();
      if (handOver_) handOver_(paths);
    });
}

}  // namespace desktop

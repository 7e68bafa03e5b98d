#pragma once
// One copy of the program per data folder. Two copies on one library would each write it at the end
// and the last would drop the other's projects, so a start that finds a copy running on its data
// folder hands that copy the files it was asked to open and ends.
//
// What decides is a lock on a file in the data folder itself (kDataFolderLockName), held for the
// whole run: it is the same file however the folder is reached (through a link, from a shell with
// another TMPDIR or without XDG_RUNTIME_DIR, through a read-only view of the folder), and the system
// lets it go when the copy ends, however it ends. The file says where the copy listens: a local
// socket in the abstract namespace, which needs no folder of its own, leaves nothing behind and is
// not held to sun_path's 108 bytes by a long data folder path. Anyone may connect to such a socket,
// so each side checks that the other runs as the same user.
//
// A start counts its files as handed over only once the copy has answered that it took them: the
// system queues a connection for a copy that is stopped or hung, and takes what is written to it.
// What a connection may send is bounded, and so are how long the copy keeps one and how many at
// once, so that nothing that connects can take the copy's memory or descriptors, or its listener.
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace desktop {

class OneCopy : public QObject {
public:
  using HandOver = std::function<void(const std::vector<std::string>& absolutePaths)>;

  struct Claim {
    std::unique_ptr<OneCopy> copy;  // this process runs on the data folder: held for the whole run
    std::string refusal;  // when there is no copy: empty if the running copy took the files, else why not
  };

  // Claims `dataFolder` for this process. When a copy already runs with it, that copy is handed
  // `absolutePaths` and this process should end; when that copy does not answer, the refusal says
  // so. Otherwise the claim passes each later start's files to `handOver` (an empty list when a
  // start named none).
  static Claim claim(const std::filesystem::path& dataFolder, const std::vector<std::string>& absolutePaths,
                     HandOver handOver);

  // The abstract local socket where the copy that runs on `dataFolder` listens, as the folder's
  // lock file says when it belongs to this user; empty when it says none.
  static QString serverName(const std::filesystem::path& dataFolder);

  ~OneCopy() override;

private:
  class Connection;

  explicit OneCopy(int lock, HandOver handOver);
  // Listens under `name` and says so in the lock file; why not, when it fails.
  std::string listen(const std::string& name);
  void accept();
  // Out of descriptors: the newest connection is let go, never the listener. Whether there was one.
  bool dropNewest();
  void pauseListening();
  void read(Connection* connection);
  void drop(Connection* connection);

  int lock_;  // -1 when the data folder could not be locked
  HandOver handOver_;
  int listener_ = -1;
  // Held in reserve, so that a connection can still be taken (and closed) when the process has run
  // out of descriptors: left queued, it would wake the loop again at once, for ever.
  int spare_ = -1;
  QSocketNotifier* listening_ = nullptr;
  std::vector<Connection*> connections_;  // children of this object
};

}  // namespace desktop

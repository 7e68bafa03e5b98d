#pragma once
// The sockets libcurl has open for one upload, kept so that a stop can shut down at once the
// connections libcurl holds at that moment, and never a number that libcurl closed and the program
// has taken again since.
//
// libcurl (7.88) closes a socket that is still connecting without calling its close callback, so a
// bare number in a list may name something else by the next stop. Each socket is therefore held by
// a descriptor of its own (a duplicate, which no one else closes), with the socket's identity (its
// device and inode) taken when it opened: a socket is libcurl's while libcurl's number still names
// that very socket; once it does not, libcurl has let it go, and so does this list.
#include <sys/types.h>

#include <mutex>
#include <vector>

namespace tessary {

class HeldSockets {
public:
  HeldSockets() = default;
  ~HeldSockets();
  HeldSockets(const HeldSockets&) = delete;
  HeldSockets& operator=(const HeldSockets&) = delete;

  // libcurl has just opened `fd`. False when it cannot be held (no descriptor left for the
  // duplicate): the caller closes it and the connection fails.
  bool opened(int fd);
  // libcurl closes `fd`: it is let go and closed; answers as close() does.
  int close(int fd);
  // Shuts down, both ways, every connection libcurl still holds; lets go of those it dropped unannounced.
  void shutDown();
  // How many sockets are held now.
  size_t count();

private:
  struct Held {
    int fd;   // libcurl's number
    int own;  // the duplicate
    dev_t device;
    ino_t inode;
  };
  // Whether libcurl's number still names the socket.
  static bool stillLibcurls(const Held& h);
  // Lets go of every socket libcurl no longer holds.
  void dropLost();

  std::mutex mutex_;
  std::vector<Held> held_;
};

}  // namespace tessary

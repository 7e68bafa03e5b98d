// What a stop shuts down: the connections libcurl holds at that moment, and nothing that merely
// took a number libcurl once had.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "publish/HeldSockets.h"

using tessary::HeldSockets;

namespace {

// A connected pair of sockets; the far end tells whether the near one was shut down.
struct Pair {
  int near = -1, far = -1;
  Pair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    near = fds[0];
    far = fds[1];
  }
  ~Pair() {
    if (near >= 0) ::close(near);
    ::close(far);
  }
  // Whether the near end still carries a byte to the far end.
  bool open() const {
    if (::send(near, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) return false;
    char c = 0;
    return ::recv(far, &c, 1, MSG_DONTWAIT) == 1 && c == 'x';
  }
};

}  // namespace

TEST(HeldSockets, AStopShutsDownWhatLibcurlHoldsAndNothingElse) {
  HeldSockets held;
  Pair kept, closedByCallback;
  ASSERT_TRUE(held.opened(kept.near));
  ASSERT_TRUE(held.opened(closedByCallback.near));
  EXPECT_EQ(held.close(closedByCallback.near), 0);
  closedByCallback.near = -1;
  EXPECT_EQ(held.count(), 1u);
  held.shutDown();
  EXPECT_FALSE(kept.open()) << "a connection libcurl holds was not shut down";
}

// Regression: libcurl closes a socket that is still connecting without calling its close callback;
// the program opened another socket under the same number, and the next stop shut that one down.
TEST(HeldSockets, ASocketClosedUnannouncedAndItsNumberTakenAgainIsNotShutDownByTheNextStops) {
  HeldSockets held;
  Pair libcurls;
  ASSERT_TRUE(held.opened(libcurls.near));
  held.shutDown();  // the first stop
  const int number = libcurls.near;
  Pair programs;
  ::close(number);  // libcurl lets it go without a word
  // The window's thread takes the same number for a socket of its own.
  ASSERT_EQ(::dup2(programs.near, number), number);
  ::close(programs.near);
  programs.near = number;
  libcurls.near = -1;
  held.shutDown();  // the next stop
  held.shutDown();
  EXPECT_TRUE(programs.open()) << "a socket the upload does not own was shut down";
  EXPECT_EQ(held.count(), 0u);
}

TEST(HeldSockets, ASocketLibcurlDroppedIsLetGoWhenItOpensTheNextUnderItsNumber) {
  HeldSockets held;
  Pair first;
  ASSERT_TRUE(held.opened(first.near));
  const int number = first.near;
  Pair second;
  ::close(number);
  first.near = -1;
  ASSERT_EQ(::dup2(second.near, number), number);
  ::close(second.near);
  second.near = number;
  ASSERT_TRUE(held.opened(number));
  EXPECT_EQ(held.count(), 1u);
  // The duplicate of the first is gone: its far end has been closed.
  char c = 0;
  EXPECT_EQ(::recv(first.far, &c, 1, MSG_DONTWAIT), 0);
  held.shutDown();
  EXPECT_FALSE(second.open());
}

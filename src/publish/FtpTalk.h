#pragma once
// What the upload sheet and the new-folder dialog share of talking to the FTP client: the server the
// person typed, the arguments written to the client, and the client's output read as whole replies.
#include <optional>
#include <string>
#include <vector>

namespace fw {
class Shell;
}

namespace tessary {

// A server: a host name or address and its port.
struct FtpServer {
  std::string host;  // as typed, without brackets
  int port = 21;
};

// "host", "host:21", "10.0.0.1", "[::1]:2121" or "::1"; anything else is no server.
std::optional<FtpServer> parseDomain(const std::string& domain);

// The host both the folder check and the upload talk to: the domain as typed when it starts with
// "ftp.", is an address or is "localhost"; otherwise "ftp." in front of it.
std::string uploadHost(const std::string& host);

// An argument written to the client: a backslash before space, TAB, quotes and backslashes, so
// that the client takes it as one word, exactly as typed.
std::string clientArgument(const std::string& text);
bool hasControlCharacter(const std::string& text);

// The path between the first pair of double quotes of a reply, a doubled quote standing for one
// ("/q""r" is /q"r); none when the reply holds no quoted path.
std::optional<std::string> quotedPath(const std::string& reply);

// One reply of the server (its code, the text of all its lines joined by LF) or one line of the
// client's own (code 0).
struct FtpReply {
  int code = 0;
  std::string text;
};

// Each stage of a dialogue with the server (connecting and logging in, changing folder, asking for
// the folder, making one) must be over this long after it began, however the server dribbles.
inline constexpr int kStageLimitMs = 30000;
inline const std::string kStageTooSlow = "The server did not answer within 30 seconds.";
// No real server sends a reply this long; one that does is not listened to further.
inline constexpr size_t kLongestReply = 1 << 20;
inline const std::string kReplyTooLong = "The server sent a reply longer than 1 MB, which no FTP server sends.";

// Whole lines out of output that arrives in pieces of any length; a reply of several lines comes out
// once its last line has arrived.
class ReplyReader {
public:
  std::vector<FtpReply> feed(const std::string& chunk);
  // Whether an unfinished reply or line grew past kLongestReply: nothing more is read then.
  bool overflowed() const { return overflowed_; }
  void clear() {
    pending_.clear();
    open_ = {};
    inReply_ = false;
    overflowed_ = false;
  }

private:
  std::string pending_;  // an unfinished line
  FtpReply open_;        // an unfinished reply of several lines, while inReply_
  bool inReply_ = false;
  bool overflowed_ = false;
};

// A reply or client line that ends a dialogue before it got anywhere: the text for Feedback, or empty.
std::string loginFailure(const FtpReply& reply);

// Why the typed domain, user name and password cannot be used to log in, or empty; `server` gets
// the parsed domain.
std::string loginRefusal(const std::string& domain, const std::string& user, const std::string& password,
                         FtpServer& server);

// Starts the FTP client in `shell` and writes the login to it: to the running client, never on its
// command line, where any user of the machine could read the password. False when it cannot start.
bool startClient(fw::Shell& shell, const FtpServer& server, const std::string& user, const std::string& password);
// Tells the client to quit and ends it: a client facing a silent server does not quit when told.
void stopClient(fw::Shell& shell);

}  // namespace tessary

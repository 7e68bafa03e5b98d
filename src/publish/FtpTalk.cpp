/*
 * Checks what the person typed for an FTP login and reads the FTP client's output as whole
 * replies. parseDomain splits a domain into host and port, with isAddress, isHostName and
 * parsePort doing the checks, and loginRefusal adds a control-character check on the user name and
 * password. startClient then starts the client in a shell and writes its open and user lines, each
 * word escaped by clientArgument. ReplyReader::feed gathers the client's output, arriving in
 * pieces of any length, into replies that loginFailure turns into a message.
 */
#include "publish/FtpTalk.h"

#include <arpa/inet.h>

#include <cctype>

#include "platform/Shell.h"

namespace tessary {

namespace {

bool isAddress(const std::string& host) {
  // Sixteen bytes hold an IPv6 address, so the one buffer serves both tries.
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

bool isHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  size_t labelStart = 0;
  // The loop runs one past the end so that the last label is checked too: "a..b" and "a." both
  // fail on an empty label.
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      const size_t length = i - labelStart;
      if (length == 0 || length > 63) return false;
      if (host[labelStart] == '-' || host[i - 1] == '-') return false;
      labelStart = i + 1;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(host[i]);
    if (!std::isalnum(c) && c != '-') return false;
  }
  return true;
}

std::optional<int> parsePort(const std::string& text) {
  // At most five digits keeps the sum far from overflow before the range check: "021" gives 21,
  // "0" and "70000" are refused.
  if (text.empty() || text.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return port;
}

bool startsWithFolded(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  // Only `text` is folded, so `prefix` must be given in lower case.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// "123 text" or "123-text": the code, and whether more lines follow. A reply's code begins with 1
// to 5; any other line ("000-...") is plain text and opens no reply.
std::optional<int> replyCode(const std::string& line, bool& continued) {
  if (line.size() < 3 || line[0] < '1' || line[0] > '5') return std::nullopt;
  for (int i = 0; i < 3; ++i)
    if (!std::isdigit(static_cast<unsigned char>(line[i]))) return std::nullopt;
  // A bare "220" is a finished reply of one line.
  if (line.size() == 3) {
    continued = false;
    return std::stoi(line);
  }
  // "2200 x" has a digit in fourth place and is plain text, not a reply.
  if (line[3] != ' ' && line[3] != '-') return std::nullopt;
  continued = line[3] == '-';
  return std::stoi(line.substr(0, 3));
}

}  // namespace

std::optional<FtpServer> parseDomain(const std::string& domain) {
  FtpServer server;
  std::string host = domain;
  // A bracketed host must be IPv6: "[::1]:2121" gives host "::1" and port 2121, and "[::1]x" is
  // refused.
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    if (close == std::string::npos) return std::nullopt;
    const std::string rest = host.substr(close + 1);
    host = host.substr(1, close - 1);
    unsigned char buffer[16];
    if (inet_pton(AF_INET6, host.c_str(), buffer) != 1) return std::nullopt;
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      auto port = parsePort(rest.substr(1));
      if (!port) return std::nullopt;
      server.port = *port;
    }
    server.host = host;
    return server;
  }
  const size_t colon = host.find(':');
  // Only a single colon marks a port: "host:21" splits, while "::1" has several and stays whole
  // for isAddress; "host:" fails in parsePort on the empty port.
  if (colon != std::string::npos && host.find(':', colon + 1) == std::string::npos) {
    auto port = parsePort(host.substr(colon + 1));
    if (!port) return std::nullopt;
    server.port = *port;
    host = host.substr(0, colon);
  }
  if (!isAddress(host) && !isHostName(host)) return std::nullopt;
  server.host = host;
  return server;
}

std::string uploadHost(const std::string& host) {
  // "localhost" is matched without case and by its length, so "example.org" becomes
  // "ftp.example.org" and "localhost.lan" becomes "ftp.localhost.lan".
  if (startsWithFolded(host, "ftp.") || isAddress(host) || (startsWithFolded(host, "localhost") && host.size() == 9))
    return host;
  return "ftp." + host;
}

std::string clientArgument(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '"' || c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

bool hasControlCharacter(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

std::optional<std::string> quotedPath(const std::string& reply) {
  const size_t open = reply.find('"');
  if (open == std::string::npos) return std::nullopt;
  std::string path;
  for (size_t i = open + 1; i < reply.size(); ++i) {
    if (reply[i] != '"') {
      path += reply[i];
    } else if (i + 1 < reply.size() && reply[i + 1] == '"') {
      path += '"';
      ++i;
    } else {
      return path;
    }
  }
  return std::nullopt;
}

std::vector<FtpReply> ReplyReader::feed(const std::string& chunk) {
  std::vector<FtpReply> out;
  // Once overflowed, nothing is read again until clear().
  if (overflowed_) return out;
  pending_ += chunk;
  size_t start = 0;
  // A line is taken only once its LF has arrived; the rest waits in pending_ for the next chunk.
  for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = pending_.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool continued = false;
    const auto code = replyCode(line, continued);
    if (inReply_) {
      // Inside a reply of several lines, which ends with its code and a space.
      open_.text += "\n" + line;
      // Lines with another code, or with a dash, belong to the open reply; only its own code
      // followed by a space closes it.
      if (code && *code == open_.code && !continued) {
        out.push_back(open_);
        open_ = {};
        inReply_ = false;
      } else if (open_.text.size() > kLongestReply) {
        // The remaining lines stay in pending_, and the check below then finds open_ too long and
        // drops it all.
        break;
      }
      continue;
    }
    if (code && continued) {
      open_ = {*code, line};
      inReply_ = true;
      continue;
    }
    // A line that opens no reply of several lines comes out alone, with code 0 when it holds no
    // reply code.
    out.push_back({code ? *code : 0, line});
  }
  pending_.erase(0, start);
  if (pending_.size() + open_.text.size() > kLongestReply) {
    // What is held is dropped: memory stays bounded whatever the server sends.
    pending_.clear();
    pending_.shrink_to_fit();
    open_ = {};
    inReply_ = false;
    overflowed_ = true;
  }
  return out;
}

std::string loginFailure(const FtpReply& reply) {
  const std::string& t = reply.text;
  // Code 0 is the client's own line, known only by its words.
  if (reply.code == 0) {
    if (t.find("Can't lookup") != std::string::npos || t.find("Can't connect") != std::string::npos ||
        t.find("Not connected.") != std::string::npos)
      return "Can't login, please check the domain name.";
    if (t.find("Login failed.") != std::string::npos) return "Login incorrect, check name and password.";
    return {};
  }
  if (reply.code == 530) return "Login incorrect, check name and password.";
  if (reply.code == 421) return "The server closed the connection.";
  return {};
}

std::string loginRefusal(const std::string& domain, const std::string& user, const std::string& password,
                         FtpServer& server) {
  auto parsed = parseDomain(domain);
  if (!parsed) return "The domain must be a host name or address, with an optional port.";
  // `server` is set even when the user name or password is then refused.
  server = *parsed;
  // A line end would let a value end the command it is written in and start another.
  if (hasControlCharacter(user) || hasControlCharacter(password))
    return "The user name and password may not hold control characters.";
  return {};
}

bool startClient(fw::Shell& shell, const FtpServer& server, const std::string& user, const std::string& password) {
  // -v prints the server's replies without a terminal; -n leaves the login to what is written.
  if (!shell.Execute({"/usr/bin/tnftp", "-v", "-n"})) return false;
  // The port is always written, 21 when none was typed.
  shell.WriteLine("open " + clientArgument(uploadHost(server.host)) + " " + std::to_string(server.port));
  shell.WriteLine("user " + clientArgument(user) + " " + clientArgument(password));
  return true;
}

void stopClient(fw::Shell& shell) {
  // Quit is written only to a running client; Close follows either way.
  if (shell.IsRunning()) shell.WriteLine("quit");
  shell.Close();
}

}  // namespace tessary

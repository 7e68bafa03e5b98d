// Reading the FTP client: the domain typed, the arguments written, replies read as whole lines.
#include <gtest/gtest.h>

#include "publish/FtpTalk.h"

using namespace tessary;

namespace {

// Each row gives the typed text and whether parseDomain takes it, and for a taken row the host and
// port it must give. A port left out becomes 21, a port follows a bracketed address, and a bare
// "::1" is read as one address, not as a host and port. A scheme, a path, a space, a user part,
// port 0 or 65536, an empty port, a leading hyphen, an unclosed bracket, a name in brackets and an
// empty label are refused.
TEST(FtpTalk, DomainsAreAHostOrAddressWithAnOptionalPort) {
  struct Case {
    std::string typed;
    bool valid;
    std::string host;
    int port;
  };
  for (const Case& c : std::vector<Case>{{"example.com", true, "example.com", 21},
                                         {"ftp.example.com:2121", true, "ftp.example.com", 2121},
                                         {"10.0.0.7", true, "10.0.0.7", 21},
                                         {"[::1]:2121", true, "::1", 2121},
                                         {"[::1]", true, "::1", 21},
                                         {"::1", true, "::1", 21},
                                         {"localhost", true, "localhost", 21},
                                         {"ftp://example.com", false, "", 0},
                                         {"example.com/www", false, "", 0},
                                         {"exa mple.com", false, "", 0},
                                         {"user@example.com", false, "", 0},
                                         {"example.com:0", false, "", 0},
                                         {"example.com:65536", false, "", 0},
                                         {"example.com:", false, "", 0},
                                         {"-x.com", false, "", 0},
                                         {"[::1", false, "", 0},
                                         {"[example.com]:21", false, "", 0},
                                         {"a..b", false, "", 0}}) {
    // The typed text is printed with any failure, so a failing row can be told from the others.
    SCOPED_TRACE(c.typed);
    auto server = parseDomain(c.typed);
    // ASSERT leaves the test at a wrong verdict, so the lines below never read host or port from
    // an empty optional.
    ASSERT_EQ(server.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(server->host, c.host);
    EXPECT_EQ(server->port, c.port);
  }
}

// "ftp." goes in front of a name unless the name already starts with it in either case. Addresses
// and the bare name "localhost" are kept as they are, while a longer name that only begins with
// "localhost" still gets the prefix.
TEST(FtpTalk, TheUploadHostGetsFtpInFrontUnlessItHasItOrIsAnAddress) {
  EXPECT_EQ(uploadHost("example.com"), "ftp.example.com");
  EXPECT_EQ(uploadHost("ftp.example.com"), "ftp.example.com");
  EXPECT_EQ(uploadHost("FTP.example.com"), "FTP.example.com");
  EXPECT_EQ(uploadHost("127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(uploadHost("::1"), "::1");
  EXPECT_EQ(uploadHost("localhost"), "localhost");
  EXPECT_EQ(uploadHost("localhost.example"), "ftp.localhost.example");
}

// clientArgument puts a backslash before each space, tab, double quote, single quote and
// backslash, and leaves slashes alone. hasControlCharacter flags a line feed, a carriage return
// and a NUL held inside a three-byte string, while non-ASCII letters, quotes and spaces pass.
TEST(FtpTalk, ArgumentsAreEscapedSoTheClientTakesThemWhole) {
  EXPECT_EQ(clientArgument("my site"), "my\\ site");
  EXPECT_EQ(clientArgument("a\tb\"c'd\\e"), "a\\\tb\\\"c\\'d\\\\e");
  EXPECT_EQ(clientArgument("plain/path"), "plain/path");
  EXPECT_TRUE(hasControlCharacter("pass\nquit"));
  EXPECT_TRUE(hasControlCharacter("a\rb"));
  EXPECT_TRUE(hasControlCharacter(std::string("a\0b", 3)));
  EXPECT_FALSE(hasControlCharacter("Grüße, \"quoted\" and spaces"));
}

// quotedPath takes the text between the first quote and its closing quote, reading a doubled quote
// as one. In the fourth case the opening quote is followed by a doubled quote, "a", another
// doubled quote and the closing quote, which gives "a" with its quotes. No quotes, or no closing
// quote, gives no value.
TEST(FtpTalk, QuotedPathsReadDoubledQuotesAsOne) {
  EXPECT_EQ(quotedPath("257 \"/home/ann\" is the current directory."), "/home/ann");
  EXPECT_EQ(quotedPath("257 \"/q\"\"r\" directory created."), "/q\"r");
  EXPECT_EQ(quotedPath("257 \"/\" is current"), "/");
  EXPECT_EQ(quotedPath("257 \"\"\"a\"\"\""), "\"a\"");
  EXPECT_FALSE(quotedPath("257 no quotes here").has_value());
  EXPECT_FALSE(quotedPath("257 \"/unterminated").has_value());
}

// Trace: the first piece completes the client's line "Connected to 127.0.0.1." and holds "22". The
// second piece completes "220 ready" and opens a 230 reply with a hyphen, which the indented line
// continues. The third piece closes the 230 reply, whose text joins its three lines with line
// feeds, and holds "550 No such file" until the last "\n" ends it.
TEST(FtpTalk, RepliesAreWholeLinesAcrossPiecesAndSeveralLinesJoin) {
  ReplyReader reader;
  EXPECT_TRUE(reader.feed("Connected to 127.0.0.1.\r\n22").size() == 1);
  auto replies = reader.feed("0 ready\n230-Welcome\n 230 users today\n");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].code, 220);
  replies = reader.feed("230 Login successful.\n550 No such file");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].code, 230);
  EXPECT_EQ(replies[0].text, "230-Welcome\n 230 users today\n230 Login successful.");
  replies = reader.feed("\n");
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].code, 550);
}

// "000-" looks like the start of a reply of several lines, but code 0 makes it a reply of its own.
// The 230 reply after it still comes out as the second reply.
TEST(FtpTalk, ALineCodedZeroOpensNoReplyAndIsNotLost) {
  ReplyReader reader;
  auto replies = reader.feed("000-odd\n230 Login successful.\n");
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].code, 0);
  EXPECT_EQ(replies[0].text, "000-odd");
  EXPECT_EQ(replies[1].code, 230);
}

// One piece makes a single reply grow: a "220-" opener whose 1000-character line is fed again and
// again. The other makes a single line grow: 1000 characters with no line end. Only the line case
// has a complete reply fed before it, and that reply comes out alone.
TEST(FtpTalk, AReplyOrLineLongerThanAMegabyteStopsTheReader) {
  for (const std::string& piece : {std::string("220-") + std::string(1000, 'x') + "\n", std::string(1000, 'y')}) {
    SCOPED_TRACE(piece.substr(0, 4));
    ReplyReader reader;
    std::string start = piece.back() == '\n' ? "" : "220 ready\n";
    EXPECT_EQ(reader.feed(start).size(), start.empty() ? 0u : 1u);
    size_t fed = 0;
    // Up to three times kLongestReply is fed, but the stop must come within kLongestReply plus two
    // pieces. For the 1005-byte reply piece that is at most kLongestReply + 2010 bytes.
    while (!reader.overflowed() && fed < 3 * kLongestReply) {
      EXPECT_TRUE(reader.feed(piece).empty());
      fed += piece.size();
    }
    EXPECT_TRUE(reader.overflowed());
    EXPECT_LE(fed, kLongestReply + 2 * piece.size());
    // Nothing more is read, not even a reply's end.
    EXPECT_TRUE(reader.feed("220 end\n").empty());
    // clear() lifts the stop, and a whole reply is read again.
    reader.clear();
    EXPECT_EQ(reader.feed("220 again\n").size(), 1u);
  }
}

// loginFailure turns a reply into the text that ends a login. The client's own code-0 lines about
// a lookup, a connection or not being connected point to the domain. "Login failed." and 530 point
// to the name and password, and 421 says the server closed. A connect line, 230 and 550 give the
// empty text, which means no failure.
TEST(FtpTalk, TheClientsOwnLinesAndRefusalsEndALogin) {
  const std::string domain = "Can't login, please check the domain name.";
  const std::string login = "Login incorrect, check name and password.";
  struct Case {
    FtpReply reply;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{{0, "tnftp: Can't lookup `x.invalid:ftp': Name or service not known"}, domain},
                                         {{0, "tnftp: Can't connect to `127.0.0.1:9'"}, domain},
                                         {{0, "Not connected."}, domain},
                                         {{0, "Login failed."}, login},
                                         {{530, "530 Authentication failed."}, login},
                                         {{421, "421 Too many connections."}, "The server closed the connection."},
                                         {{0, "Connected to 127.0.0.1."}, ""},
                                         {{230, "230 Login successful."}, ""},
                                         {{550, "550 No such file or directory."}, ""}}) {
    SCOPED_TRACE(c.reply.text);
    EXPECT_EQ(loginFailure(c.reply), c.text);
  }
}

}  // namespace

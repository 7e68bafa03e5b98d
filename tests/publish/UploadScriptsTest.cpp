// The upload scripts against a real FTP server: what arrives, byte for byte and where; what is left
// on the server when a transfer fails or is cancelled; and how the runner passes values.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "publish/UploadScripts.h"
#include "publish/FtpServer.h"
#include "publish/FtpTalk.h"
#include "support/StallingFolder.h"
#include "support/TempFolder.h"

using namespace tessary;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// A page with CR line ends and bytes that a text-mode transfer would change.
const std::string kPage = "<html>\r<body>\r<p>Gr\xc3\xbc\xc3\x9f" "e</p>\r\n\x00\xff</body>\r</html>\r";

std::vector<fw::ScriptValue> values(const fs::path& local, const TestFtpServer& server, const std::string& folder,
                                    const std::string& password = "secret") {
  return {local.string(), "127.0.0.1", std::to_string(server.port()), "ann", password, folder};
}

std::vector<std::string> filesUnder(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    names.push_back(fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// How often a line stands in a server's log.
size_t logged(const TestFtpServer& server, const std::string& line) {
  const std::string log = server.log();
  size_t n = 0;
  for (size_t at = log.find(line + "\n"); at != std::string::npos; at = log.find(line + "\n", at + 1)) ++n;
  return n;
}

// A server that misbehaves on purpose, and the line its log gains when it does.
struct Misbehaving {
  const char* what;
  std::vector<std::string> options;
  const char* logs;
};
const Misbehaving kMisbehaving[] = {
    {"takes the bytes and never confirms", {"--never-confirm"}, "SILENT"},
    {"greets with 220- and falls silent", {"--drip", "3600"}, "DRIP 1"},
    {"falls silent at PASV and greets no one after", {"--silent-at-pasv"}, "SILENT"},
};

// A script run under a watch that stops it once the server has been misbehaving for `stopAfter`
// (never, when absent): when the misbehaviour began, when the stop came, when the run ended, and the
// longest time the person was given no look meanwhile.
struct WatchedRun {
  using Clock = std::chrono::steady_clock;
  std::string result;
  std::optional<Clock::time_point> misbehaved, stopped;
  Clock::time_point ended;
  Clock::duration longestBlind{};
};

WatchedRun watchedRun(const TestFtpServer& server, const char* logs, std::optional<std::chrono::milliseconds> stopAfter,
                      const std::function<std::string()>& script) {
  WatchedRun run;
  auto last = WatchedRun::Clock::now();
  auto look = [&] {
    const auto now = WatchedRun::Clock::now();
    run.longestBlind = std::max(run.longestBlind, now - last);
    last = now;
    return now;
  };
  TransferWatch watch({{},
                       [&] {
                         const auto now = look();
                         if (!run.misbehaved && logged(server, logs) > 0) run.misbehaved = now;
                         if (!stopAfter || !run.misbehaved || now - *run.misbehaved < *stopAfter) return true;
                         if (!run.stopped) run.stopped = now;
                         return false;
                       },
                       {}});
  run.result = script();
  run.ended = look();
  return run;
}

struct UploadScripts : ::testing::Test {
  UploadScripts() { registerUploadScripts(); }
  TempFolder local;
};

TEST_F(UploadScripts, APageArrivesByteForByteUnderItsNameInARelativeOrAbsoluteFolder) {
  TestFtpServer server;
  fs::create_directories(server.home() / "my site");
  fs::create_directories(server.root() / "www");
  const fs::path page = local.write("Über uns.html", std::string(kPage.data(), kPage.size() + 0));
  EXPECT_EQ(uploadFile(values(page, server, "my site")), "true");
  EXPECT_EQ(readFile(server.home() / "my site/Über uns.html"), readFile(page));
  EXPECT_EQ(uploadFile(values(page, server, "/www")), "true");
  EXPECT_EQ(readFile(server.root() / "www/Über uns.html"), readFile(page));
  // No temporary file stays behind.
  EXPECT_EQ(filesUnder(server.home()), (std::vector<std::string>{"my site/", "my site/Über uns.html"}));
}

TEST_F(UploadScripts, ANewVersionReplacesTheOldOneAlsoWhereTheServerWillNotRenameOntoIt) {
  for (bool refusesRenameOver : {false, true}) {
    SCOPED_TRACE(refusesRenameOver ? "server refuses to rename onto a name" : "plain server");
    TestFtpServer server(refusesRenameOver ? std::vector<std::string>{"--no-rename-over"} : std::vector<std::string>{});
    local.write("index.html", "old");
    const fs::path page = local.write("index.html", "old");
    ASSERT_EQ(uploadFile(values(page, server, ".")), "true");
    local.write("index.html", "new version");
    ASSERT_EQ(uploadFile(values(page, server, ".")), "true");
    EXPECT_EQ(readFile(server.home() / "index.html"), "new version");
    EXPECT_EQ(filesUnder(server.home()), std::vector<std::string>{"index.html"});
  }
}

// Regression: on a server that will not rename onto a name that exists, the old page is deleted
// before the new one is renamed; a stop right after that cut the rename short, and the clean-up then
// deleted the new page as well, leaving the server with neither.
TEST_F(UploadScripts, OnceTheOldPageIsDeletedTheNewOneIsNeverDeleted) {
  const fs::path gate = local.path() / "go on";
  const struct {
    const char* what;
    std::vector<std::string> options;
    bool stop, goOn;
    const char* underName;  // what the server holds under the page's name, else nothing
    bool folder = false;    // sent by the folder upload
  } cases[] = {
      {"the rename is refused after the DELE", {"--refuse-rename"}, false, false, nullptr},
      {"stopped right after the DELE, the server going on at once",
       {"--no-rename-over", "--hold-after-dele", gate.string()}, true, true, "new version"},
      {"stopped right after the DELE, the server never going on",
       {"--no-rename-over", "--hold-after-dele", gate.string()}, true, false, nullptr},
      {"a folder's page stopped right after the DELE, the server never going on",
       {"--no-rename-over", "--hold-after-dele", gate.string()}, true, false, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(gate);
    TestFtpServer server(c.options);
    { std::ofstream(server.home() / "index.html", std::ios::binary) << "old version"; }
    const fs::path page = local.write(c.folder ? "Site/index.html" : "index.html", "new version");
    std::optional<std::chrono::steady_clock::time_point> stopped;
    TransferWatch watch({{},
                         [&] {
                           if (!c.stop || logged(server, "DELETED") == 0) return true;
                           if (!stopped) {
                             stopped = std::chrono::steady_clock::now();
                             if (c.goOn) std::ofstream{gate};
                           }
                           return false;
                         },
                         {}});
    const std::string result = c.folder ? uploadDirectory(values(page.parent_path(), server, "."))
                                        : uploadFile(values(page, server, "."));
    EXPECT_NE(logged(server, "COMMAND DELE"), 0u) << server.log();
    if (c.stop) {
      ASSERT_TRUE(stopped) << server.log();
      EXPECT_LT(std::chrono::steady_clock::now() - *stopped, std::chrono::seconds(5));
    }
    if (c.underName) {
      EXPECT_EQ(result, "true");
      EXPECT_EQ(readFile(server.home() / "index.html"), c.underName);
      EXPECT_EQ(filesUnder(server.home()), std::vector<std::string>{"index.html"});
    } else {
      // Never a plain "cancelled": the person is told where the page is.
      EXPECT_TRUE(tessary::tellsOfATemporaryName(result)) << result;
      EXPECT_NE(result.find("“index.html”"), std::string::npos) << result;
      EXPECT_NE(result.find("“.index.html.upload”"), std::string::npos) << result;
      EXPECT_EQ(readFile(server.home() / ".index.html.upload"), "new version") << "the server lost the page";
      EXPECT_EQ(filesUnder(server.home()), std::vector<std::string>{".index.html.upload"});
    }
  }
}

TEST_F(UploadScripts, AFolderArrivesWithItsSubfoldersAndHiddenFilesButNotVersionControlLinksOrALock) {
  TestFtpServer server;
  fs::create_directories(server.home() / "shop");
  const fs::path site = local.path() / "Shop";
  local.write("Shop/index.html", kPage);
  local.write("Shop/my pics/logo.gif", std::string("GIF89a\x00\x01\r\n", 10));
  local.write("Shop/.htaccess", "x");
  local.write("Shop/.git/config", "x");
  local.write("Shop/my pics/.svn/entries", "x");
  local.write("Shop/.tessary-running", "tessary-0123\n");  // a data folder kept in the site
  fs::create_symlink("/etc/passwd", site / "passwd");
  std::vector<std::pair<int, int>> started;
  SiteContents listed;
  TransferWatch watch({[&](int n, int count) { started.push_back({n, count}); }, {},
                       [&](const SiteContents& s) { listed = s; }});
  EXPECT_EQ(uploadDirectory(values(site.string() + "/", server, "/home/ann/shop")), "true");
  EXPECT_EQ(filesUnder(server.home() / "shop"),
            (std::vector<std::string>{".htaccess", "index.html", "my pics/", "my pics/logo.gif"}));
  EXPECT_EQ(readFile(server.home() / "shop/my pics/logo.gif"), readFile(site / "my pics/logo.gif"));
  // The file under way at each look of the watch, each told once, the last of them at the end.
  ASSERT_FALSE(started.empty());
  EXPECT_EQ(started.front(), (std::pair<int, int>{1, 3}));
  EXPECT_EQ(started.back(), (std::pair<int, int>{3, 3}));
  EXPECT_TRUE(std::is_sorted(started.begin(), started.end()));
  EXPECT_EQ(std::adjacent_find(started.begin(), started.end()), started.end());
  EXPECT_EQ(listed.leftBehind, 4);
  EXPECT_EQ(listed.firstLeftBehind, ".git");
  EXPECT_EQ(listed.firstLeftBehindWhy, "version control");
}

// The threads of this process other than the caller's, by their ids.
std::set<std::string> otherThreads() {
  std::set<std::string> ids;
  const std::string self = std::to_string(::gettid());
  for (const auto& e : fs::directory_iterator("/proc/self/task"))
    if (e.path().filename() != self) ids.insert(e.path().filename().string());
  return ids;
}

// Regression: a thread was started and joined for every exchange with the server, one per file at
// least, and on a busy machine each start waited for a free core.
TEST_F(UploadScripts, AFolderUploadRunsOnOneThreadFromItsFirstFileToItsGoodbye) {
  // Enough files for the watch to look many times.
  TestFtpServer server;
  for (int i = 0; i < 300; ++i) local.write("Shop/page" + std::to_string(i) + ".html", std::string(100, 'p'));
  const std::set<std::string> before = otherThreads();
  std::set<std::string> seen;
  int looks = 0;
  TransferWatch watch({{},
                       [&] {
                         ++looks;
                         for (const std::string& id : otherThreads())
                           if (!before.count(id)) seen.insert(id);
                         return true;
                       },
                       {}});
  EXPECT_EQ(uploadDirectory(values(local.path() / "Shop/", server, ".")), "true");
  EXPECT_GE(looks, 3);
  EXPECT_EQ(seen.size(), 1u) << looks << " looks";
}

TEST(LeftBehind, TheTextCountsAndNamesTheFirstShortenedFromItsStart) {
  struct Case {
    int count;
    std::string first, why, text;
  };
  for (const Case& c : std::vector<Case>{
           {0, "", "", ""},
           {1, "img/logo.gif", "a link", "Left behind: “img/logo.gif” (a link)."},
           {12, ".git", "version control", "12 left behind, the first “.git” (version control)."},
           {2, "Ä rather long folder/and a long page\nname.html", "a link",
            "2 left behind, the first “…der/and a long page↵name.html” (a link)."}}) {
    SiteContents site;
    site.leftBehind = c.count;
    site.firstLeftBehind = c.first;
    site.firstLeftBehindWhy = c.why;
    EXPECT_EQ(leftBehindText(site), c.text);
  }
}

TEST_F(UploadScripts, AFolderWithANameThatCannotTravelSendsNothing) {
  TestFtpServer server;
  const fs::path site = local.path() / "Shop";
  local.write("Shop/a.html", "a");
  local.write("Shop/b\rc/d.html", "d");
  local.write("Shop/e.html", "e");
  const std::string result = uploadDirectory(values(site.string() + "/", server, "."));
  EXPECT_EQ(result, unsendableName("b\rc/d.html"));
  EXPECT_TRUE(fs::is_empty(server.home()));
}

// Whether a text holds one of libcurl's own messages.
bool holdsLibcurlText(const std::string& text) {
  for (int code = 1; code < CURL_LAST; ++code)
    if (text.find(curl_easy_strerror(static_cast<CURLcode>(code))) != std::string::npos) return true;
  return false;
}

TEST_F(UploadScripts, FailuresAnswerSomethingElseThanTrueInTheProgramsOwnWords) {
  // It stores no file whose name holds "index".
  TestFtpServer server({"--refuse", "index"});
  const fs::path page = local.write("index.html", "x");
  local.write("Shop/index.html", "x");
  const fs::path site = local.path() / "Shop/";
  std::vector<std::string> results{
      uploadFile(values(page, server, ".", "wrong")),        uploadDirectory(values(site, server, ".", "wrong")),
      uploadFile(values(page, server, "missing")),           uploadDirectory(values(site, server, ".")),
      uploadFile(values(local.path() / "gone.html", server, ".")),
      uploadDirectory(values(local.path() / "nofolder", server, ".")),
      uploadFile({page.string(), "127.0.0.1"}),
  };
  EXPECT_TRUE(fs::is_empty(server.home()));
  server.stop();
  results.push_back(uploadFile(values(page, server, ".")));
  results.push_back(uploadDirectory(values(site, server, ".")));
  for (const std::string& result : results) {
    EXPECT_NE(result, "true");
    EXPECT_FALSE(holdsLibcurlText(result)) << result;
  }
}

TEST_F(UploadScripts, AServerStoppedMidUploadLeavesTheOldPageWhole) {
  TestFtpServer server({"--stop-after", "300000"});
  const fs::path page = local.write("index.html", std::string(2'000'000, 'n'));
  local.write("old.html", "the old page");
  fs::copy_file(local.path() / "old.html", server.home() / "index.html");
  EXPECT_NE(uploadFile(values(page, server, ".")), "true");
  EXPECT_TRUE(readFile(server.home() / "index.html") == "the old page");
}

TEST_F(UploadScripts, CancelledMidUploadLeavesNoFileUnderARealName) {
  TestFtpServer server({"--throttle", "200000"});
  const fs::path site = local.path() / "Shop";
  local.write("Shop/a.html", "first");
  local.write("Shop/b.html", std::string(3'000'000, 'b'));
  local.write("Shop/c.html", "third");
  // Pressed once the second file has begun to arrive.
  TransferWatch watch({{}, [&] { return !fs::exists(server.home() / ".b.html.upload"); }, {}});
  EXPECT_EQ(uploadDirectory(values(site.string() + "/", server, ".")), kScriptCancelled);
  EXPECT_EQ(filesUnder(server.home()), std::vector<std::string>{"a.html"});
}

// Regression: a stop that found the upload inside a local read let its thread go at once, though the
// read was merely slow (a network folder's): the half-sent temporary stayed on the server, no DELE
// sent, and the person was told only that the upload was cancelled. Each read here takes 50 ms, so
// that the stop comes inside one.
TEST_F(UploadScripts, AStopDuringASlowLocalReadRemovesTheTemporaryAsFromALocalDisk) {
  TestFtpServer server;
  StallingFolder slow(local.path() / "slow", "page.html", 4'000'000, std::chrono::milliseconds(50));
  const fs::path temporary = server.home() / ".page.html.upload";
  // Pressed once part of the file has arrived.
  TransferWatch watch({{}, [&] {
                         std::error_code error;
                         return !(fs::file_size(temporary, error) > 0 && !error);
                       },
                       {}});
  EXPECT_EQ(uploadFile(values(local.path() / "slow/page.html", server, ".")), kScriptCancelled);
  EXPECT_EQ(logged(server, "COMMAND DELE"), 1u) << server.log();
  EXPECT_TRUE(fs::is_empty(server.home())) << filesUnder(server.home()).front();
}

// Regression: a local file that never gave its bytes was told, after 30 s, as "the server did not
// answer within 30 seconds". A stop, or the limit, finding the upload stuck in its read lets its
// thread go; what arrived may stay on the server under the temporary name, and the person is told.
TEST_F(UploadScripts, AStuckLocalReadIsToldAsTheFilesWithTheTemporaryItMayLeave) {
  struct Case {
    const char* what;
    bool stop;
    std::string said;
    std::chrono::seconds within;
  };
  const std::string left = kPartMayBeLeftAs + ".page.html.upload”: delete it there, then upload again";
  const Case cases[] = {
      {"stopped", true, "it was stopped while the file “page.html” was being read" + left, std::chrono::seconds(3)},
      {"given up", false,
       "the file “page.html” gave nothing for 30 seconds (its disk or network folder did not answer)" + left,
       std::chrono::seconds(40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestFtpServer server;
    StallingFolder stalled(local.path() / "stalled", "page.html", 1000);
    std::optional<std::chrono::steady_clock::time_point> stuck;
    TransferWatch watch({{}, [&] {
                           if (!stuck && stalled.reading()) stuck = std::chrono::steady_clock::now();
                           return !(c.stop && stuck);
                         },
                         {}});
    const std::string result = uploadFile(values(local.path() / "stalled/page.html", server, "."));
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_EQ(result, c.said);
    EXPECT_TRUE(tellsOfATemporaryName(result));
    ASSERT_TRUE(stuck) << "the file was never read";
    EXPECT_LT(ended - *stuck, c.within);
  }
}

// Regression: after a stop the clean-up and the goodbye waited on the server with the window held
// (up to 60 s), and libcurl's wait for the reply that confirms a file looked at the person only once
// a second.
TEST_F(UploadScripts, AStopEndsAPageOrFolderUploadAtOnceWhateverTheServerDoes) {
  local.write("Shop/index.html", kPage);
  for (const Misbehaving& m : kMisbehaving)
    for (const bool folder : {false, true}) {
      SCOPED_TRACE(std::string(m.what) + (folder ? ", folder" : ", page"));
      TestFtpServer server(m.options);
      // A second in the misbehaviour, where libcurl waits, before the person stops it.
      const WatchedRun run = watchedRun(server, m.logs, std::chrono::milliseconds(1000), [&] {
        return folder ? uploadDirectory(values(local.path() / "Shop/", server, "."))
                      : uploadFile(values(local.path() / "Shop/index.html", server, "."));
      });
      EXPECT_EQ(run.result, kScriptCancelled);
      ASSERT_TRUE(run.stopped) << "the server never misbehaved: " << server.log();
      // Within a second by design; the old clean-up and goodbye took 16 to 60 s.
      EXPECT_LT(run.ended - *run.stopped, std::chrono::seconds(5));
      EXPECT_LT(run.longestBlind, std::chrono::milliseconds(500));
    }
}

// Regression: a folder upload that met a server silent at PASV failed only at 45 s, after a clean-up
// whose new connection waited for a greeting that never came.
TEST_F(UploadScripts, AServerSilentAtPasvIsGivenUpWithin40SecondsAndNotAskedToCleanUp) {
  TestFtpServer server({"--silent-at-pasv"});
  local.write("Shop/index.html", kPage);
  const WatchedRun run =
      watchedRun(server, "SILENT", std::nullopt, [&] { return uploadDirectory(values(local.path() / "Shop/", server, ".")); });
  EXPECT_NE(run.result.find("the server did not answer within 30 seconds"), std::string::npos) << run.result;
  ASSERT_TRUE(run.misbehaved) << server.log();
  EXPECT_LT(run.ended - *run.misbehaved, std::chrono::seconds(40));
  // No new connection was tried: the server would have logged its silence to it.
  EXPECT_EQ(logged(server, "SILENT"), 1u);
  EXPECT_LT(run.longestBlind, std::chrono::milliseconds(500));
}

// Regression: a connection that was never greeted ended after libcurl's own 15 s, told in libcurl's
// words ("Timeout was reached").
TEST_F(UploadScripts, AGreetingThatNeverComesIsGivenUpAt30SecondsLikeAnyOtherSilence) {
  TestFtpServer server({"--silent"});
  local.write("Shop/index.html", kPage);
  const auto start = std::chrono::steady_clock::now();
  const WatchedRun run =
      watchedRun(server, "SILENT", std::nullopt, [&] { return uploadDirectory(values(local.path() / "Shop/", server, ".")); });
  EXPECT_EQ(run.result, "“index.html” was not sent: the server did not answer within 30 seconds. Nothing was sent before it.");
  EXPECT_GE(run.ended - start, std::chrono::milliseconds(kStageLimitMs));
  EXPECT_LT(run.ended - start, std::chrono::seconds(40));
  EXPECT_LT(run.longestBlind, std::chrono::milliseconds(500));
}

TEST_F(UploadScripts, AServerThatNeverAnswersTheGoodbyeIsLeftAtOnce) {
  TestFtpServer server({"--no-goodbye"});
  const fs::path page = local.write("index.html", kPage);
  const WatchedRun run = watchedRun(server, "COMMAND QUIT", std::nullopt, [&] { return uploadFile(values(page, server, ".")); });
  EXPECT_EQ(run.result, "true");
  ASSERT_TRUE(run.misbehaved) << server.log();
  EXPECT_LT(run.ended - *run.misbehaved, std::chrono::seconds(5));
  EXPECT_EQ(readFile(server.home() / "index.html"), readFile(page));
}

TEST_F(UploadScripts, TheRunnerPassesIntegersAsIntegersAndAnEmptyListAsNoParameters) {
  std::vector<fw::ScriptValue> got{std::string("untouched")};
  fw::ScriptBody real = fw::RegisterScript(kUploadFileScript, [&](const std::vector<fw::ScriptValue>& p) {
    got = p;
    return std::string("ran");
  });
  EXPECT_EQ(uploadFile({std::string("a"), int64_t{21}, std::string("b")}), "ran");
  EXPECT_EQ(got, (std::vector<fw::ScriptValue>{std::string("a"), int64_t{21}, std::string("b")}));
  EXPECT_EQ(uploadFile({}), "ran");
  EXPECT_TRUE(got.empty());
  fw::RegisterScript(kUploadFileScript, real);
}

}  // namespace

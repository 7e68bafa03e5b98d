// The upload scripts against a real FTP server: what arrives, byte for byte and where; what is left
// on the server when a transfer fails or is cancelled; and how the runner passes values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "publish/UploadScripts.h"
#include "publish/FtpServer.h"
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
  EXPECT_EQ(started, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(listed.leftBehind, 4);
  EXPECT_EQ(listed.firstLeftBehind, ".git");
  EXPECT_EQ(listed.firstLeftBehindWhy, "version control");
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

TEST_F(UploadScripts, FailuresAnswerSomethingElseThanTrue) {
  TestFtpServer server;
  const fs::path page = local.write("index.html", "x");
  EXPECT_NE(uploadFile(values(page, server, ".", "wrong")), "true");
  EXPECT_NE(uploadFile(values(page, server, "missing")), "true");
  EXPECT_NE(uploadFile(values(local.path() / "gone.html", server, ".")), "true");
  EXPECT_NE(uploadDirectory(values(local.path() / "nofolder", server, ".")), "true");
  EXPECT_NE(uploadFile({page.string(), "127.0.0.1"}), "true");
  EXPECT_TRUE(fs::is_empty(server.home()));
  server.stop();
  EXPECT_NE(uploadFile(values(page, server, ".")), "true");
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

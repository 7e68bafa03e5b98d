// Stopping an upload with a person's own click on Cancel, while the transfer runs.
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QWidget>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "mainwindow/MainWindow.h"
#include "publish/FtpServer.h"
#include "publish/UploadDialog.h"
#include "realinput/RealInput.h"
#include "support/TempFolder.h"

using namespace realinput;
using tessary::UploadDialog;
namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The open page's upload to the tests' server, started with the person's click on Upload.
void startPageUpload(Person& person, testsupport::TestFtpServer& server) {
  person.key("ctrl+u");
  auto sheet = [] { return liveWindow<UploadDialog>(); };
  ASSERT_TRUE(person.waitUntil([&] { return sheet() && sheet()->Visible() && QApplication::activeWindow() == frameOf(sheet()); }));
  person.gui([&] {
    sheet()->Username.SetText("ann");
    sheet()->Password.SetText("secret");
    sheet()->Domain.SetText(server.domain());
    sheet()->InitialPath.SetText(".");
  });
  person.click(person.gui([&] { return centreOf(control(*sheet(), "UploadButton")); }));
}

}  // namespace

// Regression: during the transfer every click was swallowed on its way through the window, so only
// Escape stopped an upload.
TEST_F(RealInput, AClickOnCancelStopsAnUploadAndKeepsTheOldFile) {
  // 600 kB at 25 kB a second: the upload would take 24 seconds.
  testsupport::TestFtpServer server({"--throttle", "25000"});
  const fs::path remote = server.home() / "big.html";
  const fs::path partial = server.home() / ".big.html.upload";
  { std::ofstream(remote, std::ios::binary) << "the page as it was"; }
  std::string page = "<html><head><title>Big</title></head>\n<body>\n";
  while (page.size() < 600'000) page += "<p>Every line of a long page, sent at a modem's pace.</p>\n";
  page += "</body></html>\n";
  const fs::path local = temp.write("site/big.html", page);

  runProgram({local}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "big.html", "Site"));
    person.key("ctrl+u");
    auto sheet = [] { return liveWindow<UploadDialog>(); };
    ASSERT_TRUE(person.waitUntil([&] { return sheet() && sheet()->Visible() && QApplication::activeWindow() == frameOf(sheet()); }));
    auto at = [&](const char* name) { return person.gui([&] { return centreOf(control(*sheet(), name)); }); };
    const struct {
      const char* field;
      std::string text;
    } fields[] = {{"Username", "ann"}, {"Password", "secret"}, {"Domain", server.domain()}, {"InitialPath", "."}};
    for (const auto& f : fields) {
      person.click(at(f.field));
      person.type(f.text);
    }
    ASSERT_EQ(person.gui([&] { return sheet()->Domain.Text(); }), server.domain());
    const QPoint cancel = at("CancelButton");
    person.click(at("UploadButton"));
    // Once the new page has begun to arrive under its temporary name.
    ASSERT_TRUE(person.waitUntil([&] {
      std::error_code error;
      return fs::file_size(partial, error) > 50'000 && !error;
    })) << "the upload did not start";
    ASSERT_TRUE(person.gui([&] { return sheet()->Visible(); }));
    person.click(cancel);
    EXPECT_TRUE(person.waitUntil([&] { return !sheet()->Visible(); })) << "the click on Cancel did not stop the upload";
    EXPECT_EQ(person.gui([&] { return sheet()->Feedback.Text(); }), "Upload cancelled.");
    EXPECT_TRUE(fileText(remote) == "the page as it was") << "the old page on the server was replaced";
    EXPECT_TRUE(person.waitUntil([&] { return !fs::exists(partial); })) << "the partial upload stayed on the server";
  });
}

// Regression: on a server that will not rename onto a name that exists, the old page is deleted
// before the new one is renamed; Escape right after that cut the rename short and the clean-up
// deleted the new page too, so the server held neither.
TEST_F(RealInput, EscapeAfterTheOldPageWasDeletedLeavesTheServerAWholePage) {
  const fs::path gate = temp.path() / "go on";
  testsupport::TestFtpServer server({"--no-rename-over", "--hold-after-dele", gate.string()});
  const fs::path remote = server.home() / "index.html";
  { std::ofstream(remote, std::ios::binary) << "the page as it was"; }
  const fs::path local = temp.write("site/index.html", "<html><head><title>Site</title></head>\n<body>\n\n</body></html>\n");

  runProgram({local}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "index.html", "Site"));
    auto sheet = [] { return liveWindow<UploadDialog>(); };
    ASSERT_NO_FATAL_FAILURE(startPageUpload(person, server));
    // The server has answered the DELE of the old page and holds on before the rename.
    ASSERT_TRUE(person.waitUntil([&] { return server.log().find("DELETED") != std::string::npos; })) << server.log();
    const auto pressed = std::chrono::steady_clock::now();
    person.key("Escape");
    // Long enough for the program to take the key, well inside the moment a stop leaves the rename.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    { std::ofstream{gate}; }
    ASSERT_TRUE(person.waitUntil([&] { return sheet()->Feedback.Text() != "Uploading to the server..."; }));
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(5));
    EXPECT_TRUE(person.waitUntil([&] { return !sheet()->Visible(); }));
    EXPECT_TRUE(fileText(remote) == fileText(local)) << "the server lost the page: " << fileText(remote);
    EXPECT_FALSE(fs::exists(server.home() / ".index.html.upload"));
  });
}

// Regression: when the server did not go on after the DELE, Escape closed the sheet without a word
// ("Upload cancelled." when it was opened again), and the site was left without its page, the new
// one on the server under its temporary name.
TEST_F(RealInput, EscapeThatLeavesThePageUnderItsTemporaryNameIsToldUntilDismissed) {
  const fs::path gate = temp.path() / "never";
  testsupport::TestFtpServer server({"--no-rename-over", "--hold-after-dele", gate.string()});
  { std::ofstream(server.home() / "index.html", std::ios::binary) << "the page as it was"; }
  const fs::path local = temp.write("site/index.html", "<html><head><title>Site</title></head>\n<body>\n\n</body></html>\n");

  runProgram({local}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "index.html", "Site"));
    auto sheet = [] { return liveWindow<UploadDialog>(); };
    ASSERT_NO_FATAL_FAILURE(startPageUpload(person, server));
    ASSERT_TRUE(person.waitUntil([&] { return server.log().find("DELETED") != std::string::npos; })) << server.log();
    person.key("Escape");
    auto notice = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
    ASSERT_TRUE(person.waitUntil([&] { return notice() && notice()->isActiveWindow(); })) << "nothing was told";
    const std::string said = person.gui([&] { return notice()->text().toStdString(); });
    EXPECT_NE(said.find("“index.html” was deleted"), std::string::npos) << said;
    EXPECT_NE(said.find("on the server as “.index.html.upload”"), std::string::npos) << said;
    // It stays past the moment a result shows in the sheet, until the person answers it.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(person.gui([&] { return notice() && notice()->isVisible(); })) << "the notice went by itself";
    person.key("Return");
    EXPECT_TRUE(person.waitUntil([&] { return notice() == nullptr; }));
    EXPECT_EQ(person.gui([&] { return sheet()->Feedback.Text(); }), "Upload failed.");
    EXPECT_FALSE(fs::exists(server.home() / "index.html"));
    EXPECT_TRUE(fileText(server.home() / ".index.html.upload") == fileText(local));
  });
}

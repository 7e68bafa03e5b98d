// Stopping an upload with a person's own click on Cancel, while the transfer runs.
#include <QEventLoop>
#include <QWidget>

#include <fstream>
#include <iterator>
#include <string>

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
    ASSERT_TRUE(person.waitUntil([&] { return sheet() && sheet()->Visible(); }));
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

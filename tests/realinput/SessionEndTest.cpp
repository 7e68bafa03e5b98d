// The session ends (logout, shutdown: SIGTERM) while an upload runs: the upload stops as Escape
// stops it and the program ends as it ends elsewhere, keeping the library, within 2 s. The program
// ends its process, so each test runs itself again apart: in there the person starts the upload and
// waits; here the server is watched and the signal sent.
#include <QApplication>
#include <QTreeView>

#include <sys/prctl.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "publish/FtpServer.h"
#include "publish/UploadDialog.h"
#include "realinput/RealInput.h"
#include "support/Processes.h"
#include "support/StallingFolder.h"

using namespace realinput;
using tessary::UploadDialog;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kServerGiven[] = "TESSARY_TEST_FTP_DOMAIN";

UploadDialog* sheet() { return liveWindow<UploadDialog>(); }

class SessionEnd : public RealInput {
protected:
  // The test's folder, also apart.
  fs::path folder() const { return dataFolder().parent_path(); }

  // The Shop project, its folder named like it, its page recorded; the library older than the run.
  fs::path writeShop() {
    const fs::path page = folder() / "work/Shop/index.html";
    if (!apart()) {
      fs::create_directories(page.parent_path());
      std::ofstream(page, std::ios::binary) << "<html><head><title>Shop</title></head>\n<body>\n</body></html>\n";
      tessary::LibrarySettings settings;
      fs::create_directories(dataFolder());
      std::ofstream(dataFolder() / tessary::kLibraryFileName, std::ios::binary)
          << tessary::projectLine("Shop") + "\r" + tessary::settingsLine(settings) + "\r" +
                 tessary::recordLine({"index.html", "Shop", "text/html", page.string(), ""}) + "\r";
      fs::last_write_time(dataFolder() / tessary::kLibraryFileName, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    return page;
  }

  // Apart: File > Upload..., the sheet filled in for the server, Upload clicked; then the person
  // waits for the session's end, which ends this process.
  static void uploadAndWait(Person& person) {
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] { return sheet() && sheet()->Visible() && QApplication::activeWindow() == frameOf(sheet()); }));
    const std::string domain = std::getenv(kServerGiven);
    person.gui([&] {
      sheet()->Username.SetText("ann");
      sheet()->Password.SetText("secret");
      sheet()->Domain.SetText(domain);
      sheet()->InitialPath.SetText("www");
    });
    person.click(person.gui([] { return centreOf(control(*sheet(), "UploadButton")); }));
    std::this_thread::sleep_for(kDeadline);
    ADD_FAILURE() << "the session did not end";
  }

  // Apart: the project chosen in the library, then its upload as above.
  void uploadTheSiteAndWait() {
    endSessionOnSignals = true;
    runProgram({}, [&](Person& person) {
      ASSERT_TRUE(person.waitUntil([] {
        QWidget* active = QApplication::activeWindow();
        return active && active == frameOf(liveWindow<tessary::MainWindow>());
      }));
      person.settle();
      person.click(person.gui([] {
        return listRowPoint(qobject_cast<QTreeView*>(control(tessary::MainWindow::get(), "Library")), 1);
      }));
      ASSERT_TRUE(person.waitUntil([] { return tessary::MainWindow::get().Library.ListIndex() == 1; }));
      uploadAndWait(person);
    });
  }

  // Here: runs this test apart against `server` and ends the session once `underWay` holds; how long
  // the program took to end after the signal.
  std::chrono::milliseconds endTheSessionOnce(const testsupport::TestFtpServer& server, const std::function<bool()>& underWay) {
    fs::create_directories(server.home() / "www");
    const auto program = startApart({{kServerGiven, server.domain()}});
    const auto deadline = Clock::now() + kDeadline;
    while (!underWay() && program->running() && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(underWay()) << "the upload did not get under way; the server's log:\n" << server.log();
    const auto signalled = Clock::now();
    const int status = program->terminate();  // SIGTERM
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled);
    EXPECT_EQ(status, 0) << program->howItEnded() << "; it printed:\n" << program->readAll();
    // Kept, though nothing in it had changed.
    EXPECT_GT(fs::last_write_time(dataFolder() / tessary::kLibraryFileName),
              fs::file_time_type::clock::now() - std::chrono::minutes(10));
    return took;
  }
};

bool logs(const testsupport::TestFtpServer& server, const std::string& line) {
  return server.log().find(line + "\n") != std::string::npos;
}

}  // namespace

// Regression: the signal waited for the page upload to give up on the server, 25 s later.
TEST_F(SessionEnd, DuringAPageUploadToASilentServerTheProgramEndsWithin2s) {
  const fs::path page = writeShop();
  if (apart()) {
    endSessionOnSignals = true;
    runProgram({page}, [&](Person& person) {
      // Not the Head editor shown: it shows while the page is still taken in, when Ctrl+U is not.
      ASSERT_TRUE(person.waitUntil([] { return pageOpen("index.html"); }));
      uploadAndWait(person);
    });
    return;
  }
  testsupport::TestFtpServer server({"--silent-at-pasv"});
  EXPECT_LT(endTheSessionOnce(server, [&] { return logs(server, "SILENT"); }), std::chrono::seconds(2));
}

// Regression: a site upload went on uploading long after the signal.
TEST_F(SessionEnd, DuringASiteUploadTheProgramEndsWithin2s) {
  writeShop();
  const fs::path big = folder() / "work/Shop/big.bin";
  if (apart()) {
    uploadTheSiteAndWait();
    return;
  }
  // 2 MB at 20 kB a second: 100 s of uploading.
  std::ofstream(big, std::ios::binary) << std::string(2'000'000, 'x');
  testsupport::TestFtpServer server({"--throttle", "20000"});
  auto arrived = [&] {
    std::error_code error;
    uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(server.home() / "www", error))
      if (entry.is_regular_file(error)) bytes += entry.file_size(error);
    return bytes;
  };
  EXPECT_LT(endTheSessionOnce(server, [&] { return arrived() > 40'000; }), std::chrono::seconds(2));
  EXPECT_LT(arrived(), fs::file_size(big));
}

// Regression: the signal waited for the upload's worker, which waited for a read of the site that
// never ended (a network folder whose server had gone): SIGKILL alone ended the program.
TEST_F(SessionEnd, DuringASiteUploadHeldByAReadThatNeverEndsTheProgramEndsWithin2s) {
  writeShop();
  if (apart()) {
    uploadTheSiteAndWait();
    return;
  }
  testsupport::StallingFolder stalling(folder() / "work/Shop/slow", "page.html", 1000);
  testsupport::TestFtpServer server;
  EXPECT_LT(endTheSessionOnce(server, [&] { return stalling.reading(); }), std::chrono::seconds(2));
}

// Regression: SIGTERM while the site upload's FTP client (tnftp) logged in to a server that greeted
// and fell silent left the client running after the program had ended (Quit at the same moment
// ended it). The session's end stops every child as Quit does.
TEST_F(SessionEnd, DuringTheLoginTalkNoFtpClientOutlivesTheProgram) {
  writeShop();
  if (apart()) {
    uploadTheSiteAndWait();
    return;
  }
  testsupport::TestFtpServer server({"--silent-after-greeting"});
  // What the program leaves behind comes to this process.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  struct Reset {
    ~Reset() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
  } reset;
  std::vector<pid_t> clients;
  endTheSessionOnce(server, [&] {
    clients.clear();
    if (!logs(server, "SILENT")) return false;
    for (const testsupport::Process& program : testsupport::childrenOf(::getpid()))
      for (const testsupport::Process& child : testsupport::childrenOf(program.pid))
        if (child.name == "tnftp") clients.push_back(child.pid);
    return !clients.empty();
  });
  ASSERT_FALSE(clients.empty()) << "no FTP client was seen logging in";
  for (const pid_t client : clients) {
    const auto left = testsupport::processOf(client);
    if (!left || left->name != "tnftp") continue;
    ADD_FAILURE() << "the FTP client outlived the program (state " << left->state << ")";
    ::kill(client, SIGKILL);
    ::waitpid(client, nullptr, WNOHANG);
  }
}

// The upload sheet against a server that greets and then says nothing more, on the real clock: the
// stage limit runs on Qt's own timers, and Cancel ends whatever dialogue is under way.
#include <QApplication>
#include <QTreeView>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <fstream>

#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "publish/FolderDialog.h"
#include "publish/FtpServer.h"
#include "publish/FtpTalk.h"
#include "publish/UploadDialog.h"
#include "realinput/RealInput.h"

using namespace realinput;
using tessary::FolderDialog;
using tessary::UploadDialog;
namespace fs = std::filesystem;

namespace {

bool processExists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

UploadDialog* sheet() { return liveWindow<UploadDialog>(); }
QPoint sheetPoint(const char* name) { return sheet() ? centreOf(control(*sheet(), name)) : QPoint(); }

// Its first reply is "220-" and a line more, then it falls silent for an hour: the reply never ends.
std::vector<std::string> greetsThenFallsSilent() { return {"--drip", "3600"}; }

class SilentServer : public RealInput {
protected:
  // The library holds the Shop project, its page in a folder named like it.
  void writeShop() {
    const fs::path page = temp.write("work/Shop/index.html", "<p>shop</p>\n");
    tessary::LibrarySettings settings;
    fs::create_directories(dataFolder());
    std::ofstream(dataFolder() / tessary::kLibraryFileName, std::ios::binary)
        << tessary::projectLine("Shop") + "\r" + tessary::settingsLine(settings) + "\r" +
               tessary::recordLine({"index.html", "Shop", "text/html", page.string(), ""}) + "\r";
  }

  // Shop selected, File > Upload..., the sheet's fields typed in.
  static void openTheSheet(Person& person, const std::string& domain) {
    ASSERT_TRUE(person.waitUntil([] {
      QWidget* active = QApplication::activeWindow();
      return active && active->isVisible() && active->windowTitle() == QStringLiteral("Tessary");
    }));
    person.settle();
    person.click(person.gui([] {
      return listRowPoint(qobject_cast<QTreeView*>(control(tessary::MainWindow::get(), "Library")), 1);
    }));
    ASSERT_TRUE(person.waitUntil([] { return tessary::MainWindow::get().Library.ListIndex() == 1; }));
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] { return sheet() && sheet()->Visible() && QApplication::activeWindow(); }));
    for (const auto& [field, text] : std::vector<std::pair<const char*, std::string>>{
             {"Username", "ann"}, {"Password", "secret"}, {"Domain", domain}, {"InitialPath", "old"}}) {
      person.click(person.gui([field = field] { return sheetPoint(field); }));
      person.type(text);
    }
    ASSERT_EQ(person.gui([] { return sheet()->Domain.Text() + " " + sheet()->InitialPath.Text(); }), domain + " old");
  }
};

TEST_F(SilentServer, TheUploadGivesUpAtItsLimitOnTheRealClock) {
  testsupport::TestFtpServer server(greetsThenFallsSilent());
  writeShop();
  runProgram({}, [&](Person& person) {
    openTheSheet(person, server.domain());
    const auto pressed = std::chrono::steady_clock::now();
    person.click(person.gui([] { return sheetPoint("UploadButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return sheet()->talking() && sheet()->myshell1.processId() > 0; }));
    const pid_t client = person.gui([] { return sheet()->myshell1.processId(); });
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Connecting to the domain...");

    ASSERT_TRUE(person.waitUntil([] { return sheet()->Feedback.Text() == tessary::kStageTooSlow; }))
        << "the limit never ended the dialogue: " << person.gui([] { return sheet()->Feedback.Text(); });
    const auto waited = std::chrono::steady_clock::now() - pressed;
    EXPECT_GE(waited, std::chrono::milliseconds(tessary::kStageLimitMs)) << "the limit came early";
    // Slow machines are late; a lost wake-up would have been later than this by far.
    EXPECT_LT(waited, std::chrono::milliseconds(tessary::kStageLimitMs + 15000)) << "the limit came late";
    EXPECT_FALSE(processExists(client)) << "the client was left running";
    EXPECT_TRUE(person.gui([] { return !sheet()->talking() && sheet()->UploadButton.Enabled(); }));
    // Its own timer hides the sheet once the text has been read.
    EXPECT_TRUE(person.waitUntil([] { return !sheet()->Visible(); }));
  });
}

TEST_F(SilentServer, CancelDuringANewFolderEndsItAndTheSheetComesBackAsItWas) {
  testsupport::TestFtpServer server(greetsThenFallsSilent());
  writeShop();
  runProgram({}, [&](Person& person) {
    openTheSheet(person, server.domain());
    person.click(person.gui([] { return sheetPoint("PushButton1"); }));
    ASSERT_TRUE(person.waitUntil([] {
      FolderDialog* folder = liveWindow<FolderDialog>();
      return folder && folder->Visible() && control(*folder, "foldername")->hasFocus();
    }));
    person.type("new");
    person.key("Return");
    ASSERT_TRUE(person.waitUntil([] {
      FolderDialog* folder = liveWindow<FolderDialog>();
      return folder && !folder->Visible() && folder->myshell1.processId() > 0;
    }));
    const pid_t client = person.gui([] { return liveWindow<FolderDialog>()->myshell1.processId(); });
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Connecting to the domain...");
    EXPECT_FALSE(person.gui([] { return sheet()->UploadButton.Enabled(); }));

    person.click(person.gui([] { return sheetPoint("CancelButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return !sheet()->Visible(); }));
    EXPECT_EQ(person.gui([] { return liveWindow<FolderDialog>(); }), nullptr) << "the new-folder dialog lives on";
    EXPECT_FALSE(processExists(client)) << "its client was left running";
    EXPECT_EQ(person.gui([] { return sheet()->InitialPath.Text(); }), "old");

    // Back again: nothing waits for the server, and Upload works.
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] { return sheet()->Visible() && QApplication::activeWindow(); }));
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text() + "|" + sheet()->InitialPath.Text(); }), "|old");
    ASSERT_TRUE(person.gui([] { return sheet()->UploadButton.Enabled(); }));
    person.click(person.gui([] { return sheetPoint("UploadButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return sheet()->talking(); }));
    person.click(person.gui([] { return sheetPoint("CancelButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return !sheet()->Visible(); }));
    EXPECT_EQ(person.gui([] { return sheet()->Feedback.Text(); }), "Upload cancelled.");
  });
}

}  // namespace

// The upload sheet and the new-folder dialog against a real FTP server, driven as a person would:
// File > Upload..., the four fields, Upload, Cancel and New Directory. Waits are for the server's
// real answers; the sheet's timers and the watchdog run on the virtual clock.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <netinet/in.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "app/HelpMessage.h"
#include "library/LibraryFiles.h"
#include "mainwindow/MainWindow.h"
#include "page/PageFixtures.h"
#include "publish/FolderDialog.h"
#include "publish/FtpClient.h"
#include "publish/FtpTalk.h"
#include "publish/FtpServer.h"
#include "publish/UploadDialog.h"
#include "publish/UploadScripts.h"
#include "support/Processes.h"
#include "support/TestApp.h"

using namespace tessary;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The defaults are the user and password the tests log in with; domain and path are set in each
// case.
struct Fields {
  std::string user = "ann", password = "secret", domain, path;
};

// Signal 0 only checks that the process is there. A failure other than ESRCH, such as EPERM, still
// means the process exists.
bool processExists(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

// A port on which nothing listens.
int closedPort() {
  // Binding to port 0 lets the kernel choose a free loopback port; after getsockname reads it
  // back, the socket is closed, so nothing listens there and a connect is refused.
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  // ntohs turns the port from network byte order.
  return ntohs(a.sin_port);
}

// Each test writes the library, starts the app and drives the sheet through app.user; dialog
// handlers are set with willAnswer before the menu item that opens the sheet is chosen.
struct Publishing : ::testing::Test {
  TestApp app{false};
  fs::path shop;  // the Shop project's folder, named like it

  // The library: Shop with a page and a picture in a folder "Shop", and Blog, whose page lies in
  // a folder named otherwise.
  void start(const std::string& settings = kFreshSettings) {
    // The page ends its lines with carriage returns, and the picture holds a NUL, a carriage
    // return and a line feed. The later byte-for-byte comparisons at the server would therefore
    // catch any line-end change made on the way.
    const fs::path index = app.temp.write("work/Shop/index.html", "<html>\r<body>\rShop\r</body>\r</html>\r");
    app.temp.write("work/Shop/pics/logo.gif", std::string("GIF89a\0\r\n", 9));
    const fs::path blog = app.temp.write("work/diary/blog.html", "blog");
    shop = index.parent_path();
    // The project names come first, then the settings, then one record per file: two for Shop and
    // one for Blog.
    writeLibrary(app, "Shop\rBlog\r" + settings + recordLine("Shop", index) +
                          recordLine("Shop", shop / "pics/logo.gif", "image/gif") + recordLine("Blog", blog));
    app.start();
  }

  // Rows follow the order the library names the projects: 1 is Shop and 2 is Blog. Focus goes to
  // the list first, as a click would give it.
  void selectProject(int row) {
    MainWindow& main = MainWindow::get();
    main.Library.userFocus();
    main.Library.userSelectRow(row);
  }

  static void fill(UploadDialog& d, const Fields& f) {
    d.Username.userType(f.user);
    d.Password.userType(f.password);
    d.Domain.userType(f.domain);
    d.InitialPath.userType(f.path);
  }

  // File > Upload..., the fields filled, Upload pressed, then `during` while the sheet is still up
  // (by default: wait for the outcome and let the timer hide the sheet). Returns Feedback's text
  // as the outcome showed it.
  std::string upload(const Fields& f, std::function<void(UploadDialog&)> during = {}) {
    std::string outcome;
    // The handler runs when the sheet comes up while chooseMenuItem is still running, so outcome
    // is filled by the time the menu call returns.
    app.user.willAnswer<UploadDialog>([&](UploadDialog& d) {
      fill(d, f);
      d.UploadButton.userPush();
      // With a `during`, the outcome is read as soon as it returns, whatever the sheet shows then.
      if (during) {
        during(d);
        outcome = d.Feedback.Text();
        return;
      }
      // The wait is for the client's real end. Only then is the virtual clock moved 1200 ms, which
      // lets the sheet's timer hide the sheet.
      app.user.waitUntil([&] { return !d.talking(); }, "the end of the dialogue");
      outcome = d.Feedback.Text();
      EXPECT_TRUE(d.UploadButton.Enabled());
      app.user.advance(1200);
      EXPECT_FALSE(d.Visible());
    });
    EXPECT_TRUE(app.user.chooseMenuItem("FileUpload"));
    return outcome;
  }

  // Upload pressed with these fields ends in a notice before anything connects. Returns the
  // notice's text; the sheet stays up behind it with everything typed in it, and nothing hides it.
  std::string refusal(const Fields& f) {
    // Clearing first means the count below sees only the notice from this attempt.
    app.user.messages.clear();
    app.user.willAnswer<UploadDialog>([&](UploadDialog& d) {
      fill(d, f);
      // The acknowledgement is armed before the push, because the notice comes up during it.
      app.user.willAcknowledgeMessage();
      d.UploadButton.userPush();
      EXPECT_FALSE(d.talking());
      // A process id of -1 shows that no client was started for the refused values.
      EXPECT_EQ(d.myshell1.processId(), -1);
      // After 5000 ms of the virtual clock, well past the 1200 ms that hides a finished sheet, the
      // sheet must still be up.
      app.user.advance(5000);
      EXPECT_TRUE(d.Visible());
      EXPECT_TRUE(d.UploadButton.Enabled());
      EXPECT_EQ(std::vector<std::string>({d.Username.Text(), d.Password.Text(), d.Domain.Text(), d.InitialPath.Text()}),
                std::vector<std::string>({f.user, f.password, f.domain, f.path}));
      // Cancel closes the sheet so chooseMenuItem can return.
      d.CancelButton.userPush();
    });
    EXPECT_TRUE(app.user.chooseMenuItem("FileUpload"));
    EXPECT_EQ(app.user.messages.size(), 1u);
    // The empty check keeps back() off an empty list when the count above has already failed.
    return app.user.messages.empty() ? "" : app.user.messages.back();
  }
};

TEST_F(Publishing, AProjectArrivesInTheFolderBelowTheLoginFolder) {
  TestFtpServer server;
  fs::create_directories(server.home() / "my shop");
  start();
  selectProject(1);
  std::vector<std::string> seen;
  // The hook is called when the app lets the desktop run, and its result says whether to press the
  // button it is given. Here it presses nothing and only records the Feedback text seen while a
  // transfer is being watched.
  app.user.pressDuringYield = [&](fw::PushButton&) {
    // The transfer's own looks: the walk of the folder before it looks too, with its own text.
    if (!TransferWatch::current()) return false;
    const std::string text = UploadDialog::get().Feedback.Text();
    // Only changes are kept, so a text shown over several turns is recorded once.
    if (seen.empty() || seen.back() != text) seen.push_back(text);
    return false;
  };
  // "my shop" has no leading slash, so it is taken below the login folder, where the test made it.
  EXPECT_EQ(upload({.domain = server.domain(), .path = "my shop"}), "Upload successful.");
  EXPECT_EQ(readFile(server.home() / "my shop/index.html"), readFile(shop / "index.html"));
  EXPECT_EQ(readFile(server.home() / "my shop/pics/logo.gif"), readFile(shop / "pics/logo.gif"));
  // The desktop gets its turn now and then during the transfer (not at every file, which would cost
  // more than a small file), and then shows which file is on its way.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "Uploading the Shop project... (1 of 2)");
  for (const std::string& text : seen)
    EXPECT_TRUE(text == "Uploading the Shop project... (1 of 2)" || text == "Uploading the Shop project... (2 of 2)")
        << text;
  // The timer has hidden the sheet and emptied the status line; the typed values stay, on no disk.
  UploadDialog& d = UploadDialog::get();
  EXPECT_EQ(d.Feedback.Text(), "");
  EXPECT_EQ(d.InitialPath.Text(), "my shop");
  MainWindow::get().Close();
  // The library is written when the window closes, and the password must not be in it.
  EXPECT_EQ(readLibrary(app).find("secret"), std::string::npos);
}

// Every case is a full upload against the same server. A wrong password and an unknown user give
// the same text, and an unknown name and a port nothing listens on both give the domain text. The
// last case reaches the server as "[::1]" with the absolute path "/www", which lies in the root
// and not in the login folder.
TEST_F(Publishing, EachFailureOfTheDialogueEndsWithItsText) {
  TestFtpServer server;
  fs::create_directories(server.root() / "www");
  start();
  selectProject(1);
  struct Case {
    Fields fields;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {{.password = "wrong", .domain = server.domain(), .path = "www"}, "Login incorrect, check name and password."},
           {{.user = "bob", .domain = server.domain(), .path = "www"}, "Login incorrect, check name and password."},
           {{.domain = "nosuch.invalid", .path = "www"}, "Can't login, please check the domain name."},
           {{.domain = "127.0.0.1:" + std::to_string(closedPort()), .path = "www"},
            "Can't login, please check the domain name."},
           {{.domain = server.domain(), .path = "missing"}, "No such directory"},
           {{.domain = "[::1]:" + std::to_string(server.port()), .path = "/www"}, "Upload successful."}}) {
    SCOPED_TRACE(c.fields.domain + " " + c.fields.user + " " + c.fields.password + " " + c.fields.path);
    EXPECT_EQ(upload(c.fields), c.text);
  }
  // Only the last case sends files, and they land in the root's "www".
  EXPECT_TRUE(fs::exists(server.root() / "www/index.html"));
}

TEST_F(Publishing, ASilentServerIsGivenUpByTheWatchdogAndThePasswordIsOnNoCommandLine) {
  TestFtpServer server({"--silent"});
  start();
  selectProject(1);
  pid_t client = -1;
  // The password holds a space, both quotes and a backslash. Its marker is looked for in the
  // command line of every process under /proc while the client runs, so a password passed as an
  // argument would be found.
  const std::string password = "pa ss\"w'o\\rd-Zq8x4711Tess";
  EXPECT_EQ(upload({.password = password, .domain = server.domain(), .path = "www"},
                   [&](UploadDialog& d) {
                     client = d.myshell1.processId();
                     ASSERT_TRUE(processExists(client));
                     for (const auto& entry : fs::directory_iterator("/proc")) {
                       std::ifstream in(entry.path() / "cmdline", std::ios::binary);
                       std::string line((std::istreambuf_iterator<char>(in)), {});
                       EXPECT_EQ(line.find("Zq8x4711Tess"), std::string::npos) << entry.path();
                     }
                     EXPECT_FALSE(d.UploadButton.Enabled());
                     // Thirty seconds of the virtual clock make the watchdog give up on the silent
                     // server: the client ends, Upload comes back and Feedback shows
                     // kStageTooSlow.
                     app.user.advance(30000);
                     EXPECT_FALSE(d.talking());
                     EXPECT_TRUE(d.UploadButton.Enabled());
                     EXPECT_TRUE(testsupport::goneSoon(client));
                     EXPECT_EQ(d.Feedback.Text(), kStageTooSlow);
                     // The timer hides the sheet and empties Feedback before `during` returns,
                     // which is why the outcome read afterwards is "".
                     app.user.advance(1200);
                   }),
            "");
}

// The silent server holds the client mid-dialogue. Cancel must hide the sheet at once, end the
// client and leave "Upload cancelled." as the text.
TEST_F(Publishing, CancelDuringTheDialogueEndsTheClientAndSendsNothing) {
  TestFtpServer server({"--silent"});
  start();
  selectProject(1);
  pid_t client = -1;
  upload({.domain = server.domain(), .path = "www"}, [&](UploadDialog& d) {
    client = d.myshell1.processId();
    d.CancelButton.userPush();
  });
  UploadDialog& d = UploadDialog::get();
  EXPECT_FALSE(d.Visible());
  EXPECT_TRUE(testsupport::goneSoon(client));
  EXPECT_FALSE(d.talking());
  EXPECT_TRUE(d.UploadButton.Enabled());
  EXPECT_EQ(d.Feedback.Text(), "Upload cancelled.");
}

TEST_F(Publishing, QuitEndsARunningClient) {
  TestFtpServer server({"--silent"});
  start();
  selectProject(1);
  pid_t client = -1;
  upload({.domain = server.domain(), .path = "www"}, [&](UploadDialog& d) {
    client = d.myshell1.processId();
    ASSERT_TRUE(processExists(client));
    // Quit is called while the sheet's client still runs; the client's end is checked after the
    // menu call returns.
    EXPECT_TRUE(app.application().Quit());
  });
  EXPECT_TRUE(testsupport::goneSoon(client));
}

TEST_F(Publishing, CancelDuringAProjectUploadLeavesNoPartialFileUnderARealName) {
  // The throttled server, given a 3,000,000-byte file, keeps the upload running long enough for it
  // to be cancelled half-sent.
  TestFtpServer server({"--throttle", "200000"});
  start();
  app.temp.write("work/Shop/big.html", std::string(3'000'000, 'b'));
  selectProject(1);
  // The hook is only ever given Cancel. It presses it once the server holds the partial file under
  // its hidden name ".big.html.upload", which shows that a file is sent under that name first.
  app.user.pressDuringYield = [&](fw::PushButton& b) {
    EXPECT_EQ(b.Name(), "CancelButton");
    return fs::exists(server.home() / ".big.html.upload");
  };
  std::string outcome;
  app.user.willAnswer<UploadDialog>([&](UploadDialog& d) {
    fill(d, {.domain = server.domain(), .path = "."});
    d.UploadButton.userPush();
    // The wait is for the sheet to hide, which Cancel does, and not for the dialogue's end.
    app.user.waitUntil([&] { return !d.Visible(); }, "the cancelled upload");
    outcome = d.Feedback.Text();
  });
  app.user.chooseMenuItem("FileUpload");
  EXPECT_EQ(outcome, "Upload cancelled.");
  // After the cancel, neither the real name nor the hidden partial file may be left on the server.
  EXPECT_FALSE(fs::exists(server.home() / "big.html"));
  EXPECT_FALSE(fs::exists(server.home() / ".big.html.upload"));
}

TEST_F(Publishing, AProjectWithoutAFolderNamedLikeItIsRefusedInFullBeforeConnecting) {
  start();
  selectProject(2);  // Blog: its page lies in "diary"
  // The domain is a port nothing listens on, so any attempt to connect would end in a different
  // text.
  const Fields fields{.domain = "127.0.0.1:" + std::to_string(closedPort()), .path = "www"};
  EXPECT_EQ(refusal(fields),
            "The project “Blog” cannot be uploaded. The upload sends the folder named like the project that its files "
            "lie in, and no folder of that name was found in their locations. Its first file lies in “" +
                (app.temp.path() / "work/diary").string() +
                "”. Name the project like that folder (“diary”), or keep its files in a folder named “Blog”, then "
                "upload again.");
}

TEST_F(Publishing, AProjectWithoutFilesIsRefusedSayingNoFolderWasFound) {
  // This library is written without start(), so Shop has only its page and "Empty" has no record
  // at all.
  const fs::path page = app.temp.write("work/Shop/index.html", "shop");
  writeLibrary(app, "Shop\rEmpty\r" + kFreshSettings + recordLine("Shop", page));
  app.start();
  selectProject(2);
  // find is used because the check covers only this part of the notice's text.
  EXPECT_NE(refusal({.domain = "example.com", .path = "www"}).find("“Empty” cannot be uploaded. The upload sends the folder named like the project that its files lie in, and no folder of that name was found in their locations. The project has no files, so no folder was found."),
            std::string::npos);
}

// Dot files, a dot folder and a hidden file in a subfolder must arrive. The .git folder, the app's
// ".tessary-save-" file and a symbolic link must stay behind, and the closing text counts the
// three kept and names the first.
TEST_F(Publishing, HiddenFilesArriveWhileVersionControlAndLinksStayBehindAndAreTold) {
  TestFtpServer server;
  fs::create_directories(server.home() / "www");
  start();
  app.temp.write("work/Shop/.htaccess", "Options -Indexes\n");
  app.temp.write("work/Shop/.well-known/x.txt", "x");
  app.temp.write("work/Shop/.git/config", "[core]\n");
  app.temp.write("work/Shop/sub/.hidden.css", "p {}");
  app.temp.write("work/Shop/.tessary-save-Ab12Cd", "half a page");
  fs::create_symlink("/etc/passwd", shop / "sub/passwd");
  selectProject(1);
  EXPECT_EQ(upload({.domain = server.domain(), .path = "www"},
                   [&](UploadDialog& d) {
                     app.user.waitUntil([&] { return !d.talking(); }, "the end of the dialogue");
                     // The closing text stays until the person closes the sheet.
                     app.user.advance(5000);
                     EXPECT_TRUE(d.Visible());
                     EXPECT_TRUE(d.UploadButton.Enabled());
                     const std::string closing = d.Feedback.Text();
                     // Cancel after the end closes the sheet without putting "Upload cancelled."
                     // in place of the closing text.
                     d.CancelButton.userPush();
                     EXPECT_EQ(d.Feedback.Text(), closing);
                   }),
            "Upload successful. 3 left behind, the first “.git” (version control).");
  for (const char* sent : {".htaccess", ".well-known/x.txt", "sub/.hidden.css", "index.html", "pics/logo.gif"})
    EXPECT_EQ(readFile(server.home() / "www" / sent), readFile(shop / sent)) << sent;
  for (const char* kept : {".git", ".tessary-save-Ab12Cd", "sub/passwd"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(server.home() / "www" / kept))) << kept;
}

TEST_F(Publishing, ANameThatCannotTravelStopsTheUploadBeforeItStartsAndIsNamed) {
  TestFtpServer server;
  start();
  app.temp.write("work/Shop/a.html", "a");
  // The line feed sits in a file in a subfolder, so the notice names it by its path in the
  // project, showing the line end as "↵".
  app.temp.write("work/Shop/sub/b\nc.html", "b");
  app.temp.write("work/Shop/d.html", "d");
  selectProject(1);
  EXPECT_EQ(refusal({.domain = server.domain(), .path = "."}),
            "“sub/b↵c.html” cannot be sent: its name holds a control character (a line end or a tab), which cannot "
            "travel in an FTP command. Nothing was sent. Rename it, then upload again.");
  // The server's login folder stays empty: no file at all is sent once any name cannot travel.
  EXPECT_TRUE(fs::is_empty(server.home()));
}

TEST_F(Publishing, AFileTheServerRefusesIsNamedAndWhatArrivedBeforeItStays) {
  // The server is told to refuse b.html. a.html arrives before it, and the project's other files
  // do not change the count of one file in the notice.
  TestFtpServer server({"--refuse", "b.html"});
  start();
  app.temp.write("work/Shop/a.html", "a");
  app.temp.write("work/Shop/b.html", "b");
  selectProject(1);
  app.user.messages.clear();
  app.user.willAnswer<UploadDialog>([&](UploadDialog& d) {
    fill(d, {.domain = server.domain(), .path = "."});
    app.user.willAcknowledgeMessage();
    d.UploadButton.userPush();
    // Both the end of the dialogue and the notice are awaited, since either can come first.
    app.user.waitUntil([&] { return !d.talking() && !app.user.messages.empty(); }, "the refusal");
    app.user.advance(5000);
    EXPECT_TRUE(d.Visible());
    EXPECT_EQ(d.Feedback.Text(), "Upload failed.");
    d.CancelButton.userPush();
  });
  app.user.chooseMenuItem("FileUpload");
  ASSERT_EQ(app.user.messages.size(), 1u);
  EXPECT_EQ(app.user.messages[0].rfind("The upload stopped. “b.html” was not sent: ", 0), 0u) << app.user.messages[0];
  EXPECT_NE(app.user.messages[0].find("The 1 file before it arrived and stay on the server."), std::string::npos);
  EXPECT_EQ(readFile(server.home() / "a.html"), "a");
  EXPECT_FALSE(fs::exists(server.home() / "b.html"));
}

TEST_F(Publishing, AServerThatDribblesIsGivenUpWhenTheLoginStageRunsOutOfTime) {
  TestFtpServer server({"--drip", "0.05"});
  start();
  selectProject(1);
  pid_t client = -1;
  upload({.domain = server.domain(), .path = "www"}, [&](UploadDialog& d) {
    client = d.myshell1.processId();
    // A line every ten seconds of the dialogue's clock: each one is read, and none buys more time.
    for (int drip = 2; drip <= 6; drip += 2) {
      app.user.waitUntil([&] { return server.log().find("DRIP " + std::to_string(drip) + "\n") != std::string::npos; },
                         "the server's next line");
      EXPECT_TRUE(d.talking());
      app.user.advance(10000);
    }
    EXPECT_FALSE(d.talking());
    EXPECT_TRUE(testsupport::goneSoon(client));
    EXPECT_TRUE(d.UploadButton.Enabled());
    EXPECT_EQ(d.Feedback.Text(), kStageTooSlow);
    app.user.advance(1200);
  });
  EXPECT_FALSE(UploadDialog::get().Visible());
}

TEST_F(Publishing, AnEndlessReplyEndsTheDialogue) {
  // The server's reply never ends; the reader's size limit stops the dialogue, and kReplyTooLong
  // is shown.
  TestFtpServer server({"--endless"});
  start();
  selectProject(1);
  pid_t client = -1;
  upload({.domain = server.domain(), .path = "www"}, [&](UploadDialog& d) {
    client = d.myshell1.processId();
    app.user.waitUntil([&] { return !d.talking(); }, "the end of the dialogue");
    EXPECT_TRUE(testsupport::goneSoon(client));
    EXPECT_EQ(d.Feedback.Text(), kReplyTooLong);
    app.user.advance(1200);
  });
  EXPECT_FALSE(UploadDialog::get().Visible());
}

// Each value is refused before any client starts: a domain with a scheme, a path or a port above
// 65535; a line feed in the user; a carriage return and line feed in the password, followed by a
// second command; a line feed in the path.
TEST_F(Publishing, ValuesThatCouldChangeACommandAreRefusedWithATextAndNothingStarts) {
  start();
  selectProject(1);
  struct Case {
    Fields fields;
    std::string text;
  };
  const std::string domainText = "The domain must be a host name or address, with an optional port. Correct it, then upload again.";
  const std::string loginText = "The user name and password may not hold control characters. Correct it, then upload again.";
  for (const Case& c :
       std::vector<Case>{{{.domain = "ftp://example.com", .path = "www"}, domainText},
                         {{.domain = "example.com/www", .path = "www"}, domainText},
                         {{.domain = "example.com:99999", .path = "www"}, domainText},
                         {{.user = "ann\nquit", .domain = "example.com", .path = "www"}, loginText},
                         {{.password = "x\r\nDELE index.html", .domain = "example.com", .path = "www"}, loginText},
                         {{.domain = "example.com", .path = "www\nrmdir x"},
                          "The path may not hold control characters. Correct it, then upload again."}}) {
    SCOPED_TRACE(c.fields.domain + c.fields.user + c.fields.password + c.fields.path);
    EXPECT_EQ(refusal(c.fields), c.text);
  }
}

TEST_F(Publishing, AnOpenPageIsSavedAndSentWhateverProjectIsSelected) {
  TestFtpServer server;
  fs::create_directories(server.home() / "www");
  start();
  selectProject(1);
  app.user.openDocument(shop / "index.html");
  // With a page open, only that page is saved and sent, even though Shop is selected; its closing
  // text differs from a project's, and the server folder ends up with one entry.
  EXPECT_EQ(upload({.domain = server.domain(), .path = "www"}), "Upload was successful.");
  EXPECT_EQ(readFile(server.home() / "www/index.html"), readFile(shop / "index.html"));
  EXPECT_EQ(std::distance(fs::directory_iterator(server.home() / "www"), fs::directory_iterator()), 1);
}

// Regression: a login refused for the page was followed by a second login, to clean up a temporary
// that had never been sent.
TEST_F(Publishing, APageUploadRefusedAtLoginFailsAfterOneLogin) {
  TestFtpServer server;
  start();
  app.user.openDocument(shop / "index.html");
  EXPECT_EQ(upload({.password = "wrong", .domain = server.domain(), .path = "."}), "Upload failed.");
  const std::string log = server.log();
  size_t logins = 0;
  // Each "COMMAND PASS" line in the server's log is one login; searching on from one past each hit
  // counts them all.
  for (size_t at = log.find("COMMAND PASS\n"); at != std::string::npos; at = log.find("COMMAND PASS\n", at + 1)) ++logins;
  EXPECT_EQ(logins, 1u) << log;
  EXPECT_TRUE(fs::is_empty(server.home()));
}

TEST_F(Publishing, APageThatWasNotSavedIsNotSent) {
  TestFtpServer server;
  // The settings given here end with windows-1252, and the head below is set to a character that
  // encoding lacks, so saving the page fails.
  start("LibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\twindows-1252\r");
  app.user.openDocument(shop / "index.html");
  MainWindow& main = MainWindow::get();
  main.Head.SetText("<title>\xe6\xbc\xa2</title>");  // no Windows Latin 1 character
  std::string outcome;
  app.user.willAnswer<UploadDialog>([&](UploadDialog& d) {
    fill(d, {.domain = server.domain(), .path = "."});
    // The save's HelpMessage is acknowledged, and Feedback is read right after the push, because
    // the attempt ends during it.
    app.user.willAnswer<HelpMessage>([](HelpMessage& h) { h.OKButton.userPush(); });
    d.UploadButton.userPush();
    outcome = d.Feedback.Text();
    app.user.advance(1200);
  });
  app.user.chooseMenuItem("FileUpload");
  EXPECT_EQ(outcome, "Upload failed.");
  EXPECT_TRUE(fs::is_empty(server.home()));
}

TEST_F(Publishing, EmptyFieldsAskForTheInformationFirst) {
  start();
  selectProject(1);
  std::string headline;
  app.user.willAnswer<UploadDialog>([&](UploadDialog& d) {
    // An empty password brings up a HelpMessage with only OK, and the sheet is hidden after the
    // push.
    fill(d, {.password = "", .domain = "example.com", .path = "www"});
    app.user.willAnswer<HelpMessage>([&](HelpMessage& h) {
      headline = h.StaticText1.Text();
      EXPECT_FALSE(h.CancelButton.Visible());
      h.OKButton.userPush();
    });
    d.UploadButton.userPush();
    EXPECT_FALSE(d.Visible());
  });
  app.user.chooseMenuItem("FileUpload");
  EXPECT_EQ(headline, "Please enter the user and domain information.");
  // The hidden sheet keeps what was typed, so the user name is still "ann".
  EXPECT_EQ(UploadDialog::get().Username.Text(), "ann");
}

// New Directory: the folder is made in the login folder, and its absolute path becomes the Path.
struct NewFolder : Publishing {
  // The sheet is filled, New Directory is pressed (PushButton1), the name is typed and OK is
  // pressed; a folder dialog still up means the name was refused, and Cancel closes it. If a
  // client started, the wait is for it to end. Then Feedback and the Path are read, 1000 ms pass,
  // the folder dialog must be gone and Upload enabled, and the sheet is cancelled.
  std::string make(const Fields& f, const std::string& name, std::string* initialPath = nullptr) {
    std::string outcome;
    app.user.willAnswer<UploadDialog>([&](UploadDialog& d) {
      fill(d, f);
      app.user.willAnswer<FolderDialog>([&](FolderDialog& folder) {
        folder.foldername.userType(name);
        folder.OKButton.userPush();
        if (folder.Visible()) folder.CancelButton.userPush();  // refused: the dialog stayed
      });
      d.PushButton1.userPush();
      // A live folder dialog with a process id above 0 means a client was started for the name;
      // otherwise there is nothing to wait for.
      if (fw::liveWindow<FolderDialog>() && fw::liveWindow<FolderDialog>()->myshell1.processId() > 0)
        app.user.waitUntil([&] { return fw::liveWindow<FolderDialog>()->myshell1.processId() <= 0; },
                           "the folder's outcome");
      outcome = d.Feedback.Text();
      if (initialPath) *initialPath = d.InitialPath.Text();
      app.user.advance(1000);
      EXPECT_EQ(fw::liveWindow<FolderDialog>(), nullptr);
      EXPECT_TRUE(d.UploadButton.Enabled());
      d.CancelButton.userPush();
    });
    app.user.chooseMenuItem("FileUpload");
    return outcome;
  }
};

TEST_F(NewFolder, TheNewFolderIsMadeAndBecomesThePath) {
  TestFtpServer server;
  start();
  selectProject(1);
  std::string path;
  // The name holds a space and double quotes, and the Path becomes its absolute form under
  // /home/ann. "Creating new directory..." is read once the client ends and is gone after the 1000
  // ms.
  EXPECT_EQ(make({.domain = server.domain(), .path = "old"}, "new \"folder\"", &path), "Creating new directory...");
  EXPECT_EQ(path, "/home/ann/new \"folder\"");
  EXPECT_TRUE(fs::is_directory(server.home() / "new \"folder\""));
  EXPECT_EQ(UploadDialog::get().Feedback.Text(), "");
  // The next upload goes into it.
  EXPECT_EQ(upload({.domain = server.domain(), .path = path}), "Upload successful.");
  EXPECT_TRUE(fs::exists(server.home() / "new \"folder\"/index.html"));
}

TEST_F(NewFolder, AnExistingFolderAWrongPasswordAndABadNameAreTold) {
  TestFtpServer server;
  fs::create_directories(server.home() / "taken");
  start();
  selectProject(1);
  std::string path;
  // An existing folder leaves the Path at "old". A wrong password gives the login text, and an
  // empty name or one with a line feed is refused in the folder dialog itself. No folder "x" is
  // made.
  EXPECT_EQ(make({.domain = server.domain(), .path = "old"}, "taken", &path), "Directory already exists.");
  EXPECT_EQ(path, "old");
  EXPECT_EQ(make({.password = "wrong", .domain = server.domain(), .path = "old"}, "x"),
            "Login incorrect, check name and password.");
  EXPECT_EQ(make({.domain = server.domain(), .path = "old"}, ""), "Please enter a name for the new folder.");
  EXPECT_EQ(make({.domain = server.domain(), .path = "old"}, "a\nb"), "The folder name may not hold control characters.");
  EXPECT_FALSE(fs::exists(server.home() / "x"));
}

TEST_F(NewFolder, AServerThatDribblesOrNeverEndsItsReplyIsGivenUp) {
  start();
  selectProject(1);
  for (const bool drips : {true, false}) {
    SCOPED_TRACE(drips ? "dribbles" : "endless");
    // Each pass starts its own server after the app. The server is destroyed at the end of the
    // pass, and its destructor kills it.
    TestFtpServer server(drips ? std::vector<std::string>{"--drip", "0.05"} : std::vector<std::string>{"--endless"});
    std::string outcome;
    app.user.willAnswer<UploadDialog>([&](UploadDialog& d) {
      fill(d, {.domain = server.domain(), .path = "old"});
      app.user.willAnswer<FolderDialog>([&](FolderDialog& folder) {
        folder.foldername.userType("new");
        folder.OKButton.userPush();
      });
      d.PushButton1.userPush();
      FolderDialog& folder = *fw::liveWindow<FolderDialog>();
      // The client's id is taken before the dialogue ends, so its end can be checked afterwards.
      const pid_t client = folder.myshell1.processId();
      if (drips) {
        for (int drip = 2; drip <= 6; drip += 2) {
          app.user.waitUntil(
              [&] { return server.log().find("DRIP " + std::to_string(drip) + "\n") != std::string::npos; },
              "the server's next line");
          EXPECT_GT(folder.myshell1.processId(), 0);
          app.user.advance(10000);
        }
      }
      // Without drips, the endless reply ends the dialogue on its own, and only the real end is
      // awaited.
      app.user.waitUntil([&] { return folder.myshell1.processId() <= 0; }, "the end of the dialogue");
      EXPECT_TRUE(testsupport::goneSoon(client));
      outcome = d.Feedback.Text();
      app.user.advance(1000);
      d.CancelButton.userPush();
    });
    app.user.chooseMenuItem("FileUpload");
    EXPECT_EQ(outcome, drips ? kStageTooSlow : kReplyTooLong);
  }
}

TEST_F(NewFolder, MissingDomainInformationIsToldInAMessageBox) {
  start();
  selectProject(1);
  app.user.willAnswer<UploadDialog>([&](UploadDialog& d) {
    // With an empty domain, New Directory gives a notice instead of the folder dialog; Cancel then
    // closes the sheet.
    fill(d, {.domain = "", .path = ""});
    app.user.willAcknowledgeMessage();
    d.PushButton1.userPush();
    d.CancelButton.userPush();
  });
  app.user.chooseMenuItem("FileUpload");
  EXPECT_EQ(app.user.messages,
            std::vector<std::string>{"Enter all of the required domain information to make a new folder on the domain."});
}

}  // namespace

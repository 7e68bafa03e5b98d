#include "publish/UploadDialog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>

#include "app/HelpMessage.h"
#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "platform/LongStep.h"
#include "platform/Strings.h"
#include "platform/Threads.h"
#include "publish/FolderDialog.h"
#include "publish/ProjectFolder.h"
#include "publish/UploadScripts.h"

namespace tessary {

UploadDialog::UploadDialog() {
  Kind = fw::WindowKind::Sheet;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(400, 285);
  setDesignTitle(kProgramName);

  Username.setBounds(102, 58, 278, 22);
  Password.setBounds(102, 92, 278, 22);
  Password.Password = true;
  Separator1.setBounds(20, 126, 360, 4);
  Domain.setBounds(102, 141, 278, 22);
  InitialPath.setBounds(102, 175, 278, 22);
  CancelButton.setBounds(230, 241, 69, 20);
  CancelButton.SetCaption("Cancel");
  CancelButton.Cancel = true;
  UploadButton.setBounds(311, 241, 69, 20);
  UploadButton.SetCaption("Upload");
  UploadButton.Default = true;
  StaticText1.setBounds(64, 20, 100, 20);
  StaticText1.SetText("File upload:");
  struct Label {
    fw::StaticText& text;
    int top;
    const char* caption;
  };
  for (const Label& l : {Label{StaticText2, 59, "Username:"}, Label{StaticText3, 93, "Password:"},
                         Label{StaticText4, 142, "Domain:"}, Label{StaticText5, 176, "Path:"}}) {
    l.text.setBounds(20, l.top, 70, 20);
    l.text.SetText(l.caption);
    l.text.Alignment = fw::Align::Right;
  }
  // Two lines: a closing text names what was left behind.
  Feedback.setBounds(102, 209, 278, 30);
  Feedback.Multiline = true;
  Feedback.SetTextFont("SmallSystem");
  Timer1.Period = 1200;
  Watchdog.Period = kStageLimitMs;
  Canvas1.setBounds(20, 14, 32, 32);
  Canvas1.SetBackdrop(Tessary32());
  PushButton1.setBounds(20, 241, 110, 20);
  PushButton1.SetCaption("New Directory");

  CancelButton.onAction = [this] { CancelButton_Action(); };
  UploadButton.onAction = [this] { UploadButton_Action(); };
  Timer1.onAction = [this] { Timer1_Action(); };
  PushButton1.onAction = [this] { PushButton1_Action(); };
  myshell1.onDataAvailable = [this] { myshell1_DataAvailable(); };
  Watchdog.onAction = [this] { Watchdog_Action(); };
}

void UploadDialog::tell(const std::string& text) {
  Feedback.SetText(text);
  Refresh();
}

std::string UploadDialog::refusal(FtpServer& server) const {
  if (std::string why = loginRefusal(Domain.Text(), Username.Text(), Password.Text(), server); !why.empty()) return why;
  if (hasControlCharacter(InitialPath.Text())) return "The path may not hold control characters.";
  return {};
}

void UploadDialog::refuse(const std::string& text) {
  Feedback.SetText("");
  Refresh();
  // A notice that stays until it is read; the sheet stays behind it as it was typed.
  fw::MsgBox(text);
}

void UploadDialog::UploadButton_Action() {
  if (Username.Text().empty() || Password.Text().empty() || Domain.Text().empty() || InitialPath.Text().empty()) {
    HelpMessage& help = HelpMessage::get();
    help.StaticText1.SetText("Please enter the user and domain information.");
    help.StaticText2.SetText("Tessary cannot upload a file to a domain without this information.");
    help.CancelButton.SetVisible(false);
    Hide();
    help.ShowModal();
    help.Close();
    return;
  }
  if (talking()) return;  // one dialogue at a time
  MainWindow& main = MainWindow::get();
  const bool page = !main.currentFile.isNil();
  if (!page && main.Library.ListIndex() < 1) return;

  FtpServer server;
  if (std::string why = refusal(server); !why.empty()) {
    refuse(why + " Correct it, then upload again.");
    return;
  }
  server_ = server;
  if (page) {
    uploadPage();
    return;
  }
  const std::string project = main.Library.List(main.Library.ListIndex());
  const auto folder = projectFolder(main, project);
  if (!folder) {
    refuse(projectFolderRefusal(main, project));
    return;
  }
  // Every name is looked at before anything connects: one that cannot be sent stops it all.
  const std::shared_ptr<const SiteContents> site = walk(*folder);
  if (!site) return;
  if (!site->unreadable.empty()) {
    refuse(site->unreadable + " Nothing was sent.");
    return;
  }
  if (!site->unsendable.empty()) {
    refuse(unsendableName(site->unsendable));
    return;
  }
  project_ = project;
  folder_ = *folder;
  site_ = site;
  startDialogue(server);
}

std::shared_ptr<const SiteContents> UploadDialog::walk(const std::string& folder) {
  // Shared with the walk's thread, which a stop leaves to end by itself: a folder on a disk that has
  // stopped answering may hold it for long.
  struct Walk {
    std::mutex mutex;
    std::condition_variable over;
    std::shared_ptr<const SiteContents> site;
    std::optional<fw::FrameworkException> failure;
    std::atomic<bool> stop{false};
  };
  const auto w = std::make_shared<Walk>();
  fw::startThread(
      [w, folder] {
        std::shared_ptr<const SiteContents> site = sharedSite(siteContents(folder, &w->stop));
        std::lock_guard lock(w->mutex);
        w->site = std::move(site);
        w->over.notify_one();
      },
      [w](const fw::FrameworkException& e) {
        std::lock_guard lock(w->mutex);
        w->failure = e;
        w->over.notify_one();
        return !w->stop;
      });
  fw::LongStep step;
  step.finished = [w](int waitMs) {
    std::unique_lock lock(w->mutex);
    return w->over.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return w->site || w->failure; });
  };
  // However large the folder, the walk goes on while the person lets it: it is told, and Cancel
  // (or Escape) stops it.
  step.limitMs = std::numeric_limits<int64_t>::max();
  step.stop = &CancelButton;
  step.slow = [this] { tell("Looking through the project's folder... Cancel stops it."); };
  if (fw::waitForStep(step) == fw::StepEnd::Done) {
    std::lock_guard lock(w->mutex);
    // Told as it would be had the walk failed on this thread.
    if (w->failure) throw *w->failure;
    Feedback.SetText("");
    return w->site;
  }
  std::optional<fw::FrameworkException> failure;
  {
    std::lock_guard lock(w->mutex);
    w->stop = true;
    failure = w->failure;
  }
  // What Cancel does during an upload.
  Feedback.SetText("Upload cancelled.");
  Hide();
  // A failure that came meanwhile is told all the same.
  if (failure) throw *failure;
  return nullptr;
}

bool UploadDialog::toldOfATemporaryName(const std::string& result) {
  if (!tellsOfATemporaryName(result)) return false;
  // The site has no file under that name now: the person must know, whatever ended the upload.
  refuse("The upload did not finish: " + result + ".");
  tell("Upload failed.");
  return true;
}

void UploadDialog::showResult(const std::string& result, const std::string& success) {
  if (toldOfATemporaryName(result)) return;
  if (result == kScriptCancelled) {
    // The person pressed Cancel during the transfer: what Cancel does, with what came of it.
    Feedback.SetText("Upload cancelled.");
    Hide();
    return;
  }
  Feedback.SetText(result == "true" ? success : "Upload failed.");
  Refresh();
  startTimer();
}

namespace {
// The values both scripts take.
std::vector<fw::ScriptValue> scriptValues(const std::string& local, const FtpServer& server, const UploadDialog& d,
                                          const std::string& folder) {
  return {local, uploadHost(server.host), std::to_string(server.port), d.Username.Text(), d.Password.Text(), folder};
}
}  // namespace

void UploadDialog::uploadPage() {
  MainWindow& main = MainWindow::get();
  // A page that was not written is not sent: the server would get what was saved before.
  if (!main.saveFile() || main.currentFile.isNil()) {
    tell("Upload failed.");
    startTimer();
    return;
  }
  tell("Uploading to the server...");
  const std::string local = main.currentFile->AbsolutePath();
  lastLook_ = {};
  TransferWatch watch({{}, [this] { return !cancelPressed(); }, {}, {}});
  showResult(uploadFile(scriptValues(local, server_, *this, InitialPath.Text())), "Upload was successful.");
}

void UploadDialog::startDialogue(const FtpServer& server) {
  tell("Connecting to the domain...");
  UploadButton.SetEnabled(false);
  reader_.clear();
  if (!startClient(myshell1, server, Username.Text(), Password.Text())) {
    endDialogue("The FTP client could not be started.");
    return;
  }
  enter(Stage::LoggingIn);
}

void UploadDialog::enter(Stage stage) {
  stage_ = stage;
  // Each stage has its own time, counted from its start, whatever arrives meanwhile.
  Watchdog.SetMode(fw::Timer::ModeKind::Single);
}

void UploadDialog::myshell1_DataAvailable() { steps(myshell1.ReadAll()); }

void UploadDialog::steps(const std::string& chunk) {
  if (!talking()) return;
  for (const FtpReply& reply : reader_.feed(chunk)) {
    if (!talking()) return;
    act(reply);
  }
  if (talking() && reader_.overflowed()) endDialogue(kReplyTooLong);
}

void UploadDialog::act(const FtpReply& reply) {
  if (std::string failure = loginFailure(reply); !failure.empty()) {
    endDialogue(failure);
    return;
  }
  switch (stage_) {
    case Stage::Idle:
      return;
    case Stage::LoggingIn:
      if (reply.code == 230) {
        enter(Stage::ChangingFolder);
        myshell1.WriteLine("cd " + clientArgument(InitialPath.Text()));
      }
      return;
    case Stage::ChangingFolder:
      if (reply.code == 250) {
        enter(Stage::AskingFolder);
        // The client's own pwd prints no reply line.
        myshell1.WriteLine("quote PWD");
      } else if (reply.code >= 400) {
        endDialogue("No such directory");
      }
      return;
    case Stage::AskingFolder:
      if (reply.code == 257) {
        auto folder = quotedPath(reply.text);
        if (!folder || folder->empty() || folder->front() != '/') {
          endDialogue("Upload failed.");
          return;
        }
        stopClient();
        uploadProject(*folder);
      } else if (reply.code >= 400) {
        endDialogue("Upload failed.");
      }
      return;
  }
}

void UploadDialog::stopClient() {
  tessary::stopClient(myshell1);
  Watchdog.SetMode(fw::Timer::ModeKind::Off);
  reader_.clear();
  stage_ = Stage::Idle;
}

void UploadDialog::endDialogue(const std::string& text) {
  stopClient();
  UploadButton.SetEnabled(true);
  tell(text);
  startTimer();
}

void UploadDialog::uploadProject(const std::string& remoteFolder) {
  const std::shared_ptr<const SiteContents> site = std::move(site_);
  site_.reset();
  if (!site) {
    UploadButton.SetEnabled(true);
    endDialogue("Upload failed.");
    return;
  }
  const std::string uploading = "Uploading the " + project_ + " project...";
  tell(uploading);
  std::string result;
  lastLook_ = {};
  {
    TransferWatcher watcher{[this, uploading](int number, int count) {
                              tell(uploading + " (" + std::to_string(number) + " of " + std::to_string(count) + ")");
                            },
                            [this] { return !cancelPressed(); },
                            {},
                            site};
    TransferWatch watch(std::move(watcher));
    result = uploadDirectory(scriptValues(folder_, server_, *this, remoteFolder));
  }
  UploadButton.SetEnabled(true);
  if (result == "true" && site->leftBehind > 0) {
    // What stayed behind is told, and stays readable until the person closes the sheet.
    tell("Upload successful. " + leftBehindText(*site));
    return;
  }
  if (result != "true" && result != kScriptCancelled) {
    // The person is told which file stopped it and what arrived before it.
    refuse("The upload stopped. " + result);
    tell("Upload failed.");
    return;
  }
  showResult(result, "Upload successful.");
}

bool UploadDialog::cancelPressed() {
  // The upload asks every 20 ms and after each exchange, of which a site of small files has many;
  // handing the desktop its turn each time would cost more than sending a small file. A press waits
  // in the queue for the next look, at most 50 ms away.
  const auto now = std::chrono::steady_clock::now();
  if (now - lastLook_ < std::chrono::milliseconds(50)) return false;
  lastLook_ = now;
  return fw::driver().yieldForPress(CancelButton);
}

void UploadDialog::Watchdog_Action() {
  if (!talking()) return;
  endDialogue(kStageTooSlow);
}

void UploadDialog::CancelButton_Action() {
  // A new folder being made goes too: a late reply would change the Path behind the person's back,
  // and the sheet would come back waiting for it.
  if (FolderDialog* folder = fw::liveWindow<FolderDialog>()) {
    folder->abandon();
    UploadButton.SetEnabled(true);
    Feedback.SetText("");
  }
  if (talking()) {
    // Nothing may be sent after the person has cancelled.
    stopClient();
    UploadButton.SetEnabled(true);
    Feedback.SetText("Upload cancelled.");
  }
  Hide();
}

void UploadDialog::Timer1_Action() {
  Hide();
  Feedback.SetText("");
  Timer1.SetMode(fw::Timer::ModeKind::Off);
}

void UploadDialog::PushButton1_Action() {
  if (Username.Text().empty() || Password.Text().empty() || Domain.Text().empty()) {
    fw::MsgBox("Enter all of the required domain information to make a new folder on the domain.");
    return;
  }
  FolderDialog::get().ShowModal();
}

}  // namespace tessary

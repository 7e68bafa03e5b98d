/*
 * Drives an FTP client process through a short dialogue that makes one folder and writes its full
 * path back to the upload sheet. OK checks the sheet's login and the typed name, starts the client
 * and hides this dialog. Replies read from the client's output pass through reader_ into act,
 * which moves stage_ from LoggingIn to AskingFolder (PWD) and then to Creating (mkdir). Watchdog
 * restarts at each stage and ends one that stalls. finish stops the client, marks Done and arms
 * Timer1, whose tick clears the sheet's status, re-enables Upload and closes the dialog. While the
 * stage is Idle or Done, later replies and watchdog ticks do nothing.
 */
#include "publish/FolderDialog.h"

#include "app/Pictures.h"
#include "publish/UploadDialog.h"

namespace tessary {

FolderDialog::FolderDialog() {
  Kind = fw::WindowKind::MovableModal;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(300, 130);
  setDesignTitle("");

  StaticText1.setBounds(64, 20, 216, 20);
  StaticText1.SetText("Create new directory:");
  Canvas1.setBounds(20, 14, 32, 32);
  Canvas1.SetBackdrop(Tessary32());
  foldername.setBounds(64, 52, 216, 22);
  OKButton.setBounds(211, 86, 69, 20);
  OKButton.SetCaption("OK");
  OKButton.Default = true;
  CancelButton.setBounds(130, 86, 69, 20);
  CancelButton.SetCaption("Cancel");
  CancelButton.Cancel = true;
  Timer1.Period = 1000;
  Watchdog.Period = kStageLimitMs;

  OKButton.onAction = [this] { OKButton_Action(); };
  CancelButton.onAction = [this] { CancelButton_Action(); };
  myshell1.onDataAvailable = [this] { myshell1_DataAvailable(); };
  Timer1.onAction = [this] { Timer1_Action(); };
  Watchdog.onAction = [this] { Watchdog_Action(); };
}

void FolderDialog::OKButton_Action() {
  UploadDialog& sheet = UploadDialog::get();
  const std::string user = sheet.Username.Text(), password = sheet.Password.Text();
  FtpServer server;
  std::string refusal = loginRefusal(sheet.Domain.Text(), user, password, server);
  // An empty name would leave the client waiting for the next line as its argument.
  if (refusal.empty() && foldername.Text().empty()) refusal = "Please enter a name for the new folder.";
  if (refusal.empty() && hasControlCharacter(foldername.Text()))
    refusal = "The folder name may not hold control characters.";
  if (!refusal.empty()) {
    // The dialog stays, so that the name can be put right.
    sheet.tell(refusal);
    return;
  }

  name_ = foldername.Text();
  sheet.UploadButton.SetEnabled(false);
  sheet.tell("Connecting to the domain...");
  // Kills any client left from an earlier run and empties the reader, so stale output is not taken
  // for replies to this one.
  stopClient();
  if (!startClient(myshell1, server, user, password)) {
    finish("The FTP client could not be started.");
  } else {
    enter(Stage::LoggingIn);
  }
  // Hidden in both branches: on a failed start, finish has already armed Timer1, which closes the
  // dialog a second later.
  Hide();
}

void FolderDialog::CancelButton_Action() { Close(); }

void FolderDialog::myshell1_DataAvailable() { steps(myshell1.ReadAll()); }

void FolderDialog::steps(const std::string& chunk) {
  if (stage_ == Stage::Idle || stage_ == Stage::Done) return;
  for (const FtpReply& reply : reader_.feed(chunk)) {
    // A finish inside act can end the dialogue partway through a chunk, and the rest of that
    // chunk's replies are then dropped.
    if (stage_ == Stage::Idle || stage_ == Stage::Done) return;
    act(reply);
  }
  // Replies completed in this chunk are acted on first; only a dialogue still running is ended by
  // an overflowing line.
  if (stage_ != Stage::Idle && stage_ != Stage::Done && reader_.overflowed()) finish(kReplyTooLong);
}

void FolderDialog::act(const FtpReply& reply) {
  UploadDialog& sheet = UploadDialog::get();
  if (std::string failure = loginFailure(reply); !failure.empty()) {
    finish(failure);
    return;
  }
  switch (stage_) {
    case Stage::LoggingIn:
      if (reply.code == 230) {
        sheet.tell("Creating new directory...");
        enter(Stage::AskingFolder);
        myshell1.WriteLine("quote PWD");
      }
      return;
    case Stage::AskingFolder:
      if (reply.code == 257) {
        // Stays empty when the 257 reply holds no quoted path; a relative path from mkdir is then
        // used as it stands.
        loginFolder_ = quotedPath(reply.text).value_or("");
        enter(Stage::Creating);
        myshell1.WriteLine("mkdir " + clientArgument(name_));
      } else if (reply.code >= 400) {
        finish("Directory already exists.");
      }
      return;
    case Stage::Creating:
      if (reply.code == 257) {
        // The server's own word for where the folder is; a server that names it relatively names
        // it from the login folder.
        std::string path = quotedPath(reply.text).value_or(name_);
        if (path.empty() || path.front() != '/')
          path = (loginFolder_.empty() || loginFolder_.back() == '/' ? loginFolder_ : loginFolder_ + "/") + path;
        sheet.InitialPath.SetText(path);
        sheet.Refresh();
        finish("");
      } else if (reply.code >= 400) {
        finish("Directory already exists.");
      }
      return;
    case Stage::Idle:
    case Stage::Done:
      return;
  }
}

void FolderDialog::enter(Stage stage) {
  stage_ = stage;
  // Each stage has its own time, counted from its start, whatever arrives meanwhile.
  Watchdog.SetMode(fw::Timer::ModeKind::Single);
}

void FolderDialog::stopClient() {
  tessary::stopClient(myshell1);
  Watchdog.SetMode(fw::Timer::ModeKind::Off);
  reader_.clear();
}

// The dialogue is over: what it came to shows for a second, then the dialog goes.
void FolderDialog::finish(const std::string& text) {
  stopClient();
  stage_ = Stage::Done;
  if (!text.empty()) UploadDialog::get().tell(text);
  Timer1.SetMode(fw::Timer::ModeKind::Single);
}

void FolderDialog::Watchdog_Action() {
  if (stage_ == Stage::Idle || stage_ == Stage::Done) return;
  finish(kStageTooSlow);
}

void FolderDialog::abandon() {
  stopClient();
  // Idle rather than Done, with Timer1 off, so nothing writes to the sheet or re-enables Upload
  // after this close.
  stage_ = Stage::Idle;
  Timer1.SetMode(fw::Timer::ModeKind::Off);
  Close();
}

void FolderDialog::Timer1_Action() {
  stopClient();
  UploadDialog& sheet = UploadDialog::get();
  sheet.Feedback.SetText("");
  sheet.UploadButton.SetEnabled(true);
  Close();
}

}  // namespace tessary

#pragma once
// The upload sheet: the open page, or the selected project's folder, goes to an FTP server. A
// project upload first logs in with the FTP client and changes to the remote folder, so that a
// wrong name, password or folder is told before anything is sent.
#include <chrono>
#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "publish/FtpTalk.h"
#include "publish/UploadScripts.h"

namespace tessary {

class UploadDialog : public fw::Window {
public:
  UploadDialog();
  static UploadDialog& get() { return fw::accessor<UploadDialog>(); }

  fw::TextField Username{this, "Username"};
  fw::TextField Password{this, "Password"};
  fw::Separator Separator1{this, "Separator1"};
  fw::TextField Domain{this, "Domain"};
  fw::TextField InitialPath{this, "InitialPath"};
  fw::PushButton CancelButton{this, "CancelButton"};
  fw::PushButton UploadButton{this, "UploadButton"};
  fw::StaticText StaticText1{this, "StaticText1"};
  fw::StaticText StaticText2{this, "StaticText2"};
  fw::StaticText StaticText3{this, "StaticText3"};
  fw::StaticText StaticText4{this, "StaticText4"};
  fw::StaticText StaticText5{this, "StaticText5"};
  fw::StaticText Feedback{this, "Feedback"};
  fw::Timer Timer1{this, "Timer1"};
  fw::Canvas Canvas1{this, "Canvas1"};
  fw::PushButton PushButton1{this, "PushButton1"};
  fw::Shell myshell1{this, "myshell1"};
  // Ends a dialogue with a server that has stopped answering.
  fw::Timer Watchdog{this, "Watchdog"};

  void CancelButton_Action();
  void UploadButton_Action();
  void Timer1_Action();
  void PushButton1_Action();
  void myshell1_DataAvailable();
  void Watchdog_Action();
  // One piece of the client's output.
  void steps(const std::string& chunk);

  // Shows `text` in Feedback at once, before a long step begins.
  void tell(const std::string& text);
  // Starts the timer that hides the sheet once a result has been read.
  void startTimer() { Timer1.SetMode(fw::Timer::ModeKind::Single); }
  // Whether a dialogue with the FTP client runs.
  bool talking() const { return stage_ != Stage::Idle; }

private:
  enum class Stage { Idle, LoggingIn, ChangingFolder, AskingFolder };
  // Why the typed values cannot be used, or empty; `server` gets the parsed domain.
  std::string refusal(FtpServer& server) const;
  void uploadPage();
  void startDialogue(const FtpServer& server);
  void enter(Stage stage);
  // Tells a refusal in a notice that stays until dismissed; the sheet stays up, its fields kept.
  void refuse(const std::string& text);
  void act(const FtpReply& reply);
  void endDialogue(const std::string& text);
  void stopClient();
  // Walks the project's folder apart from the window's thread, as a long step; its contents, or
  // nothing when the person stopped the walk (the sheet has gone then).
  std::shared_ptr<const SiteContents> walk(const std::string& folder);
  void uploadProject(const std::string& remoteFolder);
  // An upload that ended with the server's old file deleted and the new one left under its
  // temporary name is told in a notice that stays until dismissed; whether `result` was one.
  bool toldOfATemporaryName(const std::string& result);
  // Runs an upload script; shows its result.
  void showResult(const std::string& result, const std::string& success);
  // Whether Cancel was pressed during a transfer; looks at the desktop's input now and then.
  bool cancelPressed();

  Stage stage_ = Stage::Idle;
  ReplyReader reader_;
  FtpServer server_;
  std::chrono::steady_clock::time_point lastLook_;
  // The project being uploaded, its folder and what the walk found there, from the click on Upload
  // to the end of the upload: the folder is walked once.
  std::string project_;
  std::string folder_;
  std::shared_ptr<const SiteContents> site_;
};

}  // namespace tessary

#pragma once
// Makes one folder on the upload sheet's server, in the folder the login lands in, and puts the
// new folder's path into the sheet's Path, so that the next upload goes there. Progress and
// errors show in the sheet's status line while this dialog waits hidden.
#include <string>

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "publish/FtpTalk.h"

namespace tessary {

class FolderDialog : public fw::Window {
public:
  FolderDialog();
  static FolderDialog& get() { return fw::accessor<FolderDialog>(); }

  fw::StaticText StaticText1{this, "StaticText1"};
  fw::Canvas Canvas1{this, "Canvas1"};
  fw::TextField foldername{this, "foldername"};
  fw::PushButton OKButton{this, "OKButton"};
  fw::PushButton CancelButton{this, "CancelButton"};
  fw::Shell myshell1{this, "myshell1"};
  fw::Timer Timer1{this, "Timer1"};
  fw::Timer Watchdog{this, "Watchdog"};

  void OKButton_Action();
  void CancelButton_Action();
  void myshell1_DataAvailable();
  void Timer1_Action();
  void Watchdog_Action();
  void steps(const std::string& chunk);
  // The person cancelled the upload sheet: a running dialogue ends at once, its client killed, and
  // the dialog closes. The sheet's Path stays as it was; what to show and enable is the sheet's.
  void abandon();

private:
  enum class Stage { Idle, LoggingIn, AskingFolder, Creating, Done };
  void act(const FtpReply& reply);
  void enter(Stage stage);
  void finish(const std::string& text);
  void stopClient();

  Stage stage_ = Stage::Idle;
  ReplyReader reader_;
  std::string loginFolder_;
  std::string name_;  // the folder to make, as typed when OK was pressed
};

}  // namespace tessary

#pragma once
// The application object: the settings several windows share, the commands that must work with no
// window open, and the report of every error that escapes an event handler.
#include <cstdint>
#include <string>

#include "platform/Application.h"
#include "platform/FolderItem.h"
#include "platform/Ref.h"

namespace tessary {

// The title of the windows whose design leaves them untitled.
inline constexpr char kProgramName[] = "Tessary";

class TessaryApplication : public fw::Application {
public:
  // Everything starts empty; the open step fills in the defaults.
  fw::Ref<fw::FolderItem> theFile;    // the file openFile is opening, or Save As chose
  std::string clipText;               // dropped text on its way to becoming a clip
  fw::Ref<fw::FolderItem> clipFolder;  // "Tessary Clips" beside the application
  std::string browserFont;            // lists, file-name field and the drawer's lists
  int32_t browserFontSize = 0;
  std::string editorFont;             // head and body editors
  int32_t editorFontSize = 0;
  std::string df;                     // dialog font for systems before 10
  bool passDisplay = false;           // true while openFile runs: the library must not redisplay

  // Events.
  bool Event_UnhandledException(const fw::FrameworkException& error) override;
  // The open page's folder, else that of the selected project's first record.
  std::filesystem::path dialogFolder() const override;
  void Event_EnableMenuItems() override;
  void Event_Open() override;
  void Event_OpenDocument(fw::Ref<fw::FolderItem> item) override;
  void Event_SessionEnding() override;
  void Event_OpenFailed(const std::string& target, const std::string& why) override;
  void Event_TextTooLong() override;

  // Binds the application's menu items by name.
  void AddMenuHandlers();

  // Menu handlers; each returns false. New, Open, New Project and Add to Library are the page
  // documents' (src/page/FileCommands.cpp).
  bool _AppleAbout_Action();
  bool _FileNew_Action();
  bool _FileOpen_Action();
  bool _FileAddtoLibrary_Action();
  bool _HelpTessaryHelp_Action();
  bool _FileNewProject_Action();
  bool _WindowTessary_Action();
  bool _WindowParts_Action();

  // Page documents (src/page/). Opens an image in a viewer, launches a movie, and opens anything
  // else as the page, after asking about unsaved edits; a page that cannot be read is told about and
  // changes nothing.
  void openFile(fw::Ref<fw::FolderItem> file);
  // Asks about unsaved edits. True when the person cancelled, or a save they asked for did not
  // happen: the caller must not drop the page then. `dropped`, when given, tells whether the person
  // answered "Don't Save".
  bool checkToSaveDocument(bool* dropped = nullptr);

  // Getters, despite their names.
  std::string setBrowserFont() const { return browserFont; }
  int32_t setBrowserFontSize() const { return browserFontSize; }
  std::string setEditorFont() const { return editorFont; }
  int32_t setEditorFontSize() const { return editorFontSize; }
  // The dialog font for the running system: df before version 10, "System" from 10 on or when the
  // version cannot be had.
  std::string setDefaultFont() const;
};

// The application object handed to the framework at start-up.
TessaryApplication& App();

}  // namespace tessary

/*
 * Builds and runs the main window: a project list on the left; two record lists and two editors
 * stacked on the same bounds, with browser panes that can sit above the lists; and the buttons and
 * menus around them. Event_Open reads the library file through readLibraryFromFile, which fills
 * the projects and records and applies the stored fonts, window size and encodings. A resize, or
 * OK in the preferences sheet, sets libraryHasChanged, and Event_CancelClose then writes the file
 * through saveLibrary before the window may close. A failed read is kept in libraryUnreadable_,
 * which blocks every later save so that the unread file stays as it was.
 */
#include "mainwindow/MainWindow.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "library/LibraryFile.h"
#include "library/NameCheck.h"
#include "mainwindow/FontSizeDialog.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"
#include "platform/TextStream.h"

namespace tessary {

namespace {

// The reference-sites button's pages, in the order of its menu rows.
constexpr const char* kProductPage = "https://www.tessary.app/";
// Rows 1 to 3 of BevelButton1's menu; row 0 is the product page above.
constexpr const char* kHtmlReference = "https://www.htmlhelp.com/reference/html40/";
constexpr const char* kCssReference = "https://www.htmlhelp.com/reference/css/";
constexpr const char* kPhpManual = "https://www.php.net/manual/en/";

// Both record lists use the editors' bounds and the five columns of records::Column; a 0% width
// leaves a column in the row but gives it no room, as with Location.
void designRecordList(fw::ListBox& list, const char* widths) {
  list.setBounds(145, 58, 475, 331);
  list.setLocks(true, true, true, true);
  list.SetColumnCount(5);
  list.SetColumnWidths(widths);
  list.HasHeading = true;
  const char* headings[] = {"File", "Project", "Type", "Location", "Remarks"};
  for (int c = 0; c < 5; ++c) list.SetHeading(c, headings[c]);
}

// The browser panes start hidden. Event_Resized sets their widths and the left edge of Images.
void designPane(fw::ListBox& list, int left, const char* heading) {
  list.setBounds(left, 58, 230, 136);
  list.setLocks(true, true, false, false);
  list.SetVisible(false);
  list.SetColumnCount(2);
  list.SetColumnWidths("100%");
  list.HasHeading = true;
  list.SetHeading(0, heading);
}

// The editors lie over the record lists' area and start hidden; the window switches views by
// visibility, not by position.
void designEditor(fw::TextArea& editor) {
  editor.setBounds(145, 58, 475, 331);
  editor.setLocks(true, true, true, true);
  editor.SetVisible(false);
  editor.Border = true;
  editor.Styled = true;
}

// The editing buttons share one row at the bottom, and only the function and style buttons start
// enabled.
void designEditingButton(fw::PushButton& button, int left, int width, const char* caption, bool enabled) {
  button.setBounds(left, 401, width, 20);
  button.setLocks(false, false, true, true);
  button.SetCaption(caption);
  button.SetEnabled(enabled);
}

// Wraps a path in curly quotes for messages: /a/b becomes “/a/b”.
std::string quoted(const std::filesystem::path& p) { return "“" + p.string() + "”"; }

}  // namespace

MainWindow::MainWindow() {
  setMenuBar(&Menu());
  Kind = fw::WindowKind::Document;
  Place = fw::Placement::Default;
  setDesignSize(640, 441);
  MinWidth = 640;
  MinHeight = 441;
  MaxWidth = 1024;
  MaxHeight = 650;
  setDesignTitle("Tessary");
  IsMainWindow = true;
  VisibleAtBuild = true;
  Resizable = true;
  CloseBox = true;
  MinimizeBox = true;
  ZoomBox = true;

  // Row 0, "Library", stands for the whole library and projects follow it, which is why
  // saveLibrary starts at row 1 and ListIndex() > 0 means a project.
  Library.setBounds(20, 58, 113, 331);
  Library.setLocks(true, true, false, true);
  Library.SetColumnCount(1);
  Library.HasHeading = false;
  Library.AddRow("Library");
  Library.SetTextSize(15);
  Library.EnableDragReorder = true;

  designPane(Pages, 145, "Web Pages");
  designPane(Images, 390, "Images");

  designEditor(Head);
  designEditor(Body);
  Body.SetParent(&Head);

  designRecordList(LibraryItems, "25%,15%,15%,0%,45%");
  LibraryItems.SetParent(&Body);
  designRecordList(ProjectList, "30%,0%,20%,0%,50%");
  ProjectList.SetParent(&LibraryItems);

  Canvas1.setBounds(40, 14, 32, 32);
  Canvas1.SetBackdrop(Tessary32());
  Canvas1.AcceptFocus = false;

  HeadButton.setBounds(388, 20, 60, 20);
  HeadButton.SetCaption("Head");
  BodyButton.setBounds(460, 20, 60, 20);
  BodyButton.SetCaption("Body");

  PushButton1.setBounds(551, 20, 69, 20);
  PushButton1.setLocks(false, true, true, false);
  PushButton1.SetCaption("Parts");

  designEditingButton(FunctionButton, 187, 30, "ƒ", true);
  designEditingButton(StyleButton, 229, 30, "¶", true);
  designEditingButton(LeftButton, 296, 30, "[", false);
  designEditingButton(CenterButton, 338, 30, "|", false);
  designEditingButton(RightButton, 380, 30, "]", false);
  designEditingButton(ParagraphTag, 446, 50, "<p>", false);
  designEditingButton(BreakTag, 508, 50, "<br>", false);

  BevelButton1.setBounds(20, 400, 65, 22);
  BevelButton1.setLocks(true, false, false, true);
  BevelButton1.SetIcon(RefLogo());
  BevelButton1.AcceptFocus = false;

  Canvas2.setBounds(155, 401, 20, 20);
  Canvas2.setLocks(true, false, false, true);
  Canvas2.SetBackdrop(colorbtn());
  Canvas2.AcceptFocus = false;

  Separator1.setBounds(0, 0, 640, 8);
  Separator1.setLocks(true, false, true, false);

  Filename.setBounds(145, 20, 217, 22);
  Filename.ReadOnly = true;
  Filename.Border = true;
  Filename.SetTextSize(13);

  StaticText1.setBounds(84, 20, 55, 20);
  StaticText1.Alignment = fw::Align::Right;
  StaticText1.SetTextSize(13);

  // Handlers.
  Library.onChange = [this] { Library_Change(); };
  Library.onGotFocus = [this] { Library_GotFocus(); };
  Library.onDragReorderRows = [this](int position, int parent) { return Library_DragReorderRows(position, parent); };
  Pages.onGotFocus = [this] { Pages_GotFocus(); };
  Images.onGotFocus = [this] { Images_GotFocus(); };
  Head.onGotFocus = [this] { Head_GotFocus(); };
  Body.onGotFocus = [this] { Body_GotFocus(); };
  LibraryItems.onGotFocus = [this] { LibraryItems_GotFocus(); };
  ProjectList.onGotFocus = [this] { ProjectList_GotFocus(); };
  Pages.onOpen = [this] { Pages_Open(); };
  Images.onOpen = [this] { Images_Open(); };
  Head.onOpen = [this] { Head_Open(); };
  Body.onOpen = [this] { Body_Open(); };
  LibraryItems.onOpen = [this] { LibraryItems_Open(); };
  ProjectList.onOpen = [this] { ProjectList_Open(); };
  ContextualMenu1.onOpen = [this] { ContextualMenu1_Open(); };
  ContextualMenu1.onAction = [this](const std::string& item) { ContextualMenu1_Action(item); };
  Canvas1.onOpen = [this] { Canvas1_Open(); };
  Canvas1.onMouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };
  Canvas1.onMouseUp = [this](int x, int y) { Canvas1_MouseUp(x, y); };
  HeadButton.onAction = [this] { HeadButton_Action(); };
  BodyButton.onAction = [this] { BodyButton_Action(); };
  PushButton1.onAction = [this] { PushButton1_Action(); };
  BevelButton1.onOpen = [this] { BevelButton1_Open(); };
  BevelButton1.onAction = [this] { BevelButton1_Action(); };
  Canvas2.onOpen = [this] { Canvas2_Open(); };
  Canvas2.onMouseDown = [this](int x, int y) { return Canvas2_MouseDown(x, y); };
  Canvas2.onMouseUp = [this](int x, int y) { Canvas2_MouseUp(x, y); };
  Head.onMouseDown = [this](int x, int y) { return Head_MouseDown(x, y); };
  Body.onMouseDown = [this](int x, int y) { return Body_MouseDown(x, y); };
  Head.onTextChange = [this] { Head_TextChange(); };
  Body.onTextChange = [this] { Body_TextChange(); };
  Head.onSelChange = [this] { Head_SelChange(); };
  Body.onSelChange = [this] { Body_SelChange(); };
  Head.onMouseEnter = [this] { Head_MouseEnter(); };
  Body.onMouseEnter = [this] { Body_MouseEnter(); };
  Filename.onOpen = [this] { Filename_Open(); };
  bindLibraryHandlers();
  bindMarkupHandlers();
}

// ---- Window events

void MainWindow::Event_Open() {
  // A screen wider than 800 gets an 800-wide window and any other screen gets the 640 minimum; a
  // size stored in the library overrides this inside openLibrary.
  SetWidth(fw::driver().screenWidth() > 800 ? 800 : 640);
  // The library's settings replace the application's font defaults and may resize the window.
  openLibrary();
  // This must follow openLibrary, or the views would keep the default fonts.
  setBrowserViews();
  setEditorViews();
  Library.SetListIndex(0);
}

void MainWindow::Event_Resized() {
  // Each pane takes half the record list's width less a 5-pixel gap: at 475 wide, w is 232, and
  // Images starts 237 to the right of Pages' left edge.
  const int w = LibraryItems.Width() / 2 - 5;
  // The record list's top tells the layout: 58 is the plain list, anything else the browser panes.
  const bool browser = LibraryItems.Top() != 58;
  // In the browser layout the lists drop to 206, below the panes (136 high, at top 58), and are
  // 145 shorter than Library.
  const int top = browser ? 206 : 58;
  const int height = browser ? Library.Height() - 145 : Library.Height();
  for (fw::ListBox* list : {&LibraryItems, &ProjectList}) {
    list->SetTop(top);
    list->SetHeight(height);
  }
  Pages.SetWidth(w);
  Images.SetLeft(Pages.Left() + w + 5);
  Images.SetWidth(w);
  // The panes change visibility only while a record list shows, so a resize in an editor leaves
  // them hidden.
  if (LibraryItems.Visible() || ProjectList.Visible()) {
    Pages.SetVisible(browser);
    Images.SetVisible(browser);
  }
  if (LibraryItems.Visible()) LibraryItems.SetFocus();
  if (ProjectList.Visible()) ProjectList.SetFocus();

  // The first size known is only noted; every later change is a change of the stored settings.
  const std::string size = changeWindowSettings();
  if (windowSettings.empty()) {
    windowSettings = size;
  } else if (windowSettings != size) {
    windowSettings = size;
    libraryHasChanged = true;
  }
}

// Returns true to cancel the close. The open document is asked about first, and dropped reports
// whether its edits were let go.
bool MainWindow::Event_CancelClose(bool appQuitting) {
  bool dropped = false;
  if (App().checkToSaveDocument(&dropped)) return true;
  // The library goes first, so that a close cancelled after a failed write leaves the drawer and
  // the menus as they were.
  if (libraryHasChanged) {
    std::string why;
    // A failed save cancels the close unless the user agrees in closeWithoutLibrary, whose message
    // includes the reason.
    if (!saveLibrary(&why) && !closeWithoutLibrary(why)) {
      // "Don't Save" let the edits go for a close that now does not happen: they are still on
      // screen and still unsaved, and the next close must ask about them again.
      if (dropped) DataHasChanged = true;
      return true;
    }
  }
  // Only a close that goes ahead hides the drawer and turns off the menu items tied to this
  // window.
  PartsDrawer::get().Hide();
  menuItem("WindowParts").Enabled = false;
  menuItem("EditShowBrowser").Enabled = false;
  return false;
}

// Returns true only for the button now captioned Close, which still reports "OK" in ButtonPressed.
bool MainWindow::closeWithoutLibrary(const std::string& why) {
  AskDialog& ask = AskDialog::get();
  ask.EditField1.SetVisible(false);
  // With the answer field hidden, the label has the room down to the buttons.
  ask.StaticText1.SetHeight(72);
  ask.StaticText1.SetText("Tessary could not save the library.\r" + why +
                          "\rClose anyway? The changes to the library and its settings will be lost.");
  ask.OKButton.SetCaption("Close");
  ask.ShowModal();
  const bool closeAnyway = ask.ButtonPressed == "OK";
  ask.Close();
  return closeAnyway;
}

// The sections build on each other: a visible editor gets B and then C or D, and items that a
// branch does not mention are left as they are.
void MainWindow::Event_EnableMenuItems() {
  auto set = [](const char* name, bool enabled) { menuItem(name).Enabled = enabled; };
  auto on = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) set(n, true);
  };
  auto off = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) set(n, false);
  };

  // A: the library lists.
  if (ProjectList.Visible() || LibraryItems.Visible()) {
    on({"FileNewProject", "FileAddtoLibrary", "FileClose", "EditShowBrowser", "EditPreferences"});
    off({"WindowPreviewwithBrowser"});
    on({"WindowParts"});
    if (theFocus == "Pages" || theFocus == "Images") {
      set("FileGetInfo", true);
    } else if (theFocus == "Library") {
      // Row 0 is the whole library, so Clear and Upload apply only to a project row.
      const bool project = Library.ListIndex() > 0;
      set("FileGetInfo", false);
      set("EditClear", project);
      set("FileUpload", project);
    } else if (theFocus == "LibraryItems") {
      // A ListIndex of -1 means no row is selected.
      const bool selected = LibraryItems.ListIndex() != -1;
      set("FileGetInfo", selected);
      set("EditClear", selected);
    } else if (theFocus == "ProjectList") {
      if (ProjectList.ListIndex() != -1) {
        set("FileGetInfo", true);
        set("EditClear", true);
      } else {
        set("FileGetInfo", false);
      }
    }
  }

  // B: either editor.
  if (Body.Visible() || Head.Visible()) {
    off({"FileNewProject", "FileAddtoLibrary"});
    on({"FileClose", "FileGetInfo"});
    // This only turns Undo on; nothing here turns it off.
    if (canUndo()) on({"EditUndo"});
    off({"EditShowBrowser"});
    on({"EditPreferences", "WindowPreviewwithBrowser", "WindowParts"});
    if (DataHasChanged) on({"FileSave"});
    on({"FileSaveAs", "FileUpload"});
    off({"EditClear"});
    on({"EditSelectAll", "EditFind", "EditFindAgain", "JavaScriptScript", "JavaScriptIf", "JavaScriptElse",
        "JavaScriptFor", "JavascriptWhile"});
  }

  // C: the head editor.
  if (Head.Visible()) on({"HTMLstyle", "HTMLstyleid", "HTMLComment", "JavaScriptFunction"});

  // D: the body editor.
  if (Body.Visible())
    on({"HTMLComment", "HTMLParagraph", "HTMLBreak", "HTMLRule", "HTMLAnchor", "HTMLLink", "HTMLTable", "ContentLayer",
        "ContentImage", "ContentMovie", "ContentMap", "ContentMapArea", "FormsForm", "FormsField", "FormsTextArea",
        "FormsButton", "FormsRadio", "FormsCheckBox", "FormsSelector", "FormsOption"});
}

// Each entry links a menu item name to a member handler; the lambda captures that
// pointer-to-member and calls it on this window.
void MainWindow::AddMenuHandlers() {
  struct Binding {
    const char* item;
    bool (MainWindow::*handler)();
  };
  static constexpr Binding table[] = {
      {"HTMLstyle", &MainWindow::_HTMLstyle_Action},
      {"HTMLstyleid", &MainWindow::_HTMLstyleid_Action},
      {"HTMLParagraph", &MainWindow::_HTMLParagraph_Action},
      {"HTMLBreak", &MainWindow::_HTMLBreak_Action},
      {"HTMLRule", &MainWindow::_HTMLRule_Action},
      {"HTMLAnchor", &MainWindow::_HTMLAnchor_Action},
      {"HTMLLink", &MainWindow::_HTMLLink_Action},
      {"ContentLayer", &MainWindow::_ContentLayer_Action},
      {"ContentImage", &MainWindow::_ContentImage_Action},
      {"FormsForm", &MainWindow::_FormsForm_Action},
      {"FormsField", &MainWindow::_FormsField_Action},
      {"FormsTextArea", &MainWindow::_FormsTextArea_Action},
      {"FormsButton", &MainWindow::_FormsButton_Action},
      {"FormsRadio", &MainWindow::_FormsRadio_Action},
      {"FormsCheckBox", &MainWindow::_FormsCheckBox_Action},
      {"FileSave", &MainWindow::_FileSave_Action},
      {"FileSaveAs", &MainWindow::_FileSaveAs_Action},
      {"FormsSelector", &MainWindow::_FormsSelector_Action},
      {"FormsOption", &MainWindow::_FormsOption_Action},
      {"JavaScriptScript", &MainWindow::_JavaScriptScript_Action},
      {"JavaScriptFunction", &MainWindow::_JavaScriptFunction_Action},
      {"JavaScriptIf", &MainWindow::_JavaScriptIf_Action},
      {"JavaScriptElse", &MainWindow::_JavaScriptElse_Action},
      {"JavaScriptFor", &MainWindow::_JavaScriptFor_Action},
      {"HTMLComment", &MainWindow::_HTMLComment_Action},
      {"ContentMap", &MainWindow::_ContentMap_Action},
      {"ContentMapArea", &MainWindow::_ContentMapArea_Action},
      {"ContentMovie", &MainWindow::_ContentMovie_Action},
      {"EditFind", &MainWindow::_EditFind_Action},
      {"EditFindAgain", &MainWindow::_EditFindAgain_Action},
      {"EditSelectAll", &MainWindow::_EditSelectAll_Action},
      {"EditClear", &MainWindow::_EditClear_Action},
      {"EditUndo", &MainWindow::_EditUndo_Action},
      {"FileClose", &MainWindow::_FileClose_Action},
      {"FileGetInfo", &MainWindow::_FileGetInfo_Action},
      {"EditShowBrowser", &MainWindow::_EditShowBrowser_Action},
      {"WindowPreviewwithBrowser", &MainWindow::_WindowPreviewwithBrowser_Action},
      {"HTMLTable", &MainWindow::_HTMLTable_Action},
      {"FileUpload", &MainWindow::_FileUpload_Action},
      {"JavascriptWhile", &MainWindow::_JavascriptWhile_Action},
      {"EditPreferences", &MainWindow::_EditPreferences_Action},
  };
  for (const Binding& b : table) AddMenuHandler(b.item, [this, h = b.handler] { return (this->*h)(); });
}

// ---- The window's own

std::string MainWindow::changeWindowSettings() const { return fw::Str(Width()) + "\t" + fw::Str(Height()); }

// The lists, the label and the file name field all take the browser font; the App() calls give the
// font and size to apply to each control.
void MainWindow::setBrowserViews() {
  for (fw::Control* c : std::initializer_list<fw::Control*>{&Library, &LibraryItems, &ProjectList, &Pages, &Images,
                                                            &StaticText1, &Filename}) {
    c->SetTextFont(App().setBrowserFont());
    c->SetTextSize(App().setBrowserFontSize());
  }
}

void MainWindow::setEditorViews() {
  for (fw::TextArea* editor : {&Body, &Head}) {
    editor->SetTextFont(App().setEditorFont());
    editor->SetTextSize(App().setEditorFontSize());
  }
}

void MainWindow::PushButton1_Action() {
  // The drawer's own visibility is the state: Window > Parts toggles the same drawer.
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.SetVisible(!drawer.Visible());
  menuItem("WindowParts").Checked = drawer.Visible();
  drawer.Refresh();
}

void MainWindow::BevelButton1_Open() {
  for (const char* row : {"Tessary", "HTML 4", "CSS", "PHP"}) BevelButton1.AddRow(row);
}

// MenuValue is the index of the row chosen from those added in BevelButton1_Open, 0 to 3; if a
// page cannot be opened, the reason is shown.
void MainWindow::BevelButton1_Action() {
  auto show = [](const char* url) {
    if (std::string why; !fw::ShowURL(url, why)) showRefusal("The page " + std::string(url) + " could not be opened.", why);
  };
  if (BevelButton1.MenuValue() == 0) show(kProductPage);
  if (BevelButton1.MenuValue() == 1) show(kHtmlReference);
  if (BevelButton1.MenuValue() == 2) show(kCssReference);
  if (BevelButton1.MenuValue() == 3) show(kPhpManual);
}

void MainWindow::Filename_Open() { Filename.SetParent(nullptr); }

// Close goes through Event_CancelClose, which can still cancel it.
bool MainWindow::_FileClose_Action() {
  Close();
  return false;
}

bool MainWindow::_EditPreferences_Action() {
  // Not modal: the sheet applies its result and closes itself.
  FontSizeDialog::get().Show();
  return false;
}

// ---- The library file

void MainWindow::openLibrary() {
  // Whatever the file holds or lacks, both encodings end up set: every reader and writer needs them.
  openTextEncoding = &fw::Encodings::SystemDefault();
  saveTextEncoding = &fw::Encodings::SystemDefault();
  fw::Ref<fw::FolderItem> file = fw::GetFolderItem(kLibraryFileName);
  if (!file->Exists()) {
    // The first close writes one.
    libraryHasChanged = true;
    return;
  }
  // Read a piece at a time; the settings are applied once the whole file is read.
  std::optional<LibrarySettings> settings;
  // Rows that existed before the read, normally just "Library", are kept when a failed read is
  // undone.
  const int projectsBefore = Library.ListCount();
  std::string why;
  // The callbacks run in file order: project lines add rows to Library, the settings line is kept
  // to apply later, and records go to LibraryItems.
  const bool read = readLibraryFromFile(
      file->path(),
      {
          .project = [this](std::string&& name) { Library.AddRow(name); },
          .settings = [&](const LibrarySettings& s) { settings = s; },
          .record = [this](std::vector<std::string>&& cells) { LibraryItems.AddRow(std::move(cells)); },
      },
      &why);
  if (!read) {
    // A read that failed part way takes back the lines it had listed: the window shows no part of
    // a library it could not read.
    while (Library.ListCount() > projectsBefore) Library.RemoveRow(Library.ListCount() - 1);
    LibraryItems.DeleteAllRows();
    // Once this is set, saveLibrary refuses for the rest of the run, so the unreadable file is
    // never replaced.
    libraryUnreadable_ = quoted(file->path()) + " " + why + ".";
    // Told once the window shows, not from inside its open step.
    App().post([] {
      // The window may be gone by the time the posted task runs, so it is looked up again rather
      // than captured.
      MainWindow* main = fw::liveWindow<MainWindow>();
      if (!main || main->libraryUnreadable_.empty()) return;
      HelpMessage& notice = HelpMessage::get();
      notice.StaticText1.SetText("The library could not be read.");
      notice.StaticText2.SetText(main->libraryUnreadable_ + " Tessary leaves it as it is.");
      notice.CancelButton.SetVisible(false);
      notice.ShowModal();
      notice.Close();
    });
    return;
  }
  // Without a settings line, the application's font defaults and the system default encodings stay
  // in place.
  if (settings) {
    const LibrarySettings& s = *settings;
    App().browserFont = s.browserFont;
    App().browserFontSize = s.browserFontSize;
    App().editorFont = s.editorFont;
    App().editorFontSize = s.editorFontSize;
    if (!s.windowSettings.empty()) {
      windowSettings = s.windowSettings;
      // A size the window cannot take is brought within its limits.
      const int w = fw::CLong(fw::Val(fw::NthField(s.windowSettings, "\t", 1)));
      const int h = fw::CLong(fw::Val(fw::NthField(s.windowSettings, "\t", 2)));
      resize(std::clamp(w, MinWidth, MaxWidth), std::clamp(h, MinHeight, MaxHeight));
    }
    openTextEncoding = s.openEncoding;
    saveTextEncoding = s.saveEncoding;
  }
  // A successful read matches the file, so nothing needs saving until something changes; the first
  // Event_Resized then only notes the size.
  libraryHasChanged = false;
}

// Returns true after a full write and close. On failure it returns false, puts the reason in *why
// when why is given, and leaves libraryHasChanged set.
bool MainWindow::saveLibrary(std::string* why) {
  auto fail = [why](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (!libraryUnreadable_.empty())
    return fail(libraryUnreadable_ + " It may hold a library that this window never showed, so it is not replaced.");

  fw::Ref<fw::FolderItem> file = fw::GetFolderItem(kLibraryFileName);
  // errno is cleared so that an older value is not reported as the cause if CreateTextFile fails.
  errno = 0;
  fw::Ref<fw::TextOutputStream> out = file->CreateTextFile();
  if (out.isNil()) {
    const int error = errno;
    // A folder at the library's name gets its own message instead of the errno text.
    if (file->Directory()) return fail(quoted(file->path()) + " is a folder.");
    return fail("Could not save " + quoted(file->path()) + ": no file can be made in its folder (" +
                (error ? std::strerror(error) : "unknown error") + ").");
  }

  // UTF-8 whatever the save encoding: the file is always read back as UTF-8.
  for (int r = 1; r < Library.ListCount(); ++r) out->WriteLine(projectLine(Library.List(r)));
  LibrarySettings settings;
  settings.browserFont = App().browserFont;
  settings.browserFontSize = App().browserFontSize;
  settings.editorFont = App().editorFont;
  settings.editorFontSize = App().editorFontSize;
  settings.windowSettings = windowSettings;
  // A null encoding leaves the LibrarySettings default in place.
  if (openTextEncoding) settings.openEncoding = openTextEncoding;
  if (saveTextEncoding) settings.saveEncoding = saveTextEncoding;
  out->WriteLine(settingsLine(settings));
  for (int r = 0; r < LibraryItems.ListCount(); ++r) out->WriteLine(recordLine(LibraryItems.rowCells(r)));
  // Close also reports write errors, so success is known only once it returns.
  if (!out->Close()) return fail(out->errorMessage());

  libraryHasChanged = false;
  return true;
}

}  // namespace tessary

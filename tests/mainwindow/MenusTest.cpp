// The main window's menu-handler table and its enabling pass in the list, head and body views.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "library/LibraryFiles.h"
#include "mainwindow/FontSizeDialog.h"
#include "mainwindow/MainWindow.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Checks the main window's menu-handler table and the pass that enables menu items and editing
// buttons, using named groups of items shared by the tests. kBound lists the items the table must
// answer. The list-view test builds a fresh application per case from kLibrary, selects a Library
// row and focuses a list. The head and body tests switch the editor view inside
// app.application().boundary and read the enabled state of menu items and buttons. expectAll
// checks a whole group and tags each failure with the item's name.
const std::set<std::string> kBound = {
    "HTMLstyle",     "HTMLstyleid",    "HTMLParagraph",  "HTMLBreak",       "HTMLRule",
    "HTMLAnchor",    "HTMLLink",       "ContentLayer",   "ContentImage",    "FormsForm",
    "FormsField",    "FormsTextArea",  "FormsButton",    "FormsRadio",      "FormsCheckBox",
    "FileSave",      "FileSaveAs",     "FormsSelector",  "FormsOption",     "JavaScriptScript",
    "JavaScriptFunction", "JavaScriptIf", "JavaScriptElse", "JavaScriptFor", "HTMLComment",
    "ContentMap",    "ContentMapArea", "ContentMovie",   "EditFind",        "EditFindAgain",
    "EditSelectAll", "EditClear",      "EditUndo",       "FileClose",       "FileGetInfo",
    "EditShowBrowser", "WindowPreviewwithBrowser", "HTMLTable", "FileUpload", "JavascriptWhile",
    "EditPreferences"};

// The thirteen Content and Forms items, enabled in the body view and disabled in the list and head
// views.
const std::vector<std::string> kContentAndForms = {
    "ContentLayer", "ContentImage", "ContentMovie", "ContentMap",  "ContentMapArea", "FormsForm",
    "FormsField",   "FormsTextArea", "FormsButton", "FormsRadio", "FormsCheckBox",  "FormsSelector",
    "FormsOption"};
// Six body formatting items, enabled in the body view and disabled in the head view.
const std::vector<std::string> kBodyFormat = {"HTMLParagraph", "HTMLBreak", "HTMLRule",
                                              "HTMLTable",     "HTMLAnchor", "HTMLLink"};
// The five script statement items, enabled in both editor views and disabled in the list view.
const std::vector<std::string> kScriptStatements = {"JavaScriptScript", "JavaScriptIf", "JavaScriptElse",
                                                    "JavaScriptFor", "JavascriptWhile"};

// One project row, the fresh settings, and two records of that project, so Library row 1 selects
// Shop and the record lists have rows to select.
const std::string kLibrary =
    "Shop\r" + kFreshSettings +
    "index.html\tShop\ttext/html\t/site/index.html\t\r"
    "logo.gif\tShop\timage/gif\t/site/logo.gif\t\r";

void expectAll(TestApp& app, const std::vector<std::string>& names, bool enabled) {
  for (const auto& n : names) EXPECT_EQ(app.user.isEnabled(n), enabled) << n;
}

}  // namespace

TEST(MenuHandlers, EveryItemOfTheTableIsBoundAndNoOther) {
  TestApp app;
  const MainWindow& main = MainWindow::get();
  // The count guards the set itself: a name typed twice would collapse into one entry and drop the
  // size below 41.
  EXPECT_EQ(kBound.size(), 41u);
  Menu().forEach([&](fw::MenuItem& item) {
    // Separators and unnamed items are skipped. For every other item the table must hold a handler
    // exactly when its name is in kBound, so an extra handler fails just as a missing one does.
    if (item.isSeparator() || item.Name.empty()) return;
    EXPECT_EQ(main.menuHandlers().has(item.Name), kBound.count(item.Name) == 1) << item.Name;
  });
}

TEST(MenuHandlers, CloseAndPreferencesReachTheirWindows) {
  TestApp app;
  EXPECT_TRUE(app.user.chooseMenuItem("EditPreferences"));
  FontSizeDialog* sheet = fw::liveWindow<FontSizeDialog>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->Visible());
  // The sheet is visible but not modal. After Cancel, Cmd+W closes the main window itself.
  EXPECT_FALSE(sheet->isModal());
  sheet->cancelBtn.userPush();

  EXPECT_TRUE(app.user.pressShortcut("Cmd+W"));
  EXPECT_EQ(fw::liveWindow<MainWindow>(), nullptr);
}

TEST(Enabling, ListViewByFocus) {
  struct Case {
    const char* focus;
    int libraryRow;     // selected project row
    int selectedRow;    // in the focused record list, -1 for none
    bool getInfo, clear, upload;
  };
  // Library row 0 is the whole library and row 1 is the Shop project. From the Library list, only
  // a selected project enables Clear and Upload. A selected record in LibraryItems or ProjectList
  // enables Get Info and Clear. Pages and Images enable Get Info without a selection, and an empty
  // focus enables none of the three.
  for (const Case& c : {Case{"Library", 0, -1, false, false, false}, Case{"Library", 1, -1, false, true, true},
                        Case{"LibraryItems", 0, 0, true, true, false}, Case{"LibraryItems", 0, -1, false, false, false},
                        Case{"ProjectList", 1, 0, true, true, false}, Case{"ProjectList", 1, -1, false, false, false},
                        Case{"Pages", 0, -1, true, false, false}, Case{"Images", 0, -1, true, false, false},
                        Case{"", 0, -1, false, false, false}}) {
    SCOPED_TRACE(std::string(c.focus) + " row " + std::to_string(c.libraryRow));
    // A fresh application per case, so focus and selection from one case never reach the next.
    TestApp app(false);
    writeLibrary(app, kLibrary);
    app.start();
    MainWindow& main = MainWindow::get();
    main.Library.userSelectRow(c.libraryRow);
    // A name that finds no list box, such as the empty one, is written into theFocus directly.
    if (auto* list = dynamic_cast<fw::ListBox*>(main.findControl(c.focus))) {
      list->userFocus();
      if (c.selectedRow >= 0) list->userSelectRow(c.selectedRow);
    } else {
      main.theFocus = c.focus;  // no list had the focus
    }
    EXPECT_EQ(main.theFocus, c.focus);
    EXPECT_EQ(app.user.isEnabled("FileGetInfo"), c.getInfo);
    EXPECT_EQ(app.user.isEnabled("EditClear"), c.clear);
    EXPECT_EQ(app.user.isEnabled("FileUpload"), c.upload);

    // Whatever the focus, these items stay on in the list view, while the editing, saving and
    // insertion items stay off.
    expectAll(app, {"FileNewProject", "FileAddtoLibrary", "FileClose", "EditShowBrowser", "EditPreferences",
                    "WindowParts"},
              true);
    expectAll(app, {"WindowPreviewwithBrowser", "FileSave", "FileSaveAs", "EditUndo", "EditSelectAll", "EditFind",
                    "EditFindAgain", "HTMLstyle", "HTMLComment", "JavaScriptFunction"},
              false);
    expectAll(app, kContentAndForms, false);
    expectAll(app, kScriptStatements, false);
  }
}

TEST(Enabling, HeadView) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  app.application().boundary([&] { main.HeadButton.SetValue(true); });
  // The switch runs the pass itself: the menus match before any menu opens.
  EXPECT_TRUE(menuItem("HTMLstyle").Enabled);
  EXPECT_FALSE(menuItem("EditShowBrowser").Enabled);

  expectAll(app, {"FileSaveAs", "FileUpload", "FileGetInfo", "FileClose", "EditPreferences", "WindowPreviewwithBrowser",
                  "WindowParts", "EditSelectAll", "EditFind", "EditFindAgain", "HTMLstyle", "HTMLstyleid", "HTMLComment",
                  "JavaScriptFunction"},
            true);
  expectAll(app, kScriptStatements, true);
  expectAll(app, {"FileSave", "EditUndo", "EditShowBrowser", "FileNewProject", "FileAddtoLibrary", "EditClear"}, false);
  expectAll(app, kContentAndForms, false);
  expectAll(app, kBodyFormat, false);

  // Save is off until the page has unsaved changes; setting the flag is enough for isEnabled to
  // report it.
  main.DataHasChanged = true;
  EXPECT_TRUE(app.user.isEnabled("FileSave"));

  // The editing buttons of the head view.
  EXPECT_TRUE(main.FunctionButton.Enabled());
  EXPECT_TRUE(main.StyleButton.Enabled());
  // In the head view the function and style buttons work, and the body's paragraph button does
  // not.
  EXPECT_FALSE(main.ParagraphTag.Enabled());
}

TEST(Enabling, BodyView) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  main.theFocus = "LibraryItems";  // a list's focus name does not matter once an editor shows
  app.application().boundary([&] { main.BodyButton.SetValue(true); });
  EXPECT_TRUE(menuItem("FormsForm").Enabled);

  expectAll(app, kContentAndForms, true);
  expectAll(app, kBodyFormat, true);
  expectAll(app, kScriptStatements, true);
  expectAll(app, {"HTMLComment", "FileGetInfo", "FileSaveAs"}, true);
  // Function, style and Clear are off in the body view, and Save stays off while DataHasChanged is
  // false.
  expectAll(app, {"JavaScriptFunction", "HTMLstyle", "HTMLstyleid", "EditClear", "EditShowBrowser", "FileSave"}, false);

  EXPECT_FALSE(main.FunctionButton.Enabled());
  // The body view enables its break button and disables the head's function button.
  EXPECT_TRUE(main.BreakTag.Enabled());
}

// The menu bar: every menu and item by name, caption, shortcut and class, in bar order.
#include <gtest/gtest.h>

#include <typeinfo>

#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "mainwindow/MainWindow.h"
#include "support/TestApp.h"

using namespace tessary;
using testsupport::TestApp;

namespace {

// Cls picks the class an item is expected to be. Only Quit, Prefs and Apple items are framework
// subclasses, and everything else is a plain MenuItem.
enum class Cls { Item, Quit, Prefs, Apple };

// Cls defaults to Item, so most rows leave it out, and a separator row has the caption "-" and no
// shortcut.
struct Row {
  const char* name;
  const char* caption;
  const char* shortcut;
  Cls cls = Cls::Item;
};

struct MenuRow {
  const char* name;
  const char* title;
  std::vector<Row> items;
};

// The rows are in bar order, and within each menu in item order, because the test compares by
// index. A function-local static builds the table once and shares it across tests.
const std::vector<MenuRow>& expectedBar() {
  static const std::vector<MenuRow> bar = {
      {"UntitledMenu21", "File",
       {{"FileNew", "New", "Cmd+N"}, {"FileOpen", "Open...", "Cmd+O"}, {"FileSave", "Save", "Cmd+S"},
        {"FileSaveAs", "Save As...", ""}, {"FileUpload", "Upload...", "Cmd+U"}, {"UntitledMenu25", "-", ""},
        {"FileGetInfo", "Get Info...", "Cmd+I"}, {"UntitledMenu24", "-", ""},
        {"FileNewProject", "New Project...", ""}, {"FileAddtoLibrary", "Add to Library...", ""},
        {"UntitledMenu23", "-", ""}, {"FileClose", "Close", "Cmd+W"}, {"UntitledMenu22", "-", ""},
        {"FileQuit", "Quit", "Cmd+Q", Cls::Quit}}},
      {"UntitledMenu16", "Edit",
       {{"EditUndo", "Undo", "Cmd+Z"}, {"UntitledMenu20", "-", ""}, {"EditCut", "Cut", "Cmd+X"},
        {"EditCopy", "Copy", "Cmd+C"}, {"EditPaste", "Paste", "Cmd+V"}, {"EditSelectAll", "Select All", "Cmd+A"},
        {"UntitledMenu19", "-", ""}, {"EditClear", "Clear", ""}, {"EditShowBrowser", "Show Browser", "Cmd+B"},
        {"UntitledMenu18", "-", ""}, {"EditFind", "Find...", "Cmd+F"}, {"EditFindAgain", "Find Again", "Cmd+G"},
        {"UntitledMenu17", "-", ""}, {"EditPreferences", "Preferences...", "", Cls::Prefs}}},
      {"UntitledMenu11", "Format",
       {{"HTMLstyle", "Style", ""}, {"HTMLstyleid", "Style ID...", ""}, {"UntitledMenu15", "-", ""},
        {"HTMLParagraph", "Paragraph", ""}, {"HTMLBreak", "Break", ""}, {"HTMLRule", "Rule", ""},
        {"UntitledMenu14", "-", ""}, {"HTMLTable", "Table...", ""}, {"UntitledMenu13", "-", ""},
        {"HTMLAnchor", "Anchor...", ""}, {"HTMLLink", "Link...", ""}, {"UntitledMenu12", "-", ""},
        {"HTMLComment", "Comment", ""}}},
      {"UntitledMenu8", "Content",
       {{"ContentLayer", "Layer...", ""}, {"UntitledMenu10", "-", ""}, {"ContentImage", "Image...", ""},
        {"ContentMovie", "Movie...", ""}, {"UntitledMenu9", "-", ""}, {"ContentMap", "Map...", ""},
        {"ContentMapArea", "Map Area...", ""}}},
      {"UntitledMenu5", "Forms",
       {{"FormsForm", "Form...", ""}, {"FormsField", "Field...", ""}, {"FormsTextArea", "Text Area...", ""},
        {"UntitledMenu7", "-", ""}, {"FormsButton", "Button...", ""}, {"FormsRadio", "Radio...", ""},
        {"FormsCheckBox", "Check Box...", ""}, {"UntitledMenu6", "-", ""}, {"FormsSelector", "Selector...", ""},
        {"FormsOption", "Option...", ""}}},
      {"UntitledMenu3", "Javascript",
       {{"JavaScriptScript", "Script", ""}, {"UntitledMenu4", "-", ""}, {"JavaScriptFunction", "function...", ""},
        {"JavaScriptIf", "if...", ""}, {"JavaScriptElse", "else...", ""}, {"JavaScriptFor", "for...", ""},
        {"JavascriptWhile", "while...", ""}}},
      {"UntitledMenu1", "Window",
       {{"WindowPreviewwithBrowser", "Review In Web Browser", "Cmd+R"}, {"UntitledMenu2", "-", ""},
        {"WindowTessary", "Tessary", "Cmd+1"}, {"WindowParts", "Parts", "Cmd+2"}}},
      {"UntitledMenu0", "Help",
       {{"HelpTessaryHelp", "Tessary Help...", ""}, {"AppleAbout", "About Tessary...", "", Cls::Apple}}},
  };
  return bar;
}

// typeid of the expected class is compared with the dynamic type of the item. A subclass therefore
// fails a row that expects a plain MenuItem, and the reverse fails too.
const std::type_info& typeOf(Cls c) {
  switch (c) {
    case Cls::Quit: return typeid(fw::QuitMenuItem);
    case Cls::Prefs: return typeid(fw::PrefsMenuItem);
    case Cls::Apple: return typeid(fw::AppleMenuItem);
    default: return typeid(fw::MenuItem);
  }
}

}  // namespace

TEST(MenuBar, EveryMenuAndItemAsDesigned) {
  TestApp app;
  fw::MenuBar& bar = *app.application().menuBar();
  const auto& expected = expectedBar();
  // The size is asserted before the loop indexes expected[m], which keeps an extra menu from
  // reading past the table.
  ASSERT_EQ(bar.Count(), static_cast<int>(expected.size()));

  int items = 0, separators = 0, shortcuts = 0;
  for (int m = 0; m < bar.Count(); ++m) {
    const MenuRow& want = expected[m];
    fw::MenuItem& menu = *bar.Item(m);
    EXPECT_EQ(menu.Name, want.name);
    EXPECT_EQ(menu.Text, want.title);
    // Menu titles carry no shortcut and never enable themselves, so their state comes only from
    // the enable handlers.
    EXPECT_EQ(menu.KeyboardShortcut, "");
    EXPECT_FALSE(menu.AutoEnable);
    ASSERT_EQ(menu.Count(), static_cast<int>(want.items.size())) << want.title;

    for (int i = 0; i < menu.Count(); ++i) {
      const Row& row = want.items[i];
      fw::MenuItem& item = *menu.Item(i);
      SCOPED_TRACE(row.name);
      EXPECT_EQ(item.Name, row.name);
      EXPECT_EQ(item.Text, row.caption);
      EXPECT_EQ(item.KeyboardShortcut, row.shortcut);
      EXPECT_EQ(typeid(item), typeOf(row.cls));
      // Only the Quit and Preferences items enable themselves. Every other item, About included,
      // is enabled by a handler.
      EXPECT_EQ(item.AutoEnable, row.cls == Cls::Quit || row.cls == Cls::Prefs);
      EXPECT_FALSE(item.Checked);
      // Reached by name from the application and from the main window alike.
      EXPECT_EQ(app.application().findMenuItem(row.name), &item);
      EXPECT_EQ(MainWindow::get().menuBar()->find(row.name), &item);
      ++items;
      if (item.isSeparator()) ++separators;
      if (!item.KeyboardShortcut.empty()) ++shortcuts;
    }
  }
  // The totals are File 14, Edit 14, Format 13, Content 7, Forms 10, Javascript 7, Window 4 and
  // Help 2, which make 71. There are 18 separators, counted per menu as 4+4+4+2+2+1+1+0. There are
  // 18 shortcuts: 7 in File, 8 in Edit and 3 in Window.
  EXPECT_EQ(items, 71);
  EXPECT_EQ(separators, 18);
  EXPECT_EQ(shortcuts, 18);
}

TEST(MenuBar, ItemsAreFoundOnlyByTheirExactName) {
  TestApp app;
  EXPECT_NE(Menu().find<fw::MenuItem>("JavascriptWhile"), nullptr);
  // The item's name is "JavascriptWhile" with a lower-case s, so this spelling finds nothing.
  // Lookups are case-sensitive.
  EXPECT_EQ(Menu().find("JavaScriptWhile"), nullptr);
  EXPECT_NE(Menu().find<fw::QuitMenuItem>("FileQuit"), nullptr);
  EXPECT_NE(Menu().find<fw::AppleMenuItem>("AppleAbout"), nullptr);
  // A typed find also checks the class: the Help item is a plain MenuItem, so asking for an
  // AppleMenuItem under its name gives null.
  EXPECT_EQ(Menu().find<fw::AppleMenuItem>("HelpTessaryHelp"), nullptr);
  // menuItem throws NilObjectException for an unknown name, where find returns null.
  EXPECT_THROW(menuItem("JavaScriptWhile"), fw::NilObjectException);
  // A shortcut leads to its item.
  EXPECT_EQ(app.application().menuItemForShortcut("Cmd+2"), &menuItem("WindowParts"));
}

TEST(MenuBar, OneBarForTheWholeRun) {
  TestApp app;
  TessaryMenuBar* bar = &Menu();
  EXPECT_EQ(&Menu(), bar);
  // Closing the main window and rebuilding it through Window > Tessary must still attach the same
  // bar, with all 8 menus and the File menu's 14 items intact.
  MainWindow::get().userClose();
  app.user.chooseMenuItem("WindowTessary");
  EXPECT_EQ(MainWindow::get().menuBar(), bar);
  EXPECT_EQ(bar->Count(), 8);
  EXPECT_EQ(bar->Child("UntitledMenu21")->Count(), 14);
}

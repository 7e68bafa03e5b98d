/*
 * Builds the application's single menu bar from one table per menu and keeps it in a lazily made
 * static until shut-down. The constructor calls the eight builders in turn, and each appends its
 * menu and then that menu's items, so call order is bar order: File first, Help last. Every item
 * is reached afterwards by name through menuItem(), which throws NilObjectException for a name the
 * bar does not hold. Each builder is called only from the constructor, since a second call would
 * append another copy of its menu.
 */
#include "app/TessaryMenuBar.h"

#include <initializer_list>
#include <memory>

#include "platform/Exception.h"

namespace tessary {

namespace {

// Picks the framework class makeItem builds. Separator has no class of its own: it builds a plain
// MenuItem, and buildMenu only skips its shortcut.
enum class ItemClass { Plain, Separator, Quit, Prefs, Apple };

// One row of a menu table. Fields left out of the braces keep these defaults: {"FileSaveAs", "Save
// As..."} gets no shortcut, the Plain kind and AutoEnable false.
struct ItemDesign {
  const char* name;
  const char* caption;
  const char* shortcut = "";
  ItemClass kind = ItemClass::Plain;
  // Only the Quit and Preferences rows set this true; every other item waits to be enabled by name
  // in an enabling step.
  bool autoEnable = false;
};

std::unique_ptr<fw::MenuItem> makeItem(ItemClass kind) {
  switch (kind) {
    case ItemClass::Quit: return std::make_unique<fw::QuitMenuItem>();
    case ItemClass::Prefs: return std::make_unique<fw::PrefsMenuItem>();
    case ItemClass::Apple: return std::make_unique<fw::AppleMenuItem>();
    // Plain and Separator both land here.
    default: return std::make_unique<fw::MenuItem>();
  }
}

// A menu is appended to the bar first, then its items in table order, so that both stand in the
// order they are built.
void buildMenu(fw::MenuBar& bar, const char* menuName, const char* title, std::initializer_list<ItemDesign> items) {
  // The menu is itself a MenuItem holding the items. It never auto-enables and has no shortcut,
  // whatever its items do.
  auto menu = std::make_unique<fw::MenuItem>();
  menu->Name = menuName;
  menu->AutoEnable = false;
  menu->Text = title;
  menu->KeyboardShortcut = "";
  // After this move the local pointer is empty, so the loop below finds the menu again on the bar
  // by its name.
  bar.Append(std::move(menu));

  for (const ItemDesign& design : items) {
    std::unique_ptr<fw::MenuItem> item = makeItem(design.kind);
    item->Name = design.name;
    item->AutoEnable = design.autoEnable;
    item->Text = design.caption;
    // A separator keeps the new item's own shortcut; the tables give separators "" in any case.
    if (design.kind != ItemClass::Separator) item->KeyboardShortcut = design.shortcut;
    bar.Child(menuName)->Append(std::move(item));
  }
}

// Shorthand that keeps the separator rows short in the tables.
constexpr ItemClass Sep = ItemClass::Separator;

// A function-local static, so the holder exists before its first use and starts empty; Menu()
// fills it and releaseMenuBar() empties it.
std::unique_ptr<TessaryMenuBar>& theBar() {
  static std::unique_ptr<TessaryMenuBar> bar;
  return bar;
}

}  // namespace

// The calling order fixes the order of the menus on the bar, because each builder appends.
TessaryMenuBar::TessaryMenuBar() {
  Untitled1();
  Untitled2();
  Untitled3();
  Untitled4();
  Untitled5();
  Untitled6();
  Untitled7();
  Untitled8();
}

void TessaryMenuBar::Untitled1() {
  buildMenu(*this, "UntitledMenu21", "File",
            {
                {"FileNew", "New", "Cmd+N"},
                {"FileOpen", "Open...", "Cmd+O"},
                {"FileSave", "Save", "Cmd+S"},
                {"FileSaveAs", "Save As..."},
                {"FileUpload", "Upload...", "Cmd+U"},
                {"UntitledMenu25", "-", "", Sep},
                {"FileGetInfo", "Get Info...", "Cmd+I"},
                {"UntitledMenu24", "-", "", Sep},
                {"FileNewProject", "New Project..."},
                {"FileAddtoLibrary", "Add to Library..."},
                {"UntitledMenu23", "-", "", Sep},
                {"FileClose", "Close", "Cmd+W"},
                {"UntitledMenu22", "-", "", Sep},
                {"FileQuit", "Quit", "Cmd+Q", ItemClass::Quit, true},
            });
}

void TessaryMenuBar::Untitled2() {
  buildMenu(*this, "UntitledMenu16", "Edit",
            {
                {"EditUndo", "Undo", "Cmd+Z"},
                {"UntitledMenu20", "-", "", Sep},
                {"EditCut", "Cut", "Cmd+X"},
                {"EditCopy", "Copy", "Cmd+C"},
                {"EditPaste", "Paste", "Cmd+V"},
                {"EditSelectAll", "Select All", "Cmd+A"},
                {"UntitledMenu19", "-", "", Sep},
                {"EditClear", "Clear"},
                {"EditShowBrowser", "Show Browser", "Cmd+B"},
                {"UntitledMenu18", "-", "", Sep},
                {"EditFind", "Find...", "Cmd+F"},
                {"EditFindAgain", "Find Again", "Cmd+G"},
                {"UntitledMenu17", "-", "", Sep},
                {"EditPreferences", "Preferences...", "", ItemClass::Prefs, true},
            });
}

void TessaryMenuBar::Untitled3() {
  buildMenu(*this, "UntitledMenu11", "Format",
            {
                {"HTMLstyle", "Style"},
                {"HTMLstyleid", "Style ID..."},
                {"UntitledMenu15", "-", "", Sep},
                {"HTMLParagraph", "Paragraph"},
                {"HTMLBreak", "Break"},
                {"HTMLRule", "Rule"},
                {"UntitledMenu14", "-", "", Sep},
                {"HTMLTable", "Table..."},
                {"UntitledMenu13", "-", "", Sep},
                {"HTMLAnchor", "Anchor..."},
                {"HTMLLink", "Link..."},
                {"UntitledMenu12", "-", "", Sep},
                {"HTMLComment", "Comment"},
            });
}

void TessaryMenuBar::Untitled4() {
  buildMenu(*this, "UntitledMenu8", "Content",
            {
                {"ContentLayer", "Layer..."},
                {"UntitledMenu10", "-", "", Sep},
                {"ContentImage", "Image..."},
                {"ContentMovie", "Movie..."},
                {"UntitledMenu9", "-", "", Sep},
                {"ContentMap", "Map..."},
                {"ContentMapArea", "Map Area..."},
            });
}

void TessaryMenuBar::Untitled5() {
  buildMenu(*this, "UntitledMenu5", "Forms",
            {
                {"FormsForm", "Form..."},
                {"FormsField", "Field..."},
                {"FormsTextArea", "Text Area..."},
                {"UntitledMenu7", "-", "", Sep},
                {"FormsButton", "Button..."},
                {"FormsRadio", "Radio..."},
                {"FormsCheckBox", "Check Box..."},
                {"UntitledMenu6", "-", "", Sep},
                {"FormsSelector", "Selector..."},
                {"FormsOption", "Option..."},
            });
}

void TessaryMenuBar::Untitled6() {
  // "JavascriptWhile" is spelt with a small s, unlike its neighbours; handlers bind to it as spelt.
  buildMenu(*this, "UntitledMenu3", "Javascript",
            {
                {"JavaScriptScript", "Script"},
                {"UntitledMenu4", "-", "", Sep},
                {"JavaScriptFunction", "function..."},
                {"JavaScriptIf", "if..."},
                {"JavaScriptElse", "else..."},
                {"JavaScriptFor", "for..."},
                {"JavascriptWhile", "while..."},
            });
}

void TessaryMenuBar::Untitled7() {
  buildMenu(*this, "UntitledMenu1", "Window",
            {
                {"WindowPreviewwithBrowser", "Review In Web Browser", "Cmd+R"},
                {"UntitledMenu2", "-", "", Sep},
                {"WindowTessary", "Tessary", "Cmd+1"},
                {"WindowParts", "Parts", "Cmd+2"},
            });
}

void TessaryMenuBar::Untitled8() {
  // About sits in the Help menu but is built as an AppleMenuItem; its explicit false is the same
  // as the default.
  buildMenu(*this, "UntitledMenu0", "Help",
            {
                {"HelpTessaryHelp", "Tessary Help..."},
                {"AppleAbout", "About Tessary...", "", ItemClass::Apple, false},
            });
}

// Builds the bar on the first call, and again after releaseMenuBar(). A reference taken before the
// release refers to a destroyed bar once the release has run.
TessaryMenuBar& Menu() {
  auto& bar = theBar();
  if (!bar) bar = std::make_unique<TessaryMenuBar>();
  return *bar;
}

void releaseMenuBar() { theBar().reset(); }

// Searches the whole bar through find. A miss throws, with the name in the message, rather than
// returning null, so a misspelt name fails at its first use.
fw::MenuItem& menuItem(const std::string& name) {
  fw::MenuItem* item = Menu().find(name);
  if (!item) throw fw::NilObjectException("no menu item " + name);
  return *item;
}

}  // namespace tessary

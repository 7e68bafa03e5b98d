// The preferences sheet: what it shows, what OK applies, and that Cancel changes nothing.
#include <gtest/gtest.h>

#include "app/TessaryApplication.h"
#include "library/LibraryFiles.h"
#include "mainwindow/FontSizeDialog.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Drives the preferences sheet through TestApp's scripted user. openPreferences chooses the
// EditPreferences menu item and finds the live FontSizeDialog, and rowOf turns a pop-up row's text
// into its index. Each test then selects rows and pushes OK or Cancel. Results are read back from
// App()'s font settings, the main window's controls, its encoding pointers and libraryHasChanged
// flag, and the library file written when the main window closes. Tests that need stored settings
// write the library between constructing TestApp with false and calling start. openPreferences
// throws ScriptFailure rather than asserting, because gtest's fatal assertions need a void
// function.
FontSizeDialog& openPreferences(TestApp& app) {
  EXPECT_TRUE(app.user.chooseMenuItem("EditPreferences"));
  FontSizeDialog* sheet = fw::liveWindow<FontSizeDialog>();
  if (!sheet) throw ScriptFailure("no preferences sheet");
  return *sheet;
}

// Searches the pop-up's rows in order for exact text; a missing row throws ScriptFailure, so a
// font or size the sheet does not offer stops the test at once.
int rowOf(const fw::PopupMenu& popup, const std::string& text) {
  for (int i = 0; i < popup.ListCount(); ++i)
    if (popup.List(i) == text) return i;
  throw ScriptFailure(popup.Name() + " has no row " + text);
}

}  // namespace

// TestApp with no argument starts without a stored library, so the sheet shows the defaults:
// Helvetica at 13 for both views and the system default for both encodings.
TEST(Preferences, ShowsWhatTheWindowShowsWithEveryInstalledFont) {
  TestApp app;
  FontSizeDialog& sheet = openPreferences(app);
  EXPECT_EQ(sheet.Kind, fw::WindowKind::Sheet);
  EXPECT_EQ(sheet.Width(), 300);
  EXPECT_EQ(sheet.Height(), 374);
  EXPECT_TRUE(sheet.okBtn.Default);
  EXPECT_TRUE(sheet.cancelBtn.Cancel);
  // The first installed font is offered like every other.
  const std::vector<std::string> fonts{"System", "Courier", "Helvetica", "Monaco", "Times"};
  // Comparing the whole vector also proves that no font appears twice and that both pop-ups use
  // the same order.
  EXPECT_EQ(sheet.browserFont.rows(), fonts);
  EXPECT_EQ(sheet.editorFont.rows(), fonts);
  EXPECT_EQ(sheet.browserFont.Text(), "Helvetica");
  EXPECT_EQ(sheet.browserSize.Text(), "13");
  EXPECT_EQ(sheet.editorFont.Text(), "Helvetica");
  EXPECT_EQ(sheet.editorSize.Text(), "13");
  // PopupMenu1 holds the open encoding and PopupMenu2 the save encoding, as the OK test shows by
  // where its two choices land.
  EXPECT_EQ(sheet.PopupMenu1.Text(), "System (default)");
  EXPECT_EQ(sheet.PopupMenu2.Text(), "System (default)");
  // Four encoding rows. In PopupMenu2, row 0 is the system default and row 3 is Windows Latin 1;
  // row 2 of PopupMenu1 is Mac OS Roman.
  EXPECT_EQ(sheet.PopupMenu2.ListCount(), 4);
  EXPECT_EQ(sheet.Canvas1.Backdrop->Transparent, 1);
}

// Starts from kFreshSettings, so libraryHasChanged begins false and the later true can only come
// from OK.
TEST(Preferences, OKAppliesFontsAndEncodings) {
  TestApp app(false);
  writeLibrary(app, kFreshSettings);
  app.start();
  MainWindow& main = MainWindow::get();
  ASSERT_FALSE(main.libraryHasChanged);
  FontSizeDialog& sheet = openPreferences(app);
  sheet.browserFont.userSelect(rowOf(sheet.browserFont, "Times"));
  sheet.browserSize.userSelect(rowOf(sheet.browserSize, "16"));
  sheet.editorFont.userSelect(rowOf(sheet.editorFont, "Courier"));
  sheet.editorSize.userSelect(rowOf(sheet.editorSize, "12"));
  sheet.PopupMenu1.userSelect(2);
  sheet.PopupMenu2.userSelect(3);
  // OK closes the sheet and applies everything at once: the browser font and size go to App() and
  // the list-side controls, the editor font and size go to Head and Body, and both encodings go to
  // the main window.
  sheet.okBtn.userPush();

  EXPECT_EQ(fw::liveWindow<FontSizeDialog>(), nullptr);
  EXPECT_EQ(App().browserFont, "Times");
  EXPECT_EQ(App().browserFontSize, 16);
  EXPECT_EQ(main.Library.TextFont(), "Times");
  EXPECT_EQ(main.Filename.TextSize(), 16);
  EXPECT_EQ(main.Head.TextFont(), "Courier");
  EXPECT_EQ(main.Body.TextSize(), 12);
  EXPECT_EQ(main.openTextEncoding, &fw::Encodings::MacRoman());
  EXPECT_EQ(main.saveTextEncoding, &fw::Encodings::WindowsLatin1());
  // OK marks the library changed, so the close below writes it.
  EXPECT_TRUE(main.libraryHasChanged);

  main.userClose();
  // Tab-separated: browser font and size, editor font and size, window width and height (800 by
  // 441 from kFreshSettings), then the open and save encodings by name. Mac OS Roman is stored as
  // "macintosh" and Windows Latin 1 as "windows-1252".
  EXPECT_EQ(readLibrary(app), "LibraryItems\tTimes\t16\tCourier\t12\t800\t441\tmacintosh\twindows-1252\r");
}

// Stored font names are matched to installed fonts without regard to case: "helvetica" selects
// Helvetica and "TIMES" selects Times, and neither spelling is added as an extra row.
TEST(Preferences, ShowsAndKeepsTheStoredEncodingsAndFontsWhateverTheirCase) {
  TestApp app(false);
  writeLibrary(app, "LibraryItems\thelvetica\t13\tTIMES\t13\t800\t441\twindows-1252\tmacintosh\r");
  app.start();
  FontSizeDialog& sheet = openPreferences(app);
  EXPECT_EQ(sheet.PopupMenu1.Text(), "Western (Windows Latin 1)");
  EXPECT_EQ(sheet.PopupMenu2.Text(), "Western (Mac OS Roman)");
  // The installed fonts, each once, with the stored names' fonts chosen among them.
  EXPECT_EQ(sheet.browserFont.rows(), (std::vector<std::string>{"System", "Courier", "Helvetica", "Monaco", "Times"}));
  EXPECT_EQ(sheet.browserFont.Text(), "Helvetica");
  EXPECT_EQ(sheet.editorFont.Text(), "Times");
  sheet.okBtn.userPush();
  MainWindow& main = MainWindow::get();
  EXPECT_EQ(main.openTextEncoding, &fw::Encodings::WindowsLatin1());
  EXPECT_EQ(main.saveTextEncoding, &fw::Encodings::MacRoman());
  // After OK the application holds the installed spelling "Helvetica", not the stored "helvetica".
  EXPECT_EQ(App().browserFont, "Helvetica");
}

// Every control is changed first, so any value Cancel let through would differ from the Helvetica
// 13 and UTF-8 values of kFreshSettings.
TEST(Preferences, CancelChangesNothing) {
  TestApp app(false);
  writeLibrary(app, kFreshSettings);
  app.start();
  MainWindow& main = MainWindow::get();
  FontSizeDialog& sheet = openPreferences(app);
  sheet.browserFont.userSelect(rowOf(sheet.browserFont, "Times"));
  sheet.browserSize.userSelect(rowOf(sheet.browserSize, "16"));
  sheet.editorFont.userSelect(rowOf(sheet.editorFont, "Monaco"));
  sheet.editorSize.userSelect(rowOf(sheet.editorSize, "15"));
  sheet.PopupMenu1.userSelect(3);
  sheet.PopupMenu2.userSelect(2);
  sheet.cancelBtn.userPush();

  EXPECT_EQ(fw::liveWindow<FontSizeDialog>(), nullptr);
  EXPECT_EQ(App().browserFont, "Helvetica");
  EXPECT_EQ(App().browserFontSize, 13);
  EXPECT_EQ(App().editorFont, "Helvetica");
  EXPECT_EQ(App().editorFontSize, 13);
  EXPECT_EQ(main.Library.TextFont(), "Helvetica");
  EXPECT_EQ(main.openTextEncoding, &fw::Encodings::UTF8());
  EXPECT_EQ(main.saveTextEncoding, &fw::Encodings::UTF8());
  EXPECT_FALSE(main.libraryHasChanged);

  // A later write of the library stores the settings as they were.
  main.libraryHasChanged = true;
  // Without the forced flag the close would skip the write and prove nothing. With it, any value
  // Cancel had kept would show up in the file.
  main.userClose();
  EXPECT_EQ(readLibrary(app), kFreshSettings);
}

TEST(Preferences, OKWithoutAChangeChangesNothing) {
  // Fonts no row holds, and sizes outside the pop-ups' rows.
  const std::string stored = "LibraryItems\tZapfino\t18\tSystem\t0\t800\t441\tmacintosh\tUTF-8\r";
  TestApp app(false);
  writeLibrary(app, stored);
  app.start();
  FontSizeDialog& sheet = openPreferences(app);
  EXPECT_EQ(sheet.browserFont.Text(), "Zapfino");
  // A stored font that matches no installed font is appended as the last row and selected.
  EXPECT_EQ(sheet.browserFont.ListIndex(), sheet.browserFont.ListCount() - 1);
  EXPECT_EQ(sheet.browserSize.Text(), "18");
  EXPECT_EQ(sheet.editorFont.Text(), "System");
  // A stored name that is installed keeps its own row, here row 0, rather than being appended.
  EXPECT_EQ(sheet.editorFont.ListIndex(), 0);
  // Size 0 is shown as "0" although no size row holds it.
  EXPECT_EQ(sheet.editorSize.Text(), "0");
  EXPECT_EQ(sheet.PopupMenu1.Text(), "Western (Mac OS Roman)");
  EXPECT_EQ(sheet.PopupMenu2.Text(), "Unicode (UTF-8)");
  sheet.okBtn.userPush();

  MainWindow& main = MainWindow::get();
  EXPECT_EQ(main.Library.TextFont(), "Zapfino");
  EXPECT_EQ(main.Library.TextSize(), 18);
  // OK sets libraryHasChanged even when no value differs. The write that follows reproduces the
  // stored line exactly, including Zapfino, 18 and size 0.
  EXPECT_TRUE(main.libraryHasChanged);
  main.userClose();
  EXPECT_EQ(readLibrary(app), stored);
}

TEST(Preferences, ReopenedShowsTheEncodingChosen) {
  TestApp app(false);
  writeLibrary(app, kFreshSettings);  // both encodings stored as "UTF-8"
  app.start();
  FontSizeDialog& first = openPreferences(app);
  EXPECT_EQ(first.PopupMenu2.Text(), "Unicode (UTF-8)");
  // Row 0 of the save pop-up is the system default encoding.
  first.PopupMenu2.userSelect(0);
  first.okBtn.userPush();
  EXPECT_EQ(MainWindow::get().saveTextEncoding, &fw::Encodings::SystemDefault());

  FontSizeDialog& second = openPreferences(app);
  EXPECT_EQ(second.PopupMenu2.Text(), "System (default)");
  // Each opening shows the main window's current encodings: the save pop-up shows the new choice,
  // and the open pop-up keeps UTF-8.
  EXPECT_EQ(second.PopupMenu1.Text(), "Unicode (UTF-8)");
  second.cancelBtn.userPush();
}

/*
 * Builds the preferences sheet, fills it from what the main window shows, and writes the choices
 * back. The constructor lays out labels and six pop-ups (fonts, sizes, and the open and save
 * encodings) and binds the buttons. Event_Open adds the installed fonts and selects the rows that
 * match the main window's current fonts, sizes and encodings, adding a row when no row matches. On
 * OK the choices go into the application object and the main window, which restyles its views and
 * marks the library as changed. kEncodingRows links each encoding caption to its encoding, both
 * when building the pop-ups and when reading them back.
 */
#include "mainwindow/FontSizeDialog.h"

#include <utility>

#include "app/Pictures.h"
#include "app/TessaryApplication.h"
#include "mainwindow/MainWindow.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

// The rows of both encoding pop-ups, and what each stands for.
const std::pair<const char*, const fw::TextEncoding& (*)()> kEncodingRows[] = {
    {"System (default)", fw::Encodings::SystemDefault},
    {"Unicode (UTF-8)", fw::Encodings::UTF8},
    {"Western (Mac OS Roman)", fw::Encodings::MacRoman},
    {"Western (Windows Latin 1)", fw::Encodings::WindowsLatin1},
};

// A size of 0 is passed on unchanged; only the encoding section asks for 13.
void designText(fw::StaticText& text, int left, int top, int width, int height, const char* content, int size = 0) {
  text.setBounds(left, top, width, height);
  text.SetText(content);
  text.SetTextFont("System");
  text.SetTextSize(size);
}

// Every pop-up is 20 high and starts on row 0, so each shows a valid choice even before Event_Open
// selects the setting.
void designPopup(fw::PopupMenu& popup, int left, int top, int width, std::initializer_list<const char*> rows,
                 int size = 0) {
  popup.setBounds(left, top, width, 20);
  for (const char* row : rows) popup.AddRow(row);
  popup.SetListIndex(0);
  popup.SetTextFont("System");
  popup.SetTextSize(size);
}

// The row showing the setting, added at the end when no row holds it, so that OK without a change
// stores exactly what was there.
void showFont(fw::PopupMenu& popup, const std::string& font) {
  // Font names are names like any other: "helvetica" is the installed Helvetica.
  for (int i = 0; i < popup.ListCount(); ++i)
    if (fw::textEquals(popup.List(i), font)) return popup.SetListIndex(i);
  popup.AddRow(font);
  popup.SetListIndex(popup.ListCount() - 1);
}

// Matches by numeric value, so the row "14" matches 14; a size outside the list, say 18, is
// appended as "18" and selected, so OK keeps it.
void showSize(fw::PopupMenu& popup, int size) {
  for (int i = 0; i < popup.ListCount(); ++i)
    if (fw::CLong(fw::Val(popup.List(i))) == size) return popup.SetListIndex(i);
  popup.AddRow(fw::Str(size));
  popup.SetListIndex(popup.ListCount() - 1);
}

// By the encoding itself rather than its name: the system default and UTF-8 share a name here, and
// reopening the sheet must show the choice that was made.
void showEncoding(fw::PopupMenu& popup, const fw::TextEncoding* encoding) {
  // Row 0, the system default, is shown for a null encoding or one that matches no row; when two
  // rows compare equal, the later one is chosen.
  int row = 0;
  for (int i = 0; i < 4; ++i)
    if (encoding && *encoding == kEncodingRows[i].second()) row = i;
  popup.SetListIndex(row);
}

// Finds the encoding by the caption shown; a caption not in the table falls back to the system
// default, so the result is never null.
const fw::TextEncoding* chosenEncoding(const fw::PopupMenu& popup) {
  for (const auto& [caption, encoding] : kEncodingRows)
    if (popup.Text() == caption) return &encoding();
  return &fw::Encodings::SystemDefault();
}

}  // namespace

FontSizeDialog::FontSizeDialog() {
  Kind = fw::WindowKind::Sheet;
  Place = fw::Placement::OnParent;
  VisibleAtBuild = false;
  Resizable = false;
  setDesignSize(300, 374);
  setDesignTitle("");

  // Both size pop-ups get the same five sizes; showSize appends any other size.
  const auto sizes = {"12", "13", "14", "15", "16"};
  designText(StaticText1, 64, 20, 150, 20, "Tessary Preferences");
  designPopup(browserFont, 119, 68, 161, {"System"});
  designText(StaticText2, 22, 68, 85, 20, "Browser Font:");
  designPopup(browserSize, 119, 100, 60, sizes);
  designText(StaticText3, 191, 100, 20, 20, "pt.");
  Separator1.setBounds(20, 132, 260, 4);
  designText(StaticText4, 22, 146, 85, 20, "Editor Font:");
  designPopup(editorFont, 119, 146, 161, {"System"});
  designPopup(editorSize, 119, 178, 60, sizes);
  designText(StaticText5, 191, 178, 20, 20, "pt.");
  Separator2.setBounds(20, 210, 260, 4);

  okBtn.setBounds(211, 330, 69, 20);
  okBtn.SetCaption("OK");
  okBtn.Default = true;
  cancelBtn.setBounds(130, 330, 69, 20);
  cancelBtn.SetCaption("Cancel");
  cancelBtn.Cancel = true;

  Canvas1.setBounds(20, 14, 32, 32);
  Canvas1.SetBackdrop(Tessary32());
  Separator3.setBounds(20, 52, 260, 4);

  // Both encoding pop-ups list the captions in table order, so a row index in showEncoding is the
  // same index into kEncodingRows.
  const auto encodings = {kEncodingRows[0].first, kEncodingRows[1].first, kEncodingRows[2].first,
                          kEncodingRows[3].first};
  designText(StaticText6, 20, 226, 100, 20, "Text Encoding:", 13);
  designPopup(PopupMenu1, 72, 258, 208, encodings, 13);
  designText(StaticText7, 20, 258, 40, 20, "Open:", 13);
  designPopup(PopupMenu2, 72, 290, 208, encodings, 13);
  designText(StaticText8, 20, 290, 40, 20, "Save:", 13);

  okBtn.onAction = [this] { okBtn_Action(); };
  cancelBtn.onAction = [this] { cancelBtn_Action(); };
  Canvas1.onOpen = [this] { Canvas1_Open(); };
}

void FontSizeDialog::Event_Open() {
  // The installed fonts follow the "System" row that the constructor adds.
  for (const std::string& font : fw::driver().installedFonts()) {
    browserFont.AddRow(font);
    editorFont.AddRow(font);
  }
  // What the window shows, which is what the settings hold since the last font step.
  MainWindow& main = MainWindow::get();
  // The main window's controls carry the fonts that are in effect, so the sheet opens on the
  // applied settings.
  showFont(browserFont, main.Library.TextFont());
  showSize(browserSize, main.Library.TextSize());
  showFont(editorFont, main.Head.TextFont());
  showSize(editorSize, main.Head.TextSize());
  showEncoding(PopupMenu1, main.openTextEncoding);
  showEncoding(PopupMenu2, main.saveTextEncoding);
}

void FontSizeDialog::okBtn_Action() {
  // The fonts are stored before setBrowserViews and setEditorViews run, because those read them
  // back through App().
  App().browserFont = browserFont.Text();
  // The size text is parsed back to a number: "14" becomes 14.
  App().browserFontSize = fw::CLong(fw::Val(browserSize.Text()));
  App().editorFont = editorFont.Text();
  App().editorFontSize = fw::CLong(fw::Val(editorSize.Text()));
  MainWindow& main = MainWindow::get();
  main.setBrowserViews();
  main.setEditorViews();
  // chosenEncoding never returns null, so both encodings stay set for the library writer.
  main.openTextEncoding = chosenEncoding(PopupMenu1);
  main.saveTextEncoding = chosenEncoding(PopupMenu2);
  // The settings are saved only inside the library file, so this makes the next close write them.
  main.libraryHasChanged = true;
  Close();
}

void FontSizeDialog::cancelBtn_Action() { Close(); }

void FontSizeDialog::Canvas1_Open() { Canvas1.Backdrop->Transparent = 1; }

}  // namespace tessary

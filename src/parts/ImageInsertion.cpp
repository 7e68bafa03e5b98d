// Image insertion: a picture chosen from Content > Image... or double-clicked in the drawer goes
// through the image sheet into the page's body, beside the page and into the library as a movie
// does; while the body is not where the person works, it only opens in a viewer.
#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "markup/ImageDialog.h"
#include "markup/SheetDesign.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace tessary {

using namespace records;

void PartsDrawer::makeImage(fw::Ref<fw::FolderItem> f) {
  MainWindow& main = MainWindow::get();
  if (!fw::textEquals(main.theFocus, "Body")) {
    App().openFile(f);
    return;
  }
  if (main.currentFile.isNil()) {
    showRefusal("Please save your web page before adding images to it.",
                "Tessary does not know what project this web page belongs to if you don't save it.");
    return;
  }
  // The sheet reads the path as it is built; it is closed on every way out, so each use builds it anew.
  theclip = f->AbsolutePath();
  ImageDialog& sheet = ImageDialog::get();
  markup::ClosedAtEnd closed(sheet);
  if (sheet.stopped) return;  // the person stopped it: nothing to tell
  if (sheet.theImage.isNil() || sheet.unreadable) {
    showRefusal("“" + shownOnOneLine(f->Name()) + "” cannot be inserted.",
                !sheet.refusal.empty()
                    ? sheet.refusal
                    : "Tessary cannot read it as a picture: it is no picture, or one of a kind Tessary does not know.");
    return;
  }
  sheet.ShowModal();
  if (!fw::textEquals(sheet.ButtonPressed, "OK")) return;
  const std::string tag = sheet.imageString;
  if (!main.moveAndRecord(f, "image")) return;
  main.Body.SetSelText(tag);
}

void PartsDrawer::Images_DoubleClick() {
  MainWindow* main = pageWindow();
  const int row = Images.ListIndex();
  if (!main || row < 0 || main->Library.ListIndex() < 0) return;
  const std::string name = Images.Cell(row, 0);
  const std::string project = main->Library.List(main->Library.ListIndex());
  // The first record of the project by that name; without one, or without its file, nothing.
  fw::Ref<fw::FolderItem> file;
  for (int r = 0, n = main->LibraryItems.ListCount(); r < n; ++r) {
    const std::vector<std::string>& cells = main->LibraryItems.rowCells(r);
    if (fw::textEquals(cells[kProject], project) && fw::textEquals(cells[kFile], name)) {
      file = fileAt(cells[kLocation]);
      break;
    }
  }
  if (file.isNil() || !file->Exists()) return;
  if (!main->Body.Visible())
    App().openFile(file);
  else if (fw::textEquals(file->Type(), "video/quicktime"))
    main->makeMovie(file);
  else
    makeImage(file);
}

}  // namespace tessary

// Opening a file for the person to view or edit: an image in a viewer of its own, a movie in the
// desktop's application for it, anything else as the page in the head and body editors.
#include <optional>

#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "app/WaitMessage.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "page/ImageView.h"
#include "page/PageFile.h"
#include "page/PageRules.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace tessary {

namespace {

constexpr const char* kPageTypes = "text/html;text/php;text/css;text/js";

bool isOneOf(const std::string& type, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (fw::textEquals(type, name)) return true;
  return false;
}

// How reading a page ended: read and split, refused (`why` says why it cannot be opened), or
// stopped by the person, which tells nothing.
struct PageRead {
  bool stopped = false;
  std::string why;
  bool read() const { return !stopped && why.empty(); }
};

// Reads and splits the page. The bytes are read apart from the window's thread, which goes on
// meanwhile and offers the stop once the reading takes longer than a glance.
// `stamp` is taken before the bytes are read, so that a change made meanwhile is noticed at the next save.
PageRead readPage(const fw::FolderItem& file, const fw::TextEncoding& encoding, PageParts& page,
                  std::optional<fw::FolderItem::Stamp>& stamp) {
  stamp = file.stamp();
  fw::WholeFileRead read;
  {
    ReadingWait wait(file.Name(), kTextReadLimitMs);
    read = fw::readWholeFile(file.path(), wait.step);
  }
  using Outcome = fw::WholeFileRead::Outcome;
  switch (read.outcome) {
    case Outcome::Read:
      break;
    case Outcome::Stopped:
      return {.stopped = true, .why = {}};
    case Outcome::TooLong:
      return {.stopped = false, .why = readTookTooLong(kTextReadLimitMs)};
    case Outcome::Unreadable:
      return {.stopped = false, .why = "It " + read.why + "."};
  }
  // Bytes the open encoding has no character for would be saved back as something else.
  fw::DecodeResult text = fw::decodeText(std::move(read.bytes), encoding);
  if (!text.ok)
    return {.stopped = false,
            .why = "Its byte at position " + std::to_string(text.badByteOffset + 1) + " is not valid " +
                   encodingName(encoding) +
                   ", the open encoding. Choose the encoding the page was written in under Preferences, then open "
                   "it again."};
  page = splitPage(std::move(text.text), isHeadOnlyName(file.Name()));
  return {};
}

// The project prompt for a page that is no record yet: the name must also do as a folder's name.
std::optional<std::string> askProjectOfPage(MainWindow& main, const std::string& fileName) {
  std::string preset;
  for (;;) {
    std::optional<std::string> project = main.askForProject(fileName, preset);
    if (!project) return std::nullopt;
    const std::string why = newProjectNameProblem(*project, ProjectNameUse::ChoosesOrAdds);
    if (why.empty()) return project;
    showRefusal("This project name cannot be used.", why);
    preset = *project;
  }
}

// Selects the page's project, asking for one and recording the page when the library does not know
// it. Selecting a row runs the project list's own handling, which fills its lists.
void selectProjectOf(MainWindow& main, const fw::FolderItem& file, const std::string& type) {
  using namespace records;
  const std::string path = file.AbsolutePath();
  for (int r = 0, n = main.LibraryItems.ListCount(); r < n; ++r) {
    if (main.LibraryItems.Cell(r, kLocation) != path) continue;
    const std::string project = main.LibraryItems.Cell(r, kProject);
    // A project that has no row of its own: the whole library.
    int row = 0;
    for (int p = 0; p < main.Library.ListCount(); ++p)
      if (fw::textEquals(main.Library.List(p), project)) {
        row = p;
        break;
      }
    main.Library.SetListIndex(row);
    return;
  }

  if (const std::string why = recordPathProblem(path); !why.empty()) {
    showRefusal("“" + shownOnOneLine(file.Name()) + "” is opened without being added to the library.", why);
    main.Library.SetListIndex(0);
    return;
  }
  const std::optional<std::string> project = askProjectOfPage(main, file.Name());
  if (!project) {
    main.Library.SetListIndex(0);
    return;
  }
  main.selectProjectNamed(*project);
  const std::vector<std::string> cells{file.Name(), *project, type, path, ""};
  main.LibraryItems.AddRow(cells);
  // ProjectList shows a project's pages; under the whole library the record stands in LibraryItems.
  if (!main.selectedProject().empty()) main.listInProjectList(main.LibraryItems.LastIndex());
  main.libraryHasChanged = true;
}

}  // namespace

void TessaryApplication::Event_OpenDocument(fw::Ref<fw::FolderItem> item) {
  if (item.isNil()) return;
  MainWindow* main = fw::liveWindow<MainWindow>();
  const fw::Ref<fw::FolderItem> before = main ? main->currentFile : fw::Ref<fw::FolderItem>();
  // Named on the command line or dropped, a name may be any bytes, not only UTF-8 text. The file
  // keeps its reference by those bytes and is saved back to them; only the library cannot record it.
  openFile(item);
  // The person looks for the file they opened: a page comes forward in the main window, over the
  // viewers of pictures opened before it (a picture's own new viewer comes forward as it shows).
  main = fw::liveWindow<MainWindow>();
  if (main && main->currentFile && !(main->currentFile == before)) main->Show();
}

void TessaryApplication::openFile(fw::Ref<fw::FolderItem> f) {
  if (f.isNil()) throw fw::NilObjectException("openFile: no file");
  // Every way out ends the opening; the cursor is the main window's, built anew when it was closed.
  auto endStep = [this] {
    passDisplay = false;
    MainWindow::get().SetMouseCursor(fw::Cursor::Default);
  };
  const std::string type = f->Type();
  if (isOneOf(type, {"image/jpeg", "image/gif", "image/png"})) {
    ImageView::openViewer(f);
    endStep();
    return;
  }
  if (isOneOf(type, {"video/quicktime"})) {
    if (!f->Launch(true)) refuseToOpen(f->Name(), f->LastError());
    endStep();
    return;
  }

  fw::Ref<fw::FolderItem> file = f;
  if (!file->Exists()) file = fw::driver().openFileDialog(kPageTypes);
  if (file.isNil()) {
    endStep();
    return;
  }

  MainWindow& main = MainWindow::get();
  const fw::TextEncoding& encoding = main.openTextEncoding ? *main.openTextEncoding : fw::Encodings::SystemDefault();
  // Read before anything changes, so that a page that cannot be opened leaves the open one as it is.
  PageParts page;
  std::optional<fw::FolderItem::Stamp> stamp;
  if (const PageRead read = readPage(*file, encoding, page, stamp); !read.read()) {
    if (!read.stopped) refuseToOpen(file->Name(), read.why);
    endStep();
    return;
  }
  // Asked here, whichever way the file came in: a page of the project already selected switches no
  // row, so the project list would not ask, and its Cancel would not stop the opening.
  const bool hadEdits = main.DataHasChanged;
  if (checkToSaveDocument()) {
    endStep();
    return;
  }
  // "Save" may just have written the very file being opened.
  if (hadEdits) {
    if (const PageRead read = readPage(*file, encoding, page, stamp); !read.read()) {
      main.DataHasChanged = true;
      if (!read.stopped) refuseToOpen(file->Name(), read.why);
      endStep();
      return;
    }
  }

  passDisplay = true;
  main.SetMouseCursor(fw::Cursor::Watch);
  // Also when an error abandons the opening: the library must not stay kept from redisplaying.
  struct Guard {
    TessaryApplication& app;
    ~Guard() {
      app.passDisplay = false;
      app.theFile = nullptr;
      if (MainWindow* main = fw::liveWindow<MainWindow>()) main->SetMouseCursor(fw::Cursor::Default);
    }
  } guard{*this};
  theFile = file;

  selectProjectOf(main, *file, file->Type());

  main.Head.SetText("");
  main.Body.SetText("");
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.Tags.DeleteAllRows();
  for (fw::ListBox* list : {&drawer.Images, &drawer.Clips, &drawer.Tags}) list->SetListIndex(-1);
  drawer.PartsSelect.SetListIndex(0);
  main.styles = {""};
  main.javascript = {""};
  main.elements = {""};
  main.StaticText1.SetText("File:");
  main.Filename.SetText(shownAsText(file->Name()));
  main.currentFile = file;
  main.currentFileStamp = stamp;

  // The head view before the page goes in: an editor shown at a new size, the first time or after
  // the window changed while it was hidden, lays out all of what it holds again.
  if (main.HeadButton.Value())
    main.displayHead();
  else
    main.HeadButton.SetValue(true);
  main.Head.SetText(page.head);
  main.Body.SetText(page.body);
  main.DataHasChanged = false;
  theFile = nullptr;
  main.javascript = std::move(page.functions);
  main.styles = std::move(page.styles);
  main.elements = std::move(page.elements);
  main.namesReplaced();
  main.pageLayout = page.layout;

  main.colorCode("Head");
  main.colorCode("Body");
  // With nothing to undo.
  main.displayHead();
}

}  // namespace tessary

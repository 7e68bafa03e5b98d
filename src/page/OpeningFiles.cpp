// Opening a file for the person to view or edit: an image in a viewer of its own, a movie in the
// desktop's application for it, anything else as the page in the head and body editors.
#include <sys/mman.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "app/WaitMessage.h"
#include "library/NameCheck.h"
#include "library/Records.h"
#include "mainwindow/MainWindow.h"
#include "page/ColorCoding.h"
#include "page/ImageView.h"
#include "page/PageFile.h"
#include "page/PageRules.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"
#include "platform/TextArea.h"
#include "platform/TextStream.h"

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

// A page read and made ready for the editors: its names and layout, and its head and body as the
// editors hold them.
struct ReadyPage {
  PageParts parts;  // head and body left empty
  fw::TextArea::Characters head, body;
};

// Reads the page and makes it ready for the editors, all apart from the window's thread, which
// goes on meanwhile and offers the stop once the reading takes longer than a glance: the bytes,
// their decoding, the line ends and the parts, and the editors' characters.
// `stamp` is taken before the bytes are read, so that a change made meanwhile is noticed at the next save.
// The head and the body come coloured as their editors' colour coding colours them, which would
// otherwise take the window a walk over the whole page once it is in.
PageRead readPage(const fw::FolderItem& file, const fw::TextEncoding& encoding, ReadyPage& page,
                  std::optional<fw::FolderItem::Stamp>& stamp) {
  stamp = file.stamp();
  // Shared with the reading thread, which a stop leaves to end by itself.
  struct Made {
    ReadyPage page;
    long long badByte = -1;
  };
  auto made = std::make_shared<Made>();
  const bool headOnly = isHeadOnlyName(file.Name());
  fw::AfterRead after = [made, encoding = &encoding, headOnly](std::string& bytes, const std::atomic<bool>& stop) {
    // Bytes the open encoding has no character for would be saved back as something else: the
    // first is enough to refuse the page.
    std::string text;
    if (encoding->isUtf8()) {
      made->badByte = fw::firstInvalidUtf8Byte(bytes);
      if (made->badByte >= 0) return;
      text = std::move(bytes);
    } else {
      fw::DecodeResult decoded = fw::decodeText(std::string_view(bytes), *encoding);
      std::string().swap(bytes);
      made->badByte = decoded.badByteOffset;
      if (!decoded.ok) return;
      text = std::move(decoded.text);
    }
    if (stop) return;
    PageParts parts = splitPage(std::move(text), headOnly);
    for (auto [part, chars, editor] : {std::tuple{&parts.head, &made->page.head, CodedEditor::Head},
                                       std::tuple{&parts.body, &made->page.body, CodedEditor::Body}}) {
      if (stop) return;
      *chars = fw::TextArea::charactersOf(*part, baseColor(editor));
      std::string().swap(*part);
      if (stop) return;
      colorCharacters(chars->chars, editor, chars->colors);
    }
    made->page.parts = std::move(parts);
  };
  fw::WholeFileRead read;
  {
    ReadingWait wait(file.Name(), kTextReadLimitMs);
    read = fw::readWholeFile(file.path(), wait.step, std::move(after));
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
  if (made->badByte >= 0)
    return {.stopped = false,
            .why = "Its byte at position " + std::to_string(made->badByte + 1) + " is not valid " +
                   encodingName(encoding) +
                   ", the open encoding. Choose the encoding the page was written in under Preferences, then open "
                   "it again."};
  page = std::move(made->page);
  return {};
}

constexpr const char* kNoRoomToShow = "There is not enough memory to show it. The page that was open is as it was.";

// Whether the system gives the room the editors' views take for the page, about twice its
// characters in the view's own units and a paragraph's bookkeeping for each line, asked for before
// anything changes: Qt ends the program when it finds none part way. The room is only reserved and
// given back at once, never touched.
bool roomToShow(const ReadyPage& page) {
  size_t units = 0, lines = 0;
  for (const fw::TextArea::Characters* c : {&page.head, &page.body}) {
    units += c->chars.size();
    lines += static_cast<size_t>(std::count(c->chars.begin(), c->chars.end(), U'\r')) + 1;
  }
  constexpr size_t kSmall = size_t(16) << 20;
  const size_t room = 2 * sizeof(char16_t) * units + 128 * lines;
  if (room < kSmall) return true;
  void* probe = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) return false;
  ::munmap(probe, room);
  return true;
}

// What the main window showed before an opening put the head view up: put back when the opening
// fails. The views first, as the person last chose them, then every control as it stood: which
// shows, where, whether it takes clicks and whether it is on.
struct ShownBefore {
  struct Held {
    fw::Control* control;
    int left, top, width, height;
    bool visible, enabled, on;
  };
  explicit ShownBefore(MainWindow& m)
      : head(m.Head.Visible()), body(m.Body.Visible()), pages(m.Pages.Visible()), images(m.Images.Visible()),
        items(m.LibraryItems.Visible()), projects(m.ProjectList.Visible()) {
    for (fw::Control* c : m.controls()) {
      auto* radio = dynamic_cast<fw::RadioButton*>(c);
      auto* box = dynamic_cast<fw::CheckBox*>(c);
      held.push_back({c, c->Left(), c->Top(), c->Width(), c->Height(), c->Visible(), c->Enabled(),
                      radio ? radio->Value() : box && box->Value()});
    }
  }
  void putBack(MainWindow& m) const {
    putBackViews(m);
    for (const Held& h : held) {
      h.control->setBounds(h.left, h.top, h.width, h.height);
      h.control->SetVisible(h.visible);
      h.control->SetEnabled(h.enabled);
      if (auto* radio = dynamic_cast<fw::RadioButton*>(h.control)) radio->setValueSilently(h.on);
      if (auto* box = dynamic_cast<fw::CheckBox*>(h.control)) box->SetValue(h.on);
    }
    fw::Application::current()->EnableMenuItems();
  }
  void putBackViews(MainWindow& m) const {
    if (body) {
      if (m.BodyButton.Value())
        m.displayBody();
      else
        m.BodyButton.SetValue(true);
      return;
    }
    if (head) return;
    m.Head.SetVisible(false);
    m.Pages.SetVisible(pages);
    m.Images.SetVisible(images);
    m.LibraryItems.SetVisible(items);
    m.ProjectList.SetVisible(projects);
  }
  bool head, body, pages, images, items, projects;
  std::vector<Held> held;
};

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

// The page's project, found in the library or asked for before the page goes into the editors, so
// that nothing changes until the page is whole: `select` then selects it, and records the page when
// the library does not know it. Selecting a row runs the project list's own handling, which fills
// its lists. `unrecorded` says why the page cannot be recorded, told once it is open.
struct ProjectOfPage {
  std::function<void()> select;
  std::string unrecorded;
};

ProjectOfPage projectOfPage(MainWindow& main, const fw::Ref<fw::FolderItem>& file, const std::string& type) {
  using namespace records;
  const std::string path = file->AbsolutePath();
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
    return {[&main, row] { main.Library.SetListIndex(row); }};
  }

  if (const std::string why = recordPathProblem(path); !why.empty())
    return {[&main] { main.Library.SetListIndex(0); }, why};
  const std::optional<std::string> project = askProjectOfPage(main, file->Name());
  if (!project) return {[&main] { main.Library.SetListIndex(0); }};
  return {[&main, file, type, path, project = *project] {
    main.selectProjectNamed(project);
    const std::vector<std::string> cells{file->Name(), project, type, path, ""};
    main.LibraryItems.AddRow(cells);
    // ProjectList shows a project's pages; under the whole library the record stands in LibraryItems.
    if (!main.selectedProject().empty()) main.listInProjectList(main.LibraryItems.LastIndex());
    main.libraryHasChanged = true;
  }};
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
  ReadyPage page;
  std::optional<fw::FolderItem::Stamp> stamp;
  if (const PageRead read = readPage(*file, encoding, page, stamp); !read.read()) {
    if (!read.stopped) refuseToOpen(file->Name(), read.why);
    endStep();
    return;
  }
  // Asked here, whichever way the file came in: a page of the project already selected switches no
  // row, so the project list would not ask, and its Cancel would not stop the opening.
  const bool hadEdits = main.DataHasChanged;
  bool dropped = false;
  if (checkToSaveDocument(&dropped)) {
    endStep();
    return;
  }
  // From here a failure leaves the page that was open as it was, its edits unsaved again when the
  // person chose not to save them.
  auto keepOpenPage = [&main, dropped] {
    if (dropped) main.DataHasChanged = true;
  };
  // "Save" may just have written the very file being opened: it is read again only when its file
  // changed since it was read.
  if (hadEdits && file->stamp() != stamp) {
    page = {};
    PageRead read;
    try {
      read = readPage(*file, encoding, page, stamp);
    } catch (...) {
      // Told as any error is, over the page that was open.
      keepOpenPage();
      throw;
    }
    if (!read.read()) {
      keepOpenPage();
      if (!read.stopped) refuseToOpen(file->Name(), read.why);
      endStep();
      return;
    }
  }

  if (!roomToShow(page)) {
    keepOpenPage();
    refuseToOpen(file->Name(), kNoRoomToShow);
    endStep();
    return;
  }

  // Asked before the page goes into the editors: the question comes over the page that is open, and
  // the page, its name and its project change together once it is whole.
  const ProjectOfPage project = projectOfPage(main, file, file->Type());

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

  // The page goes into the editors whole before it becomes the open page: taking it in is a step
  // of its own, in pieces the window paints between, that Escape stops. A stop, or a failure on the
  // way (memory too), puts the page that was open back in the editors, as it was, and nothing else
  // has changed: the file, the names, the project.
  // The head view first: an editor shown at a new size, the first time or after the window changed
  // while it was hidden, lays out all of what it holds again.
  const ShownBefore shown(main);
  if (main.HeadButton.Value())
    main.displayHead();
  else
    main.HeadButton.SetValue(true);
  {
    ReadingWait wait(file->Name(), kTextReadLimitMs);
    fw::StepInPieces pieces(wait.step);
    const std::function<bool()> between = [&pieces] {
      if (const std::function<void()>& before = beforeEachFillPiece()) before();
      return pieces.between();
    };
    struct Unhook {
      MainWindow& main;
      ~Unhook() { main.Head.betweenPieces = main.Body.betweenPieces = nullptr; }
    } unhook{main};
    main.Head.betweenPieces = main.Body.betweenPieces = between;
    std::vector<std::pair<fw::TextArea*, fw::TextArea::Characters*>> swapped;
    auto putBack = [&] {
      main.Head.betweenPieces = main.Body.betweenPieces = nullptr;
      for (auto [editor, chars] : swapped) editor->swapCharacters(*chars);
      main.DataHasChanged = dropped;
      shown.putBack(main);
    };
    bool failed = false;
    try {
      for (auto [editor, chars] : {std::pair{&main.Head, &page.head}, std::pair{&main.Body, &page.body}}) {
        if (pieces.stopped()) break;
        const uint64_t revision = editor->revision();
        try {
          editor->swapCharacters(*chars);
        } catch (...) {
          // Past the swap, the editor holds the new text and `chars` the old.
          if (editor->revision() != revision) swapped.emplace_back(editor, chars);
          throw;
        }
        swapped.emplace_back(editor, chars);
        // The view's own work on a text set whole (its paragraphs, its colours) is one more step.
        pieces.between();
      }
    } catch (const std::bad_alloc&) {
      failed = true;
    } catch (...) {
      // Whatever else goes wrong on the way is told as any failure is, over the page that was open.
      putBack();
      throw;
    }
    if (failed || pieces.stopped()) {
      putBack();
      if (failed)
        refuseToOpen(file->Name(), kNoRoomToShow);
      return;
    }
  }
  page.head = {};
  page.body = {};

  // Now the open page. Its project is selected with nothing to ask about the page before.
  main.DataHasChanged = false;
  project.select();
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.Tags.DeleteAllRows();
  for (fw::ListBox* list : {&drawer.Images, &drawer.Clips, &drawer.Tags}) list->SetListIndex(-1);
  drawer.PartsSelect.SetListIndex(0);
  main.StaticText1.SetText("File:");
  main.Filename.SetText(shownAsText(file->Name()));
  main.currentFile = file;
  main.currentFileStamp = stamp;
  main.DataHasChanged = false;
  theFile = nullptr;
  main.javascript = std::move(page.parts.functions);
  main.styles = std::move(page.parts.styles);
  main.elements = std::move(page.parts.elements);
  main.namesReplaced();
  main.pageLayout = page.parts.layout;

  // The editors took the page coloured, as colour coding colours it, with the caret at the start.
  // With nothing to undo.
  main.displayHead();
  if (!project.unrecorded.empty())
    showRefusal("“" + shownOnOneLine(file->Name()) + "” is opened without being added to the library.",
                project.unrecorded);
}

}  // namespace tessary

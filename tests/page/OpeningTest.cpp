// Opening a file: every way a page comes in and what the window and the drawer show afterwards, the
// project of a page the library does not know, the question about unsaved edits, pages that cannot
// be read, images and movies.
#include <gtest/gtest.h>
#include <atomic>
#include <sys/stat.h>

#include "app/WaitMessage.h"
#include "page/ImageView.h"
#include "page/PageFixtures.h"
#include "support/ReadLimit.h"
#include "support/SlowDisk.h"

using namespace tessary;
using namespace testsupport;

namespace {

// What every page opened from kShopPage shows.
void expectShopPageOpen(TestApp& app, const Site& site) {
  MainWindow& main = MainWindow::get();
  EXPECT_EQ(main.Head.Text(), "<html><head><title>Shop</title></head>");
  EXPECT_EQ(main.Body.Text(), "<body>\r<p>Hi</p>\r</body></html>");
  EXPECT_EQ(main.javascript, (std::vector<std::string>{"", "go"}));
  EXPECT_EQ(main.styles, (std::vector<std::string>{"", ".nav"}));
  EXPECT_EQ(main.elements, (std::vector<std::string>{"", "menu"}));
  EXPECT_EQ(main.StaticText1.Text(), "File:");
  EXPECT_EQ(main.Filename.Text(), "index.html");
  ASSERT_FALSE(main.currentFile.isNil());
  EXPECT_EQ(main.currentFile->AbsolutePath(), site.index.string());
  EXPECT_FALSE(main.DataHasChanged);
  // The head view, its button on, its project selected and listed.
  EXPECT_TRUE(main.Head.Visible());
  EXPECT_FALSE(main.Body.Visible());
  EXPECT_FALSE(main.LibraryItems.Visible());
  EXPECT_FALSE(main.ProjectList.Visible());
  EXPECT_TRUE(main.HeadButton.Value());
  EXPECT_EQ(main.Library.ListIndex(), 1);
  EXPECT_EQ(columnOf(main.ProjectList), (std::vector<std::string>{"index.html", "about.html"}));
  // The drawer back on its clips, nothing selected, no page parts listed.
  const PartsDrawer& drawer = PartsDrawer::get();
  EXPECT_EQ(drawer.PartsSelect.ListIndex(), 0);
  EXPECT_TRUE(drawer.Clips.Visible());
  EXPECT_EQ(drawer.Tags.ListCount(), 0);
  for (const fw::ListBox* list : {&drawer.Images, &drawer.Clips, &drawer.Tags}) EXPECT_EQ(list->ListIndex(), -1);
  // Coloured, with nothing to undo, and done.
  EXPECT_EQ(main.Head.colorAt(0), codeColors::Black);
  EXPECT_EQ(main.Body.colorAt(0), codeColors::Black);
  EXPECT_EQ(main.Body.colorAt(6), codeColors::Blue);  // the line end after <body>
  EXPECT_FALSE(app.user.isEnabled("EditUndo"));
  EXPECT_FALSE(app.user.isEnabled("FileSave"));
  EXPECT_FALSE(App().passDisplay);
  EXPECT_TRUE(App().theFile.isNil());
  EXPECT_EQ(main.MouseCursor(), fw::Cursor::Default);
}

// The site's page open, with an edit in its body that an opening refused or stopped must keep.
Site openWithAnEdit(TestApp& app) {
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  app.user.openDocument(site.index);
  main.BodyButton.userClick();
  typeAt(main.Body, 0, "edited ");
  return site;
}

// That page as it was, its edit kept, after an opening that changed nothing.
void expectTheEditedPageStill() {
  MainWindow& main = MainWindow::get();
  EXPECT_EQ(main.Body.Text(), "edited <body>\r<p>Hi</p>\r</body></html>");
  EXPECT_EQ(main.Filename.Text(), "index.html");
  EXPECT_TRUE(main.DataHasChanged);
  EXPECT_TRUE(main.Body.Visible());
  EXPECT_EQ(main.LibraryItems.ListCount(), 2);
  EXPECT_FALSE(App().passDisplay);
}

}  // namespace

TEST(Opening, EveryWayOfOpeningAPageShowsItInTheHeadView) {
  struct Way {
    const char* what;
    std::function<void(TestApp&, const Site&)> open;
  };
  const Way ways[] = {
      {"the system's open-document request", [](TestApp& app, const Site& s) { app.user.openDocument(s.index); }},
      {"File > Open... through the dialog",
       [](TestApp& app, const Site& s) {
         app.user.willChooseFile(s.index);
         app.user.chooseMenuItem("FileOpen");
       }},
      {"File > Open... with the record selected in the whole library",
       [](TestApp& app, const Site&) {
         MainWindow::get().LibraryItems.userFocus();
         MainWindow::get().LibraryItems.userSelectRow(0);
         app.user.chooseMenuItem("FileOpen");
       }},
      {"File > Open... with the record selected in its project",
       [](TestApp& app, const Site&) {
         MainWindow::get().Library.userSelectRow(1);
         MainWindow::get().ProjectList.userFocus();
         MainWindow::get().ProjectList.userSelectRow(0);
         app.user.chooseMenuItem("FileOpen");
       }},
      {"a double-click in the whole library", [](TestApp&, const Site&) { MainWindow::get().LibraryItems.userDoubleClick(0); }},
      {"a double-click in its project",
       [](TestApp&, const Site&) {
         MainWindow::get().Library.userSelectRow(1);
         MainWindow::get().ProjectList.userDoubleClick(0);
       }},
      {"Get Info's Open",
       [](TestApp& app, const Site&) {
         MainWindow::get().LibraryItems.userFocus();
         MainWindow::get().LibraryItems.userSelectRow(0);
         app.user.willAnswer<FileInfo>([](FileInfo& f) { f.UpdateBtn.userPush(); });
         app.user.chooseMenuItem("FileGetInfo");
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    TestApp app(false);
    const Site site = startWithSite(app);
    way.open(app, site);
    app.user.processEvents();
    expectShopPageOpen(app, site);
    EXPECT_TRUE(app.user.scriptDone());
  }
}

TEST(Opening, APageTheLibraryDoesNotKnowIsRecordedUnderTheProjectTyped) {
  struct Case {
    const char* answer;  // nullptr: Cancel
    int row;
    std::vector<std::string> projects;
    std::string recordedProject;  // "": no record
  };
  const Case cases[] = {
      {"Blog", 2, {"Shop", "Blog"}, "Blog"},
      {"shop", 1, {"Shop", "Blog"}, "shop"},  // the project found in any case, the record as typed
      {"Garden", 3, {"Shop", "Blog", "Garden"}, "Garden"},
      {nullptr, 0, {"Shop", "Blog"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? c.answer : "Cancel");
    TestApp app(false);
    startWithSite(app);
    MainWindow& main = MainWindow::get();
    const auto page = app.temp.write("elsewhere/new.html", "<title>New</title></head>\r<body>x");
    std::string preset = "unset";
    if (c.answer)
      willAnswerProject(app, c.answer, &preset);
    else
      willCancelPrompt(app);
    app.user.openDocument(page);
    EXPECT_TRUE(app.user.scriptDone());
    if (c.answer) EXPECT_EQ(preset, "");

    EXPECT_EQ(main.Library.ListIndex(), c.row);
    EXPECT_EQ(projectsOf(main), c.projects);
    EXPECT_EQ(main.Head.Text(), "<title>New</title></head>");
    EXPECT_EQ(main.Body.Text(), "<body>x");
    EXPECT_EQ(main.Filename.Text(), "new.html");
    const std::vector<std::string> record{"new.html", c.recordedProject, "text/html", page.string(), ""};
    if (c.recordedProject.empty()) {
      EXPECT_EQ(main.LibraryItems.ListCount(), 2);
      EXPECT_FALSE(main.libraryHasChanged);
    } else {
      EXPECT_EQ(rowsOf(main.LibraryItems).back(), record);
      EXPECT_EQ(rowsOf(main.ProjectList).back(), record);
      EXPECT_TRUE(main.libraryHasChanged);
      expectFileShowsLists(app);
    }
  }
}

TEST(Opening, TheProjectPromptRefusesNamesNoFolderCouldHaveAndAsksAgain) {
  TestApp app(false);
  startWithSite(app);
  MainWindow& main = MainWindow::get();
  const auto page = app.temp.write("elsewhere/new.html", "x");
  std::vector<std::string> said(3), presets(4);
  const char* refused[] = {"a/b", "..", "."};
  for (int i = 0; i < 3; ++i) {
    willAnswerProject(app, refused[i], &presets[i]);
    willAcknowledgeNotice(app, &said[i]);
  }
  willAnswerProject(app, "Blog", &presets[3]);
  app.user.openDocument(page);
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_NE(said[0].find("cannot hold “/”"), std::string::npos) << said[0];
  EXPECT_NE(said[1].find("“..” cannot be a project name"), std::string::npos) << said[1];
  EXPECT_NE(said[2].find("“.” cannot be a project name"), std::string::npos) << said[2];
  // Each time the refused name stands ready to be put right.
  EXPECT_EQ(presets, (std::vector<std::string>{"", "a/b", "..", "."}));
  EXPECT_EQ(projectsOf(main), (std::vector<std::string>{"Shop", "Blog"}));
  EXPECT_EQ(main.LibraryItems.Cell(2, 1), "Blog");
}

TEST(Opening, AsksAboutUnsavedEditsWhicheverWayThePageComesIn) {
  // The page asked about is of the project already selected: switching no row, the project list
  // itself would not ask.
  for (const char* answer : {"Cancel", "Dont"}) {
    SCOPED_TRACE(answer);
    TestApp app(false);
    const Site site = startWithSite(app);
    MainWindow& main = MainWindow::get();
    app.user.openDocument(site.index);
    typeAt(main.Head, 0, "edited ");
    std::string question;
    willAnswerUnsaved(app, answer, &question);
    app.user.openDocument(site.about);
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_EQ(question, "Save changes before closing the document \"index.html\"?");
    if (std::string(answer) == "Cancel") {
      EXPECT_EQ(main.Head.Text(), "edited <html><head><title>Shop</title></head>");
      EXPECT_EQ(main.Filename.Text(), "index.html");
      EXPECT_EQ(main.currentFile->AbsolutePath(), site.index.string());
      EXPECT_TRUE(main.DataHasChanged);
    } else {
      EXPECT_EQ(main.Head.Text(), "<title>About</title>");
      EXPECT_EQ(main.Filename.Text(), "about.html");
      EXPECT_FALSE(main.DataHasChanged);
    }
    EXPECT_FALSE(App().passDisplay);
    // The file on disk was not touched either way.
    EXPECT_EQ(readFile(site.index), kShopPage);
  }
}

TEST(Opening, SaveBeforeOpeningTheSameFileOpensWhatWasSaved) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  app.user.openDocument(site.index);
  typeAt(main.Head, 0, "edited ");
  willAnswerUnsaved(app, "Save");
  app.user.openDocument(site.index);
  EXPECT_EQ(main.Head.Text(), "edited <html><head><title>Shop</title></head>");
  EXPECT_FALSE(main.DataHasChanged);
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Opening, AnEditedPageIsReadOnceUnlessTheSaveWroteItsFile) {
  // Regression: a page opened over unsaved edits was read before the question and again after it,
  // twice the memory and the time. Read again only when its file changed meanwhile: "Save" wrote it.
  struct Case {
    const char* answer;  // "": no edits, no question
    bool sameFile;
    int reads;
  } cases[] = {{"", false, 1}, {"Dont", false, 1}, {"Save", false, 1}, {"Save", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + (c.sameFile ? " the same file" : ""));
    TestApp app(false);
    const Site site = startWithSite(app);
    MainWindow& main = MainWindow::get();
    app.user.openDocument(site.index);
    if (*c.answer) {
      typeAt(main.Head, 0, "edited ");
      willAnswerUnsaved(app, c.answer);
    }
    // A small file is read in one piece and one look for more.
    std::atomic<int> pieces{0};
    fw::setBeforeEachPiece([&pieces] { ++pieces; });
    app.user.openDocument(c.sameFile ? site.index : site.about);
    fw::setBeforeEachPiece(nullptr);
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_EQ(pieces, 2 * c.reads);
    EXPECT_EQ(main.Head.Text(), c.sameFile ? "edited <html><head><title>Shop</title></head>" : "<title>About</title>");
    EXPECT_FALSE(main.DataHasChanged);
  }
}

TEST(Opening, AFileThatCannotBeReadChangesNothingAndSaysWhy) {
  struct Case {
    const char* what;
    std::string bytes;  // "": a folder; "|": a named pipe; "/proc": a link to a file of /proc
    const fw::TextEncoding& (*encoding)();
    std::string said;
  };
  const Case cases[] = {
      {"a folder", "", fw::Encodings::UTF8, "It is a folder."},
      // Read as a file, it would wait for a writer for ever.
      {"a named pipe", "|", fw::Encodings::UTF8, "It is a named pipe, not a file."},
      {"a Latin 1 byte read as UTF-8", "<title>Caf\xE9</title>", fw::Encodings::UTF8,
       "Its byte at position 11 is not valid UTF-8, the open encoding."},
      {"the system default", "\xFF", fw::Encodings::SystemDefault,
       "Its byte at position 1 is not valid UTF-8, the open encoding."},
      // Refused by the size it states, before it is read; and by what it gives, for a file of /proc
      // states 0 bytes and never ends.
      {"larger than the bound", std::string(64 * 1024 + 1, 'a'), fw::Encodings::UTF8,
       "It is larger than 64 KB: text files of up to 64 KB are read."},
      {"a file that never ends", "/proc", fw::Encodings::UTF8,
       "It is larger than 64 KB: text files of up to 64 KB are read."},
  };
  const ReadLimit limit(64 * 1024);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    const Site site = openWithAnEdit(app);
    MainWindow& main = MainWindow::get();
    main.openTextEncoding = &c.encoding();
    std::filesystem::path bad;
    if (c.bytes.empty()) {
      bad = app.folder("odd.html");
    } else if (c.bytes == "|") {
      bad = app.folder("elsewhere") / "odd.html";
      ASSERT_EQ(::mkfifo(bad.c_str(), 0644), 0);
    } else if (c.bytes == "/proc") {
      bad = app.folder("elsewhere") / "odd.html";
      std::filesystem::create_symlink("/proc/self/pagemap", bad);
    } else {
      bad = app.temp.write("elsewhere/odd.html", c.bytes);
    }

    std::string said;
    willAcknowledgeNotice(app, &said);
    app.user.openDocument(bad);
    EXPECT_TRUE(app.user.scriptDone());  // no question about the edits, no project prompt
    EXPECT_NE(said.find("“odd.html” could not be opened."), std::string::npos) << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;

    expectTheEditedPageStill();
    EXPECT_EQ(main.Head.Text(), "<html><head><title>Shop</title></head>");
    EXPECT_EQ(main.currentFile->AbsolutePath(), site.index.string());
    EXPECT_EQ(main.Library.ListIndex(), 1);
    EXPECT_EQ(main.MouseCursor(), fw::Cursor::Default);
  }
}

// Regression: the page is decoded on its reading thread, where a converter that the system could
// not open (its modules missing, no descriptors left) threw past everything and ended the program
// with the open page's edits. It is told as any error of the program's is, and changes nothing.
TEST(Opening, AConverterThatCannotBeOpenedIsToldAndTheOpenPageKept) {
  TestApp app(false);
  const Site site = openWithAnEdit(app);
  MainWindow& main = MainWindow::get();
  // Mac OS Roman as a system without its converter has it.
  static const fw::TextEncoding missing(fw::TextEncoding::Id::MacRoman, "macintosh", "TESSARY-NO-SUCH-CONVERTER");
  main.openTextEncoding = &missing;
  const std::filesystem::path odd = app.temp.write("elsewhere/odd.html", "<p>Caf\x8E</p>");
  app.user.willAcknowledgeMessage();
  app.user.openDocument(odd);
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_EQ(app.user.messages,
            std::vector<std::string>{"Tessary was unable to complete a task.\r4:this system cannot convert from "
                                     "TESSARY-NO-SUCH-CONVERTER to UTF-8\rPlease press OK to continue."});
  EXPECT_TRUE(app.user.fatalErrors.empty());
  expectTheEditedPageStill();
  EXPECT_EQ(main.currentFile->AbsolutePath(), site.index.string());
  EXPECT_EQ(main.MouseCursor(), fw::Cursor::Default);
}

TEST(Opening, APageBeingReadIsStoppedOrGivenUpBeforeAnythingChanges) {
  // The disk gives nothing: the reading goes on until the window's wait ends. After a moment the
  // notice offers the stop, and its Cancel stops; at the time limit the page is given up.
  struct Case {
    const char* what;
    bool stop;
    std::string said;
  } cases[] = {
      {"stopped", true, ""},
      {"given up", false,
       "“odd.html” could not be opened. Tessary could not read it in time: reading it took longer than 60 "
       "seconds and was stopped."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestApp app(false);
    openWithAnEdit(app);
    const std::filesystem::path odd = app.temp.write("elsewhere/odd.html", "<p>odd</p>");

    std::string notice;
    app.user.pressDuringYield = [&](fw::PushButton& button) {
      WaitMessage* wait = fw::liveWindow<WaitMessage>();
      if (!wait || !wait->Visible()) {
        app.user.advance(c.stop ? fw::kSlowStepMs : kTextReadLimitMs);
        return false;
      }
      notice = wait->StaticText1.Text();
      return c.stop && &button == &wait->CancelButton;
    };
    std::string said;
    if (!c.stop) willAcknowledgeNotice(app, &said);
    {
      const SlowDisk disk;
      app.user.openDocument(odd);
    }
    app.user.pressDuringYield = nullptr;
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_EQ(said, c.said);
    if (c.stop) EXPECT_EQ(notice, "Reading “odd.html”...");
    EXPECT_FALSE(fw::liveWindow<WaitMessage>() && fw::liveWindow<WaitMessage>()->Visible());
    expectTheEditedPageStill();
  }
}

TEST(Opening, EndsInTheHeadViewWithNothingToUndoFromEitherView) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  app.user.openDocument(site.index);
  for (fw::RadioButton* button : {&main.HeadButton, &main.BodyButton}) {
    SCOPED_TRACE(button->Name());
    button->userClick();
    fw::TextArea& editor = main.Head.Visible() ? main.Head : main.Body;
    typeAt(editor, 0, "x");
    ASSERT_TRUE(app.user.isEnabled("EditUndo"));
    willAnswerUnsaved(app, "Dont");
    app.user.openDocument(site.about);
    EXPECT_TRUE(main.Head.Visible());
    EXPECT_FALSE(main.Body.Visible());
    EXPECT_TRUE(main.HeadButton.Value());
    EXPECT_FALSE(app.user.isEnabled("EditUndo"));
    // Undo, had it been on, would have had nothing of this page to put back.
    asEvent(app, [&] { main._EditUndo_Action(); });
    EXPECT_EQ(main.Head.Text(), "<title>About</title>");
  }
  EXPECT_TRUE(app.user.scriptDone());
}

// The page comes into the editors already coloured, the colouring made as it was read: it must be
// what colour coding the editors afterwards makes of it, character for character, and leave the
// same colour for what is typed next.
TEST(Opening, APageComesInColouredAsColourCodingColoursIt) {
  struct Page {
    const char* what;
    std::string text;
  };
  const Page pages[] = {
      {"style rules, a function, a comment, quotes and entities",
       "<html><head><style>p{color:red}</style><script>function go(a){}</script></head>"
       "<body><!-- a <b> comment --><p class=\"x>y\">Tom &amp; Jo <img src=\"a.gif\"></p></body></html>"},
      {"CR LF line ends, a tag across lines, embed and id",
       "<head><title>T</title></head>\r\n<body>\r\n<a\r\nhref=\"x\">go</a>\r\n<embed src=m.mov>\r\n<p id=x>y</p></body>"},
      {"characters beyond one unit and accents", "<body>\xF0\x9F\x98\x80<b id=\"\xC3\xA9\">\xC3\xBC</b>&#128512;img</body>"},
      {"a tag left open at the end", "<body><p>open <img src="},
      {"a head alone", "<title>About</title><style>a{b}"},
      {"nothing", ""},
  };
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  const auto coloursOf = [](const fw::TextArea& editor) {
    std::vector<fw::Color> colours;
    for (int i = 0; i < editor.Length(); ++i) colours.push_back(editor.colorAt(i));
    return colours;
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.what);
    app.temp.write("site/about.html", page.text);
    app.user.openDocument(site.about);
    ASSERT_EQ(main.Filename.Text(), "about.html");
    const std::vector<fw::Color> head = coloursOf(main.Head), body = coloursOf(main.Body);
    const fw::Color headTyped = main.Head.textColor(), bodyTyped = main.Body.textColor();
    asEvent(app, [&] {
      main.colorCode("Head");
      main.colorCode("Body");
    });
    EXPECT_EQ(head, coloursOf(main.Head));
    EXPECT_EQ(body, coloursOf(main.Body));
    EXPECT_EQ(headTyped, main.Head.textColor());
    EXPECT_EQ(bodyTyped, main.Body.textColor());
  }
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Opening, ARecordWhoseProjectHasNoRowSelectsTheWholeLibrary) {
  TestApp app(false);
  const auto page = app.temp.write("site/lost.html", "<title>Lost</title>");
  writeLibrary(app, "Shop\r" + kFreshSettings + recordLine("Gone", page));
  app.start();
  MainWindow& main = MainWindow::get();
  main.Library.userSelectRow(1);
  app.user.openDocument(page);
  EXPECT_EQ(main.Library.ListIndex(), 0);
  EXPECT_EQ(main.Head.Text(), "<title>Lost</title>");
  EXPECT_TRUE(main.Head.Visible());
}

TEST(Opening, AMissingFileBringsUpTheOpenDialogForPages) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  const auto gone = site.folder / "gone.html";

  app.user.willCancelFileDialog();
  app.user.openDocument(gone);
  EXPECT_EQ(app.user.fileDialogs, std::vector<std::string>{"open:text/html;text/php;text/css;text/js"});
  EXPECT_FALSE(main.Head.Visible());
  EXPECT_FALSE(App().passDisplay);

  app.user.willChooseFile(site.about);
  app.user.openDocument(gone);
  EXPECT_EQ(main.Filename.Text(), "about.html");
  EXPECT_EQ(main.Head.Text(), "<title>About</title>");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Opening, ImagesGetAViewerEachMoviesTheirApplicationOtherFilesTheEditors) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow& main = MainWindow::get();
  app.user.openDocument(site.index);
  typeAt(main.Head, 0, "edited ");
  const auto image = app.temp.write("site/logo.png", picture(2, 1));
  const auto movie = app.temp.write("site/clip.mov", "");

  // Neither asks about the edits: the page stays.
  app.user.openDocument(image);
  app.user.openDocument(image);
  app.user.openDocument(movie);
  int viewers = 0;
  for (fw::Window* w : App().windows()) viewers += dynamic_cast<ImageView*>(w) != nullptr;
  EXPECT_EQ(viewers, 2);
  EXPECT_EQ(app.user.launched, std::vector<std::string>{movie.string()});
  EXPECT_EQ(main.Head.Text(), "edited <html><head><title>Shop</title></head>");
  EXPECT_TRUE(main.DataHasChanged);
  EXPECT_EQ(main.Filename.Text(), "index.html");

  // A file of no declared type is a page.
  const auto notes = app.temp.write("site/notes.txt", "plain words");
  willAnswerUnsaved(app, "Dont");
  willCancelPrompt(app);
  app.user.openDocument(notes);
  EXPECT_EQ(main.Head.Text(), "plain words");
  EXPECT_EQ(main.Filename.Text(), "notes.txt");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Opening, WithTheMainWindowClosedAFreshOneComesUp) {
  TestApp app(false);
  const Site site = startWithSite(app);
  MainWindow::get().userClose();
  ASSERT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  app.user.openDocument(site.index);
  MainWindow* main = fw::liveWindow<MainWindow>();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(main->Visible());
  EXPECT_EQ(main->Filename.Text(), "index.html");

  main->userClose();
  const auto movie = app.temp.write("site/clip.mov", "");
  app.user.openDocument(movie);
  ASSERT_NE(fw::liveWindow<MainWindow>(), nullptr);
  EXPECT_EQ(fw::liveWindow<MainWindow>()->Filename.Text(), "Select a project or a file.");
}

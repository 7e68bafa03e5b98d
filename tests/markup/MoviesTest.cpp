// Movies going into the page: the tag from the movie's size as it is shown, the move beside the page
// with its record, the project asked for under "Library", and the moves and files that cannot be.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "app/HelpMessage.h"
#include "app/WaitMessage.h"
#include "library/Records.h"
#include "markup/MarkupFixtures.h"
#include "platform/HelperLimits.h"
#include "platform/Movie.h"
#include "support/HostileFiles.h"
#include "support/HostilePictures.h"
#include "support/ReadOnlyFolder.h"

using namespace tessary;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The kept movies and their sizes.txt are read from the source tree, not from the test's folder.
const fs::path kMovies = fs::path(TESSARY_SOURCE_DIR) / "tests" / "markup" / "movies";

// A copy of one of the kept movies at `relative` in the test's folder.
fs::path movie(TestApp& app, const std::string& kept, const std::string& relative) {
  // Writes a copy, so a move or a lock in one test never touches the kept file.
  return app.temp.write(relative, readFile(kMovies / kept));
}

// The embed markup the page is expected to get. Callers pass a height that already includes the
// controller's 16.
std::string tag(const std::string& name, int width, int height) {
  return "<embed src=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" controller=\"true\" autostart=\"false\" kioskmode=\"true\">";
}

void willAnswerMove(TestApp& app, bool move) { willAnswerMoveOf(app, "movie", move); }

// The pointers are copied into the answer, which writes through them when the message shows. The
// strings they point to must therefore outlive the command. A message with a visible Cancel would
// be a question rather than a notice.
void willAcknowledge(TestApp& app, std::string* headline, std::string* why = nullptr) {
  app.user.willAnswer<HelpMessage>([=](HelpMessage& d) {
    *headline = d.StaticText1.Text();
    if (why) *why = d.StaticText2.Text();
    EXPECT_FALSE(d.CancelButton.Visible());
    d.OKButton.userPush();
  });
}

// Content > Movie... with `file` chosen; `then` scripts what comes after the choice.
void embed(TestApp& app, const fs::path& file, const std::function<void()>& then = {}) {
  // The file choice is queued before the answers that then queues, matching the order in which the
  // command asks: the file first, then the move question or a message.
  app.user.willChooseFile(file);
  if (then) then();
  ASSERT_TRUE(app.user.chooseMenuItem("ContentMovie"));
  // The open dialog must have offered QuickTime movies only.
  EXPECT_EQ(app.user.fileDialogs.back(), "open:video/quicktime");
}

}  // namespace

// Each line of sizes.txt gives a movie's name and its shown width and height, or "none" for a file
// the reader cannot take.
TEST(Movies, TheTagHoldsTheSizeAsTheMovieIsShownAndAFileThatIsNoMovieIsTold) {
  std::ifstream sizes(kMovies / "sizes.txt");
  std::string line;
  int seen = 0;
  while (std::getline(sizes, line)) {
    std::istringstream fields(line);
    std::string name, width, height;
    fields >> name >> width >> height;
    SCOPED_TRACE(name);
    ++seen;
    TestApp app(false);
    MainWindow& main = bodyOfShopPage(app);
    const fs::path file = movie(app, name, "media/" + name);
    const std::string body = main.Body.Text();
    // A file that is no movie: a message instead of a tag, no new row beyond the two pages, and
    // the page left unmarked.
    if (width == "none") {
      std::string headline, why;
      embed(app, file, [&] {
        willAcknowledge(app, &headline, &why);
      });
      EXPECT_EQ(headline, "“" + name + "” cannot be embedded.");
      EXPECT_EQ(main.Body.Text(), body);
      EXPECT_EQ(libraryRows().size(), 2u);
      EXPECT_FALSE(main.DataHasChanged);
    } else {
      embed(app, file, [&] {
        willAnswerMove(app, false);
      });
      // The height in the tag is the shown height plus 16 for the controller.
      EXPECT_EQ(main.Body.Text(), "<body>" + tag(name, std::stoi(width), std::stoi(height) + 16) + "hello world</body>");
      // The move was refused, so the record keeps the movie's path in media, with empty remarks.
      EXPECT_EQ(libraryRows().back(), (std::vector<std::string>{name, "Shop", "video/quicktime", file.string(), ""}));
    }
    EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
  }
  // Guards against a missing or short sizes.txt, which would otherwise pass with no cases run.
  EXPECT_EQ(seen, 6);
}

// The library already holds a clip.mov record with the remark "trailer". Moving the file must
// carry that record, remark included, to the new path.
TEST(Movies, MoveTakesTheRecordAlongWithItsRemarksAndTheLibraryFileKeepsIt) {
  TestApp app(false);
  const fs::path away = app.temp.path() / "media" / "clip.mov";
  MainWindow& main =
      bodyOfShopPage(app, "clip.mov\tShop\tvideo/quicktime\t" + away.string() + "\ttrailer\r" +
                              "logo.gif\tShop\timage/gif\t/pics/logo.gif\t\r");
  movie(app, "picture-first.mov", "media/clip.mov");
  embed(app, away, [&] {
    willAnswerMove(app, true);
  });
  const fs::path placed = app.temp.path() / "site" / "clip.mov";
  EXPECT_TRUE(fs::exists(placed));
  EXPECT_FALSE(fs::exists(away));
  EXPECT_EQ(main.Body.Text(), "<body>" + tag("clip.mov", 320, 256) + "hello world</body>");
  const std::vector<std::string> record{"clip.mov", "Shop", "video/quicktime", placed.string(), "trailer"};
  // Still four rows (two pages, the logo and the clip), so the old record was replaced, not
  // doubled. It now comes last.
  ASSERT_EQ(libraryRows().size(), 4u);
  EXPECT_EQ(libraryRows().back(), record);
  EXPECT_TRUE(main.libraryHasChanged);
  // The drawer lists the project's pictures and movies, in library order.
  EXPECT_EQ(drawerImages(), (Names{"logo.gif", "clip.mov"}));
  // The page stays open in its project.
  EXPECT_EQ(main.Library.ListIndex(), 1);
  EXPECT_EQ(main.Filename.Text(), "about.html");

  // Closing without saving the page still writes the library file. There the record holds the new
  // path, and the old path appears nowhere.
  willAnswerUnsaved(app, "Dont");
  main.userClose();
  EXPECT_NE(readLibrary(app).find("clip.mov\tShop\tvideo/quicktime\t" + placed.string() + "\ttrailer\r"),
            std::string::npos);
  EXPECT_EQ(readLibrary(app).find(away.string()), std::string::npos);
}

// The drawer lists what a double-click can insert or embed: the project's pictures and movies.
TEST(Movies, AMovedLinkLeadsToTheSameMovieAndTheDrawerListsOnlyPicturesAndMovies) {
  TestApp app(false);
  MainWindow& main = bodyOfShopPage(app, "notes.txt\tShop\ttext/plain\t/notes.txt\t\r"
                                         "logo.gif\tShop\timage/gif\t/pics/logo.gif\t\r");
  const fs::path real = movie(app, "picture-first.mov", "films/real.mov");
  fs::create_directories(app.temp.path() / "media" / "deep");
  const fs::path link = app.temp.path() / "media" / "deep" / "clip.mov";
  // A relative link two folders below the test's folder that leads to films/real.mov.
  fs::create_symlink("../../films/real.mov", link);
  embed(app, link, [&] {
    willAnswerMove(app, true);
  });
  const fs::path placed = app.temp.path() / "site" / "clip.mov";
  ASSERT_TRUE(fs::is_symlink(placed));
  // The moved link is rewritten relative to its new folder, so it still leads to the same file
  // from site.
  EXPECT_EQ(fs::read_symlink(placed), "../films/real.mov");
  // notes.txt is a text record, so the drawer lists only the picture and the movie.
  EXPECT_TRUE(fs::equivalent(placed, real));
  EXPECT_EQ(main.Body.Text(), "<body>" + tag("clip.mov", 320, 256) + "hello world</body>");
  EXPECT_EQ(libraryRows().back(), (std::vector<std::string>{"clip.mov", "Shop", "video/quicktime", placed.string(), ""}));
  EXPECT_EQ(drawerImages(), (Names{"logo.gif", "clip.mov"}));
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

TEST(Movies, CancelledMoveAndMoviesBesideThePageOrRecordedAlready) {
  TestApp app(false);
  const fs::path recorded = app.temp.path() / "elsewhere" / "old.mov";
  MainWindow& main = bodyOfShopPage(app, "old.mov\tBlog\tvideo/quicktime\t" + recorded.string() + "\t\r");
  const fs::path away = movie(app, "picture-first.mov", "media/clip.mov");
  movie(app, "rotated.mov", "elsewhere/old.mov");
  // Refused: the tag names the movie, the record its own place.
  embed(app, away, [&] {
    willAnswerMove(app, false);
  });
  EXPECT_TRUE(fs::exists(away));
  EXPECT_EQ(libraryRows().back(), (std::vector<std::string>{"clip.mov", "Shop", "video/quicktime", away.string(), ""}));

  // Already beside the page, however its folder is spelled: no question.
  const fs::path beside = movie(app, "picture-last.mov", "site/here.mov");
  // A second name for the site folder. A movie reached through it is still beside the page, so no
  // move question is queued.
  fs::create_directory_symlink(app.temp.path() / "site", app.temp.path() / "link");
  embed(app, app.temp.path() / "link" / "here.mov");
  EXPECT_EQ(libraryRows().back()[0], "here.mov");

  // Recorded already, under another project: nothing more recorded, nothing marked.
  main.libraryHasChanged = false;
  const Names drawer = drawerImages();
  const size_t count = libraryRows().size();
  // old.mov is recorded under Blog. Embedding it adds no row and changes neither the drawer nor
  // the library mark, though the tag is still inserted.
  embed(app, recorded, [&] {
    willAnswerMove(app, false);
  });
  EXPECT_EQ(libraryRows().size(), count);
  EXPECT_FALSE(main.libraryHasChanged);
  EXPECT_EQ(drawerImages(), drawer);
  // 240 by 336 is rotated.mov's shown size, with the controller's 16 included.
  EXPECT_NE(main.Body.Text().find(tag("old.mov", 240, 336)), std::string::npos);
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

TEST(Movies, AMoveThatCannotBeDoneIsToldAndChangesNothing) {
  TestApp app(false);
  const fs::path away = app.temp.path() / "media" / "clip.mov";
  MainWindow& main = bodyOfShopPage(app, "clip.mov\tShop\tvideo/quicktime\t" + away.string() + "\tkeep\r");
  movie(app, "picture-first.mov", "media/clip.mov");
  // A different file already holds the name in the page folder, so the move cannot happen.
  app.temp.write("site/clip.mov", "another movie of that name");
  const std::string body = main.Body.Text();
  const Rows before = libraryRows();

  std::string headline, why;
  embed(app, away, [&] {
    willAnswerMove(app, true);
    willAcknowledge(app, &headline, &why);
  });
  // The move is refused with a message that names the movie and gives the clash. The file in the
  // folder, the page, the records and the library mark are all left as they were.
  EXPECT_EQ(headline, "The movie “clip.mov” was not moved.");
  EXPECT_NE(why.find("the folder holds that name already"), std::string::npos) << why;
  EXPECT_EQ(app.temp.read("site/clip.mov"), "another movie of that name");
  EXPECT_TRUE(fs::exists(away));
  EXPECT_EQ(main.Body.Text(), body);
  EXPECT_EQ(libraryRows(), before);
  EXPECT_FALSE(main.libraryHasChanged);

  // A page folder that takes no new file.
  app.temp.write("site/clip.mov", "");
  fs::remove(app.temp.path() / "site" / "clip.mov");
  {
    testsupport::ReadOnlyFolder readOnly(app.temp.path() / "site");
    // A superuser can write into a read-only folder, in which case the lock proves nothing and the
    // test is skipped.
    if (!readOnly.enforced()) GTEST_SKIP() << "this file system lets the superuser write anywhere";
    headline.clear();
    embed(app, away, [&] {
      willAnswerMove(app, true);
      willAcknowledge(app, &headline, &why);
    });
  }
  EXPECT_EQ(headline, "The movie “clip.mov” was not moved.");
  EXPECT_EQ(main.Body.Text(), body);
  EXPECT_EQ(libraryRows(), before);
  EXPECT_TRUE(fs::exists(away));
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

TEST(Movies, UnderLibraryTheProjectIsAskedAndNoRowIsSelected) {
  TestApp app(false);
  writeLibrary(app, "Shop\r" + kFreshSettings);
  app.start();
  // A page the library does not know, opened without a project: "Library" stays selected.
  const fs::path loose = app.temp.write("loose/page.html", kPlainPage);
// The loose page is unknown to the library. Its project prompt is cancelled, so the page opens
// under "Library", row 0.
willCancelPrompt(app);
  app.user.openDocument(loose);
  MainWindow& main = MainWindow::get();
  ASSERT_EQ(main.Library.ListIndex(), 0);
  main.BodyButton.userClick();
  main.Body.userMouseDown(1, 1, 6);

  // Cancelled, or "Library" in any case: no record, the tag all the same; no move question.
  const fs::path clip = movie(app, "picture-first.mov", "media/clip.mov");
  // When the project prompt is cancelled, or answered "LIBRARY" in any case, the tag goes in but
  // nothing is recorded.
  embed(app, clip, [&] {
    willCancelPrompt(app);
  });
  embed(app, clip, [&] {
    willAnswerProject(app, "LIBRARY");
  });
  EXPECT_EQ(libraryRows().size(), 0u);
  // Position 7, just after "<body>", holds both tags side by side. The second went in at the caret
  // left by the first.
  EXPECT_EQ(fw::InStr(main.Body.Text(), tag("clip.mov", 320, 256) + tag("clip.mov", 320, 256)), 7);

  std::string prompt;
  // A new project name records the movie under it and adds the project to the list as row 2. The
  // list's selection and the open page stay where they were, and no move is offered.
  embed(app, clip, [&] {
    app.user.willAnswer<AskDialog>([&](AskDialog& d) {
      prompt = d.StaticText1.Text();
      d.EditField1.userType("Films");
      d.OKButton.userPush();
    });
  });
  EXPECT_EQ(prompt, "Add \"clip.mov\" to library project:");
  EXPECT_EQ(libraryRows(), (Rows{{"clip.mov", "Films", "video/quicktime", clip.string(), ""}}));
  EXPECT_EQ(main.Library.ListCount(), 3);
  EXPECT_EQ(main.Library.List(2), "Films");
  EXPECT_EQ(main.Library.ListIndex(), 0);
  EXPECT_EQ(main.Filename.Text(), "page.html");
  EXPECT_EQ(drawerImages(), Names{"clip.mov"});
  EXPECT_TRUE(fs::exists(clip));
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

// A page never saved has no project. The command asks for a save and leaves the text alone.
TEST(Movies, AnUnsavedPageAsksToBeSavedFirst) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  ASSERT_TRUE(app.user.chooseMenuItem("FileNew"));
  main.BodyButton.userClick();
  std::string headline, why;
  const std::string body = main.Body.Text();
  embed(app, movie(app, "picture-first.mov", "media/clip.mov"), [&] { willAcknowledge(app, &headline, &why); });
  EXPECT_EQ(headline, "Please save your web page before adding movies to it.");
  EXPECT_EQ(why, "Tessary does not know what project this web page belongs to if you don't save it.");
  EXPECT_EQ(main.Body.Text(), body);
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

TEST(Movies, AFileThatCannotBeReadOrClaimsAnAbsurdSizeIsToldAndNothingChanges) {
  const std::string noMovie = "Tessary cannot read it as a movie: it is no movie, or one of a kind Tessary does not know.";
  struct Case {
    std::string name, bytes;
    bool locked;
    std::string why;
  } cases[] = {
      // 4294967295 x 4294967295: its height with the controller's 16 is past every int.
      {"huge-size.mkv", readFile(kHostileFiles / "huge-size.mkv"), false, noMovie},
      // 152 bytes on which the movie reader spins, taking memory as it goes (400-800 MB in 5 s):
      // stopped by its helper's own bound long before the wait's limit.
      {"spins.mov", readFile(kHostileFiles / "spins.mov"), false, "It cannot be read (the movie reader failed on it)."},
      {"private.mov", readFile(kMovies / "picture-first.mov"), true, "It cannot be read (Permission denied)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app(false);
    MainWindow& main = bodyOfShopPage(app);
    const fs::path file = app.temp.write("media/" + c.name, c.bytes);
    const std::string body = main.Body.Text();
    std::string headline, why;
    {
      // The lock lasts only for this block and is set only for the locked case. The file can then
      // be checked and removed afterwards.
      std::optional<NoReadPermission> locked;
      if (c.locked) locked.emplace(file);
      embed(app, file, [&] { willAcknowledge(app, &headline, &why); });
    }
    EXPECT_EQ(headline, "“" + c.name + "” cannot be embedded.");
    EXPECT_EQ(why, c.why);
    // The largest of the helpers reaped so far: within its data and a few MB of code.
    rusage helpers{};
    ::getrusage(RUSAGE_CHILDREN, &helpers);
    // RUSAGE_CHILDREN reports the largest helper already reaped. ru_maxrss counts kilobytes on
    // Linux, so the data bound is shifted down by 10 and 64 MB (64 * 1024 KB) is allowed for code.
    EXPECT_LE(helpers.ru_maxrss, int64_t(fw::kMovieHelperLimits.dataBytes >> 10) + 64 * 1024);
    EXPECT_EQ(main.Body.Text(), body);
    EXPECT_EQ(libraryRows().size(), 2u);
    EXPECT_FALSE(main.libraryHasChanged);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
  }
}

// The size reader is replaced by one that never answers. The command must end either at its
// 5-second limit or when the person stops it, and the window keeps working meanwhile.
TEST(Movies, AReaderThatSpinsIsStoppedAtTheLimitOrByThePersonWhileTheWindowGoesOn) {
  for (const bool personStops : {false, true}) {
    SCOPED_TRACE(personStops ? "stopped by the person" : "stopped at the limit");
    TestApp app(false);
    MainWindow& main = bodyOfShopPage(app);
    // A reader that never answers (the movie reader spun on crafted files until its memory was bounded).
    fw::setMovieSizeProgram(helperThatNeverAnswers(app.temp));
    const fs::path file = app.temp.write("media/spins.mov", readFile(kHostileFiles / "spins.mov"));
    const std::string body = main.Body.Text();
    // Each look at the reader is a moment of the person's time; the window is painted meanwhile,
    // and after a glance it tells what it waits for, with the button that stops it.
    int64_t start = app.user.nowMs();
    bool noticeSeen = false;
    // Called each time the command yields. Each call moves the test clock 100 ms and returns
    // whether to push the button it is given. Until the wait notice is visible, it returns false.
    app.user.pressDuringYield = [&](fw::PushButton& button) {
      app.user.advance(100);
      WaitMessage* notice = fw::liveWindow<WaitMessage>();
      if (!notice || !notice->Visible()) return false;
      noticeSeen = true;
      EXPECT_EQ(&button, &notice->CancelButton);
      EXPECT_EQ(notice->StaticText1.Text(), "Reading “spins.mov”...");
      return personStops;
    };
    std::string headline, why;
    // Only the limit case queues an acknowledgment, since a stop by the person brings no message
    // in this script.
    embed(app, file, [&] {
      if (!personStops) willAcknowledge(app, &headline, &why);
    });
    // The hook captures this pass's locals, so it is removed before they go.
    app.user.pressDuringYield = nullptr;
    EXPECT_TRUE(noticeSeen);
    EXPECT_FALSE(fw::liveWindow<WaitMessage>() && fw::liveWindow<WaitMessage>()->Visible());
    if (personStops) {
      EXPECT_LT(app.user.nowMs() - start, 5000);
    } else {
      // Stopped at the limit, the wait lasts exactly 5000 ms of the test clock, which moves only
      // in 100 ms steps.
      EXPECT_EQ(app.user.nowMs() - start, 5000);
      EXPECT_EQ(headline, "“spins.mov” cannot be embedded.");
      EXPECT_EQ(why, "Tessary could not read it in time: reading it took longer than 5 seconds and was stopped.");
    }
    EXPECT_EQ(main.Body.Text(), body);
    EXPECT_EQ(libraryRows().size(), 2u);
    EXPECT_FALSE(main.libraryHasChanged);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
  }
}

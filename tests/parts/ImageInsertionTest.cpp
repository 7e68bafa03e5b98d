// Image insertion: through the image sheet into the body, beside the page and into the library; a
// viewer instead while the body is not where the person works; and what a double-click on the
// drawer's image list does in each view.
#include <gtest/gtest.h>

#include "markup/ImageDialog.h"
#include "markup/MarkupFixtures.h"
#include "page/ImageView.h"
#include "support/HostileFiles.h"

#include <optional>

using namespace tessary;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::string kTag = "<img src=\"pic.gif\" width=120 height=80 border=0 align=left>";
// A movie of the project, listed in the drawer with its pictures.
const std::string kMovieRecord = "clip.mov\tShop\tvideo/quicktime\t/films/clip.mov\t\r";

// The image sheet confirmed as it opens; keeps what it showed.
void willConfirmImage(TestApp& app, std::string* shown = nullptr) {
  app.user.willAnswer<ImageDialog>([=](ImageDialog& d) {
    if (shown) *shown = d.imageID.Text() + " " + d.widthCoord.Text() + "x" + d.heightCoord.Text();
    d.okButton.userPush();
  });
}

// Content > Image... with `file` chosen; `then` scripts what comes after the choice.
void insert(TestApp& app, const fs::path& file, const std::function<void()>& then = {}) {
  app.user.willChooseFile(file);
  if (then) then();
  ASSERT_TRUE(app.user.chooseMenuItem("ContentImage"));
  EXPECT_EQ(app.user.fileDialogs.back(), "open:image/jpeg;image/gif;image/png");
}

}  // namespace

TEST(ImageInsertion, WhereThePictureLiesDecidesTheQuestionAndTheRecordTheLibraryFileKeeps) {
  enum Answer { NoQuestion, Move, Keep };
  struct Case {
    std::string name, lies, records;  // where the picture lies; records before, beside the movie's
    Answer answer;
    std::string recorded;  // the record the library ends with for the picture; empty: none added
  };
  const std::string pics = "pics/pic.gif";
  const Case cases[] = {
      {"beside the page", "site/pic.gif", "", NoQuestion, "pic.gif\tShop\timage/gif\tsite/pic.gif\t"},
      // Only the page's folder itself counts.
      {"in a subfolder, kept there", "site/images/pic.gif", "", Keep,
       "pic.gif\tShop\timage/gif\tsite/images/pic.gif\t"},
      {"moved, with its record and remarks", pics, "pic.gif\tShop\timage/gif\t" + pics + "\tlogo\r", Move,
       "pic.gif\tShop\timage/gif\tsite/pic.gif\tlogo"},
      {"recorded already under another project", pics, "pic.gif\tBlog\timage/gif\t" + pics + "\t\r", Keep, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app(false);
    const std::string root = app.temp.path().string() + "/";
    auto rooted = [&](std::string text) {
      for (size_t at = text.find('\t'); at != std::string::npos; at = text.find('\t', at + 1))
        if (text.compare(at + 1, 4, "site") == 0 || text.compare(at + 1, 4, "pics") == 0) text.insert(at + 1, root);
      return text;
    };
    MainWindow& main = bodyOfShopPage(app, kMovieRecord + rooted(c.records));
    const fs::path file = app.temp.write(c.lies, picture(120, 80));
    const Names drawer = drawerImages();
    std::string shown;
    insert(app, file, [&] {
      willConfirmImage(app, &shown);
      if (c.answer != NoQuestion) willAnswerMoveOf(app, "image", c.answer == Move);
    });
    EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
    EXPECT_EQ(shown, "pic.gif 120x80");
    EXPECT_FALSE(fw::liveWindow<ImageDialog>());
    // The tag names the picture alone, wherever it ends up.
    EXPECT_EQ(main.Body.Text(), "<body>" + kTag + "hello world</body>");
    EXPECT_EQ(fs::exists(file), c.answer != Move);
    if (c.recorded.empty()) {
      EXPECT_EQ(libraryRows().size(), 4u);
      EXPECT_FALSE(main.libraryHasChanged);
      EXPECT_EQ(drawerImages(), drawer);
    } else {
      const Rows rows = libraryRows();
      std::string last;
      for (const std::string& cell : rows.back()) last += (last.empty() ? "" : "\t") + cell;
      EXPECT_EQ(last, rooted(c.recorded));
      // The moved picture's old record is gone.
      EXPECT_EQ(libraryRows().size(), 4u);
      EXPECT_TRUE(main.libraryHasChanged);
      // The drawer lists the project's pictures and its movies, in library order.
      EXPECT_EQ(drawerImages(), (Names{"clip.mov", "pic.gif"}));
    }
    // The page stays open in its project.
    EXPECT_EQ(main.Library.ListIndex(), 1);
    EXPECT_EQ(main.Filename.Text(), "about.html");

    willAnswerUnsaved(app, "Dont");
    main.userClose();
    if (!c.recorded.empty()) {
      EXPECT_NE(readLibrary(app).find(rooted(c.recorded) + "\r"), std::string::npos) << readLibrary(app);
    }
  }
}

TEST(ImageInsertion, ACancelledSheetAPictureThatCannotBeReadOrAMoveThatFailsChangesNothing) {
  struct Case {
    std::string name, content;
    bool nameTaken;
    std::function<void(TestApp&, std::string*)> answers;
    std::string notice;
  };
  const Case cases[] = {
      {"cancelled", picture(120, 80), false,
       [](TestApp& app, std::string*) {
         app.user.willAnswer<ImageDialog>([](ImageDialog& d) { d.cancelButton.userPush(); });
       },
       ""},
      // No sheet either: it would show a size the picture does not have.
      {"no picture", "plain words", false,
       [](TestApp& app, std::string* said) { willAcknowledgeNotice(app, said); },
       "“pic.gif” cannot be inserted."},
      {"name taken beside the page", picture(120, 80), true,
       [](TestApp& app, std::string* said) {
         willConfirmImage(app);
         willAnswerMoveOf(app, "image", true);
         willAcknowledgeNotice(app, said);
       },
       "The image “pic.gif” was not moved."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app(false);
    const fs::path away = app.temp.path() / "pics" / "pic.gif";
    MainWindow& main = bodyOfShopPage(app, "pic.gif\tShop\timage/gif\t" + away.string() + "\tlogo\r");
    app.temp.write("pics/pic.gif", c.content);
    if (c.nameTaken) app.temp.write("site/pic.gif", "another");
    const std::string body = main.Body.Text();
    const Rows records = libraryRows();
    std::string said;
    insert(app, away, [&] { c.answers(app, &said); });
    EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
    EXPECT_EQ(said.substr(0, c.notice.size()), c.notice);
    EXPECT_EQ(main.Body.Text(), body);
    EXPECT_FALSE(main.DataHasChanged);
    EXPECT_EQ(libraryRows(), records);
    EXPECT_FALSE(main.libraryHasChanged);
    EXPECT_EQ(app.temp.read("pics/pic.gif"), c.content);
    if (c.nameTaken) EXPECT_EQ(app.temp.read("site/pic.gif"), "another");
    EXPECT_FALSE(fw::liveWindow<ImageDialog>());
    // The sheet, closed on every way out, starts from the next picture's values.
    const fs::path next = app.temp.write("pics/next.gif", picture(30, 20));
    std::string shown;
    insert(app, next, [&] {
      willConfirmImage(app, &shown);
      willAnswerMoveOf(app, "image", false);
    });
    EXPECT_EQ(shown, "next.gif 30x20");
  }
}

TEST(ImageInsertion, WithoutTheBodyFocusedThePictureOpensInAViewerAndAnUnsavedPageIsTold) {
  TestApp app(false);
  MainWindow& main = bodyOfShopPage(app);
  const fs::path pic = app.temp.write("pics/pic.gif", picture(120, 80));
  main.Library.userFocus();
  const std::string body = main.Body.Text();
  insert(app, pic);
  ImageView* viewer = fw::liveWindow<ImageView>();
  ASSERT_TRUE(viewer);
  EXPECT_FALSE(fw::liveWindow<ImageDialog>());
  EXPECT_EQ(main.Body.Text(), body);
  EXPECT_EQ(libraryRows().size(), 2u);
  viewer->userClose();

  ASSERT_TRUE(app.user.chooseMenuItem("FileNew"));  // a page never saved
  main.BodyButton.userClick();
  main.Body.userMouseDown(1, 1, 0);
  std::string said;
  insert(app, pic, [&] { willAcknowledgeNotice(app, &said); });
  EXPECT_EQ(said,
            "Please save your web page before adding images to it. "
            "Tessary does not know what project this web page belongs to if you don't save it.");
  EXPECT_FALSE(fw::liveWindow<ImageDialog>());
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

TEST(ImageInsertion, ADoubleClickInTheDrawerInsertsEmbedsOrOpensByTheView) {
  TestApp app(false);
  const fs::path pic = app.temp.write("site/pic.gif", picture(120, 80));
  const fs::path clip = app.temp.write("site/clip.mov", readFile(fs::path(TESSARY_SOURCE_DIR) / "tests/markup/movies/rotated.mov"));
  const fs::path notes = app.temp.write("site/notes.txt", "plain words");
  MainWindow& main = bodyOfShopPage(app, recordLine("Shop", pic, "image/gif") + recordLine("Shop", clip, "video/quicktime") +
                                             "gone.gif\tShop\timage/gif\t/nowhere/gone.gif\t\r" +
                                             recordLine("Shop", notes, "text/plain"));
  PartsDrawer& drawer = PartsDrawer::get();
  drawer.PartsSelect.userSelect(1);
  ASSERT_EQ(drawerImages(), (Names{"pic.gif", "clip.mov", "gone.gif", "notes.txt"}));

  willConfirmImage(app);
  drawer.Images.userDoubleClick(0);
  EXPECT_FALSE(drawer.PushButton1.Enabled() || drawer.PushButton2.Enabled());
  // The movie lies beside the page too: nothing is asked.
  drawer.Images.userDoubleClick(1);
  EXPECT_EQ(main.Body.Text(), "<body>" + kTag +
                                  "<embed src=\"clip.mov\" width=\"240\" height=\"336\" controller=\"true\" "
                                  "autostart=\"false\" kioskmode=\"true\">hello world</body>");
  // A record whose file is gone: nothing. Any file that is no movie goes to the image sheet.
  const std::string body = main.Body.Text();
  drawer.Images.userDoubleClick(2);
  std::string said;
  willAcknowledgeNotice(app, &said);
  drawer.Images.userDoubleClick(3);
  EXPECT_EQ(said.rfind("“notes.txt” cannot be inserted.", 0), 0u) << said;
  EXPECT_EQ(main.Body.Text(), body);

  // In the head view the picture opens in a viewer.
  main.HeadButton.userClick();
  drawer.Images.userDoubleClick(0);
  EXPECT_TRUE(fw::liveWindow<ImageView>());
  EXPECT_EQ(main.Body.Text(), body);
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

// A link moved as it was would lead from its new folder to whatever lies at that path from there.
TEST(ImageInsertion, AMovedLinkStillLeadsToItsPictureAndOneThatWouldLeadNowhereIsRefused) {
  TestApp app(false);
  MainWindow& main = bodyOfShopPage(app, "notes.txt\tShop\ttext/plain\t/notes.txt\t\r");
  const fs::path real = app.temp.write("pics/real.gif", picture(120, 80));
  fs::create_directories(app.temp.path() / "media" / "deep");
  const fs::path link = app.temp.path() / "media" / "deep" / "link.gif";
  fs::create_symlink("../../pics/real.gif", link);
  const fs::path absolute = app.temp.path() / "media" / "abs.gif";
  fs::create_symlink(real, absolute);

  insert(app, link, [&] {
    willConfirmImage(app);
    willAnswerMoveOf(app, "image", true);
  });
  const fs::path placed = app.temp.path() / "site" / "link.gif";
  ASSERT_TRUE(fs::is_symlink(placed));
  EXPECT_EQ(fs::read_symlink(placed), "../pics/real.gif");
  EXPECT_TRUE(fs::equivalent(placed, real));
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_EQ(readFile(real), picture(120, 80));
  EXPECT_EQ(libraryRows().back(), (std::vector<std::string>{"link.gif", "Shop", "image/gif", placed.string(), ""}));
  EXPECT_EQ(main.Body.Text(), "<body><img src=\"link.gif\" width=120 height=80 border=0 align=left>hello world</body>");
  // The drawer lists the project's pictures and movies only: not its notes.
  EXPECT_EQ(drawerImages(), Names{"link.gif"});

  // A link to a whole path leads there from anywhere.
  insert(app, absolute, [&] {
    willConfirmImage(app);
    willAnswerMoveOf(app, "image", true);
  });
  EXPECT_EQ(fs::read_symlink(app.temp.path() / "site" / "abs.gif"), real);

  // The picture goes while the sheet is up: the link would lead nowhere, so it stays where it was.
  const fs::path gone = app.temp.write("pics/gone.gif", picture(30, 20));
  const fs::path goneLink = app.temp.path() / "media" / "deep" / "gone.gif";
  fs::create_symlink("../../pics/gone.gif", goneLink);
  const std::string body = main.Body.Text();
  const Rows records = libraryRows();
  main.libraryHasChanged = false;
  std::string said;
  insert(app, goneLink, [&] {
    app.user.willAnswer<ImageDialog>([&](ImageDialog& d) {
      fs::remove(gone);
      d.okButton.userPush();
    });
    willAnswerMoveOf(app, "image", true);
    willAcknowledgeNotice(app, &said);
  });
  EXPECT_EQ(said.rfind("The image “gone.gif” was not moved.", 0), 0u) << said;
  EXPECT_NE(said.find("“../../pics/gone.gif”"), std::string::npos) << said;
  EXPECT_TRUE(fs::is_symlink(goneLink));
  EXPECT_FALSE(fs::exists(fs::symlink_status(app.temp.path() / "site" / "gone.gif")));
  EXPECT_EQ(main.Body.Text(), body);
  EXPECT_EQ(libraryRows(), records);
  EXPECT_FALSE(main.libraryHasChanged);
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

TEST(ImageInsertion, APictureWithAnAbsurdSizeOrThatCannotBeReadIsToldBeforeTheSheet) {
  const std::string noPicture =
      "Tessary cannot read it as a picture: it is no picture, or one of a kind Tessary does not know.";
  // Logical screen 0 x 0, no colour table, then the end.
  const std::string emptyGif = std::string("GIF89a\0\0\0\0\0\0\0;", 14);
  struct Case {
    std::string name, bytes;
    bool locked;
    std::string why;  // empty: the sheet shows the size
    std::string shown;
  } cases[] = {
      {"huffman-table.jpg", readFile(kHostileFiles / "huffman-table.jpg"), false,
       "It is a damaged JPEG picture: it ends before it gives its size.", ""},
      {"empty.gif", emptyGif, false, "It is a damaged GIF picture: it claims a size of 0 x 0 pixels.", ""},
      {"zero.png", pngHeaderOnly(0, 0), false, "It is a damaged PNG picture: it claims a size of 0 x 0 pixels.", ""},
      {"negative.png", pngHeaderOnly(0xffffffffu, 5), false,
       "It is a damaged PNG picture: it claims a size of 4294967295 x 5 pixels.", ""},
      // Pictures as PNG allows them, but no page can hold.
      {"wide.png", pngHeaderOnly(1000001, 1), false, noPicture, ""},
      {"tall.png", pngHeaderOnly(1, 1000001), false, noPicture, ""},
      {"widest.png", pngHeaderOnly(INT32_MAX, INT32_MAX), false, noPicture, ""},
      {"private.gif", picture(120, 80), true, "It cannot be read (Permission denied).", ""},
      // Thin but within bounds: still a picture.
      {"thin.png", pngHeaderOnly(400000, 1), false, "", "thin.png 400000x1"},
      {"widest a page holds.png", pngHeaderOnly(1000000, 1), false, "", "widest a page holds.png 1000000x1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app(false);
    MainWindow& main = bodyOfShopPage(app);
    const fs::path file = app.temp.write("site/" + c.name, c.bytes);
    const std::string body = main.Body.Text();
    std::string said, shown;
    {
      std::optional<NoReadPermission> locked;
      if (c.locked) locked.emplace(file);
      insert(app, file, [&] {
        if (c.why.empty())
          app.user.willAnswer<ImageDialog>([&](ImageDialog& d) {
            shown = d.imageID.Text() + " " + d.widthCoord.Text() + "x" + d.heightCoord.Text();
            d.cancelButton.userPush();
          });
        else
          willAcknowledgeNotice(app, &said);
      });
    }
    EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
    EXPECT_EQ(said, c.why.empty() ? "" : "“" + c.name + "” cannot be inserted. " + c.why);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(main.Body.Text(), body);
    EXPECT_FALSE(main.libraryHasChanged);
  }
}

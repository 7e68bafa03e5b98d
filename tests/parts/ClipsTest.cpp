// Clips: saved from text dropped on the list, listed, dragged into the editors, replaced, deleted;
// the names a clip cannot have; clip files in UTF-8 whatever the page encodings; the drops that save
// nothing.
#include <gtest/gtest.h>

#include "parts/DrawerFixtures.h"
#include "support/ReadLimit.h"
#include "support/SlowDisk.h"

using namespace tessary;
using namespace testsupport;

namespace {

// The open page's drawer on its clips, with the head editor as the last control the person used.
PartsDrawer& clipsOfShopPage(TestApp& app) {
  MainWindow& main = openShopPage(app);
  main.Head.userFocus();
  PartsDrawer& drawer = PartsDrawer::get();
  relistClips(drawer);
  return drawer;
}

}  // namespace

TEST(Clips, ADroppedTextIsSavedListedDraggedIntoEitherEditorReplacedAndDeleted) {
  TestApp app(false);
  PartsDrawer& drawer = clipsOfShopPage(app);
  MainWindow& main = MainWindow::get();
  writeClip(app, "a-first", "x");

  willNameClip(app, "bold");
  drawer.Clips.userDrop(textDrag("<b></b>"));
  EXPECT_EQ(readFile(clipsFolder(app) / "bold"), "<b></b>");  // no line end added
  EXPECT_EQ(columnOf(drawer.Clips), (Names{"a-first", "bold"}));
  EXPECT_EQ(drawer.Clips.ListIndex(), -1);
  EXPECT_EQ(app.application().clipText, "<b></b>");

  // Into the head editor, then the body editor, each at the drop.
  const std::optional<std::string> intoHead = dragOut(drawer.Clips, 1);
  ASSERT_TRUE(intoHead);
  main.Head.userDropText(*intoHead, 6);
  EXPECT_EQ(main.Head.Text(), "<html><b></b><head><title>Shop</title></head>");
  main.BodyButton.userClick();
  const std::optional<std::string> intoBody = dragOut(drawer.Clips, 1);
  ASSERT_TRUE(intoBody);
  main.Body.userDropText(*intoBody, 0);
  EXPECT_EQ(main.Body.Text(), "<b></b><body>\r<p>Hi</p>\r</body></html>");
  EXPECT_TRUE(main.DataHasChanged);

  // The same name again replaces the clip without a question; the list names it once.
  willNameClip(app, "bold");
  drawer.Clips.userDrop(textDrag("<strong></strong>"));
  EXPECT_EQ(readFile(clipsFolder(app) / "bold"), "<strong></strong>");
  EXPECT_EQ(filesIn(clipsFolder(app)), (Names{"a-first", "bold"}));  // no temporary file left
  EXPECT_EQ(columnOf(drawer.Clips), (Names{"a-first", "bold"}));
  EXPECT_EQ(dragOut(drawer.Clips, 1), "<strong></strong>");  // read anew at every drag

  // "X" deletes at once, without a question.
  drawer.Clips.userSelectRow(1);
  drawer.PushButton1.userPush();
  EXPECT_EQ(filesIn(clipsFolder(app)), Names{"a-first"});
  EXPECT_EQ(columnOf(drawer.Clips), Names{"a-first"});
  EXPECT_FALSE(drawer.PushButton1.Enabled());
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Clips, ANameThatWouldNotBeAPlainListedFileIsRefusedAndAskedAgain) {
  TestApp app(false);
  PartsDrawer& drawer = clipsOfShopPage(app);
  const std::filesystem::path outside = clipsFolder(app).parent_path();
  const auto beforeOutside = filesIn(outside);
  // Names the list could not show on one row, or as text, are refused like names that are no file.
  for (const std::string name : {".", "..", ".hidden", "a/b", "../escaped", "/tmp/abs", "a\tb", "a\rb", "a\nb",
                                 "caf\xE9"}) {
    SCOPED_TRACE(name);
    std::string said, presetOnReturn;
    willNameClip(app, name);
    willAcknowledgeNotice(app, &said);
    // Asked again, with the refused name to mend; cancelled this time.
    app.user.willAnswer<AskDialog>([&](AskDialog& d) {
      presetOnReturn = d.EditField1.Text();
      d.CancelButton.userPush();
    });
    drawer.Clips.userDrop(textDrag("<hr>"));
    EXPECT_NE(said.find("cannot be a clip's name."), std::string::npos) << said;
    EXPECT_EQ(presetOnReturn, name);
    EXPECT_TRUE(app.user.scriptDone());
  }
  EXPECT_EQ(filesIn(clipsFolder(app)), Names{});
  EXPECT_EQ(filesIn(outside), beforeOutside);

  // A refused name mended at the second prompt is saved.
  willNameClip(app, "a/b");
  willAcknowledgeNotice(app, nullptr);
  app.user.willAnswer<AskDialog>([](AskDialog& d) {
    d.EditField1.userType("a-b");
    d.OKButton.userPush();
  });
  drawer.Clips.userDrop(textDrag("<hr>"));
  EXPECT_EQ(filesIn(clipsFolder(app)), Names{"a-b"});

  // No name, or Cancel: nothing written, nothing asked further.
  willNameClip(app, "");
  drawer.Clips.userDrop(textDrag("<br>"));
  willCancelPrompt(app);
  drawer.Clips.userDrop(textDrag("<br>"));
  EXPECT_EQ(filesIn(clipsFolder(app)), Names{"a-b"});
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Clips, SavingAClipWhoseNameIsALinkReplacesTheLinkAndLeavesItsFileAlone) {
  TestApp app(false);
  PartsDrawer& drawer = clipsOfShopPage(app);
  const std::filesystem::path mine = app.temp.write("notes/todo.txt", "the person's own file");
  std::filesystem::create_directories(clipsFolder(app));
  std::filesystem::create_symlink(mine, clipsFolder(app) / "footer");
  willNameClip(app, "footer");
  drawer.Clips.userDrop(textDrag("<hr>"));
  EXPECT_EQ(readFile(mine), "the person's own file");
  EXPECT_FALSE(std::filesystem::is_symlink(clipsFolder(app) / "footer"));
  EXPECT_EQ(readFile(clipsFolder(app) / "footer"), "<hr>");
  EXPECT_EQ(filesIn(clipsFolder(app)), Names{"footer"});
  EXPECT_EQ(columnOf(drawer.Clips), Names{"footer"});
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Clips, ClipFilesAreUtf8WhateverTheEncodingsAndComeBackByteForByte) {
  TestApp app(false);
  const Site site = startWithSite(app);
  // Both page encodings Mac OS Roman: clips do not follow them.
  asEvent(app, [] {
    MainWindow::get().openTextEncoding = &fw::Encodings::MacRoman();
    MainWindow::get().saveTextEncoding = &fw::Encodings::MacRoman();
  });
  app.user.openDocument(site.about);
  MainWindow& main = MainWindow::get();
  main.BodyButton.userClick();
  main.Body.userFocus();
  PartsDrawer& drawer = PartsDrawer::get();

  const std::string text = "<p>Grüße → 日本</p>\r<p>€ “quoted”</p>\r";
  willNameClip(app, "Größe");
  drawer.Clips.userDrop(textDrag(text));
  EXPECT_EQ(readFile(clipsFolder(app) / "Größe"), text);
  ASSERT_EQ(columnOf(drawer.Clips), Names{"Größe"});
  EXPECT_EQ(dragOut(drawer.Clips, 0), text);

  // A clip that is not UTF-8 (kept by an older version) is read in the open encoding.
  writeClip(app, "old", "caf\x8e\rna\x96ve");  // Mac OS Roman é and ñ
  relistClips(drawer);
  ASSERT_EQ(columnOf(drawer.Clips), (Names{"Größe", "old"}));
  EXPECT_EQ(dragOut(drawer.Clips, 1), "café\rnañve");
}

TEST(Clips, ClipsAreStillThereAfterTheProgramStartsAgain) {
  TestApp app(false);
  PartsDrawer* drawer = &clipsOfShopPage(app);
  willNameClip(app, "footer");
  drawer->Clips.userDrop(textDrag("<p>© Ann</p>\r"));
  app.restart();
  drawer = &PartsDrawer::get();
  EXPECT_EQ(columnOf(drawer->Clips), Names{"footer"});
  app.user.openDocument(app.temp.path() / "site/about.html");
  EXPECT_EQ(dragOut(drawer->Clips, 0), "<p>© Ann</p>\r");
}

TEST(Clips, DropsThatSaveNothing) {
  TestApp app(false);
  PartsDrawer& drawer = clipsOfShopPage(app);
  MainWindow& main = MainWindow::get();
  writeClip(app, "list", "<ul>\r<li></li>\r</ul>");
  relistClips(drawer);

  // The clip dragged out and back, also as the desktop carries it between windows (LF line ends).
  ASSERT_TRUE(dragOut(drawer.Clips, 0));
  drawer.Clips.userDrop(textDrag("<ul>\r<li></li>\r</ul>"));
  drawer.Clips.userDrop(textDrag("<ul>\n<li></li>\n</ul>"));
  drawer.Clips.userDrop(textDrag("<ul>\r\n<li></li>\r\n</ul>"));
  // A file carries no text; the list takes none.
  fw::DragItem file;
  file.Files.push_back(fw::GetFolderItem((app.temp.path() / "site/index.html").string()));
  drawer.Clips.userDrop(file);
  EXPECT_EQ(filesIn(clipsFolder(app)), Names{"list"});

  // With a library list as the last control used, a drop is ignored and clipText keeps its value.
  const std::string kept = app.application().clipText;
  main.Library.userFocus();
  drawer.Clips.userDrop(textDrag("<em></em>"));
  EXPECT_EQ(app.application().clipText, kept);

  // Saving does not change the dragged clip: the same text dropped twice asks twice.
  main.Head.userFocus();
  willNameClip(app, "em1");
  drawer.Clips.userDrop(textDrag("<em></em>"));
  willNameClip(app, "em2");
  drawer.Clips.userDrop(textDrag("<em></em>"));
  EXPECT_EQ(filesIn(clipsFolder(app)), (Names{"em1", "em2", "list"}));
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Clips, DragsThatDoNotStart) {
  TestApp app(false);
  PartsDrawer& drawer = clipsOfShopPage(app);
  MainWindow& main = MainWindow::get();
  writeClip(app, "sig", "-- Ann");
  std::filesystem::create_directories(clipsFolder(app) / "folder");
  relistClips(drawer);
  ASSERT_EQ(columnOf(drawer.Clips), (Names{"folder", "sig"}));
  // A folder row holds no text to drag, and is no error either.
  EXPECT_EQ(dragOut(drawer.Clips, 0), std::nullopt);
  EXPECT_TRUE(app.user.messages.empty());
  // With the library lists shown there is no editor to drop into.
  asEvent(app, [&] {
    main.DataHasChanged = false;
    main.displayLibraryList();
  });
  EXPECT_EQ(dragOut(drawer.Clips, 1), std::nullopt);
  EXPECT_EQ(drawer.theclip, "");
}

TEST(Clips, AClipLargerThanAFileMayBeReadDoesNotDragAndIsToldOnceThePressIsOver) {
  const ReadLimit limit(1024);
  TestApp app(false);
  PartsDrawer& drawer = clipsOfShopPage(app);
  writeClip(app, "huge", std::string(1025, 'x'));
  relistClips(drawer);
  EXPECT_EQ(dragOut(drawer.Clips, 0), std::nullopt);
  EXPECT_EQ(drawer.theclip, "");
  std::string said;
  willAcknowledgeNotice(app, &said);
  app.user.processEvents();
  EXPECT_EQ(said, "“huge” cannot be dragged. It is larger than 1 KB: text files of up to 1 KB are read.");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Clips, AClipBeingReadThatThePersonStopsIsNotDraggedAndNothingIsTold) {
  TestApp app(false);
  PartsDrawer& drawer = clipsOfShopPage(app);
  writeClip(app, "sig", "-- Ann");
  relistClips(drawer);
  app.user.pressDuringYield = [](fw::PushButton&) { return true; };  // Escape
  {
    const SlowDisk disk;
    EXPECT_EQ(dragOut(drawer.Clips, 0), std::nullopt);
  }
  app.user.pressDuringYield = nullptr;
  EXPECT_EQ(drawer.theclip, "");
  app.user.processEvents();
  EXPECT_TRUE(app.user.messages.empty());
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Clips, AClipsFolderThatCannotBeMadeIsToldAndNothingIsWritten) {
  TestApp app(false);
  PartsDrawer& drawer = clipsOfShopPage(app);
  writeClip(app, "sig", "-- Ann");
  relistClips(drawer);
  // Something else takes the folder's name.
  std::filesystem::remove_all(clipsFolder(app));
  std::ofstream(clipsFolder(app)) << "not a folder";
  relistClips(drawer);
  EXPECT_EQ(columnOf(drawer.Clips), Names{"sig"});  // the list as it was

  std::string said;
  willNameClip(app, "footer");
  willAcknowledgeNotice(app, &said);
  drawer.Clips.userDrop(textDrag("<p>© Ann</p>"));
  EXPECT_EQ(said.rfind("The clip “footer” was not saved. ", 0), 0u) << said;
  EXPECT_NE(said.find("could not be made"), std::string::npos) << said;
  EXPECT_EQ(readFile(clipsFolder(app)), "not a folder");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(Clips, DeletingAFolderRowIsRefusedAndTheRowStays) {
  TestApp app(false);
  PartsDrawer& drawer = clipsOfShopPage(app);
  std::filesystem::create_directories(clipsFolder(app) / "drafts");
  writeClip(app, "gone", "x");
  relistClips(drawer);
  ASSERT_EQ(columnOf(drawer.Clips), (Names{"drafts", "gone"}));

  std::string said;
  willAcknowledgeNotice(app, &said);
  drawer.Clips.userSelectRow(0);
  drawer.PushButton1.userPush();
  EXPECT_EQ(said.rfind("“drafts” was not deleted. ", 0), 0u) << said;
  EXPECT_TRUE(std::filesystem::is_directory(clipsFolder(app) / "drafts"));
  EXPECT_EQ(columnOf(drawer.Clips), (Names{"drafts", "gone"}));

  // A clip already taken away by other means just leaves the list.
  std::filesystem::remove(clipsFolder(app) / "gone");
  drawer.Clips.userSelectRow(1);
  drawer.PushButton1.userPush();
  EXPECT_EQ(columnOf(drawer.Clips), Names{"drafts"});
  EXPECT_TRUE(app.user.scriptDone());
}

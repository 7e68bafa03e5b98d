// The image viewer: its size and texts, one viewer per opening, its menu commands, and images that
// cannot be shown.
#include <gtest/gtest.h>

#include "page/ImageView.h"
#include "page/PageFixtures.h"
#include "support/HostileFiles.h"
#include "support/HostilePictures.h"

#include <optional>

using namespace tessary;
using namespace testsupport;

namespace {

std::vector<ImageView*> viewers() {
  std::vector<ImageView*> found;
  for (fw::Window* w : App().windows())
    if (auto* v = dynamic_cast<ImageView*>(w)) found.push_back(v);
  return found;
}

}  // namespace

TEST(ImageView, ShowsThePictureWithItsFolderAndSize) {
  TestApp app;
  const auto photo = app.temp.write("Photos/beach.png", picture(200, 100));
  app.user.openDocument(photo);
  ASSERT_EQ(viewers().size(), 1u);
  const ImageView& v = *viewers().front();
  EXPECT_TRUE(v.Visible());
  EXPECT_EQ(v.Width(), 248);
  EXPECT_EQ(v.Height(), 188);
  EXPECT_EQ(v.Title(), "beach.png");
  EXPECT_EQ(v.StaticText1.Text(), "Where: Photos:");
  EXPECT_EQ(v.StaticText2.Text(), "200 x 100");
  ASSERT_TRUE(v.Image.Backdrop);
  EXPECT_EQ(v.Image.Backdrop->Width(), 200);
  EXPECT_EQ(v.Image.Left(), 20);
  EXPECT_EQ(v.Image.Top(), 63);
  EXPECT_EQ(v.StaticText1.TextFont(), "SmallSystem");
  // The main window's page is not touched.
  EXPECT_FALSE(MainWindow::get().Head.Visible());
  EXPECT_EQ(MainWindow::get().Filename.Text(), "Select a project or a file.");
}

// Regression: a photo taken upright, stored on its side with EXIF orientation 6, was shown on its side.
TEST(ImageView, APhotoIsShownTurnedAsItsOrientationSays) {
  TestApp app;
  app.user.openDocument(app.temp.write("Photos/upright.jpg", turnedJpeg(200, 100, 6)));
  ASSERT_EQ(viewers().size(), 1u);
  const ImageView& v = *viewers().front();
  EXPECT_EQ(v.StaticText2.Text(), "100 x 200");
  EXPECT_EQ(v.Width(), 148);
  EXPECT_EQ(v.Height(), 288);
  ASSERT_TRUE(v.Image.Backdrop);
  const fw::Picture& shown = *v.Image.Backdrop;
  ASSERT_EQ(shown.Width(), 100);
  // Turned a quarter clockwise: the stored top left (red) is at the top right.
  EXPECT_EQ(cornerColours(shown.rgba().data(), shown.Width(), shown.Height()), "brwg");
}

TEST(ImageView, SizesAtTheEdges) {
  struct Case {
    int width, height;
    int windowWidth, windowHeight, canvasWidth, canvasHeight;
  };
  // A dot still gets the smallest window; a picture wider than the design's canvas is shown whole.
  const Case cases[] = {{1, 1, 64, 89, 1024, 717}, {1500, 20, 1548, 108, 1500, 717}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TestApp app;
    app.user.openDocument(app.temp.write("p.gif", picture(c.width, c.height)));
    ASSERT_EQ(viewers().size(), 1u);
    const ImageView& v = *viewers().front();
    EXPECT_EQ(v.Width(), c.windowWidth);
    EXPECT_EQ(v.Height(), c.windowHeight);
    EXPECT_EQ(v.Image.Width(), c.canvasWidth);
    EXPECT_EQ(v.Image.Height(), c.canvasHeight);
  }
}

TEST(ImageView, EachOpeningIsAViewerOfItsOwnWithItsOwnMenuCommands) {
  TestApp app;
  const auto photo = app.temp.write("Photos/beach.jpg", picture(3, 2));
  app.user.openDocument(photo);
  app.user.openDocument(photo);
  ASSERT_EQ(viewers().size(), 2u);
  ImageView* front = viewers().front();
  ASSERT_EQ(App().frontWindow(), front);

  EXPECT_FALSE(app.user.isEnabled("WindowParts"));
  EXPECT_TRUE(app.user.isEnabled("FileClose"));
  app.user.chooseMenuItem("FileClose");
  ASSERT_EQ(viewers().size(), 1u);
  EXPECT_NE(viewers().front(), front);
  EXPECT_TRUE(MainWindow::get().Visible());  // File > Close took the viewer, not the main window

  App().bringToFront(*viewers().front());
  app.user.chooseMenuItem("WindowTessary");
  EXPECT_EQ(App().frontWindow(), &MainWindow::get());
  EXPECT_EQ(viewers().size(), 1u);
}

TEST(ImageView, AnImageThatCannotBeShownIsToldAboutAndGetsNoViewer) {
  TestApp app;
  const auto broken = app.temp.write("Photos/broken.png", "no picture at all");
  std::string said;
  willAcknowledgeNotice(app, &said);
  app.user.openDocument(broken);
  EXPECT_TRUE(app.user.scriptDone());
  EXPECT_NE(said.find("“broken.png” cannot be shown."), std::string::npos) << said;
  EXPECT_TRUE(viewers().empty());
  EXPECT_FALSE(App().passDisplay);
}

TEST(ImageView, HostilePicturesAreToldWhatIsWrongAndNeverDecodedWhole) {
  struct Case {
    std::string name, bytes;
    bool locked;
    std::string said;
  } cases[] = {
      // A few hundred kilobytes that would decode to a gigabyte: its size from its header, in the notice.
      {"bomb.png", pngBomb(16000, 16000), false,
       "“bomb.png” cannot be shown. It is 16000 x 16000 pixels: Tessary shows pictures of up to 64 megapixels."},
      {"huffman-table.jpg", readFile(kHostileFiles / "huffman-table.jpg"), false,
       "“huffman-table.jpg” cannot be shown. It is a damaged JPEG picture: it ends before it gives its size."},
      {"private.png", picture(20, 10), true, "“private.png” cannot be shown. It cannot be read (Permission denied)."},
      // Within the viewer's pixels, but decoding it would take more memory than the decoder may have.
      {"cmyk.jpg", progressiveJpegClaiming(8192, 8192, 4), false,
       "“cmyk.jpg” cannot be shown. It is too large a picture for Tessary to decode: 8192 x 8192 pixels."},
      // A picture, of a kind Tessary does not decode, under a name it does.
      {"bitmap.png", bmp(), false, "“bitmap.png” cannot be shown. It is no JPEG, GIF or PNG picture that Tessary can read."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app;
    const auto file = app.temp.write("Photos/" + c.name, c.bytes);
    std::string said;
    willAcknowledgeNotice(app, &said);
    {
      std::optional<NoReadPermission> locked;
      if (c.locked) locked.emplace(file);
      app.user.openDocument(file);
    }
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_EQ(said, c.said);
    EXPECT_TRUE(viewers().empty());
  }
}

// Regression: at 8 bytes a pixel it passed Qt's allocation limit, and was called no picture.
TEST(ImageView, APictureOf16BitsAChannelIsShown) {
  TestApp app;
  app.user.openDocument(app.temp.write("Photos/deep.png", deepPng(6000, 6000)));
  ASSERT_EQ(viewers().size(), 1u);
  EXPECT_EQ(viewers().front()->StaticText2.Text(), "6000 x 6000");
}

TEST(ImageView, APictureIsDecodedApartWhileTheWindowGoesOnAndThePersonMayStopIt) {
  TestApp app;
  const auto photo = app.temp.write("Photos/wide.png", pngBomb(4000, 3000));
  app.user.openDocument(photo);
  ASSERT_EQ(viewers().size(), 1u);
  EXPECT_EQ(viewers().front()->StaticText2.Text(), "4000 x 3000");
  EXPECT_GT(app.user.yields, 0);  // the window was painted while the decoder worked

  app.user.pressDuringYield = [](fw::PushButton&) { return true; };
  app.user.openDocument(photo);
  app.user.pressDuringYield = nullptr;
  EXPECT_EQ(viewers().size(), 1u);
  EXPECT_TRUE(app.user.scriptDone());
}

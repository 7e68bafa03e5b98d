// The image sheet: what it shows for the drawer's picture, the markup OK builds from its options, the
// link and script boxes, the rescale of one size from the other, and a path that names no file.
#include <gtest/gtest.h>

#include "markup/ImageDialog.h"
#include "markup/MarkupFixtures.h"
#include "page/ImageView.h"
#include "support/HostilePictures.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Shows the sheet for the picture at `path`, lets `use` work it, and gives imageString after OK, or
// the result word in brackets.
std::string markupFor(TestApp& app, const std::string& path, const std::function<void(ImageDialog&)>& use) {
  std::string result;
  asEvent(app, [&] {
    PartsDrawer::get().theclip = path;
    ImageDialog& sheet = ImageDialog::get();
    app.user.willAnswer<ImageDialog>(use);
    sheet.ShowModal();
    result = sheet.ButtonPressed == "OK" ? sheet.imageString : "(" + sheet.ButtonPressed + ")";
    sheet.Close();
  });
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
  return result;
}

struct ImageSheet : ::testing::Test {
  TestApp app;
  std::string pic = app.temp.write("site/pic.gif", picture(120, 80)).string();
};

const std::string kPlain = "<img src=\"pic.gif\" width=120 height=80 border=0 align=left";

}  // namespace

TEST_F(ImageSheet, OKBuildsTheImageWithItsLinkAndScript) {
  struct Case {
    std::function<void(ImageDialog&)> set;
    std::string markup;
  };
  const Case cases[] = {
      {[](ImageDialog&) {}, kPlain + ">"},
      {[](ImageDialog& d) {
         d.isLink.userClick();
         d.theAction.userType("next.html");
       },
       "<a href=\"next.html\">" + kPlain + "></a>"},
      {[](ImageDialog& d) {
         d.hasScript.userClick();
         d.PopupMenu2.userSelect(3);
         d.theScript.userType("swap()");
       },
       kPlain + " onMouseOver=\"swap()\">"},
      {[](ImageDialog& d) {
         d.hasScript.userClick();
         d.theScript.userType("go()");
         d.isLink.userClick();
         d.PopupMenu1.userSelect(1);
         EXPECT_EQ(d.theAction.Text(), "javascript:");
         d.theAction.userType("javascript:run()");
       },
       "<a href=\"javascript:run()\">" + kPlain + " onClick=\"go()\"></a>"},
      // Cleared boxes keep their texts but write nothing; the border box writes nothing either way.
      {[](ImageDialog& d) {
         d.isLink.userClick();
         d.theAction.userType("gone.html");
         d.isLink.userClick();
         EXPECT_FALSE(d.theAction.Enabled() || d.PopupMenu1.Enabled());
         EXPECT_EQ(d.theAction.Text(), "gone.html");
         d.border.userClick();
         d.bdrSize.userType("");
         d.alignSet.userSelect(2);
         d.imageID.userType("images/p \"1\".gif");
       },
       "<img src=\"images/p \"1\".gif\" width=120 height=80 border= align=right>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(markupFor(app, pic, [&](ImageDialog& d) {
                EXPECT_EQ(d.Title(), "Define Image");
                EXPECT_EQ(d.imageID.Text(), "pic.gif");
                EXPECT_EQ(d.widthCoord.Text() + "x" + d.heightCoord.Text(), "120x80");
                EXPECT_FALSE(d.theAction.Enabled() || d.PopupMenu1.Enabled() || d.theScript.Enabled());
                c.set(d);
                d.okButton.userPush();
              }),
              c.markup);
  }
  EXPECT_EQ(markupFor(app, pic, [](ImageDialog& d) { d.cancelButton.userPush(); }), "(Cancel)");
}

TEST_F(ImageSheet, TheLinkKindResetsTheTarget) {
  markupFor(app, pic, [](ImageDialog& d) {
    d.isLink.userClick();
    d.theAction.userType("typed");
    d.PopupMenu1.userSelect(1);
    EXPECT_EQ(d.theAction.Text(), "javascript:");
    d.theAction.userType("typed");
    d.PopupMenu1.userSelect(0);
    EXPECT_EQ(d.theAction.Text(), "http://");
    // The pop-up is passed by when tabbing, so its focus never wipes a typed link.
    EXPECT_FALSE(d.PopupMenu1.AcceptFocus);
    d.PopupMenu2.userSelect(5);
    EXPECT_EQ(d.theAction.Text(), "http://");
    d.cancelButton.userPush();
  });
}

TEST_F(ImageSheet, LeavingASizeRescalesTheOtherInWholePixels) {
  struct Case {
    std::string width;   // typed into the width field, which is then left
    std::string height;  // what the height field then shows
  };
  const Case cases[] = {
      {"60", "40"}, {"120", "80"},  {"90", "60"},  {"1", "1"},        {"7", "5"},
      {"0", "80"},  {"", "80"},     {"wide", "80"}, {"-60", "80"},    {"1e308", "80"},
      {"6000", "4000"}, {"99999999999", "80"}, {" 60 ", "40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + c.width);
    markupFor(app, pic, [&](ImageDialog& d) {
      d.widthCoord.userFocus();
      d.widthCoord.userType(c.width);
      d.heightCoord.userFocus();
      EXPECT_EQ(d.heightCoord.Text(), c.height);
      d.cancelButton.userPush();
    });
  }
  // Back the other way, from the height the rescale left; OK while in a size field rescales first.
  EXPECT_EQ(markupFor(app, pic,
                      [](ImageDialog& d) {
                        d.heightCoord.userFocus();
                        d.heightCoord.userType("40");
                        d.widthCoord.userFocus();
                        EXPECT_EQ(d.widthCoord.Text(), "60");
                        d.widthCoord.userType("30");
                        d.okButton.userPush();
                      }),
            "<img src=\"pic.gif\" width=30 height=20 border=0 align=left>");
  // A field that held nothing to scale by when it took the focus leaves the other alone.
  markupFor(app, pic, [](ImageDialog& d) {
    d.widthCoord.userType("0");
    d.widthCoord.userFocus();
    d.widthCoord.userType("50");
    d.bdrSize.userFocus();
    EXPECT_EQ(d.heightCoord.Text(), "80");
    d.cancelButton.userPush();
  });
}

TEST_F(ImageSheet, APathThatNamesNoFileGivesTheDesignSizesAndViewImageDoesNothing) {
  EXPECT_EQ(markupFor(app, (app.temp.path() / "site" / "gone.gif").string(),
                      [](ImageDialog& d) {
                        EXPECT_TRUE(d.theImage.isNil());
                        d.PushButton1.userPush();
                        d.okButton.userPush();
                      }),
            "<img src=\"\" width=60 height=60 border=0 align=left>");
  EXPECT_FALSE(fw::liveWindow<ImageView>());

  // With the picture, View Image opens a viewer and leaves the sheet as it was.
  markupFor(app, pic, [](ImageDialog& d) {
    d.widthCoord.userType("99");
    d.PushButton1.userPush();
    EXPECT_TRUE(fw::liveWindow<ImageView>());
    EXPECT_TRUE(d.Visible());
    EXPECT_EQ(d.widthCoord.Text(), "99");
    d.cancelButton.userPush();
  });

  // A file that is no picture: named, the sizes left, and marked so that the opener can say so.
  const std::string broken = app.temp.write("site/broken.png", "no picture").string();
  asEvent(app, [&] {
    PartsDrawer::get().theclip = broken;
    ImageDialog& d = ImageDialog::get();
    EXPECT_TRUE(d.unreadable);
    EXPECT_EQ(d.imageID.Text(), "broken.png");
    EXPECT_EQ(d.widthCoord.Text(), "60");
    d.Close();
  });
}

// Regression: a photo stored 200 x 100 with EXIF orientation 6 was proposed at 200 x 100, and the
// browser, which shows it upright at 100 x 200, squeezed it.
TEST_F(ImageSheet, APhotoIsProposedAtItsSizeAsShown) {
  const std::string upright = app.temp.write("site/upright.jpg", turnedJpeg(200, 100, 6)).string();
  EXPECT_EQ(markupFor(app, upright, [](ImageDialog& d) { d.okButton.userPush(); }),
            "<img src=\"upright.jpg\" width=100 height=200 border=0 align=left>");
}

TEST_F(ImageSheet, APictureFullOfPackedTextShowsItsSizeAtOnce) {
  // 200 texts of 8 MB each before a single pixel: 1.6 GB to a reader that unpacks them to find the size.
  const std::string notes = app.temp.write("site/notes.png", pngOfTexts(200, 7900000)).string();
  const long before = peakKilobytes();
  asEvent(app, [&] {
    PartsDrawer::get().theclip = notes;
    ImageDialog& d = ImageDialog::get();
    EXPECT_FALSE(d.unreadable) << d.refusal;
    EXPECT_EQ(d.widthCoord.Text() + "x" + d.heightCoord.Text(), "1x1");
    d.Close();
  });
  EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "kilobytes more at the peak";
}

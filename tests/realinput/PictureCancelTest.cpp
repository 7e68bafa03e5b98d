// A picture whose decoding never ends, opened in the viewer and from the image sheet's View Image:
// the person's own Escape and click on the notice's Cancel end the wait at once, the window going
// all along, whether its helper dies at once or is caught in a read.
#include <QApplication>
#include <QPlainTextEdit>

#include <filesystem>

#include "app/WaitMessage.h"
#include "desktop/FileDialog.h"
#include "mainwindow/MainWindow.h"
#include "markup/ImageDialog.h"
#include "page/ImageView.h"
#include "platform/PictureDecoding.h"
#include "realinput/RealInput.h"
#include "support/HostilePictures.h"
#include "support/StallingFolder.h"
#include "support/TempFolder.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

const char* const kPage = "<html><head><title>Photo</title></head>\n<body>\n\n</body></html>\n";

bool fileDialogOpen() {
  auto* dialog = qobject_cast<desktop::FileDialog*>(QApplication::activeModalWidget());
  return dialog && dialog->isVisible();
}

// Chooses a menu item of the main window as a person does, then the file in the dialog it opens.
void chooseFile(Person& person, const QString& menu, const QString& item, const fs::path& file) {
  person.click(person.gui([&] { return menuPoint(menu); }));
  ASSERT_TRUE(person.waitUntil([&] { return !menuPoint(item).isNull(); }));
  person.click(person.gui([&] { return menuPoint(item); }));
  ASSERT_TRUE(person.waitUntil(fileDialogOpen)) << "no file dialog";
  person.type(file.string());
  person.key("Return");
}

// Once the notice is up, the person presses Escape, clicks its Cancel or its close box; the wait ends
// at once, and the program's loop ran all the while. Stopped by the person: no viewer and nothing to tell.
void stopTheWait(Person& person, Stop how) {
  stopTheReading(person, how);
  EXPECT_EQ(person.gui([] { return liveWindow<tessary::ImageView>(); }), nullptr);
}

}  // namespace

// Regression: the viewer joined its decoding thread when the wait ended; a small file read whole
// already kept the window frozen 13 s after Escape. The notice's close box did nothing.
TEST_F(RealInput, EscapeACancelClickOrTheCloseBoxStopsAPictureBeingDecodedForTheViewer) {
  fw::setPictureProgram(testsupport::helperThatNeverAnswers(temp));
  const fs::path picture = temp.write("photos/beach.png", testsupport::pngBomb(40, 30));
  // Named three times on the command line: opened one after the other, as the program starts.
  runProgram({picture, picture, picture}, [&](Person& person) {
    for (const Stop how : {Stop::Escape, Stop::Cancel, Stop::CloseBox}) {
      SCOPED_TRACE(named(how));
      stopTheWait(person, how);
      EXPECT_TRUE(person.gui([] { return QApplication::activeModalWidget() == nullptr; }));
    }
  });
}

TEST_F(RealInput, EscapeACancelClickOrTheCloseBoxStopsAPictureBeingDecodedForTheImageSheetsViewImage) {
  fw::setPictureProgram(testsupport::helperThatNeverAnswers(temp));
  const fs::path page = temp.write("site/photo.html", kPage);
  const fs::path picture = temp.write("site/beach.png", testsupport::pngBomb(40, 30));
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "photo.html", "Photo"));
    ASSERT_TRUE(showEditor(person, "Body"));
    person.click(person.gui([] { return textPoint(editor("Body"), 0); }));
    const QString body = person.gui([] { return editor("Body")->toPlainText(); });
    chooseFile(person, QStringLiteral("Content"), QStringLiteral("Image..."), picture);
    auto sheet = [] { return liveWindow<tessary::ImageDialog>(); };
    ASSERT_TRUE(person.waitUntil([&] { return sheet() && sheet()->Visible() && QApplication::activeWindow() == frameOf(sheet()); }))
        << "no image sheet";
    auto at = [&](const char* name) { return person.gui([&] { return centreOf(control(*sheet(), name)); }); };
    for (const Stop how : {Stop::Escape, Stop::Cancel, Stop::CloseBox}) {
      SCOPED_TRACE(named(how));
      person.click(at("PushButton1"));  // View Image
      stopTheWait(person, how);
      // The sheet is still up, as it was, for the person to go on with.
      EXPECT_TRUE(person.gui([&] { return sheet() && sheet()->Visible(); }));
    }
    person.click(at("cancelButton"));
    EXPECT_TRUE(person.waitUntil([&] { return !sheet() || !sheet()->Visible(); }));
    EXPECT_TRUE(person.gui([&] { return editor("Body")->toPlainText() == body; })) << "something was inserted";
  });
}

// Regression: a stop killed the picture's helper and then waited for it to die on the window's
// thread. A helper caught in a read the system does not break off (a network or FUSE folder whose
// server went away after the picture's first 64 KB) dies only once that read ends: the window stood
// still, for good. It is killed and reaped apart now; the window answers at once.
TEST_F(RealInput, EscapeOnAPictureWhoseDecodeIsStuckInAReadLeavesTheWindowAnswering) {
  fw::setPictureProgram(TESSARY_PICTURE_PROGRAM);
  const std::string photo = testsupport::ordinaryPhoto("jpeg");
  ASSERT_GT(photo.size(), 65536u);
  testsupport::StallingFolder stalling(temp.path() / "stalling", "half.jpg", photo.size(),
                                       {photo.substr(0, 65536), /*unbreakable=*/true});
  const fs::path page = temp.write("site/photo.html", kPage);
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "photo.html", "Photo"));
    ASSERT_TRUE(showEditor(person, "Body"));
    person.click(person.gui([] { return textPoint(editor("Body"), 0); }));
    chooseFile(person, QStringLiteral("Content"), QStringLiteral("Image..."), temp.path() / "stalling" / "half.jpg");
    auto sheet = [] { return liveWindow<tessary::ImageDialog>(); };
    ASSERT_TRUE(person.waitUntil([&] { return sheet() && sheet()->Visible() && QApplication::activeWindow() == frameOf(sheet()); }))
        << "no image sheet";
    person.click(person.gui([&] { return centreOf(control(*sheet(), "PushButton1")); }));  // View Image
    ASSERT_TRUE(person.waitUntil([&] { return stalling.reading(); })) << "the helper did not reach the stall";
    EXPECT_LT(longestPauseStopping(person, Stop::Escape), 1000) << "the window stood still after Escape";
    EXPECT_TRUE(person.gui([&] { return sheet() && sheet()->Visible(); }));
  });
}

// A picture whose decoding never ends, opened in the viewer and from the image sheet's View Image:
// the person's own Escape and click on the notice's Cancel end the wait at once, the window going
// all along.
#include <QApplication>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTimer>

#include <atomic>
#include <filesystem>

#include "app/WaitMessage.h"
#include "mainwindow/MainWindow.h"
#include "markup/ImageDialog.h"
#include "page/ImageView.h"
#include "platform/PictureDecoding.h"
#include "realinput/RealInput.h"
#include "support/HostilePictures.h"
#include "support/TempFolder.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

const char* const kPage = "<html><head><title>Photo</title></head>\n<body>\n\n</body></html>\n";

bool fileDialogOpen() {
  auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
  return dialog && dialog->isVisible();
}

bool noticeShown() {
  tessary::WaitMessage* notice = liveWindow<tessary::WaitMessage>();
  return notice && notice->Visible();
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

// Once the notice is up, the person presses Escape or clicks its Cancel; the wait ends at once, and
// the program's loop ran all the while (its timers fired).
void stopTheWait(Person& person, bool escape) {
  std::atomic<int> ticks{0};
  QTimer* timer = person.gui([&] {
    auto* t = new QTimer(qApp);
    QObject::connect(t, &QTimer::timeout, [&ticks] { ++ticks; });
    t->start(20);
    return t;
  });
  const struct Stopped {
    Person& person;
    QTimer* timer;
    ~Stopped() {
      person.gui([this] { delete timer; });
    }
  } stopped{person, timer};
  ASSERT_TRUE(person.waitUntil(noticeShown)) << "the waiting notice did not show";
  const int before = ticks;
  EXPECT_TRUE(person.waitUntil([&] { return ticks > before + 2; })) << "the window stopped while the picture was read";
  if (escape) {
    person.key("Escape");
  } else {
    person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::WaitMessage>(), "CancelButton")); }));
  }
  EXPECT_TRUE(person.waitUntil([] { return !noticeShown(); })) << "the notice did not go";
  // Stopped by the person: no viewer and nothing to tell.
  EXPECT_EQ(person.gui([] { return liveWindow<tessary::ImageView>(); }), nullptr);
}

}  // namespace

// Regression: the viewer joined its decoding thread when the wait ended; a small file read whole
// already kept the window frozen 13 s after Escape.
TEST_F(RealInput, EscapeOrACancelClickStopsAPictureBeingDecodedForTheViewer) {
  fw::setPictureProgram(testsupport::helperThatNeverAnswers(temp));
  const fs::path picture = temp.write("photos/beach.png", testsupport::pngBomb(40, 30));
  // Named twice on the command line: opened one after the other, as the program starts.
  runProgram({picture, picture}, [&](Person& person) {
    for (const bool escape : {true, false}) {
      SCOPED_TRACE(escape ? "Escape" : "Cancel");
      stopTheWait(person, escape);
      EXPECT_TRUE(person.gui([] { return QApplication::activeModalWidget() == nullptr; }));
    }
  });
}

TEST_F(RealInput, EscapeOrACancelClickStopsAPictureBeingDecodedForTheImageSheetsViewImage) {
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
    ASSERT_TRUE(person.waitUntil([&] { return sheet() && sheet()->Visible(); })) << "no image sheet";
    auto at = [&](const char* name) { return person.gui([&] { return centreOf(control(*sheet(), name)); }); };
    for (const bool escape : {true, false}) {
      SCOPED_TRACE(escape ? "Escape" : "Cancel");
      person.click(at("PushButton1"));  // View Image
      stopTheWait(person, escape);
      // The sheet is still up, as it was, for the person to go on with.
      EXPECT_TRUE(person.gui([&] { return sheet() && sheet()->Visible(); }));
    }
    person.click(at("cancelButton"));
    EXPECT_TRUE(person.waitUntil([&] { return !sheet() || !sheet()->Visible(); }));
    EXPECT_TRUE(person.gui([&] { return editor("Body")->toPlainText() == body; })) << "something was inserted";
  });
}

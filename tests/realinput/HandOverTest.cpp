// Later starts of the real program hand their files to the copy that runs, while that copy asks a
// question: each start is answered at once, and its file waits until the question is over.
#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/AskDialog.h"
#include "mainwindow/MainWindow.h"
#include "page/ImageView.h"
#include "platform/PictureDecoding.h"
#include "realinput/RealInput.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The question about unsaved edits while it is up and has the keys; its text, else "".
std::string saveQuestion() {
  tessary::AskDialog* ask = liveWindow<tessary::AskDialog>();
  if (!ask || !ask->Visible() || ask->StaticText1.Text().rfind("Save changes", 0) != 0) return "";
  QWidget* dont = control(*ask, "DontSaveButton");
  return dont && dont->isVisible() && dont->window()->isActiveWindow() ? ask->StaticText1.Text() : "";
}

// The project prompt of a page being opened, while it is up; its text, else "".
std::string projectPrompt() {
  tessary::AskDialog* ask = prompt("Add \"");
  return ask ? ask->StaticText1.Text() : "";
}

// The X windows of the open picture viewers.
std::vector<WId> viewers() {
  std::vector<WId> ids;
  for (fw::Window* w : fw::Application::current()->windows())
    if (dynamic_cast<tessary::ImageView*>(w) && w->Visible())
      if (QWidget* frame = frameOf(w)) ids.push_back(frame->winId());
  return ids;
}

// The windows the window manager manages, bottom to top.
std::vector<WId> stacking(Person& person) {
  const std::string listed = runToEnd({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, {{"DISPLAY", person.display()}});
  std::vector<WId> ids;
  for (size_t at = listed.find("0x"); at != std::string::npos; at = listed.find("0x", at + 2))
    ids.push_back(std::stoul(listed.substr(at), nullptr, 16));
  return ids;
}

}  // namespace

// Regression: with a running copy handed two pictures, then a page, the page opened in the main
// window but the last viewer stayed active and on top: the hand-over brought the front window
// forward before the files were opened, and nothing brought forward the window of the last one.
TEST_F(RealInput, APageHandedOverAfterPicturesEndsInFrontOfTheirViewersAndActive) {
  const fs::path page = temp.write("site/p.html", "<html><head><title>p</title></head>\n<body>\n</body></html>\n");
  std::vector<std::string> pictures;
  for (const char* name : {"a.png", "b.png"}) {
    const fs::path picture = temp.path() / "site" / name;
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string()), "PNG"));
    pictures.push_back(picture.string());
  }
  fw::setPictureProgram(TESSARY_PICTURE_PROGRAM);
  oneCopy = true;
  runProgram({}, [&](Person& person) {
    ASSERT_TRUE(person.waitUntil([] {
      auto* main = liveWindow<tessary::MainWindow>();
      return main && QApplication::activeWindow() == frameOf(main);
    }));
    EXPECT_EQ(startTessary(pictures)->wait(), 0) << "the start with the pictures";
    ASSERT_TRUE(person.waitUntil([] { return viewers().size() == 2; }));
    EXPECT_EQ(startTessary({page.string()})->wait(), 0) << "the start with the page";
    ASSERT_TRUE(answerPrompt(person, "Add \"", "Site")) << "no project question";
    ASSERT_TRUE(person.waitUntil([] {
      return tessary::MainWindow::get().Filename.Text() == "p.html" && !liveWindow<tessary::AskDialog>();
    }));

    // As the window manager has it, once it has done what it was asked.
    const WId main = person.gui([] { return frameOf(liveWindow<tessary::MainWindow>())->winId(); });
    const std::vector<WId> others = person.gui(viewers);
    auto inFront = [&] {
      const std::vector<WId> order = stacking(person);
      const auto mainAt = std::find(order.begin(), order.end(), main);
      if (mainAt == order.end()) return false;
      for (WId viewer : others)
        if (std::find(mainAt, order.end(), viewer) != order.end()) return false;
      return true;
    };
    auto active = [&] { return std::stoul(person.xdotool({"getactivewindow"})) == main; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(inFront() && active()) && std::chrono::steady_clock::now() < deadline) {
      person.settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(inFront()) << "a viewer stands over the main window";
    EXPECT_TRUE(active()) << "the main window is not the active one";
  });
}

// Regression: a third start during the save question that a second start had brought was opened
// inside that question's loop, on the very sheet that was showing, so that one click of Don't Save
// answered both, and the page of the second start, opened last, replaced the third's.
TEST_F(RealInput, StartsDuringTheSaveQuestionOpenTheirPagesAfterItInTheOrderTheyCame) {
  const fs::path p03 = temp.write("site/p03.html", "<html><head><title>three</title></head>\n<body>\n</body></html>\n");
  const fs::path p06 = temp.write("site/p06.html", "<html><head><title>six</title></head>\n<body>\n</body></html>\n");
  const fs::path p07 = temp.write("site/p07.html", "<html><head><title>seven</title></head>\n<body>\n</body></html>\n");
  oneCopy = true;
  runProgram({p03}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "p03.html", "Site"));
    person.click(person.gui([] { return textPoint(editor("Head"), 0); }));
    person.type("edited ");
    ASSERT_TRUE(person.waitUntil([] { return tessary::MainWindow::get().DataHasChanged; }));

    const auto second = startTessary({p06.string()});
    EXPECT_EQ(second->wait(), 0) << "the second start";
    const std::string question = "Save changes before closing the document \"p03.html\"?";
    ASSERT_TRUE(person.waitUntil([&] { return saveQuestion() == question; })) << person.gui(saveQuestion);

    const auto third = startTessary({p07.string()});
    EXPECT_EQ(third->wait(), 0) << "the third start, during the question";
    person.settle();
    // While the file waits, the window's thread rests between its looks: it never spins.
    const auto cpuMs = [] {
      timespec t{};
      ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
      return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
    };
    const double cpuBefore = person.gui(cpuMs);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LT(person.gui(cpuMs) - cpuBefore, 300.0) << "the window's thread spun while the file waited";
    // The question is the second start's still, over the page as it was.
    EXPECT_EQ(person.gui(saveQuestion), question);
    EXPECT_EQ(person.gui([] { return tessary::MainWindow::get().Filename.Text(); }), "p03.html");

    person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::AskDialog>(), "DontSaveButton")); }));
    // The second start's page, with its own question, then the third's.
    for (const char* name : {"p06.html", "p07.html"}) {
      SCOPED_TRACE(name);
      ASSERT_TRUE(person.waitUntil([] { return !projectPrompt().empty(); })) << "no project prompt";
      EXPECT_EQ(person.gui(projectPrompt), "Add \"" + std::string(name) + "\" to library project:");
      ASSERT_TRUE(answerPrompt(person, "Add \"", "Site"));
    }
    EXPECT_TRUE(person.waitUntil([] {
      tessary::MainWindow& main = tessary::MainWindow::get();
      return main.Filename.Text() == "p07.html" && !liveWindow<tessary::AskDialog>() &&
             QApplication::activeWindow() == frameOf(&main);
    })) << person.gui([] { return tessary::MainWindow::get().Filename.Text(); });
    EXPECT_TRUE(person.gui([] { return editor("Head")->toPlainText().contains(QStringLiteral("seven")); }));
    EXPECT_EQ(person.gui([] { return tessary::MainWindow::get().LibraryItems.ListCount(); }), 3);
    EXPECT_EQ(fileText(p03), "<html><head><title>three</title></head>\n<body>\n</body></html>\n") << "Don't Save saved";
  });
}

// Later starts of the real program hand their files to the copy that runs, while that copy asks a
// question: each start is answered at once, and its file waits until the question is over.
#include <QApplication>
#include <QPlainTextEdit>

#include <time.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/AskDialog.h"
#include "mainwindow/MainWindow.h"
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

}  // namespace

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

// The upload sheet under a person's own mouse and keys: a refusal is a notice over the sheet, which
// holds the sheet until it is answered and leaves everything typed in it.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <fstream>

#include "library/LibraryFile.h"
#include "mainwindow/MainWindow.h"
#include "publish/UploadDialog.h"
#include "realinput/RealInput.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

QMessageBox* notice() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

QPoint controlPoint(const char* name) {
  tessary::UploadDialog* sheet = liveWindow<tessary::UploadDialog>();
  return sheet ? centreOf(control(*sheet, name)) : QPoint();
}

std::string fieldText(const char* name) {
  tessary::UploadDialog* sheet = liveWindow<tessary::UploadDialog>();
  auto* edit = sheet ? qobject_cast<QLineEdit*>(control(*sheet, name)) : nullptr;
  return edit ? edit->text().toStdString() : "(no field)";
}

}  // namespace

TEST_F(RealInput, AnUploadRefusalIsANoticeThatHoldsTheSheetAndKeepsWhatWasTyped) {
  // Blog's page lies in a folder named otherwise, so there is no folder to send.
  const fs::path page = temp.write("work/diary/blog.html", "<p>blog</p>\n");
  tessary::LibrarySettings settings;
  fs::create_directories(dataFolder());
  std::ofstream(dataFolder() / tessary::kLibraryFileName, std::ios::binary)
      << tessary::projectLine("Blog") + "\r" + tessary::settingsLine(settings) + "\r" +
             tessary::recordLine({"blog.html", "Blog", "text/html", page.string(), ""}) + "\r";
  runProgram({}, [&](Person& person) {
    // The main window in its place and active before anything is clicked.
    ASSERT_TRUE(person.waitUntil([] {
      QWidget* active = QApplication::activeWindow();
      return active && active->isVisible() && active->windowTitle() == QStringLiteral("Tessary");
    }));
    person.settle();
    const QPoint row = person.gui([] {
      auto* list = qobject_cast<QTreeView*>(control(tessary::MainWindow::get(), "Library"));
      return list ? listRowPoint(list, 1) : QPoint();
    });
    ASSERT_FALSE(row.isNull());
    person.click(row);
    ASSERT_TRUE(person.waitUntil([] { return tessary::MainWindow::get().Library.ListIndex() == 1; }));
    person.key("ctrl+u");
    ASSERT_TRUE(person.waitUntil([] {
      auto* sheet = liveWindow<tessary::UploadDialog>();
      return sheet && sheet->Visible() && QApplication::activeWindow() != nullptr;
    }));
    for (const auto& [field, text] : std::vector<std::pair<const char*, std::string>>{
             {"Username", "ann"}, {"Password", "secret"}, {"Domain", "example.com"}, {"InitialPath", "www"}}) {
      person.click(person.gui([field = field] { return controlPoint(field); }));
      person.type(text);
      ASSERT_TRUE(person.waitUntil([field = field, text = text] { return fieldText(field) == text; }))
          << field << ": " << person.gui([field = field] { return fieldText(field); });
    }
    person.click(person.gui([] { return controlPoint("UploadButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return notice() != nullptr; }));
    EXPECT_EQ(person.gui([] { return notice()->text().toStdString(); }).rfind("The project “Blog” cannot be uploaded.", 0),
              0u);
    // The sheet behind is held: a click on one of its buttons does nothing while the notice is up.
    const QMessageBox* shown = person.gui([] { return notice(); });
    const QPoint behind = person.gui([] {
      for (const char* button : {"UploadButton", "CancelButton", "PushButton1"})
        if (!notice()->frameGeometry().contains(controlPoint(button))) return controlPoint(button);
      return QPoint();
    });
    ASSERT_FALSE(behind.isNull()) << "the notice covers the whole sheet";
    person.click(behind);
    person.settle();
    EXPECT_TRUE(person.gui([&] { return notice() == shown && liveWindow<tessary::UploadDialog>()->Visible(); }));
    person.screenshot("upload-refusal-notice");
    person.click(person.gui([] { return centreOf(notice()->button(QMessageBox::Ok)); }));
    ASSERT_TRUE(person.waitUntil([] { return notice() == nullptr; }));
    // The sheet stays up, as typed, and nothing was started.
    EXPECT_TRUE(person.gui([] { return liveWindow<tessary::UploadDialog>()->Visible(); }));
    EXPECT_EQ(person.gui([] { return fieldText("Username") + " " + fieldText("Domain") + " " + fieldText("InitialPath"); }),
              "ann example.com www");
    EXPECT_EQ(person.gui([] { return liveWindow<tessary::UploadDialog>()->myshell1.processId(); }), -1);
    person.click(person.gui([] { return controlPoint("CancelButton"); }));
    ASSERT_TRUE(person.waitUntil([] { return !liveWindow<tessary::UploadDialog>()->Visible(); }));
  });
}

// A library record with fields of megabytes, as a library file written by hand or by another
// program may hold: the program starts on it, shows it, scrolls to it and updates it from the Get
// Info sheet without stalling, for Qt is given only the beginning of each long field to lay out;
// and the library file written at the close holds every byte of the record as it was.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "ProgramOnQt.h"
#include "desktop/QtControlPeer.h"
#include "library/FileInfo.h"
#include "mainwindow/MainWindow.h"
#include "support/TempFolder.h"

namespace desktoptest {
namespace {

using tessary::FileInfo;
using tessary::MainWindow;

constexpr int kOrdinaryRecords = 60;

std::string repeated(const std::string& unit, size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += unit;
  return text;
}

// A name and remarks of megabytes, in characters of two, three and four bytes.
const std::string& longName() {
  static const std::string name = repeated("na\xC3\xAFve \xE6\x97\xA5\xE8\xA8\x98 ", 3000000) + ".html";
  return name;
}
const std::string& longRemark() {
  static const std::string remark = repeated("\xF0\x9F\x98\x80 checked ", 2000000);
  return remark;
}
std::string longRecordLine() { return longName() + "\tSite\ttext/html\t/site/long.html\t" + longRemark(); }

// Ordinary records, the long one at row `at`.
std::string libraryWithLongRecordAt(int at) {
  std::string bytes = "Site\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r";
  for (int r = 0; r <= kOrdinaryRecords; ++r) {
    if (r == at) bytes += longRecordLine() + "\r";
    if (r < kOrdinaryRecords)
      bytes += "page" + std::to_string(r) + ".html\tSite\ttext/html\t/site/page" + std::to_string(r) + ".html\t\r";
  }
  return bytes;
}

class LongRecordOnQt : public ProgramOnQt, public ::testing::WithParamInterface<int> {
protected:
  LongRecordOnQt() : ProgramOnQt(libraryWithLongRecordAt(GetParam())) {}
};

bool bounded(const QString& shown) { return static_cast<size_t>(shown.size()) <= desktop::kShownBytes + 1; }

TEST_P(LongRecordOnQt, StartsScrollsAndUpdatesKeepingEveryByte) {
  const int row = GetParam();
  MainWindow& main = MainWindow::get();
  ASSERT_EQ(main.LibraryItems.ListCount(), kOrdinaryRecords + 1);
  EXPECT_TRUE(main.LibraryItems.Cell(row, 0) == longName());
  EXPECT_TRUE(main.LibraryItems.Cell(row, 4) == longRemark());

  auto* list = widget<QTreeView>(main, "LibraryItems");
  ASSERT_TRUE(list->isVisible());
  const QModelIndex at = list->model()->index(row, 0);
  list->scrollTo(at);
  settle();
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(at)));
  (void)list->viewport()->grab();  // laid out and painted with the long row in sight
  for (int col : {0, 4}) {
    const QString shown = list->model()->index(row, col).data().toString();
    EXPECT_TRUE(bounded(shown)) << shown.size();
    EXPECT_TRUE(shown.startsWith(QString::fromStdString((col == 0 ? longName() : longRemark()).substr(0, 100))));
  }

  // Get Info from the head view, which offers Update; Update with the fields as they were.
  app->boundary([&] {
    main.LibraryItems.userSelectRow(row);
    main.HeadButton.SetValue(true);
  });
  settle();
  QString file, remark, project;
  bool projectTakesKeys = false;
  thenInTheLoop([&] {
    FileInfo& sheet = FileInfo::get();
    settle();
    (void)peerOf(sheet).frame()->grab();
    file = widget<QLabel>(sheet, "theFile")->text();
    auto* remarkField = widget<QLineEdit>(sheet, "aRemark");
    remark = remarkField->text();
    // A key in the field that shows the remarks cut must not hand the model the cut text.
    remarkField->setFocus();
    QTest::keyClicks(remarkField, "x");
    auto* projectField = widget<QLineEdit>(sheet, "aProject");
    project = projectField->text();
    projectTakesKeys = !projectField->isReadOnly();
    QTest::mouseClick(widget<QPushButton>(sheet, "UpdateBtn"), Qt::LeftButton);
  });
  app->userChooseMenuItem("FileGetInfo");
  settle();
  EXPECT_EQ(fw::liveWindow<FileInfo>(), nullptr);
  EXPECT_TRUE(bounded(file)) << file.size();
  // Cut in its middle to the label's width: its beginning and its end in view.
  EXPECT_TRUE(file.startsWith(QString::fromUtf8("na\xC3\xAFve")) && file.contains(QChar(0x2026)) && file.endsWith(".html"))
      << file.toStdString();
  // More than the field can hold: shown cut.
  EXPECT_TRUE(bounded(remark)) << remark.size();
  EXPECT_EQ(project, "Site");
  EXPECT_TRUE(projectTakesKeys);
  EXPECT_TRUE(main.libraryHasChanged);
  EXPECT_TRUE(main.LibraryItems.Cell(row, 0) == longName());
  EXPECT_TRUE(main.LibraryItems.Cell(row, 4) == longRemark());

  app->boundary([&] { main.userClose(); });
  settle();
  const std::string written = testsupport::readFile(temp.path() / "Tessary Library");
  EXPECT_NE(written.find("\r" + longRecordLine() + "\r"), std::string::npos);
  EXPECT_EQ(written.size(), libraryWithLongRecordAt(row).size());
}

// The first row, which the view measures for the height of every row; and a row further down,
// scrolled to.
INSTANTIATE_TEST_SUITE_P(Rows, LongRecordOnQt, ::testing::Values(0, 40));

}  // namespace
}  // namespace desktoptest

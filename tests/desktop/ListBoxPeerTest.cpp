// The list box beyond rows and selection: cells edited in place, rows dragged to a new place or out
// as text, drops filtered by type, and the program's cell backgrounds.
#include <QClipboard>
#include <QDrag>
#include <array>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>
#include <memory>

#include "QtDrags.h"
#include "QtFixture.h"
#include "platform/FileTypes.h"
#include "platform/ListBox.h"
#include "platform/TextArea.h"

namespace desktoptest {
namespace {

class Records : public fw::Window {
public:
  fw::ListBox Files{this, "Files"};
  std::vector<std::pair<int, int>> cellActions;
  std::vector<int> reorders;  // the new positions the list was asked about
  bool refuseReorder = false;
  std::vector<std::string> drops;
  int changes = 0;

  Records() {
    setDesignSize(400, 300);
    Files.setBounds(10, 10, 300, 200);
    Files.SetColumnCount(3);
    Files.SetColumnWidths("40%,0%,60%");
    Files.HasHeading = true;
    Files.SetHeading(0, "File");
    Files.SetHeading(2, "Remarks");
    for (const char* name : {"a.html", "b.html", "c.html", "d.html"})
      Files.AddRow(std::vector<std::string>{name, std::string("/site/") + name, ""});
    Files.onChange = [this] { ++changes; };
    Files.onCellAction = [this](int row, int col) { cellActions.emplace_back(row, col); };
    Files.onDragReorderRows = [this](int newPosition, int) {
      reorders.push_back(newPosition);
      return refuseReorder;
    };
    Files.onDropObject = [this](fw::DragItem& item, int) {
      drops.push_back(item.FolderItemAvailable() ? "file " + item.FolderItem()->Name() : "text " + item.Text);
    };
  }

  std::vector<std::string> column0() const {
    std::vector<std::string> out;
    for (int r = 0; r < Files.ListCount(); ++r) out.push_back(Files.Cell(r, 0));
    return out;
  }
};

class ListBoxPeers : public QtFixture {
protected:
  Records& win = app.adopt(std::make_unique<Records>());
  QTreeView* tree() { return widget<QTreeView>(win, "Files"); }
  QPoint rowCentre(int row) { return cellRect(tree(), row).center(); }

  std::unique_ptr<QMimeData> dragRow(int row) {
    settle();
    return dragListRow(tree(), row);
  }
  static bool drop(QWidget* target, const QMimeData& mime, QPoint at) { return dropOn(target, mime, at); }
};

TEST_F(ListBoxPeers, HeadingsAndPercentWidthsWithZeroHidingAColumn) {
  settle();
  EXPECT_FALSE(tree()->isHeaderHidden());
  EXPECT_EQ(tree()->model()->headerData(0, Qt::Horizontal).toString(), "File");
  EXPECT_EQ(tree()->model()->headerData(2, Qt::Horizontal).toString(), "Remarks");
  EXPECT_TRUE(tree()->isColumnHidden(1));
  const int total = tree()->viewport()->width();
  EXPECT_EQ(tree()->columnWidth(0), total * 40 / 100);
  EXPECT_EQ(tree()->columnWidth(2), total * 60 / 100);
  win.Files.SetColumnWidths("50%,50%");  // the third column has no entry: hidden
  EXPECT_FALSE(tree()->isColumnHidden(1));
  EXPECT_TRUE(tree()->isColumnHidden(2));
}

TEST_F(ListBoxPeers, AddedRowsReachTheViewOneByOneAndRemovalsKeepItsPlace) {
  // The view reads the list's own rows: an added row is one row more for it, never a new copy of
  // them all, which a library of 100,000 records could not afford.
  int resets = 0, inserted = 0, changed = 0;
  QObject::connect(tree()->model(), &QAbstractItemModel::modelReset, tree(), [&] { ++resets; });
  QObject::connect(tree()->model(), &QAbstractItemModel::rowsInserted, tree(), [&] { ++inserted; });
  QObject::connect(tree()->model(), &QAbstractItemModel::dataChanged, tree(), [&] { ++changed; });
  for (int i = 0; i < 200; ++i) win.Files.AddRow("page" + std::to_string(i) + ".html");
  win.Files.InsertRow(1, "first.html");
  win.Files.SetCell(3, 2, "remark");
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(inserted, 201);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(rowCount(tree()), 205);
  EXPECT_EQ(cellText(tree(), 1, 0), "first.html");
  EXPECT_EQ(cellText(tree(), 204, 0), "page199.html");
  EXPECT_EQ(cellText(tree(), 3, 2), "remark");

  win.Files.SetListIndex(150);
  settle();
  const int top = tree()->verticalScrollBar()->value();
  ASSERT_GT(top, 0);
  win.Files.RemoveRow(150);
  EXPECT_TRUE(noRowSelected(tree()));
  EXPECT_EQ(rowCount(tree()), 204);
  EXPECT_EQ(tree()->verticalScrollBar()->value(), top);
}

TEST_F(ListBoxPeers, EditedCellRaisesCellActionForThePersonsEditOnly) {
  win.Files.SetColumnType(2, fw::ListBox::ColumnKind::Editable);
  win.Files.SetCell(1, 2, "from code");
  EXPECT_EQ(cellText(tree(), 1, 2), "from code");
  EXPECT_TRUE(win.cellActions.empty());

  // Column 0 is not editable: no editor opens.
  tree()->edit(tree()->model()->index(1, 0));
  EXPECT_EQ(tree()->viewport()->findChild<QLineEdit*>(), nullptr);

  tree()->edit(tree()->model()->index(1, 2));
  auto* editor = tree()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("checked");
  QTest::keyClick(editor, Qt::Key_Return);
  settle();  // the editor hands its text over from the loop
  EXPECT_EQ(win.Files.Cell(1, 2), "checked");
  EXPECT_EQ(win.cellActions, (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(cellText(tree(), 1, 2), "checked");

  // Escape leaves the cell as it was and raises nothing.
  tree()->edit(tree()->model()->index(2, 2));
  editor = tree()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("dropped");
  QTest::keyClick(editor, Qt::Key_Escape);
  settle();
  EXPECT_EQ(win.Files.Cell(2, 2), "");
  EXPECT_EQ(win.cellActions.size(), 1u);
}

TEST_F(ListBoxPeers, APasteIntoACellIsKeptWholeOrRefusedWhole) {
  // Past the 32,767 characters Qt's line editor keeps by itself; then past what a field takes.
  win.Files.SetColumnType(2, fw::ListBox::ColumnKind::Editable);
  const QString pasted(50000, QLatin1Char('p'));
  for (const QString& text : {pasted, QString(fw::kMostFieldCharacters + 1, QLatin1Char('r'))}) {
    tree()->edit(tree()->model()->index(1, 2));
    auto* editor = tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    EXPECT_TRUE(win.Files.Cell(1, 2) == pasted.toStdString()) << win.Files.Cell(1, 2).size() << " bytes";
  }
}

TEST_F(ListBoxPeers, DraggedRowMovesThroughTheModelWhichMayRefuse) {
  win.Files.EnableDragReorder = true;
  win.Files.SetColumnWidths("40%,0%,60%");  // the design is applied again
  auto mime = dragRow(0);
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(win.Files.ListIndex(), 0);  // the press selected it
  win.refuseReorder = true;
  EXPECT_TRUE(drop(tree()->viewport(), *mime, rowCentre(2) + QPoint(0, 3)));  // the lower half of row 2
  EXPECT_EQ(win.reorders, std::vector<int>{2});
  EXPECT_EQ(win.column0(), (std::vector<std::string>{"a.html", "b.html", "c.html", "d.html"}));

  win.refuseReorder = false;
  EXPECT_TRUE(drop(tree()->viewport(), *mime, rowCentre(2) + QPoint(0, 3)));
  EXPECT_EQ(win.column0(), (std::vector<std::string>{"b.html", "c.html", "a.html", "d.html"}));
  EXPECT_EQ(win.Files.Cell(2, 1), "/site/a.html");  // whole rows move, hidden cells too
  EXPECT_EQ(cellText(tree(), 2, 0), "a.html");
  EXPECT_EQ(win.Files.ListIndex(), 2);  // the moved row stays selected
  EXPECT_TRUE(rowSelected(tree(), 2));
}

TEST_F(ListBoxPeers, RowDraggedOutCarriesTheProgramsTextIntoAnEditorOfAnotherWindow) {
  class Page : public fw::Window {
  public:
    fw::TextArea Body{this, "Body"};
    int textChanges = 0;
    Page() {
      setDesignSize(300, 200);
      Body.setBounds(0, 0, 300, 200);
      Body.SetText("<body></body>");
      Body.onTextChange = [this] { ++textChanges; };
    }
  };
  Page& page = app.adopt(std::make_unique<Page>());
  win.Files.EnableDrag = true;
  win.Files.SetColumnWidths("40%,0%,60%");
  bool goOn = false;
  win.Files.onDragRow = [&](fw::DragItem& drag, int row) {
    drag.setText("<a href=\"" + win.Files.Cell(row, 0) + "\">");
    return goOn;
  };
  EXPECT_EQ(dragRow(1), nullptr);  // the program stopped the drag

  goOn = true;
  auto mime = dragRow(1);
  ASSERT_NE(mime, nullptr);
  EXPECT_EQ(mime->text(), "<a href=\"b.html\">");
  EXPECT_FALSE(drop(tree()->viewport(), *mime, rowCentre(0)));  // this list takes no text

  auto* body = widget<QPlainTextEdit>(page, "Body");
  QTextCursor between(body->document());
  between.setPosition(6);  // after "<body>"
  EXPECT_TRUE(drop(body->viewport(), *mime, body->cursorRect(between).center()));
  EXPECT_EQ(page.Body.Text(), "<body><a href=\"b.html\"></body>");
  EXPECT_EQ(body->toPlainText().toStdString(), page.Body.Text());
  EXPECT_EQ(page.textChanges, 1);
}

TEST_F(ListBoxPeers, DropsAreTakenByKindAndFileType) {
  fw::FileTypes::declare({"text/html", ".html;.htm", "TEXT", "TESS"});
  fw::FileTypes::declare({"image/gif", ".gif", "GIFf", "TESS"});
  win.Files.AcceptFileDrop("text/html");
  QMimeData page, picture, words;
  page.setUrls({QUrl::fromLocalFile("/site/INDEX.HTM")});
  picture.setUrls({QUrl::fromLocalFile("/site/logo.gif")});
  words.setText("some words");
  EXPECT_TRUE(drop(tree()->viewport(), page, rowCentre(0)));
  // A name that is not UTF-8 arrives with its own bytes, which Qt's text cannot hold.
  QMimeData latin1;
  latin1.setData(QStringLiteral("text/uri-list"), QByteArrayLiteral("file:///site/caf%E9%20b.html\r\n"));
  EXPECT_TRUE(drop(tree()->viewport(), latin1, rowCentre(0)));
  // And leaves with them: a row dragged out carries its file's very bytes.
  win.Files.EnableDrag = true;
  win.Files.onDragRow = [](fw::DragItem& drag, int) {
    drag.Files.push_back(fw::Ref<fw::FolderItem>::make(std::filesystem::path("/site/caf\xE9 c.html")));
    return true;
  };
  const std::unique_ptr<QMimeData> out = dragRow(1);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->data(QStringLiteral("text/uri-list")).trimmed(), QByteArrayLiteral("file:///site/caf%E9%20c.html"));
  EXPECT_TRUE(drop(tree()->viewport(), *out, rowCentre(0)));
  EXPECT_FALSE(drop(tree()->viewport(), picture, rowCentre(0)));
  EXPECT_FALSE(drop(tree()->viewport(), words, rowCentre(0)));
  win.Files.AcceptTextDrop();
  EXPECT_TRUE(drop(tree()->viewport(), words, rowCentre(0)));
  fw::FileTypes::clear();
  EXPECT_EQ(win.drops,
            (std::vector<std::string>{"file INDEX.HTM", "file caf\xE9 b.html", "file caf\xE9 c.html", "text some words"}));
  EXPECT_EQ(win.Files.ListCount(), 4);  // a drop adds no row by itself
}

// A drop whose handling asks a question must not ask it inside Qt's drop: the drag would go on
// under the question, and the source would take the drop for a move. The drop is a copy, what it
// carries is read at once, and the program hears of it once the drag is over.
TEST_F(ListBoxPeers, TheProgramHearsOfADropOnceTheDragIsOverAndTheSourceKeepsItsText) {
  win.Files.AcceptTextDrop();
  settle();
  auto words = std::make_unique<QMimeData>();
  words->setText("some words");
  EXPECT_EQ(dropBeforeTheDragEnds(tree()->viewport(), *words, rowCentre(0)), Qt::CopyAction);
  EXPECT_TRUE(win.drops.empty());
  words.reset();  // the drag's data goes with the drag
  afterTheDrag();
  EXPECT_EQ(win.drops, std::vector<std::string>{"text some words"});
}

TEST_F(ListBoxPeers, ProgramsStripesLieUnderTheSelectionAndTheText) {
  const fw::Color stripe = fw::RGB(218, 230, 242);
  win.Files.onCellBackgroundPaint = [stripe](fw::Graphics& g, int row, int) {
    g.ForeColor = row % 2 == 0 ? stripe : fw::RGB(255, 255, 255);
    g.FillRect(0, 0, g.Width(), g.Height());
    return false;
  };
  win.Files.SetListIndex(1);
  settle();
  const QImage shot = tree()->viewport()->grab().toImage();
  // Right of the text in the wide column: background only.
  auto pixel = [&](int row) {
    const QRect r = cellRect(tree(), row, 2);
    return QColor(shot.pixel(r.right() - 4, r.center().y()));
  };
  EXPECT_EQ(pixel(0), QColor(218, 230, 242));
  EXPECT_EQ(pixel(2), QColor(218, 230, 242));
  EXPECT_EQ(pixel(3), QColor(255, 255, 255));
  EXPECT_NE(pixel(1), QColor(255, 255, 255));  // the selected row shows the highlight
  EXPECT_NE(pixel(1), QColor(218, 230, 242));
  // The text is drawn over the stripe: row 0's first column holds darker pixels.
  const QRect first = cellRect(tree(), 0);
  int dark = 0;
  for (int x = first.left(); x < first.right(); ++x)
    for (int y = first.top(); y < first.bottom(); ++y) dark += qGray(shot.pixel(x, y)) < 128;
  EXPECT_GT(dark, 10);
}

TEST_F(ListBoxPeers, TextPaintMayColourTheTextOrDrawItsOwn) {
  std::vector<std::array<int, 4>> asked;  // row, col, x, y
  win.Files.onCellTextPaint = [&](fw::Graphics& g, int row, int col, int x, int y) {
    asked.push_back({row, col, x, y});
    if (row == 2) g.ForeColor = fw::RGB(255, 0, 0);
    return row == 3;  // row 3: the program draws it, and draws nothing
  };
  settle();
  const QImage shot = tree()->viewport()->grab().toImage();
  auto pixels = [&](int row, auto test) {
    const QRect r = cellRect(tree(), row);
    int n = 0;
    for (int x = r.left(); x < r.right(); ++x)
      for (int y = r.top(); y < r.bottom(); ++y) n += test(QColor(shot.pixel(x, y)));
    return n;
  };
  auto reddish = [](QColor c) { return c.red() > 150 && c.green() < 100 && c.blue() < 100; };
  auto dark = [](QColor c) { return qGray(c.rgb()) < 128; };
  EXPECT_GT(pixels(2, reddish), 10);
  EXPECT_EQ(pixels(0, reddish), 0);
  EXPECT_GT(pixels(0, dark), 10);
  EXPECT_EQ(pixels(3, dark), 0);
  ASSERT_FALSE(asked.empty());
  const auto& first = asked.front();
  EXPECT_GT(first[2], 0);  // the text stands inside the cell, on a baseline within it
  EXPECT_GT(first[3], 0);
  EXPECT_LT(first[3], cellRect(tree(), 0).height());
}

// A field of megabytes read from a library file: Qt lays a cell's text out whole each time it sizes,
// paints or elides it, so it is given the beginning, cut between characters, and the list keeps the
// whole cell. An editor opens only on a cell it can hold whole, and hands back every byte.
TEST_F(ListBoxPeers, ALongCellIsShownByItsBeginningAndKeptWhole) {
  win.Files.SetColumnType(2, fw::ListBox::ColumnKind::Editable);
  for (const std::string unit : {"a", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "ab\xF0\x9F\x98\x80"}) {
    SCOPED_TRACE(unit);
    std::string whole;
    while (whole.size() < 1000000) whole += unit;
    win.Files.SetCell(0, 2, whole);
    win.Files.SetCell(1, 0, whole);
    settle();
    (void)tree()->viewport()->grab();  // sized and painted
    for (const auto& [row, col] : {std::pair{0, 2}, std::pair{1, 0}}) {
      const QString shown = cellText(tree(), row, col);
      EXPECT_LE(static_cast<size_t>(shown.size()), desktop::kShownBytes + 1);
      ASSERT_GT(shown.size(), 1000);
      ASSERT_TRUE(shown.endsWith(QChar(0x2026)));
      // A whole number of characters: no half of a pair, no replacement for a cut sequence.
      const QString beginning = shown.chopped(1);
      EXPECT_FALSE(beginning.back().isHighSurrogate());
      EXPECT_TRUE(beginning == QString::fromStdString(whole.substr(0, beginning.toStdString().size())));
    }
    EXPECT_TRUE(win.Files.Cell(0, 2) == whole);
    EXPECT_TRUE(win.Files.Cell(1, 0) == whole);
  }
  // Too long for Qt's line editor, which would cut it: no editor opens.
  tree()->edit(tree()->model()->index(0, 2));
  EXPECT_EQ(tree()->viewport()->findChild<QLineEdit*>(), nullptr);

  // Longer than a cell shows, short enough to edit: the editor holds it whole.
  const std::string remark = std::string(20000, 'r') + "\xC3\xA9";
  win.Files.SetCell(2, 2, remark);
  tree()->edit(tree()->model()->index(2, 2));
  auto* editor = tree()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->text().toStdString() == remark);
  editor->end(false);
  QTest::keyClicks(editor, "!");
  QTest::keyClick(editor, Qt::Key_Return);
  settle();
  EXPECT_TRUE(win.Files.Cell(2, 2) == remark + "!");
}

TEST_F(ListBoxPeers, KeysGoToTheProgramFirst) {
  win.Files.SetListIndex(0);
  std::vector<std::string> keys;
  bool take = true;
  win.Files.onKeyDown = [&](const std::string& key) {
    keys.push_back(key);
    return take;
  };
  tree()->setFocus();
  QTest::keyClick(tree(), Qt::Key_Down);
  EXPECT_EQ(win.Files.ListIndex(), 0);  // taken: the list did not move
  take = false;
  QTest::keyClick(tree(), Qt::Key_Down);
  EXPECT_EQ(win.Files.ListIndex(), 1);
  EXPECT_EQ(keys, (std::vector<std::string>{"\x1F", "\x1F"}));
}

}  // namespace
}  // namespace desktoptest

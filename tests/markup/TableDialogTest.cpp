// The table sheet: its design at every use, the table OK builds in place of the body's selection,
// Cancel, and the counts it refuses.
#include <gtest/gtest.h>

#include "app/HelpMessage.h"
#include "markup/MarkupFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

// The design expected each time the sheet opens: seven empty fields, and the three alignment lists
// on center, center and top.
void expectDesign(TableDialog& d) {
  EXPECT_EQ(d.Title(), "Table");
  EXPECT_EQ(d.Width(), 300);
  EXPECT_EQ(d.Height(), 338);
  for (fw::TextField* f : {&d.tblWidth, &d.tblHeight, &d.CellSpace, &d.CellPad, &d.colCount, &d.rowCount, &d.rHeight})
    EXPECT_EQ(f->Text(), "") << f->Name();
  EXPECT_EQ(d.tAlign.Text() + d.cAlign.Text() + d.vAlign.Text(), "centercentertop");
}

// One string per text field, plus list indexes. From the cases, table and cell index 0 is center,
// 1 is left and 2 is right; vertical index 0 is top, 1 is middle and 2 is bottom.
struct Typed {
  std::string width, height, spacing, padding, columns, rows, rowHeight;
  int tAlign = 0, cAlign = 0, vAlign = 0;
};

// Types every field, including empty ones, and selects every list, so each case states the whole
// sheet.
void type(TableDialog& d, const Typed& t) {
  d.tblWidth.userType(t.width);
  d.tblHeight.userType(t.height);
  d.CellSpace.userType(t.spacing);
  d.CellPad.userType(t.padding);
  d.colCount.userType(t.columns);
  d.rowCount.userType(t.rows);
  d.rHeight.userType(t.rowHeight);
  d.tAlign.userSelect(t.tAlign);
  d.cAlign.userSelect(t.cAlign);
  d.vAlign.userSelect(t.vAlign);
}

MainWindow& bodyWithWordSelected(TestApp& app) {
  openPlainPage(app);
  MainWindow& main = MainWindow::get();
  main.BodyButton.userClick();
  // "<body>hello " is 12 characters, so offset 12 with length 5 selects "world", which the table
  // then replaces.
  main.Body.userMouseDown(1, 1, 12);
  main.Body.userSelect(12, 5);  // "world"
  return main;
}

}  // namespace

TEST(TableDialog, OKPutsTheTableInPlaceOfTheSelection) {
  struct Case {
    Typed typed;
    std::string table;
  };
  // Cell width is 100 divided by the column count, as a whole percent: 2 columns give 50%, 1 gives
  // 100% and 3 give 33%. Width, height, spacing, padding and row height appear only when typed.
  const Case cases[] = {
      {{"", "", "", "", "2", "2", ""},
       "<table align=center>\r"
       "<tr valign=top>\r<td width=50% align=center></td>\r<td width=50% align=center></td>\r</tr>\r"
       "<tr valign=top>\r<td width=50% align=center></td>\r<td width=50% align=center></td>\r</tr>\r"
       "</table>\r"},
      // Values as typed, in a fixed order; spacing without padding.
      {{"80%", "", "3", "", "1", "1", "20", 1, 2, 2},
       "<table width=80% cellspacing=3 align=left>\r<tr height=20 valign=bottom>\r"
       "<td width=100% align=right></td>\r</tr>\r</table>\r"},
      {{"400", "300", "", "4", "3", "1", "", 2, 1, 1},
       "<table width=400 height=300 cellpadding=4 align=right>\r<tr valign=middle>\r"
       "<td width=33% align=left></td>\r<td width=33% align=left></td>\r<td width=33% align=left></td>\r</tr>\r"
       "</table>\r"},
      // Nothing typed, or 0, is no rows or no cells.
      {{"", "", "", "", "", "", ""}, "<table align=center>\r</table>\r"},
      {{"", "", "", "", "0", "3", ""},
       "<table align=center>\r<tr valign=top>\r</tr>\r<tr valign=top>\r</tr>\r<tr valign=top>\r</tr>\r</table>\r"},
      {{"", "", "", "", "2", " 0 ", ""}, "<table align=center>\r</table>\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // A fresh app per case, so DataHasChanged reflects this OK's edit alone.
    TestApp app(false);
    MainWindow& main = bodyWithWordSelected(app);
    app.user.willAnswer<TableDialog>([&](TableDialog& d) {
      expectDesign(d);
      type(d, c.typed);
      // PushButton1 builds the table and closes the sheet.
      d.PushButton1.userPush();
    });
    ASSERT_TRUE(app.user.chooseMenuItem("HTMLTable"));
    EXPECT_EQ(main.Body.Text(), "<body>hello " + c.table + "</body>");
    EXPECT_TRUE(main.DataHasChanged);
    EXPECT_FALSE(fw::liveWindow<TableDialog>());
  }
}

TEST(TableDialog, EveryCellHasTheSameWholePercent) {
  TestApp app(false);
  MainWindow& main = bodyWithWordSelected(app);
  // Rounded to the nearest percent: 100/6 is 16.7 and gives 17%, 100/8 is 12.5 and gives 13%.
  // Rounding down would give 16% and 12%, and rounding up would have made 3 columns 34%.
  for (const auto& [columns, percent] : {std::pair{"4", "25%"}, {"6", "17%"}, {"8", "13%"}, {"100", "1%"}}) {
    app.user.willAnswer<TableDialog>([&](TableDialog& d) {
      type(d, {"", "", "", "", columns, "1", ""});
      d.PushButton1.userPush();
    });
    ASSERT_TRUE(app.user.chooseMenuItem("HTMLTable"));
    const std::string cell = std::string("<td width=") + percent + " align=center></td>\r";
    const std::string text = main.Body.Text();
    size_t cells = 0;
    // Each search resumes one character past the last match, so n columns in one row count as n.
    for (size_t at = 0; (at = text.find("<td ", at)) != std::string::npos; ++at) ++cells;
    EXPECT_EQ(cells, std::stoul(columns));
    EXPECT_NE(text.find(cell), std::string::npos) << columns;
    // Empties the body so the next count sees only the next table's cells.
    main.Body.SetText("");
  }
}

TEST(TableDialog, CountsThatAreNoWholeNumberOrOutsideTheLimitsAreRefusedAndTheSheetKeepsWhatWasTyped) {
  struct Case {
    std::string columns, rows, said;
  };
  const std::string columnsRule = "The number of columns must be a whole number from 0 to 100.";
  const std::string rowsRule = "The number of rows must be a whole number from 0 to 10,000.";
  // Signs, decimals, exponents, words and counts past either limit are refused. The last case is
  // within both limits, but 101 rows times 100 columns is 10100 cells, over 10,000.
  const Case refused[] = {
      {"-1", "2", columnsRule},  {"2.5", "2", columnsRule}, {"two", "2", columnsRule},  {"101", "2", columnsRule},
      {"+3", "2", columnsRule},  {"2", "-3", rowsRule},     {"2", "1e3", rowsRule},     {"2", "99999999999", rowsRule},
      {"0", "10001", rowsRule},
      {"100", "101", "A table can have at most 10,000 cells (rows times columns); 101 rows of 100 columns are 10100."},
  };
  TestApp app(false);
  MainWindow& main = bodyWithWordSelected(app);
  const std::string body = main.Body.Text();
  for (const Case& c : refused) {
    SCOPED_TRACE(c.columns + " x " + c.rows);
    app.user.willAnswer<TableDialog>([&](TableDialog& d) {
      type(d, {"80%", "", "", "", c.columns, c.rows, ""});
      // The message's answer is scripted inside the sheet's answer and before OK, since the
      // message appears during that push.
      app.user.willAnswer<HelpMessage>([&](HelpMessage& m) {
        EXPECT_EQ(m.StaticText1.Text(), "This table cannot be made.");
        EXPECT_EQ(m.StaticText2.Text(), c.said);
        EXPECT_FALSE(m.CancelButton.Visible());
        m.OKButton.userPush();
      });
      d.PushButton1.userPush();
      // Still up, with what was typed.
      EXPECT_FALSE(d.isClosed());
      EXPECT_EQ(d.colCount.Text(), c.columns);
      EXPECT_EQ(d.tblWidth.Text(), "80%");
      // PushButton2 closes the sheet and the body is left as it was.
      d.PushButton2.userPush();
    });
    ASSERT_TRUE(app.user.chooseMenuItem("HTMLTable"));
    EXPECT_EQ(main.Body.Text(), body);
    EXPECT_FALSE(fw::liveWindow<TableDialog>());
  }
  // Ten refusals on one app: none of them marked the page as changed.
  EXPECT_FALSE(main.DataHasChanged);
  // The largest table there is: 10,000 cells.
  app.user.willAnswer<TableDialog>([](TableDialog& d) {
    type(d, {"", "", "", "", "100", "100", ""});
    d.PushButton1.userPush();
  });
  ASSERT_TRUE(app.user.chooseMenuItem("HTMLTable"));
  // 100 rows of 100 cells, each "<td width=1% align=center></td>\r" at 32 characters, so the body
  // exceeds 300,000 characters.
  EXPECT_GT(main.Body.Length(), 10000 * 30);
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

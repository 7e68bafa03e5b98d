// The control kinds: a change made from code raises the person's event, once, and only on a real
// change; user entry and code take the same path.
#include <gtest/gtest.h>

#include "platform/Controls.h"
#include "platform/FileTypes.h"
#include "platform/ListBox.h"
#include "platform/TextArea.h"
#include "platform/Window.h"
#include "support/BareApp.h"
#include "support/TempFolder.h"

using namespace testsupport;

namespace {

// A window with one control of each kind; every handler appends a line to log, and take() hands
// back and empties that log, so each test sees only the events raised since its last take.
class Form : public fw::Window {
public:
  fw::ListBox List{this, "List"};
  fw::RadioButton Head{this, "Head"};
  fw::RadioButton Body{this, "Body"};
  fw::PopupMenu Kind{this, "Kind"};
  fw::TextArea Editor{this, "Editor"};
  fw::TextField Field{this, "Field"};
  fw::CheckBox Check{this, "Check"};
  fw::BevelButton Bevel{this, "Bevel"};
  fw::Canvas Button{this, "Button"};
  std::vector<std::string> log;

  // Rows are added before any handler is attached, so filling the controls logs nothing and every
  // test starts from an empty log.
  Form() {
    List.SetColumnCount(2);
    for (const char* r : {"a", "b", "c"}) List.AddRow(r);
    for (const char* r : {"Clips", "Images"}) Kind.AddRow(r);
    Bevel.AddRow("one");
    Bevel.AddRow("two");
    // Logs the index after the change, so "change -1" means the selection was cleared.
    List.onChange = [this] { log.push_back("change " + std::to_string(List.ListIndex())); };
    List.onCellAction = [this](int r, int c) { log.push_back("cell " + List.Cell(r, c)); };
    Head.onAction = [this] { log.push_back("head"); };
    Body.onAction = [this] { log.push_back("body"); };
    Kind.onChange = [this] { log.push_back("kind " + Kind.Text()); };
    Editor.onTextChange = [this] { log.push_back("text"); };
    Editor.onSelChange = [this] {
      log.push_back("sel " + std::to_string(Editor.SelStart()) + "," + std::to_string(Editor.SelLength()));
    };
    Field.onGotFocus = [this] { log.push_back("field in"); };
    Field.onLostFocus = [this] { log.push_back("field out"); };
    Check.onAction = [this] { log.push_back(Check.Value() ? "checked" : "unchecked"); };
    Bevel.onAction = [this] { log.push_back("bevel " + Bevel.List(Bevel.MenuValue())); };
  }
  static Form& get() { return fw::accessor<Form>(); }
  // std::exchange moves the log out and leaves it empty, so two takes in a row never report the
  // same event twice.
  std::vector<std::string> take() { return std::exchange(log, {}); }
};

// Members are built in declaration order, so b exists before Form::get() runs, and runOpenSteps
// runs only after both are built.
struct ControlsTest : ::testing::Test {
  ControlsTest() { b.app.runOpenSteps(); }
  BareApp b;
  Form& f = Form::get();
};

using Log = std::vector<std::string>;

// The repeated SetListIndex(1) is no real change and logs nothing; selecting row 7 of three clears
// the selection; index 3 is past the last row, 2, and throws.
TEST_F(ControlsTest, ListSelectionFromCodeOrClickRaisesChangeOnce) {
  f.List.SetListIndex(1);
  f.List.SetListIndex(1);
  f.List.userSelectRow(2);
  f.List.userSelectRow(7);  // below the last row
  EXPECT_EQ(f.take(), (Log{"change 1", "change 2", "change -1"}));
  EXPECT_THROW(f.List.SetListIndex(3), fw::OutOfBoundsException);
}

// Trace: "c" selected at 2; after adding "d" and removing "a" the rows are b, c, d and "c" sits at
// 1, so the index changes without a change event.
TEST_F(ControlsTest, RemovingRowsKeepsTheSelectionHonest) {
  f.List.SetListIndex(2);
  f.take();
  f.List.AddRow("d");  // never moves the selection
  f.List.RemoveRow(0);  // the selected row moves up with its text
  EXPECT_EQ(f.List.ListIndex(), 1);
  EXPECT_EQ(f.List.List(1), "c");
  EXPECT_TRUE(f.take().empty());
  f.List.RemoveRow(1);  // the selected row itself
  EXPECT_EQ(f.List.ListIndex(), -1);
  EXPECT_EQ(f.take(), Log{"change -1"});
  f.List.SetListIndex(0);
  f.take();
  f.List.DeleteAllRows();
  EXPECT_EQ(f.take(), Log{"change -1"});
  EXPECT_EQ(f.List.LastIndex(), -1);
}

// Neither the cell set from code nor the edit of the still plain column 1 logs anything; only the
// edit after the column turns Editable does.
TEST_F(ControlsTest, CellActionOnlyForThePersonsEditOfAnEditableColumn) {
  f.List.SetCell(0, 1, "from code");
  f.List.userEditCell(0, 1, "typed");  // column not editable
  f.List.SetColumnType(1, fw::ListBox::ColumnKind::Editable);
  f.List.userEditCell(0, 1, "typed");
  EXPECT_EQ(f.take(), Log{"cell typed"});
}

// The first round fills both to exactly the bound; the second goes one character over and must
// leave the earlier text in place.
TEST_F(ControlsTest, AnEntryTooLongForAFieldIsRefusedWholeAndToldOnce) {
  // The bound counts characters: as many of three bytes each are taken.
  std::string most;
  for (int i = 0; i < fw::kMostFieldCharacters; ++i) most += "\xE6\x97\xA5";
  f.List.SetColumnType(1, fw::ListBox::ColumnKind::Editable);
  f.Field.userType(most);
  f.List.userEditCell(0, 1, most);
  EXPECT_TRUE(f.Field.Text() == most);
  EXPECT_TRUE(f.List.Cell(0, 1) == most);
  f.take();
  b.app.log.clear();

  f.Field.userType("x" + most);
  f.List.userEditCell(0, 1, most + "x");
  EXPECT_TRUE(f.Field.Text() == most);
  EXPECT_TRUE(f.List.Cell(0, 1) == most);
  EXPECT_EQ(f.take(), Log{});  // no cell action
  // The notice is queued rather than shown at once, so it appears in the app's log only after
  // processEvents.
  EXPECT_EQ(b.app.log, Log{});  // told once the edit is over
  b.app.processEvents();
  EXPECT_EQ(b.app.log, Log{"text too long"});
}

// The handler returns true for a move to position 0, and that move is refused; the move of row 0
// to 2 goes through, and the selection goes with "a" to row 2.
TEST_F(ControlsTest, DragReorderCanBeRefusedAndTheSelectionFollowsTheRow) {
  f.List.EnableDragReorder = true;
  f.List.SetListIndex(0);
  f.List.onDragReorderRows = [](int newPosition, int) { return newPosition == 0; };
  f.List.userDragReorder(1, 0);  // refused
  EXPECT_EQ(f.List.List(0), "a");
  f.List.userDragReorder(0, 2);
  EXPECT_EQ(f.List.List(2), "a");
  EXPECT_EQ(f.List.ListIndex(), 2);
}

// Only index.HTM counts as a drop, so the .htm extension matches despite its capitals; text is
// ignored until AcceptTextDrop; the declared types are cleared at the end.
TEST_F(ControlsTest, DropsAreFilteredByKind) {
  TempFolder t;
  auto page = t.write("index.HTM", "");
  auto doc = t.write("notes.doc", "");
  fw::FileTypes::declare({"text/html", ".html;.htm", "TEXT", "????"});
  int drops = 0;
  f.List.onDropObject = [&](fw::DragItem&, int) { ++drops; };
  f.List.AcceptFileDrop("text/html");
  fw::DragItem text;
  text.setText("words");
  fw::DragItem html;
  html.Files.push_back(fw::GetFolderItem(page.string()));
  fw::DragItem other;
  other.Files.push_back(fw::GetFolderItem(doc.string()));
  f.List.userDrop(text);
  f.List.userDrop(other);
  f.List.userDrop(html);
  EXPECT_EQ(drops, 1);
  f.List.AcceptTextDrop();
  f.List.userDrop(text);
  EXPECT_EQ(drops, 2);
  fw::FileTypes::clear();
}

// Head logs once for the two SetValue(true) calls; clicking Body turns Head off without a "head"
// line, and turning Body off from code logs nothing.
TEST_F(ControlsTest, RadioButtonsFormOneGroupAndActOnlyWhenTurnedOn) {
  f.Head.SetValue(true);
  f.Head.SetValue(true);
  f.Body.userClick();
  EXPECT_FALSE(f.Head.Value());
  f.Body.SetValue(false);
  EXPECT_EQ(f.take(), (Log{"head", "body"}));
}

// Kind logs once, because userSelect(1) picks the row already chosen; the click turns the checked
// box off, hence "unchecked"; a dismissed bevel menu (-1) logs nothing.
TEST_F(ControlsTest, PopupCheckBoxAndBevelRaiseTheirEvents) {
  f.Kind.SetListIndex(1);
  f.Kind.userSelect(1);
  f.Check.SetValue(true);  // code: no action
  f.Check.userClick();
  f.Bevel.userChooseRow(1);
  f.Bevel.userChooseRow(-1);  // dismissed
  EXPECT_EQ(f.take(), (Log{"kind Images", "unchecked", "bevel two"}));
}

// Each move of focus away from Field, whether to the Editor or to the window itself, logs "field
// out".
TEST_F(ControlsTest, FocusMovesRaiseLostAndGotFocus) {
  f.Field.userFocus();
  f.Editor.SetFocus();
  f.Field.SetFocus();
  f.SetFocus();  // to the window itself
  EXPECT_EQ(f.take(), (Log{"field in", "field out", "field in", "field out"}));
}

// Only the click counts: the lone release had no press taken before it, and the disabled canvas
// gets no release.
TEST_F(ControlsTest, ACanvasThatTakesThePressGetsItsRelease) {
  int ups = 0;
  f.Button.onMouseDown = [](int, int) { return true; };
  f.Button.onMouseUp = [&](int, int) { ++ups; };
  f.Button.userClick();
  f.Button.userMouseUp(1, 1);  // a release without a press
  f.Button.SetEnabled(false);
  f.Button.userClick();
  EXPECT_EQ(ups, 1);
}

// select(3, 3) spans three characters of two, three and four bytes; after putting in "x" the caret
// stands at 3 + 1 = 4.
TEST_F(ControlsTest, EditorPositionsCountCharacters) {
  f.Editor.SetText("<p>é€😀</p>");
  f.Editor.select(3, 3);
  EXPECT_EQ(f.Editor.SelText(), "é€😀");
  f.Editor.SetSelText("x");
  EXPECT_EQ(f.Editor.Text(), "<p>x</p>");
  EXPECT_EQ(f.Editor.SelStart(), 4);
  EXPECT_EQ(f.Editor.SelLength(), 0);
}

// SetText logs "text" and leaves the caret at 0; SetSelStart(99) clamps to the end, 2, and logs
// "sel 2,0"; -1 clamps to 0.
TEST_F(ControlsTest, EditorChangesFromCodeRaiseTheSameEventsAsTyping) {
  f.Editor.SetText("ab");
  f.Editor.SetSelStart(99);  // clamps
  f.Editor.SetSelText("");   // nothing selected, nothing inserted: no change
  f.Editor.userType("c");
  f.Editor.SetSelStart(-1);
  EXPECT_EQ(f.take(), (Log{"text", "sel 2,0", "text", "sel 3,0", "sel 0,0"}));
  EXPECT_EQ(f.Editor.Text(), "abc");
}

// Only select logs; the three colour calls change no text and raise no text event.
TEST_F(ControlsTest, ColouringIsNoChangeOfTheText) {
  f.Editor.SetText("<b>x</b>");
  f.take();
  f.Editor.select(0, 3);
  f.Editor.SetSelTextColor(fw::RGB(0, 0, 255));
  f.Editor.SetTextColor(fw::RGB(0, 0, 0));
  f.Editor.colorRange(4, 4, fw::RGB(255, 0, 0));
  EXPECT_EQ(f.take(), Log{"sel 0,3"});
  EXPECT_EQ(f.Editor.colorAt(5), fw::RGB(255, 0, 0));
  EXPECT_EQ(f.Editor.colorAt(0), fw::RGB(0, 0, 0));
}

TEST_F(ControlsTest, EditorLinesEndWithCR) {
  f.Editor.SetText("one\ntwo\r\nthree\rfour");
  EXPECT_EQ(f.Editor.Text(), "one\rtwo\rthree\rfour");
  EXPECT_EQ(f.Editor.LineNumAtCharPos(0), 0);
  EXPECT_EQ(f.Editor.LineNumAtCharPos(3), 0);   // the CR belongs to its line
  EXPECT_EQ(f.Editor.LineNumAtCharPos(4), 1);
  EXPECT_EQ(f.Editor.LineNumAtCharPos(14), 3);
  f.Editor.SetScrollPosition(f.Editor.LineNumAtCharPos(10));
  EXPECT_EQ(f.Editor.ScrollPosition(), 2);
}

// With the handler returning true the press is taken and the caret stays at 0; once the handler is
// removed, the press moves the caret to 3 and userMouseDown returns false.
TEST_F(ControlsTest, AnEditorMouseDownHandlerCanTakeThePress) {
  f.Editor.SetText("hello");
  f.take();
  f.Editor.onMouseDown = [](int, int) { return true; };
  EXPECT_TRUE(f.Editor.userMouseDown(5, 5, 3));
  EXPECT_EQ(f.Editor.SelStart(), 0);
  f.Editor.onMouseDown = nullptr;
  EXPECT_FALSE(f.Editor.userMouseDown(5, 5, 3));
  EXPECT_EQ(f.Editor.SelStart(), 3);
}

}  // namespace

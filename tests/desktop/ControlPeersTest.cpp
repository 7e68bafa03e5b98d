// Each control kind: a change from code reaches its widget; the person's action on the widget reaches
// the model once; the model's echo of that action does not come back as another action.
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "QtFixture.h"
#include "desktop/QtGraphics.h"
#include "platform/Controls.h"
#include "platform/ListBox.h"
#include "platform/TextArea.h"

namespace desktoptest {
namespace {

// A window with a label, two buttons, a text field and a canvas. Its handlers only count their
// calls, so each test can tell how many times an action or a change reached the model.
class Form : public fw::Window {
public:
  fw::StaticText Label{this, "Label"};
  fw::PushButton OKButton{this, "OKButton"};
  fw::PushButton CancelButton{this, "CancelButton"};
  fw::TextField Field{this, "Field"};
  fw::Canvas Sketch{this, "Sketch"};
  // Raised by the OK, Cancel and field handlers. A person's action or a code change must add
  // exactly one; an echo from the widget would add another.
  int pushes = 0, cancels = 0, changes = 0;

  Form() {
    setDesignSize(320, 220);
    setDesignTitle("Form");
    Label.setBounds(10, 10, 200, 40);
    // The model breaks lines with a bare CR; the QLabel is expected to show "one\ntwo".
    Label.SetText("one\rtwo");
    Label.Multiline = true;
    Label.Alignment = fw::Align::Right;
    OKButton.setBounds(230, 180, 80, 26);
    OKButton.SetCaption("OK");
    // Default lets Return in the field press OK, as the keyboard test checks.
    OKButton.Default = true;
    OKButton.onAction = [this] { ++pushes; };
    CancelButton.setBounds(140, 180, 80, 26);
    // The ampersand is literal text here; the peer must double it so Qt does not take it as a
    // mnemonic marker.
    CancelButton.SetCaption("Save & Close");
    // Cancel lets Escape in the field press this button.
    CancelButton.Cancel = true;
    CancelButton.onAction = [this] { ++cancels; };
    Field.setBounds(10, 60, 200, 22);
    Field.onTextChange = [this] { ++changes; };
    Sketch.setBounds(10, 100, 40, 40);
  }
};

class ControlPeers : public QtFixture {
protected:
  // Every test gets a fresh Form, handed to the fixture's app, which then holds it. The reference
  // stays usable for the whole test.
  Form& form = app.adopt(std::make_unique<Form>());
};

TEST_F(ControlPeers, DesignValuesReachTheWidgets) {
  auto* label = widget<QLabel>(form, "Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "one\ntwo");  // CR breaks show as lines
  EXPECT_TRUE(label->wordWrap());
  EXPECT_TRUE(label->alignment() & Qt::AlignRight);
  EXPECT_EQ(label->geometry(), QRect(10, 10, 200, 40));
  auto* ok = widget<QPushButton>(form, "OKButton");
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_TRUE(ok->isDefault());
  // One "&" in the caption becomes "&&" in the QPushButton, which Qt shows as a single ampersand
  // with no underlined key.
  EXPECT_EQ(widget<QPushButton>(form, "CancelButton")->text(), "Save && Close");  // no mnemonic
  EXPECT_EQ(frameOf(form)->windowTitle(), "Form");
  // The design size sets the peer's content area, not the outer frame, whose title is checked just
  // above.
  EXPECT_EQ(peerOf(form).content()->size(), QSize(320, 220));
}

TEST_F(ControlPeers, ChangesFromCodeReachTheWidgets) {
  auto* field = widget<QLineEdit>(form, "Field");
  form.Field.SetText("hello");
  form.Field.setBounds(20, 70, 150, 24);
  form.Label.SetText("bye");
  form.OKButton.SetEnabled(false);
  form.Label.SetVisible(false);
  EXPECT_EQ(field->text(), "hello");
  EXPECT_EQ(field->geometry(), QRect(20, 70, 150, 24));
  EXPECT_EQ(widget<QLabel>(form, "Label")->text(), "bye");
  EXPECT_FALSE(widget<QPushButton>(form, "OKButton")->isEnabled());
  EXPECT_TRUE(widget<QLabel>(form, "Label")->isHidden());
  // SetText("hello") raises onTextChange once. If the QLineEdit's own change signal came back as
  // an action, this would read 2.
  EXPECT_EQ(form.changes, 1);  // the code's change, and no echo from the widget
}

TEST_F(ControlPeers, FontsAreSystemSmallOrAFamilyInPixels) {
  const QFont system = QApplication::font();
  // Each case sets a font name and size on the field, then checks the family and pixel size Qt
  // ends up with.
  struct Case {
    const char* name;
    int size;
    QString family;
    int pixels;  // -1: the application font's own size
  } cases[] = {
      {"System", 0, system.family(), -1},
      {"System", 13, system.family(), 13},
      {"SmallSystem", 0, system.family(), 11},
      {"Courier", 14, "Courier", 14},
  };
  auto* field = widget<QLineEdit>(form, "Field");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
    form.Field.SetTextFont(c.name);
    form.Field.SetTextSize(c.size);
    EXPECT_EQ(field->font().family(), c.family);
    // With no size given, the whole QFont must equal the application font, not only its family.
    if (c.pixels < 0)
      EXPECT_EQ(field->font(), system);
    else
      EXPECT_EQ(field->font().pixelSize(), c.pixels);
  }
}

TEST_F(ControlPeers, ClickReturnAndEscapePressTheButtonsOnce) {
  // One click must reach onAction once.
  QTest::mouseClick(widget<QPushButton>(form, "OKButton"), Qt::LeftButton);
  EXPECT_EQ(form.pushes, 1);
  auto* field = widget<QLineEdit>(form, "Field");
  // Return in the field presses the default OK button, so pushes goes from 1 to 2.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(form.pushes, 2);
  // Escape in the field presses the Cancel button.
  QTest::keyClick(field, Qt::Key_Escape);
  EXPECT_EQ(form.cancels, 1);
  // A click does not take the focus from the field, as the field's list or text may need it.
  EXPECT_EQ(widget<QPushButton>(form, "OKButton")->focusPolicy(), Qt::TabFocus);
}

TEST_F(ControlPeers, TypingReachesTheModelOnceAKey) {
  auto* field = widget<QLineEdit>(form, "Field");
  // Two keys give two onTextChange calls, one per key, and none from echoes.
  QTest::keyClicks(field, "ab");
  EXPECT_EQ(form.Field.Text(), "ab");
  EXPECT_EQ(form.changes, 2);
}

TEST_F(ControlPeers, HandlerThatRewritesTheTextDoesNotLoop) {
  // This handler calls SetText from inside onTextChange. It checks that the change from code
  // raises one more call and does not start an endless loop.
  form.Field.onTextChange = [this] {
    ++form.changes;
    std::string upper = form.Field.Text();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    form.Field.SetText(upper);
  };
  auto* field = widget<QLineEdit>(form, "Field");
  QTest::keyClicks(field, "ab");
  // Trace: "a" counts 1 and is rewritten to "A", counting 2. Then "b" makes "Ab", counting 3, and
  // is rewritten to "AB", counting 4.
  EXPECT_EQ(field->text(), "AB");
  EXPECT_EQ(form.Field.Text(), "AB");
  EXPECT_EQ(form.changes, 4);  // each key: the typing, then the handler's own change; nothing more
}

TEST_F(ControlPeers, FieldKindsShowPasswordAndReadOnly) {
  // A window defined inside the test, built with the two field options set before its peer exists.
  class Login : public fw::Window {
  public:
    fw::TextField Secret{this, "Secret"};
    fw::TextField Shown{this, "Shown"};
    Login() {
      Secret.Password = true;
      Shown.ReadOnly = true;
      // Border false must give a QLineEdit with no frame.
      Shown.Border = false;
    }
  };
  Login& login = app.adopt(std::make_unique<Login>());
  EXPECT_EQ(widget<QLineEdit>(login, "Secret")->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(widget<QLineEdit>(login, "Shown")->isReadOnly());
  EXPECT_FALSE(widget<QLineEdit>(login, "Shown")->hasFrame());
}

TEST_F(ControlPeers, CanvasDrawsBackdropWithoutWhiteThenTheProgram) {
  // Red, white: with Transparent 1 the white pixel shows the window's colour.
  auto picture = fw::Ref<fw::Picture>::make(2, 1, std::vector<unsigned char>{255, 0, 0, 255, 255, 255, 255, 255});
  picture->Transparent = 1;
  // The form's back colour, green, is what must show through where the backdrop is transparent.
  form.HasBackColor = true;
  form.BackColor = fw::RGB(0, 200, 0);
  form.Sketch.SetBackdrop(picture);
  // onPaint draws after the backdrop, so its blue square lies on top of it.
  form.Sketch.onPaint = [](fw::Graphics& g) {
    g.ForeColor = fw::RGB(0, 0, 255);
    g.FillRect(5, 5, 4, 4);
  };
  // The canvas sits at (10,100). So backdrop pixel 0 lands at (10,100) and pixel 1 at (11,100).
  // The square drawn at canvas (5,5), 4 by 4, covers (15..18, 105..108), and the test samples
  // (16,106).
  const QImage shot = peerOf(form).content()->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(10, 100)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(11, 100)), QColor(0, 200, 0));
  EXPECT_EQ(QColor(shot.pixel(16, 106)), QColor(0, 0, 255));
}

TEST_F(ControlPeers, APictureIsShownFromItsOwnPixelsNotACopy) {
  // Regression: a large picture in the viewer was held again by its view, up to 256 MB more.
  auto picture = fw::Ref<fw::Picture>::make(2, 1, std::vector<unsigned char>{255, 0, 0, 255, 255, 255, 255, 255});
  // The address of the picture's own RGBA buffer, compared with the QImage's bits below.
  const unsigned char* pixels = picture->rgba().data();
  QImage shown = desktop::toQImage(*picture);
  // The same address proves that toQImage wraps the picture's buffer without copying it.
  EXPECT_EQ(shown.constBits(), pixels);
  form.Sketch.SetBackdrop(picture);
  const QImage shot = peerOf(form).content()->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(10, 100)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shot.pixel(11, 100)), QColor(255, 255, 255));
  // The view keeps the pixels for as long as it shows them, after the picture itself has gone.
  form.Sketch.Backdrop = nullptr;
  picture = nullptr;
  EXPECT_EQ(QColor(shown.pixel(1, 0)), QColor(255, 255, 255));
  EXPECT_EQ(QColor(peerOf(form).content()->grab().toImage().pixel(10, 100)), QColor(255, 0, 0));
  // White left out changes pixels: those are a copy, and the picture's own stay as they were.
  auto icon = fw::Ref<fw::Picture>::make(1, 1, std::vector<unsigned char>{255, 255, 255, 255});
  icon->Transparent = 1;
  const QImage cut = desktop::toQImage(*icon);
  // With Transparent set, toQImage returns a copy. White is given alpha 0 in the copy, while the
  // icon's own alpha byte stays 255.
  EXPECT_NE(cut.constBits(), icon->rgba().data());
  EXPECT_EQ(qAlpha(cut.pixel(0, 0)), 0);
  EXPECT_EQ(icon->rgba()[3], 255);
}

TEST_F(ControlPeers, APaintDuringAYieldWaitsForTheYieldToEnd) {
  int paints = 0;
  form.Sketch.onPaint = [&](fw::Graphics&) { ++paints; };
  // Settling first lets the first paints land, so the count starts from zero.
  settle();
  paints = 0;
  // Starts at -1 so that 0 can only mean the block ran and saw no paint.
  int paintsDuringYield = -1;
  QWidget* sketch = widget<QWidget>(form, "Sketch");
  ASSERT_NE(sketch, nullptr);
  // boundary runs the block as a program handler would. A repaint asked for there must not run
  // during yield, even though yield processes events. It runs only after settle.
  app.boundary([&] {
    sketch->update();  // as the window system asks, while the program is busy
    driver.yield();
    paintsDuringYield = paints;
  });
  EXPECT_EQ(paintsDuringYield, 0);
  settle();
  EXPECT_GE(paints, 1);  // painted again once the handler was over
}

TEST_F(ControlPeers, CanvasPressesAreContextualForRightOrControlClicks) {
  struct Press {
    int x, y;
    bool contextual;
  };
  std::vector<Press> downs;
  int ups = 0;
  // Records each press and whether fw::IsContextualClick held at that moment. It returns true, and
  // the test expects all three releases to reach onMouseUp.
  form.Sketch.onMouseDown = [&](int x, int y) {
    downs.push_back({x, y, fw::IsContextualClick()});
    return true;
  };
  form.Sketch.onMouseUp = [&](int, int) { ++ups; };
  // Takes the canvas widget through its peer, not by name, so the clicks land on the widget that
  // reads them.
  auto* canvas = peerOf(form).controlPeer(form.Sketch)->widget();
  // The points are local to the canvas; the first press must report (3,4) unchanged.
  QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(3, 4));
  QTest::mouseClick(canvas, Qt::RightButton, {}, QPoint(5, 6));
  // A control-click with the left button counts as contextual, the same as the right button.
  QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, QPoint(7, 8));
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_EQ(ups, 3);
  EXPECT_EQ(downs[0].x, 3);
  EXPECT_EQ(downs[0].y, 4);
  EXPECT_FALSE(downs[0].contextual);
  EXPECT_TRUE(downs[1].contextual);
  EXPECT_TRUE(downs[2].contextual);
}

// ---------------------------------------------------------------------------------------------

class Lists : public fw::Window {
public:
  fw::ListBox Files{this, "Files"};
  fw::TextArea Body{this, "Body"};
  // Counters for the list's onChange and the editor's text and selection changes.
  int changes = 0, textChanges = 0, selChanges = 0;
  Lists() {
    setDesignSize(400, 300);
    Files.setBounds(10, 10, 200, 120);
    Files.SetColumnCount(3);
    // Percentages of the list's width, one per column. A 0% column is hidden, not removed.
    Files.SetColumnWidths("60%,0%,40%");
    Files.onChange = [this] { ++changes; };
    Body.setBounds(10, 140, 380, 150);
    Body.onTextChange = [this] { ++textChanges; };
    Body.onSelChange = [this] { ++selChanges; };
  }
};

class ListAndTextPeers : public QtFixture {
protected:
  Lists& win = app.adopt(std::make_unique<Lists>());
  // Helpers that look up the peers' Qt widgets by control name.
  QTreeView* tree() { return widget<QTreeView>(win, "Files"); }
  QPlainTextEdit* body() { return widget<QPlainTextEdit>(win, "Body"); }
};

TEST_F(ListAndTextPeers, ListShowsRowsAndFollowsTheModelsSelection) {
  // A vector fills the three columns of one row; a plain string fills the first column only.
  win.Files.AddRow(std::vector<std::string>{"index.html", "hidden", "12 KB"});
  win.Files.AddRow("about.html");
  win.Files.SetListIndex(1);
  ASSERT_EQ(rowCount(tree()), 2);
  EXPECT_EQ(cellText(tree(), 0, 2), "12 KB");
  EXPECT_TRUE(tree()->isColumnHidden(1));  // 0%: hidden, still holding its cells
  EXPECT_EQ(cellText(tree(), 0, 1), "hidden");
  EXPECT_TRUE(rowSelected(tree(), 1));
  EXPECT_EQ(win.changes, 1);  // the code's change only
  // Removing the selected row leaves no selection, and that counts as a second change.
  win.Files.RemoveRow(1);
  EXPECT_TRUE(noRowSelected(tree()));
  EXPECT_EQ(win.changes, 2);
}

TEST_F(ListAndTextPeers, ClicksSelectARowOrNoneBelowTheLast) {
  for (const char* name : {"a", "b", "c"}) win.Files.AddRow(name);
  // Settling lets the tree lay out, so cellRect returns real row positions.
  settle();
  const QRect second = cellRect(tree(), 1);
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(win.Files.ListIndex(), 1);
  EXPECT_EQ(win.changes, 1);
  // A point 3 pixels above the viewport's bottom lies below the three rows. A click there sets
  // ListIndex to -1 and raises one change.
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, QPoint(5, tree()->viewport()->height() - 3));
  EXPECT_EQ(win.Files.ListIndex(), -1);
  EXPECT_EQ(win.changes, 2);
  EXPECT_TRUE(noRowSelected(tree()));
}

TEST_F(ListAndTextPeers, EditorShowsCRLinesAndTakesTypingOnce) {
  // A CR in the model shows as a line break in the QPlainTextEdit.
  win.Body.SetText("a\rb");
  EXPECT_EQ(body()->toPlainText(), "a\nb");
  const int textBefore = win.textChanges;
  // Colouring on every change must not come back as a change.
  win.Body.onTextChange = [this] {
    ++win.textChanges;
    // Setting the colour changes the document's format; the peer must not report that as a text
    // change.
    win.Body.SetTextColor(fw::RGB(200, 0, 0));
  };
  QTest::keyClick(body(), Qt::Key_X);
  // The caret starts at 0, so "x" goes in front: "xa\rb", with SelStart 1.
  EXPECT_EQ(win.Body.Text(), "xa\rb");
  EXPECT_EQ(win.textChanges, textBefore + 1);
  EXPECT_EQ(win.Body.SelStart(), 1);
  QTest::keyClick(body(), Qt::Key_Return);
  EXPECT_EQ(win.Body.Text(), "x\ra\rb");  // a new line is a CR in the model
  EXPECT_EQ(win.textChanges, textBefore + 2);
}

TEST_F(ListAndTextPeers, EditorHandlerThatRewritesTheTypingIsShown) {
  // Once a '<' is typed, the whole text is replaced. "a" stays as it is, then "a<" becomes "&lt;".
  win.Body.onTextChange = [this] {
    ++win.textChanges;
    if (win.Body.Text().find('<') != std::string::npos) win.Body.SetText("&lt;");
  };
  QTest::keyClicks(body(), "a<");
  EXPECT_EQ(win.Body.Text(), "&lt;");
  EXPECT_EQ(body()->toPlainText(), "&lt;");
  // Wherever the model left the caret, the next key lands there in both.
  QTest::keyClick(body(), Qt::Key_B);
  // After one more key, the widget and the model must agree on both the text and the caret.
  EXPECT_EQ(body()->toPlainText().toStdString(), win.Body.Text());
  EXPECT_EQ(body()->textCursor().position(), win.Body.SelStart());
}

TEST_F(ListAndTextPeers, ClicksMoveTheFocusBetweenControlsOnce) {
  std::vector<std::string> focus;
  win.Files.onGotFocus = [&] { focus.push_back("list got"); };
  win.Files.onLostFocus = [&] { focus.push_back("list lost"); };
  win.Body.onGotFocus = [&] { focus.push_back("body got"); };
  win.Files.AddRow("a");
  settle();  // the window is active, its first control focused
  EXPECT_EQ(focus, std::vector<std::string>{"list got"});
  QTest::mouseClick(body()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, cellRect(tree(), 0).center());
  // A click on the body logs "list lost" and then "body got". A click back on the row logs "list
  // got". The body has no onLostFocus handler here, so its loss is not logged.
  EXPECT_EQ(focus, (std::vector<std::string>{"list got", "list lost", "body got", "list got"}));
  EXPECT_TRUE(win.Files.HasFocus());
  EXPECT_TRUE(tree()->hasFocus());
}

TEST_F(ListAndTextPeers, EditorSelectionCountsCharactersBothWays) {
  // The emoji is one character to the model but two UTF-16 units to Qt. So model position 1 is Qt
  // position 2.
  win.Body.SetText(reinterpret_cast<const char*>(u8"\U0001F600ab"));  // one character, two UTF-16 units
  // Selects model character 1 for 1 character, "a", which must map to Qt positions 2 to 3.
  win.Body.select(1, 1);
  EXPECT_EQ(body()->textCursor().selectedText(), "a");
  const int before = win.selChanges;
  QTextCursor cursor = body()->textCursor();
  cursor.setPosition(4);  // after "b"
  body()->setTextCursor(cursor);
  // Qt position 4 maps back to model position 3.
  EXPECT_EQ(win.Body.SelStart(), 3);
  EXPECT_EQ(win.Body.SelLength(), 0);
  // Moving the widget's cursor raises exactly one onSelChange.
  EXPECT_EQ(win.selChanges, before + 1);
}

// ---------------------------------------------------------------------------------------------

class Choices : public fw::Window {
public:
  fw::PopupMenu Kind{this, "Kind"};
  fw::RadioButton Left{this, "LeftRadio"};
  fw::RadioButton Right{this, "RightRadio"};
  fw::CheckBox Wrap{this, "Wrap"};
  // Counters for the popup's changes and for each button's actions.
  int kindChanges = 0, leftActions = 0, rightActions = 0, wrapActions = 0;
  Choices() {
    Kind.setBounds(10, 10, 120, 24);
    for (const char* row : {"HTML", "PHP", "CSS"}) Kind.AddRow(row);
    Kind.onChange = [this] { ++kindChanges; };
    Left.setBounds(10, 40, 100, 20);
    Left.SetCaption("Left");
    // Left starts on, so turning Right on must turn Left off.
    Left.SetValue(true);
    Left.onAction = [this] { ++leftActions; };
    Right.setBounds(10, 60, 100, 20);
    Right.SetCaption("Right");
    Right.onAction = [this] { ++rightActions; };
    Wrap.setBounds(10, 90, 100, 20);
    Wrap.SetCaption("Wrap");
    Wrap.onAction = [this] { ++wrapActions; };
  }
};

class ChoicePeers : public QtFixture {
protected:
  Choices& win = app.adopt(std::make_unique<Choices>());
};

TEST_F(ChoicePeers, PopupFollowsCodeAndReportsTheChoiceOnce) {
  auto* box = widget<QComboBox>(win, "Kind");
  ASSERT_EQ(box->count(), 3);
  // Selecting from code raises onChange once.
  win.Kind.SetListIndex(1);
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(win.kindChanges, 1);
  // The Down key moves from row 1 to row 2, "CSS", and raises one more change.
  QTest::keyClick(box, Qt::Key_Down);
  EXPECT_EQ(win.Kind.ListIndex(), 2);
  EXPECT_EQ(win.Kind.Text(), "CSS");
  EXPECT_EQ(win.kindChanges, 2);
}

TEST_F(ChoicePeers, RadioButtonsAreOneGroupAndActOnlyWhenTurnedOn) {
  auto* left = widget<QRadioButton>(win, "LeftRadio");
  auto* right = widget<QRadioButton>(win, "RightRadio");
  // The two radio buttons form one group, so a click on Right turns Left off in both the model and
  // the widgets.
  QTest::mouseClick(right, Qt::LeftButton);
  EXPECT_TRUE(win.Right.Value());
  EXPECT_FALSE(win.Left.Value());
  EXPECT_TRUE(right->isChecked());
  EXPECT_FALSE(left->isChecked());
  EXPECT_EQ(win.rightActions, 1);
  QTest::mouseClick(right, Qt::LeftButton);  // already on: stays on, raises nothing
  EXPECT_TRUE(right->isChecked());
  EXPECT_EQ(win.rightActions, 1);
  EXPECT_EQ(win.leftActions, 0);
}

TEST_F(ChoicePeers, BevelMenuSetsTheValueBeforeItsActionOnce) {
  class Reference : public fw::Window {
  public:
    fw::BevelButton Sites{this, "Sites"};
    std::vector<int> values;
    Reference() {
      Sites.setBounds(10, 10, 65, 22);
      // Records MenuValue as onAction sees it, so the value must be set before the action is
      // raised.
      Sites.onAction = [this] { values.push_back(Sites.MenuValue()); };
    }
  };
  Reference& ref = app.adopt(std::make_unique<Reference>());
  // 16 bytes fill a 2 by 2 RGBA picture; the test only needs the icon to be non-null.
  auto picture = fw::Ref<fw::Picture>::make(2, 2, std::vector<unsigned char>(16, 200));
  ref.Sites.SetIcon(picture);
  for (const char* row : {"Tessary", "HTML 4", "CSS", "PHP"}) ref.Sites.AddRow(row);
  auto* button = widget<QToolButton>(ref, "Sites");
  ASSERT_NE(button->menu(), nullptr);
  const auto actions = button->menu()->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[2]->text(), "CSS");
  EXPECT_FALSE(button->icon().isNull());
  // Triggering the third menu action must raise onAction once, with MenuValue already set to 2.
  actions[2]->trigger();
  EXPECT_EQ(ref.values, std::vector<int>{2});
}

TEST_F(ChoicePeers, ContextualMenuRaisesActionWithTheChosenRowsText) {
  class Editor : public fw::Window {
  public:
    fw::ContextualMenu Menu{this, "Menu"};
    std::vector<std::string> chosen;
    Editor() {
      // A "-" row stands for a separator among the menu's rows.
      for (const char* row : {"Find", "-", "Styles"}) Menu.AddRow(row);
      Menu.onAction = [this](const std::string& item) { chosen.push_back(item); };
    }
  };
  Editor& editor = app.adopt(std::make_unique<Editor>());
  // Queued, so the block runs only once Open has put the popup up and is waiting in its event
  // loop.
  QMetaObject::invokeMethod(
      qApp,
      [] {
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(popup, Qt::Key_Up);  // from the bottom: the last row
        QTest::keyClick(popup, Qt::Key_Return);
      },
      Qt::QueuedConnection);
  // Open is called as a program handler would call it. It returns after Return has chosen a row.
  app.boundary([&] { editor.Menu.Open(); });
  EXPECT_EQ(editor.chosen, std::vector<std::string>{"Styles"});
}

TEST_F(ChoicePeers, SeparatorStandsAsDesigned) {
  class Lines : public fw::Window {
  public:
    fw::Separator Across{this, "Across"};
    fw::Separator Down{this, "Down"};
    Lines() {
      Across.setBounds(0, 0, 200, 8);
      // Vertical must give a QFrame drawn as a vertical line, not a horizontal one.
      Down.Vertical = true;
      Down.setBounds(100, 10, 4, 80);
    }
  };
  Lines& lines = app.adopt(std::make_unique<Lines>());
  EXPECT_EQ(widget<QFrame>(lines, "Across")->frameShape(), QFrame::HLine);
  EXPECT_EQ(widget<QFrame>(lines, "Down")->frameShape(), QFrame::VLine);
  // The vertical separator keeps its designed bounds.
  EXPECT_EQ(widget<QFrame>(lines, "Down")->geometry(), QRect(100, 10, 4, 80));
}

TEST_F(ChoicePeers, CheckBoxTogglesTheModel) {
  auto* wrap = widget<QCheckBox>(win, "Wrap");
  QTest::mouseClick(wrap, Qt::LeftButton, {}, QPoint(8, 10));  // on the box
  EXPECT_TRUE(win.Wrap.Value());
  // A click that turns the box on sets Value and raises onAction once.
  EXPECT_EQ(win.wrapActions, 1);
  win.Wrap.SetValue(false);  // code: no Action
  EXPECT_FALSE(wrap->isChecked());
  EXPECT_EQ(win.wrapActions, 1);
}

}  // namespace
}  // namespace desktoptest

// The style sheet: its design at every use, the rule OK builds from each group of controls, the
// groups' enabling, and the colour swatches through the colour picker.
#include <gtest/gtest.h>

#include "markup/MarkupFixtures.h"

using namespace tessary;
using namespace testsupport;

namespace {

// Checks the design the sheet starts with. ruleFrom runs this check on every open, so each case,
// and every later use in the same app, shows that the sheet starts over instead of keeping the
// last answers. The position and text groups start ticked. The background, border and text-colour
// boxes start unticked, with their controls disabled. All three stored colours start white.
void expectDesign(StyleDialog& d) {
  EXPECT_EQ(d.Title(), "Define Style");
  EXPECT_EQ(d.Width(), 470);
  EXPECT_EQ(d.Height(), 389);
  EXPECT_EQ(d.styleID.Text(), "");
  EXPECT_TRUE(d.positionBox.Value());
  EXPECT_TRUE(d.absolute.Value());
  // Of the three position options, absolute is the only one on.
  EXPECT_FALSE(d.fixed.Value() || d.relative.Value());
  EXPECT_EQ(d.leftCoord.Text() + "," + d.topCoord.Text() + "," + d.widthCoord.Text() + "," + d.heightCoord.Text(),
            "0,0,600,400");
  EXPECT_TRUE(d.textFormat.Value());
  EXPECT_EQ(d.fontSize.Text(), "16");
  EXPECT_EQ(d.fontStyle.ListIndex() + d.fontFamily.ListIndex() + d.alignText.ListIndex(), 0);
  EXPECT_FALSE(d.bgnd.Value() || d.border.Value() || d.colorText.Value());
  EXPECT_FALSE(d.bgColor.Enabled() || d.bdrColor.Enabled() || d.bdrSize.Enabled() || d.fontColor.Enabled());
  EXPECT_TRUE(d.visibility.Value());
  for (const fw::Color& c : {d.theBgColor, d.theBdrColor, d.theFontColor}) EXPECT_EQ(c, fw::RGB(255, 255, 255));
  EXPECT_EQ(d.ButtonPressed, "");
  EXPECT_EQ(d.styleString, "");
}

// Opens the sheet in the head view, checks its design, lets `set` change it and presses OK; the rule
// that took the head's selection.
std::string ruleFrom(TestApp& app, const std::function<void(StyleDialog&)>& set) {
  MainWindow& main = MainWindow::get();
  // Clicks into the head at offset 0, so the rule goes in ahead of the head's existing text.
  main.Head.userMouseDown(1, 1, 0);
  const std::string before = main.Head.Text();
  // The answer is scripted before the menu item is chosen, because the sheet is answered while
  // chooseMenuItem is still running.
  app.user.willAnswer<StyleDialog>([&](StyleDialog& d) {
    expectDesign(d);
    set(d);
    d.okButton.userPush();
  });
  app.user.chooseMenuItem("HTMLstyleid");
  // After OK no sheet may remain open.
  EXPECT_FALSE(fw::liveWindow<StyleDialog>());
  const std::string text = main.Head.Text();
  // Drops the old head's length from the end. With the rule inserted at the start, the prefix left
  // is the rule alone: a 20-character head that grows to 95 gives its first 75 characters.
  return text.substr(0, text.size() - before.size());
}

// A 20 by 20 drawing surface that records each rectangle drawn or filled, together with the fore
// colour at that moment, so a swatch's painting can be compared shape by shape.
class Swatches : public fw::Graphics {
public:
  int Width() const override { return 20; }
  int Height() const override { return 20; }
  void DrawRect(int x, int y, int w, int h) override { drawn.push_back({'D', ForeColor, x, y, w, h}); }
  void FillRect(int x, int y, int w, int h) override { drawn.push_back({'F', ForeColor, x, y, w, h}); }
  struct Shape {
    // 'D' for an outline drawn, 'F' for a fill.
    char kind;
    fw::Color colour;
    int x, y, w, h;
    friend bool operator==(const Shape&, const Shape&) = default;
  };
  std::vector<Shape> drawn;
};

}  // namespace

TEST(StyleDialog, OKBuildsTheRuleFromEachGroupAndStartsFromTheDesignAtEveryUse) {
  TestApp app(false);
  openPlainPage(app);
  MainWindow& main = MainWindow::get();
  struct Case {
    std::function<void(StyleDialog&)> set;
    std::string rule;
  };
  // Every case starts from the design. In the second case, unticking position and text drops their
  // pieces, and the visibility click turns visible into hidden.
  const Case cases[] = {
      {[](StyleDialog& d) { d.styleID.userType("box"); },
       "#box {position:absolute; left:0; top:0; width:600; height:400; font: normal 16 serif; text-align:left; "
       "visibility:visible}"},
      {[](StyleDialog& d) {
         d.styleID.userType("box");
         d.positionBox.userClick();
         d.textFormat.userClick();
         d.visibility.userClick();
       },
       "#box {visibility:hidden}"},
      // Typed values go in as they stand; an empty field leaves nothing between its pieces.
      {[](StyleDialog& d) {
         d.styleID.userType("my box");
         d.relative.userClick();
         d.leftCoord.userType("10px");
         d.topCoord.userType("");
         d.textFormat.userClick();
       },
       "#my box {position:relative; left:10px; top:; width:600; height:400; visibility:visible}"},
      {[](StyleDialog& d) {
         // fixed is clicked before positionBox turns its group off, so no position piece is
         // written whatever option is set. List indexes 2, 4 and 3 give bold, monospace and
         // justify. No name typed gives "# ".
         d.fixed.userClick();
         d.positionBox.userClick();
         d.bgnd.userClick();
         d.fontStyle.userSelect(2);
         d.fontFamily.userSelect(4);
         d.fontSize.userType("12");
         d.alignText.userSelect(3);
       },
       "# {background:rgb(255,255,255); font: bold 12 monospace; text-align:justify; visibility:visible}"},
  };
  // One app serves all cases, so the design check inside ruleFrom also shows that nothing carries
  // over from the previous OK. "box" is typed in two cases yet is recorded once.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    EXPECT_EQ(ruleFrom(app, c.set), c.rule);
  }
  // The names as typed, spaces kept; the empty name adds nothing.
  EXPECT_EQ(main.styles, (Names{"", "box", "my box"}));

  // Cancel: nothing inserted, nothing recorded, the sheet closed.
  const std::string head = main.Head.Text();
  app.user.willAnswer<StyleDialog>([](StyleDialog& d) {
    expectDesign(d);
    // A name typed and then cancelled must reach neither the head nor the recorded names.
    d.styleID.userType("gone");
    d.cancelButton.userPush();
  });
  // Opened this time through StyleButton rather than the menu; the same sheet and design answer
  // it.
  main.StyleButton.userPush();
  EXPECT_EQ(main.Head.Text(), head);
  EXPECT_EQ(main.styles, (Names{"", "box", "my box"}));
  EXPECT_FALSE(fw::liveWindow<StyleDialog>());
  // scriptDone confirms every scripted answer was used; pendingScript names any left over.
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

TEST(StyleDialog, EachBoxEnablesItsOwnGroupOnly) {
  TestApp app(false);
  openPlainPage(app);
  app.user.willAnswer<StyleDialog>([](StyleDialog& d) {
    struct Group {
      fw::CheckBox* box;
      std::vector<fw::Control*> controls;
    };
    const Group groups[] = {
        {&d.positionBox,
         {&d.absolute, &d.fixed, &d.relative, &d.StaticText3, &d.StaticText4, &d.StaticText5, &d.StaticText6,
          &d.leftCoord, &d.topCoord, &d.widthCoord, &d.heightCoord}},
        {&d.bgnd, {&d.bgColor}},
        {&d.border, {&d.bdrSize, &d.bdrColor}},
        {&d.textFormat,
         {&d.fontFamily, &d.StaticText7, &d.fontSize, &d.fontStyle, &d.colorText, &d.fontColor, &d.StaticText9,
          &d.alignText}},
        {&d.colorText, {&d.fontColor}},
    };
    // Captures every control's enabled flag in the sheet's own order, so one comparison shows both
    // the group changing and everything else staying as it was.
    auto enabledStates = [&] {
      std::vector<bool> states;
      for (fw::Control* c : d.controls()) states.push_back(c->Enabled());
      return states;
    };
    for (const Group& g : groups) {
      SCOPED_TRACE(g.box->Name());
      // Two clicks per box: one flips it and the second flips it back. Both directions are
      // checked, and the next group starts from the design state.
      for (int click = 0; click < 2; ++click) {
        // Expected states are built from the current ones, so a group nested in another (text
        // colour inside text format) is judged from whatever the outer box left.
        std::vector<bool> expected = enabledStates();
        const bool on = !g.box->Value();
        // Only the group's own controls take the box's new value. Ticking border, for example,
        // enables bdrSize and bdrColor and nothing else.
        for (size_t i = 0; i < d.controls().size(); ++i)
          for (fw::Control* c : g.controls)
            if (d.controls()[i] == c) expected[i] = on;
        g.box->userClick();
        EXPECT_EQ(enabledStates(), expected);
      }
    }
    d.cancelButton.userPush();
  });
  app.user.chooseMenuItem("HTMLstyleid");
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(StyleDialog, SwatchesPickTheirOwnColourAndShowIt) {
  TestApp app(false);
  openPlainPage(app);
  const std::string rule = ruleFrom(app, [&](StyleDialog& d) {
    // A disabled swatch takes no click.
    d.bgColor.userClick();
    // No prompt recorded means the click on the disabled swatch never opened the picker.
    EXPECT_TRUE(app.user.colorPrompts.empty());

    d.border.userClick();
    d.bdrSize.userType("2");
    // The colour to pick is queued before the click that opens the picker.
    app.user.willPickColor(fw::RGB(1, 2, 3));
    d.bdrColor.userClick();
    // The picker starts from the swatch's colour; cancelled, the colour stays.
    app.user.willCancelColorPicker();
    d.bdrColor.userClick();
    // The cancelled picker still counts as a prompt. It started from the first pick, and the
    // stored colour stays at that pick.
    ASSERT_EQ(app.user.colorPrompts.size(), 2u);
    EXPECT_EQ(app.user.colorPrompts[0].prompt, "Select a color:");
    EXPECT_EQ(app.user.colorPrompts[0].start, fw::RGB(255, 255, 255));
    EXPECT_EQ(app.user.colorPrompts[1].start, fw::RGB(1, 2, 3));
    EXPECT_EQ(d.theBdrColor, fw::RGB(1, 2, 3));

    // The border swatch is painted first, then the background one. Each draws a grey 19 by 19
    // outline at the origin, then fills a 16 by 16 square inset by 2 in its own colour. The
    // background swatch was never picked, so it is still white.
    Swatches g;
    d.bdrColor.userPaint(g);
    d.bgColor.userPaint(g);
    const fw::Color grey = fw::RGB(165, 165, 165);
    EXPECT_EQ(g.drawn, (std::vector<Swatches::Shape>{{'D', grey, 0, 0, 19, 19},
                                                     {'F', fw::RGB(1, 2, 3), 2, 2, 16, 16},
                                                     {'D', grey, 0, 0, 19, 19},
                                                     {'F', fw::RGB(255, 255, 255), 2, 2, 16, 16}}));

    // A text colour picked but its box turned off again writes no colour.
    d.colorText.userClick();
    app.user.willPickColor(fw::RGB(10, 20, 30));
    d.fontColor.userClick();
    d.colorText.userClick();
    EXPECT_EQ(d.theFontColor, fw::RGB(10, 20, 30));
    // Turning positionBox off drops the position piece. The rule is left with border, padding
    // (equal to the border size, 2) and the text pieces.
    d.positionBox.userClick();
    d.styleID.userType("b");
  });
  EXPECT_EQ(rule, "#b {border:solid 2 rgb(1,2,3); padding:2; font: normal 16 serif; text-align:left; visibility:visible}");

  // A second use of the sheet: the font swatch's picker starts from white again, not from the
  // colour picked during the first use.
  const std::string coloured = ruleFrom(app, [&](StyleDialog& d) {
    d.positionBox.userClick();
    d.colorText.userClick();
    app.user.willPickColor(fw::RGB(0, 128, 255));
    d.fontColor.userClick();
    EXPECT_EQ(app.user.colorPrompts.back().start, fw::RGB(255, 255, 255));
  });
  EXPECT_EQ(coloured, "# {font: normal 16 serif; color:rgb(0,128,255); text-align:left; visibility:visible}");
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

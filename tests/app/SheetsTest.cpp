// The shared sheets: their designs, the result of each button, and that every use starts afresh.
#include <gtest/gtest.h>

#include <functional>

#include "app/AskDialog.h"
#include "app/CopyMessage.h"
#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "support/TestApp.h"

using namespace tessary;
using testsupport::TestApp;

namespace {

// The callers' protocol: build, set up, show modally, read the result, close; all inside one handler.
template <class Sheet>
std::string use(TestApp& app, const std::function<void(Sheet&)>& setUp, std::function<void(Sheet&)> press,
                std::string* answer = nullptr) {
  // The result stays "not shown" only if the boundary never ran the block, which tells a skipped
  // handler apart from any button's word.
  std::string result = "not shown";
  // The scripted press is registered before ShowModal, so the modal loop has a user to act and
  // returns once a button ends it.
  app.user.willAnswer<Sheet>(std::move(press));
  // Building, showing, reading and closing all happen inside one handler, as the callers do. Each
  // use therefore gets a freshly built sheet from get().
  app.application().boundary([&] {
    Sheet& sheet = Sheet::get();
    setUp(sheet);
    sheet.ShowModal();
    result = sheet.ButtonPressed;
    // Only AskDialog has EditField1, so the field read is compiled out for the message sheets.
    if constexpr (std::is_same_v<Sheet, AskDialog>)
      if (answer) *answer = sheet.EditField1.Text();
    // Closing discards the sheet, and the next get() builds it again from its design.
    // EveryUseStartsFromTheDesign relies on this.
    sheet.Close();
  });
  return result;
}

struct Rect {
  const char* control;
  int left, top, width, height;
};

// Every shared sheet is 450 by 134 and stays hidden until shown. Controls are checked in creation
// order, so adding or reordering a control changes the expected list.
void expectDesign(fw::Window& w, const std::string& title, const std::vector<Rect>& rects) {
  SCOPED_TRACE(w.className());
  EXPECT_EQ(w.Kind, fw::WindowKind::Sheet);
  EXPECT_EQ(w.Width(), 450);
  EXPECT_EQ(w.Height(), 134);
  EXPECT_EQ(w.Title(), title);
  EXPECT_FALSE(w.Visible());
  ASSERT_EQ(w.controls().size(), rects.size());
  for (size_t i = 0; i < rects.size(); ++i) {
    const fw::Control& c = *w.controls()[i];  // creation order
    EXPECT_EQ(c.Name(), rects[i].control);
    EXPECT_EQ(c.Left(), rects[i].left) << c.Name();
    EXPECT_EQ(c.Top(), rects[i].top) << c.Name();
    EXPECT_EQ(c.Width(), rects[i].width) << c.Name();
    EXPECT_EQ(c.Height(), rects[i].height) << c.Name();
  }
}

}  // namespace

TEST(Sheets, BuiltFromTheirDesigns) {
  TestApp app;
  AskDialog& ask = AskDialog::get();
  expectDesign(ask, "",
               {{"Canvas1", 20, 14, 64, 64}, {"StaticText1", 96, 14, 314, 32}, {"EditField1", 96, 56, 334, 22},
                {"OKButton", 361, 90, 69, 20}, {"CancelButton", 280, 90, 69, 20}, {"DontSaveButton", 96, 92, 90, 20}});
  EXPECT_EQ(ask.StaticText1.Text(), "Label:");
  EXPECT_TRUE(ask.StaticText1.Multiline);
  EXPECT_EQ(ask.OKButton.Caption(), "OK");
  EXPECT_TRUE(ask.OKButton.Default);
  EXPECT_EQ(ask.CancelButton.Caption(), "Cancel");
  EXPECT_TRUE(ask.CancelButton.Cancel);
  EXPECT_EQ(ask.DontSaveButton.Caption(), "Don't Save");
  EXPECT_FALSE(ask.DontSaveButton.Visible());
  EXPECT_TRUE(ask.EditField1.Visible());
  EXPECT_EQ(ask.EditField1.Text(), "");
  EXPECT_EQ(ask.ButtonPressed, "");
  // The icon is drawn with its transparency value set to 1.
  EXPECT_EQ(ask.Canvas1.Backdrop->Transparent, 1);
  ask.Close();

  // HelpMessage and CopyMessage share one MessageSheet layout and differ only in the OK caption,
  // "OK" against "Move".
  for (auto [sheet, caption] : {std::pair<MessageSheet*, const char*>{&HelpMessage::get(), "OK"},
                                {&CopyMessage::get(), "Move"}}) {
    expectDesign(*sheet, "Tessary",
                 {{"Canvas1", 20, 14, 64, 64}, {"StaticText1", 96, 14, 314, 20}, {"OKButton", 361, 92, 69, 20},
                  {"StaticText2", 96, 46, 334, 34}, {"CancelButton", 280, 92, 69, 20}});
    EXPECT_EQ(sheet->OKButton.Caption(), caption);
    EXPECT_TRUE(sheet->OKButton.Default);
    EXPECT_TRUE(sheet->CancelButton.Cancel);
    EXPECT_TRUE(sheet->CancelButton.Visible());
    EXPECT_EQ(sheet->StaticText2.TextFont(), "SmallSystem");
    EXPECT_EQ(sheet->ButtonPressed, "");
  }
}

TEST(AskDialogTest, EachButtonGivesItsWord) {
  struct Case {
    const char* what;
    std::function<void(AskDialog&)> setUp;
    std::function<void(AskDialog&)> press;
    const char* result;
    const char* answer;
  };
  // An empty field turns OK into "Cancel". A single blank counts as text and gives "OK". With the
  // field hidden, OK gives "OK" even though the field is empty. Don't Save answers "Dont". Cancel
  // keeps whatever was typed.
  const std::vector<Case> cases = {
      {"a name, OK", [](AskDialog&) {}, [](AskDialog& d) { d.EditField1.userType("Shop"); d.OKButton.userPush(); },
       "OK", "Shop"},
      {"Cancel", [](AskDialog&) {}, [](AskDialog& d) { d.EditField1.userType("Shop"); d.CancelButton.userPush(); },
       "Cancel", "Shop"},
      {"empty field, OK", [](AskDialog&) {}, [](AskDialog& d) { d.OKButton.userPush(); }, "Cancel", ""},
      {"a blank, OK", [](AskDialog&) {}, [](AskDialog& d) { d.EditField1.userType(" "); d.OKButton.userPush(); },
       "OK", " "},
      {"field hidden, OK", [](AskDialog& d) { d.EditField1.SetVisible(false); },
       [](AskDialog& d) { d.OKButton.userPush(); }, "OK", ""},
      {"Don't Save",
       [](AskDialog& d) {
         d.EditField1.SetVisible(false);
         d.DontSaveButton.SetVisible(true);
       },
       [](AskDialog& d) { d.DontSaveButton.userPush(); }, "Dont", ""},
  };
  // One TestApp serves all cases, so each case shows that the previous use left nothing behind.
  TestApp app;
  for (const Case& c : cases) {
    std::string answer;
    EXPECT_EQ(use<AskDialog>(app, c.setUp, c.press, &answer), c.result) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
  }
  // scriptDone checks that every registered press was used, which means each case really showed
  // its sheet.
  EXPECT_TRUE(app.user.scriptDone());
}

TEST(AskDialogTest, EveryUseStartsFromTheDesign) {
  TestApp app;
  use<AskDialog>(
      app,
      [](AskDialog& d) {
        d.StaticText1.SetText("Save changes to \"index.html\"?");
        d.EditField1.SetText("left over");
        d.EditField1.SetVisible(false);
        d.DontSaveButton.SetVisible(true);
        d.OKButton.SetCaption("Save");
      },
      [](AskDialog& d) { d.OKButton.userPush(); });

  // Every change made inside the earlier use is gone: caption, visibility, text and the pressed
  // button all come back from the design.
  AskDialog& next = AskDialog::get();
  EXPECT_EQ(next.OKButton.Caption(), "OK");
  EXPECT_FALSE(next.DontSaveButton.Visible());
  EXPECT_TRUE(next.EditField1.Visible());
  EXPECT_EQ(next.EditField1.Text(), "");
  EXPECT_EQ(next.StaticText1.Text(), "Label:");
  EXPECT_EQ(next.ButtonPressed, "");
}

TEST(MessageSheets, ResultsAndCancelVisibleAgainAfterClose) {
  TestApp app;
  auto notice = [](HelpMessage& m) {
    m.StaticText1.SetText("Please save your web page before adding images to it.");
    m.StaticText2.SetText("Tessary does not know what project this web page belongs to if you don't save it.");
    m.CancelButton.SetVisible(false);
  };
  auto question = [](CopyMessage& m) {
    m.StaticText1.SetText("Move this image to the project folder?");
    m.StaticText2.SetText("If you cancel, you must supply a path to the image for it to appear in your web page.");
  };

  // The notice's Cancel is hidden, so a press on it does nothing and the sheet stays up: OK ends it.
  EXPECT_EQ(use<HelpMessage>(app, notice, [](HelpMessage& m) { m.CancelButton.userPush(); m.OKButton.userPush(); }),
            "OK");
  // The sheet was closed inside use, so get() builds a new one with Cancel visible again. It is
  // closed here so that the next use starts from its design too.
  EXPECT_TRUE(HelpMessage::get().CancelButton.Visible());
  HelpMessage::get().Close();
  EXPECT_EQ(use<HelpMessage>(app, [](HelpMessage&) {}, [](HelpMessage& m) { m.CancelButton.userPush(); }), "Cancel");

  // CopyMessage's OK answers with its caption "Move", not "OK".
  EXPECT_EQ(use<CopyMessage>(app, question, [](CopyMessage& m) { m.OKButton.userPush(); }), "Move");
  EXPECT_EQ(use<CopyMessage>(app, question, [](CopyMessage& m) { m.CancelButton.userPush(); }), "Cancel");
  EXPECT_TRUE(app.user.scriptDone());
}

// The field and button sheets: their design at every use, the result word OK gives, and the two
// kinds of button, exactly one of which is chosen.
#include <gtest/gtest.h>

#include "markup/MarkupFixtures.h"

using namespace tessary;
using namespace testsupport;

TEST(FormDialogs, OKGivesCancelForAnEmptyNameOnlyAndEachUseStartsFromTheDesign) {
  TestApp app(false);
  openPlainPage(app);
  MainWindow& main = MainWindow::get();
  main.BodyButton.userClick();
  main.Body.userMouseDown(1, 1, 6);
  // Name, size, and what is inserted: nothing for an empty name, whatever the size.
  const std::tuple<std::string, std::string, std::string> fields[] = {
      {"", "30", ""},
      {"  ", "", "<input type=\"text\" name=\"\" size=>"},
      {"q", "", "<input type=\"text\" name=\"q\" size=>"},
  };
  for (const auto& [name, size, inserted] : fields) {
    app.user.willAnswer<FieldDialog>([&](FieldDialog& d) {
      EXPECT_EQ(d.fieldName.Text() + d.fieldSize.Text(), "");
      EXPECT_EQ(d.StaticText1.Text(), "Enter a name for this field:");
      EXPECT_EQ(d.Width(), 350);
      d.fieldName.userType(name);
      d.fieldSize.userType(size);
      d.OKButton.userPush();
      EXPECT_EQ(d.ButtonPressed, name.empty() ? "Cancel" : "OK");
    });
    const std::string before = main.Body.Text();
    ASSERT_TRUE(app.user.chooseMenuItem("FormsField"));
    EXPECT_EQ(main.Body.Text().size(), before.size() + inserted.size());
    EXPECT_NE(main.Body.Text().find(inserted), std::string::npos);
    EXPECT_FALSE(fw::liveWindow<FieldDialog>());
  }

  for (bool empty : {true, false}) {
    app.user.willAnswer<ButtonDialog>([&](ButtonDialog& d) {
      EXPECT_EQ(d.StaticText1.Text(), "Enter a name for this button:");
      EXPECT_EQ(d.buttonName.Text(), "");
      EXPECT_TRUE(d.ButtonRadio.Value());
      EXPECT_FALSE(d.SubmitRadio.Value());
      // Submit, then Button again, then Button once more: exactly one is on.
      d.SubmitRadio.userClick();
      EXPECT_TRUE(d.SubmitRadio.Value() && !d.ButtonRadio.Value());
      d.ButtonRadio.userClick();
      d.ButtonRadio.userClick();
      EXPECT_TRUE(d.ButtonRadio.Value() && !d.SubmitRadio.Value());
      d.SubmitRadio.userClick();
      if (!empty) d.buttonName.userType("Go");
      d.OKButton.userPush();
      EXPECT_EQ(d.ButtonPressed, empty ? "Cancel" : "OK");
    });
    ASSERT_TRUE(app.user.chooseMenuItem("FormsButton"));
    EXPECT_FALSE(fw::liveWindow<ButtonDialog>());
  }
  EXPECT_NE(main.Body.Text().find("<input type=\"submit\" value=\"Go\">"), std::string::npos);
  EXPECT_EQ(main.elements, (Names{"", "q", "submit"}));
  EXPECT_TRUE(app.user.scriptDone()) << app.user.pendingScript();
}

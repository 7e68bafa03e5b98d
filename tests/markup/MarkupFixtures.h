#pragma once
// What the markup tests share: a saved page open in its project, and the answers a person gives to
// the prompt and the element sheets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AskDialog.h"
#include "app/CopyMessage.h"
#include "library/LibraryFiles.h"
#include "markup/FormDialogs.h"
#include "markup/StyleDialog.h"
#include "markup/TableDialog.h"
#include "page/PageFixtures.h"

namespace testsupport {

using Names = std::vector<std::string>;

// A page without names of its own; the body's words are what the commands wrap.
inline const std::string kPlainPage =
    "<title>About</title></head>\r<!--\rFunctions\rStyles\rObjects\r-->\r<body>hello world</body>";

// The site of PageFixtures with about.html (kPlainPage) open in the head view.
inline Site openPlainPage(TestApp& app) {
  Site site = startWithSite(app, kPlainPage);
  app.user.openDocument(site.about);
  return site;
}

// The page about.html of project Shop open in the body view, the caret after "<body>".
inline tessary::MainWindow& bodyOfShopPage(TestApp& app, const std::string& extraRecords = "") {
  const std::string index = app.temp.write("site/index.html", "<title>Shop</title>").string();
  const std::string about = app.temp.write("site/about.html", kPlainPage).string();
  writeLibrary(app, "Shop\rBlog\r" + kFreshSettings + recordLine("Shop", index) + recordLine("Shop", about) + extraRecords);
  app.start();
  app.user.openDocument(about);
  tessary::MainWindow& main = tessary::MainWindow::get();
  main.BodyButton.userClick();
  main.Body.userMouseDown(1, 1, 6);
  return main;
}

// The prompt answered with OK after typing `answer`; checks the question it asked.
inline void willAnswerPrompt(TestApp& app, const std::string& prompt, const std::string& answer) {
  app.user.willAnswer<tessary::AskDialog>([=](tessary::AskDialog& d) {
    EXPECT_EQ(d.StaticText1.Text(), prompt);
    EXPECT_TRUE(d.EditField1.Visible());
    EXPECT_EQ(d.EditField1.Text(), "");
    d.EditField1.userType(answer);
    d.OKButton.userPush();
  });
}

using Rows = std::vector<std::vector<std::string>>;
inline Rows libraryRows() {
  Rows rows;
  const fw::ListBox& list = tessary::MainWindow::get().LibraryItems;
  for (int r = 0; r < list.ListCount(); ++r) rows.push_back(list.rowCells(r));
  return rows;
}

inline Names drawerImages() {
  Names rows;
  const fw::ListBox& list = tessary::PartsDrawer::get().Images;
  for (int r = 0; r < list.ListCount(); ++r) rows.push_back(list.Cell(r, 0));
  return rows;
}

// The question whether to move the movie or image (`kind`) beside the page, answered.
inline void willAnswerMoveOf(TestApp& app, const std::string& kind, bool move) {
  app.user.willAnswer<tessary::CopyMessage>([=](tessary::CopyMessage& d) {
    EXPECT_EQ(d.StaticText1.Text(), "Move this " + kind + " to the project folder?");
    EXPECT_EQ(d.StaticText2.Text(),
              "If you cancel, you must supply a path to the " + kind + " for it to appear in your web page.");
    (move ? d.OKButton : d.CancelButton).userPush();
  });
}

inline void willAnswerField(TestApp& app, const std::string& name, const std::string& size) {
  app.user.willAnswer<tessary::FieldDialog>([=](tessary::FieldDialog& d) {
    d.fieldName.userType(name);
    d.fieldSize.userType(size);
    d.OKButton.userPush();
  });
}

inline void willAnswerButton(TestApp& app, const std::string& name, bool submit) {
  app.user.willAnswer<tessary::ButtonDialog>([=](tessary::ButtonDialog& d) {
    d.buttonName.userType(name);
    if (submit) d.SubmitRadio.userClick();
    d.OKButton.userPush();
  });
}

inline void willAnswerStyle(TestApp& app, const std::string& name) {
  app.user.willAnswer<tessary::StyleDialog>([=](tessary::StyleDialog& d) {
    d.styleID.userType(name);
    d.okButton.userPush();
  });
}

inline void willAnswerTable(TestApp& app, const std::string& columns, const std::string& rows) {
  app.user.willAnswer<tessary::TableDialog>([=](tessary::TableDialog& d) {
    d.colCount.userType(columns);
    d.rowCount.userType(rows);
    d.PushButton1.userPush();
  });
}

}  // namespace testsupport

#pragma once
// What the page documents' tests share: a site with pages recorded in the library, the answers a
// person gives to the questions about unsaved edits and projects, and how an editor reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/AskDialog.h"
#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "app/TessaryMenuBar.h"
#include "library/FileInfo.h"
#include "library/LibraryFiles.h"
#include "library/LibraryLists.h"
#include "mainwindow/MainWindow.h"
#include "page/ColorCoding.h"
#include "parts/PartsDrawer.h"
#include "platform/TextArea.h"
#include "support/HostileFiles.h"

namespace testsupport {

// A page with a head, a parts block naming one of each and a body.
inline const std::string kShopPage =
    "<html><head><title>Shop</title></head>\r<!--\rFunctions\rgo\rStyles\r.nav\rObjects\rmenu\r-->\r"
    "<body>\r<p>Hi</p>\r</body></html>";

// A grey picture of that size as PNG bytes, whatever the name: the reader goes by the bytes, the
// file type by the name.
inline std::string picture(int width, int height) {
  return greyPng(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0x40);
}

// One library record line.
inline std::string recordLine(const std::string& project, const std::filesystem::path& file,
                              const std::string& type = "text/html", const std::string& remarks = "") {
  return file.filename().string() + "\t" + project + "\t" + type + "\t" + file.string() + "\t" + remarks + "\r";
}

// The site folder "site" with index.html (kShopPage) and about.html, both recorded under Shop, and
// Blog, a project without records. Starts the program on it.
struct Site {
  std::filesystem::path folder, index, about;
};
inline Site startWithSite(TestApp& app, const std::string& aboutText = "<title>About</title>") {
  Site s;
  s.index = app.temp.write("site/index.html", kShopPage);
  s.about = app.temp.write("site/about.html", aboutText);
  s.folder = s.index.parent_path();
  writeLibrary(app, "Shop\rBlog\r" + kFreshSettings + recordLine("Shop", s.index) + recordLine("Shop", s.about));
  app.start();
  return s;
}

// The question about unsaved edits, answered with "Save", "Dont" or "Cancel"; keeps its text.
inline void willAnswerUnsaved(TestApp& app, const std::string& answer, std::string* question = nullptr) {
  app.user.willAnswer<tessary::AskDialog>([=](tessary::AskDialog& d) {
    if (question) *question = d.StaticText1.Text();
    EXPECT_FALSE(d.EditField1.Visible());
    EXPECT_TRUE(d.DontSaveButton.Visible());
    EXPECT_EQ(d.OKButton.Caption(), "Save");
    if (answer == "Save") d.OKButton.userPush();
    if (answer == "Dont") d.DontSaveButton.userPush();
    if (answer == "Cancel") d.CancelButton.userPush();
  });
}

// The question before saving over a page that changed on disk since it was opened or saved,
// answered with "Save" or "Cancel"; keeps its text.
inline void willAnswerChangedOnDisk(TestApp& app, bool save, std::string* question = nullptr) {
  app.user.willAnswer<tessary::AskDialog>([=](tessary::AskDialog& d) {
    if (question) *question = d.StaticText1.Text();
    EXPECT_FALSE(d.EditField1.Visible());
    EXPECT_FALSE(d.DontSaveButton.Visible());
    EXPECT_EQ(d.OKButton.Caption(), "Save");
    (save ? d.OKButton : d.CancelButton).userPush();
  });
}

// A project prompt answered with OK and this name; keeps what it proposed.
inline void willAnswerProject(TestApp& app, const std::string& name, std::string* preset = nullptr) {
  app.user.willAnswer<tessary::AskDialog>([=](tessary::AskDialog& d) {
    if (preset) *preset = d.EditField1.Text();
    EXPECT_FALSE(d.DontSaveButton.Visible());
    d.EditField1.userType(name);
    d.OKButton.userPush();
  });
}

inline void willCancelPrompt(TestApp& app) {
  app.user.willAnswer<tessary::AskDialog>([](tessary::AskDialog& d) { d.CancelButton.userPush(); });
}

// Get Info after saving a page the library does not know: what it shows, then "Update".
inline void willRecordThroughGetInfo(TestApp& app, std::vector<std::string>* shown = nullptr) {
  app.user.willAnswer<tessary::FileInfo>([=](tessary::FileInfo& f) {
    if (shown) *shown = {f.theFile.Text(), f.aProject.Text(), f.theType.Text(), f.thePath.Text()};
    EXPECT_FALSE(f.CancelBtn.Enabled());
    EXPECT_EQ(f.UpdateBtn.Caption(), "Update");
    f.UpdateBtn.userPush();
  });
}

// The person clicks into the editor at `pos` and types.
inline void typeAt(fw::TextArea& editor, int pos, const std::string& text) {
  editor.userMouseDown(1, 1, pos);
  editor.userType(text);
}

// Runs code as one event, as a menu command or a timer would.
inline void asEvent(TestApp& app, const std::function<void()>& f) { app.application().boundary(f); }

// One letter per character: blacK, Maroon, Purple, Blue, Orange, Green.
inline std::string colourLetters(const fw::TextArea& editor) {
  using namespace tessary::codeColors;
  std::string out;
  for (fw::Color c : editor.colors())
    out += c == Black ? 'k' : c == Maroon ? 'm' : c == Purple ? 'p' : c == Blue ? 'b' : c == Orange ? 'o' : c == Green ? 'g' : '?';
  return out;
}

}  // namespace testsupport

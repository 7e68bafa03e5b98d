#pragma once
// What the drawer's tests share: the clips folder, the lists' rows as a person reads them, the name
// prompt of a new clip, and drags and drops between the drawer and the page editors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "page/PageFixtures.h"
#include "platform/DragItem.h"
#include "platform/ListBox.h"

namespace testsupport {

using Names = std::vector<std::string>;

// The folder the running program keeps its clips in.
inline std::filesystem::path clipsFolder(const TestApp& app) { return app.application().clipFolder->path(); }

// A clip file put into the clips folder by other means than the drawer.
inline void writeClip(const TestApp& app, const std::string& name, const std::string& bytes) {
  std::filesystem::create_directories(clipsFolder(app));
  std::ofstream(clipsFolder(app) / name, std::ios::binary) << bytes;
}

inline Names filesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (std::filesystem::is_directory(folder))
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The clip name prompt, answered with OK and this name.
inline void willNameClip(TestApp& app, const std::string& name) {
  app.user.willAnswer<tessary::AskDialog>([=](tessary::AskDialog& d) {
    EXPECT_EQ(d.StaticText1.Text(), "Enter a name for this clip:");
    EXPECT_FALSE(d.DontSaveButton.Visible());
    d.EditField1.userType(name);
    d.OKButton.userPush();
  });
}

inline fw::DragItem textDrag(const std::string& text) {
  fw::DragItem item;
  item.setText(text);
  return item;
}

// The person drags row `row` out of the list; what the drag carries, or nothing when it did not start.
inline std::optional<std::string> dragOut(fw::ListBox& list, int row) {
  fw::DragItem drag;
  if (!list.userDragRowOut(row, drag)) return std::nullopt;
  return drag.Text;
}

// Starts the program on the site of the page tests and opens a page of it in the head editor; by
// default kShopPage, whose parts block names the function "go", the style ".nav" and the element
// "menu".
inline tessary::MainWindow& openShopPage(TestApp& app, const std::string& page = kShopPage) {
  const Site site = startWithSite(app, page);
  app.user.openDocument(site.about);
  return tessary::MainWindow::get();
}

// Chooses "Clips" anew, which lists the clips folder again.
inline void relistClips(tessary::PartsDrawer& drawer) {
  drawer.PartsSelect.userSelect(1);
  drawer.PartsSelect.userSelect(0);
}

}  // namespace testsupport

// The eight file types: declared in order with their codes, and matched by extension.
#include <gtest/gtest.h>

#include "platform/FileTypes.h"
#include "platform/FolderItem.h"
#include "support/TestApp.h"

using testsupport::TestApp;

TEST(FileTypesTest, DeclaredInOrderWithTheirCodes) {
  TestApp app;
  // Each row holds the type name, its semicolon-separated extensions, the type code and the
  // creator code, in declaration order. The comparison is by index, so reordering the declarations
  // fails this test even if every type is present.
  const std::vector<std::array<std::string, 4>> expected = {
      {"image/jpeg", ".jpe;.jpeg;.jpg", "JPEG", "prvw"}, {"text/html", ".html;.htm", "TEXT", "????"},
      {"video/quicktime", ".moov;.mov;.qt", "MooV", "TVOD"}, {"image/gif", ".gif", "GIFf", "prvw"},
      {"image/png", ".png", "PNGf", "ogle"}, {"text/php", ".php", "TEXT", "????"},
      {"text/css", ".css", "TEXT", "????"}, {"text/js", ".js", "TEXT", "????"},
  };
  const auto& declared = fw::FileTypes::all();
  // The size is checked first so that the indexed loop cannot read past the declared list.
  ASSERT_EQ(declared.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(declared[i].Name, expected[i][0]);
    EXPECT_EQ(declared[i].Extensions, expected[i][1]);
    EXPECT_EQ(declared[i].MacType, expected[i][2]);
    EXPECT_EQ(declared[i].MacCreator, expected[i][3]);
  }
}

TEST(FileTypesTest, FilesAreKnownByExtensionIgnoringCase) {
  TestApp app;
  // Case is ignored, so "clip.MOV" and "INDEX.HTM" are matched. Only the last extension counts, so
  // "archive.html.zip" has no type, and an undeclared extension such as ".txt" gives an empty
  // type.
  const std::pair<const char*, const char*> cases[] = {
      {"clip.qt", "video/quicktime"}, {"clip.moov", "video/quicktime"}, {"clip.MOV", "video/quicktime"},
      {"photo.jpe", "image/jpeg"},    {"photo.JPG", "image/jpeg"},      {"page.htm", "text/html"},
      {"INDEX.HTM", "text/html"},     {"logo.gif", "image/gif"},        {"logo.png", "image/png"},
      {"form.php", "text/php"},       {"site.css", "text/css"},         {"menu.js", "text/js"},
      {"notes.txt", ""},              {"archive.html.zip", ""},
  };
  // The type comes from the name alone, through a FolderItem for a path inside the "site" folder.
  for (auto [name, type] : cases) EXPECT_EQ(fw::GetFolderItem(app.folder("site").string() + "/" + name)->Type(), type) << name;

  // The open dialogs' filters: no text file among pages, no movie among images.
  EXPECT_FALSE(fw::FileTypes::nameMatchesTypes("notes.txt", "text/html;text/php;text/css;text/js"));
  // A name matches when its extension belongs to any type in the semicolon-separated list. ".css"
  // is matched by "text/css" here.
  EXPECT_TRUE(fw::FileTypes::nameMatchesTypes("site.css", "text/html;text/php;text/css;text/js"));
  EXPECT_FALSE(fw::FileTypes::nameMatchesTypes("clip.mov", "image/jpeg;image/gif;image/png"));
}

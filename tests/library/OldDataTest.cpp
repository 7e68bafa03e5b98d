// A library and clips folder from before the data folder, beside the executable, moved once into
// the data folder, never leaving a file half in one place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "library/OldData.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

using namespace tessary;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

const std::string kLibrary = "Shop\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r"
                             "a.html\tShop\ttext/html\t/site/a.html\tcafé\r";

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Folders {
  TempFolder temp;
  fs::path old = temp.path() / "program";
  fs::path data = temp.path() / "data";
  Folders() {
    temp.write("program/Tessary Library", kLibrary);
    temp.write("program/Tessary Clips/table", "<table>");
    temp.write("program/Tessary Clips/footer", "<p>end</p>");
    temp.write("program/tessary", "the program");
  }
};

}  // namespace

TEST(OldData, TheLibraryAndTheClipsMoveOnceWithANoticeSayingWhere) {
  Folders f;
  const OldDataNotice notice = moveOldData(f.old, f.data);
  EXPECT_EQ(notice.headline, "The library and the clips have moved to the data folder.");
  EXPECT_NE(notice.explanation.find("“" + f.data.string() + "”"), std::string::npos) << notice.explanation;
  EXPECT_EQ(readFile(f.data / "Tessary Library"), kLibrary);
  EXPECT_EQ(readFile(f.data / "Tessary Clips" / "table"), "<table>");
  EXPECT_EQ(readFile(f.data / "Tessary Clips" / "footer"), "<p>end</p>");
  EXPECT_EQ(namesIn(f.data), (std::vector<std::string>{"Tessary Clips", "Tessary Library"}));  // nothing else left
  EXPECT_EQ(namesIn(f.old), std::vector<std::string>{"tessary"});

  // Once: a library in the data folder is never replaced by one that turns up again.
  f.temp.write("program/Tessary Library", "older");
  EXPECT_EQ(moveOldData(f.old, f.data).headline, "");
  EXPECT_EQ(readFile(f.data / "Tessary Library"), kLibrary);
  EXPECT_EQ(readFile(f.old / "Tessary Library"), "older");
}

TEST(OldData, NothingToMoveSaysNothing) {
  TempFolder temp;
  temp.write("program/tessary", "the program");
  EXPECT_EQ(moveOldData(temp.path() / "program", temp.path() / "data").headline, "");
  EXPECT_FALSE(fs::exists(temp.path() / "data" / "Tessary Library"));
  // The data folder is the program's own folder: nothing moves onto itself.
  temp.write("program/Tessary Library", kLibrary);
  EXPECT_EQ(moveOldData(temp.path() / "program", temp.path() / "program/.").headline, "");
  EXPECT_EQ(readFile(temp.path() / "program" / "Tessary Library"), kLibrary);
}

TEST(OldData, AClipTheDataFolderHoldsAlreadyStaysWhereItIs) {
  Folders f;
  f.temp.write("data/Tessary Clips/table", "<table border>");
  const OldDataNotice notice = moveOldData(f.old, f.data);
  EXPECT_EQ(readFile(f.data / "Tessary Clips" / "table"), "<table border>");
  EXPECT_EQ(readFile(f.old / "Tessary Clips" / "table"), "<table>");
  EXPECT_EQ(readFile(f.data / "Tessary Clips" / "footer"), "<p>end</p>");
  EXPECT_NE(notice.explanation.find("table” is there already"), std::string::npos) << notice.explanation;
  EXPECT_EQ(readFile(f.data / "Tessary Library"), kLibrary);
}

TEST(OldData, ACopyThatFailsLeavesTheLibraryWholeWhereItWas) {
  Folders f;
  OldDataNotice notice;
  {
    FileSizeLimit limit(32);  // the clips fit, the library does not
    notice = moveOldData(f.old, f.data);
  }
  EXPECT_EQ(notice.headline, "The library could not be moved to the data folder.");
  EXPECT_NE(notice.explanation.find("stays whole"), std::string::npos) << notice.explanation;
  EXPECT_EQ(readFile(f.old / "Tessary Library"), kLibrary);
  EXPECT_EQ(namesIn(f.data), std::vector<std::string>{"Tessary Clips"});  // no part of a library
}

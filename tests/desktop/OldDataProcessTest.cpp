// The real program, started from a folder of its own beside a library that an earlier build left
// there: the library and the clips move into the data folder as the program starts.
#include <filesystem>

#include "support/TempFolder.h"
#include "QtFixture.h"
#include "RealProgram.h"

using namespace desktoptest;
namespace fs = std::filesystem;

namespace {
class OldDataProcess : public QtFixture {};
}  // namespace

TEST_F(OldDataProcess, AnOldLibraryAndClipsBesideTheExecutableMoveIntoTheDataFolder) {
  testsupport::TempFolder temp;
  const fs::path program = temp.path() / "program";
  const fs::path data = temp.path() / "data";
  fs::create_directories(program);
  fs::copy_file(TESSARY_EXECUTABLE, program / "tessary");
  const std::string library = "Shop\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r"
                              "index.html\tShop\ttext/html\t/site/index.html\tcafé\r";
  temp.write("program/Tessary Library", library);
  temp.write("program/Tessary Clips/table", "<table>");

  QProcess tessary;
  startProgram(tessary, program / "tessary", data, temp.path(), {}, true);
  // The old library goes last, once everything is in place in the data folder.
  ASSERT_TRUE(runUntil([&] { return finished(tessary) || !fs::exists(program / "Tessary Library"); }));
  if (finished(tessary)) {
    expectCleanEnd(tessary);
    FAIL() << "the program ended before it was asked to";
  }
  EXPECT_EQ(testsupport::readFile(data / "Tessary Library"), library);
  EXPECT_EQ(testsupport::readFile(data / "Tessary Clips" / "table"), "<table>");
  EXPECT_FALSE(fs::exists(program / "Tessary Clips"));

  tessary.terminate();
  ASSERT_TRUE(runUntil([&] { return finished(tessary); }));
  // A sanitizer that found something on the way is an error of this test too.
  expectCleanEnd(tessary);
  EXPECT_TRUE(fs::exists(program / "tessary"));
  EXPECT_FALSE(fs::exists(program / "Tessary Library"));
}

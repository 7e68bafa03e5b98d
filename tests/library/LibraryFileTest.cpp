// The library file, read when the main window opens and written when it closes: round trips byte
// for byte, malformed files read without losing a readable line, and fields that would break the
// layout.
#include <gtest/gtest.h>

#include "app/AskDialog.h"
#include "app/TessaryApplication.h"
#include "library/LibraryFile.h"
#include "library/LibraryFiles.h"
#include "mainwindow/MainWindow.h"
#include "platform/Strings.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

using namespace tessary;
using namespace testsupport;

namespace {

std::vector<std::string> projects(const MainWindow& main) {
  std::vector<std::string> names;
  for (int r = 1; r < main.Library.ListCount(); ++r) names.push_back(main.Library.List(r));
  return names;
}

// Starts on `bytes`, then closes with the library marked changed, so that it is written back.
std::string rewritten(TestApp& app, const std::string& bytes, std::vector<std::string>* read = nullptr,
                      int* records = nullptr) {
  writeLibrary(app, bytes);
  app.start();
  MainWindow& main = MainWindow::get();
  EXPECT_FALSE(main.libraryHasChanged);
  if (read) *read = projects(main);
  if (records) *records = main.LibraryItems.ListCount();
  main.libraryHasChanged = true;
  main.userClose();
  EXPECT_EQ(fw::liveWindow<MainWindow>(), nullptr);
  return readLibrary(app);
}

}  // namespace

TEST(LibraryFile, RoundTrips) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> projects;
    int records;
  };
  const Case cases[] = {
      {"empty library", kFreshSettings, {}, 0},
      {"projects only", "Shop\rBlog\r" + kFreshSettings, {"Shop", "Blog"}, 0},
      {"full library with window size",
       "Shop\rBlog\rEmpty\r"
       "LibraryItems\tMonaco\t11\tCourier\t14\t1024\t650\tmacintosh\twindows-1252\r"
       "index.html\tShop\ttext/html\t/site/index.html\tfront page\r"
       "logo.gif\tShop\timage/gif\t/site/logo.gif\t\r"
       "post.php\tBlog\ttext/php\t/blog/post.php\tdraft\r",
       {"Shop", "Blog", "Empty"},
       3},
      {"names outside ASCII, pages saved in Mac OS Roman",
       "Café\rÜber 日記\r"
       "LibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tmacintosh\tmacintosh\r"
       "résumé.html\tCafé\ttext/html\t/home/zoë/résumé.html\tnaïve ☕\r",
       {"Café", "Über 日記"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app(false);
    std::vector<std::string> read;
    int records = -1;
    EXPECT_EQ(rewritten(app, c.bytes, &read, &records), c.bytes);
    EXPECT_EQ(read, c.projects);
    EXPECT_EQ(records, c.records);
  }
}

TEST(LibraryFile, ReorderedProjectsAreWrittenInTheirNewOrder) {
  TestApp app(false);
  writeLibrary(app, "A\rB\rC\r" + kFreshSettings);
  app.start();
  MainWindow& main = MainWindow::get();
  main.Library.userDragReorder(3, 1);
  EXPECT_TRUE(main.libraryHasChanged);
  main.userClose();
  EXPECT_EQ(readLibrary(app), "C\rA\rB\r" + kFreshSettings);
}

TEST(LibraryFile, MalformedFilesKeepEveryReadableLine) {
  const std::string record = "x\tA\ttext/html\t/x\tr";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> projects;
    int records;
    std::string written;
  };
  const Case cases[] = {
      {"LF line ends", "A\nLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\n" + record + "\n", {"A"},
       1, "A\r" + kFreshSettings + record + "\r"},
      {"CR LF line ends", "A\r\nLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r\n" + record + "\r\n",
       {"A"}, 1, "A\r" + kFreshSettings + record + "\r"},
      {"mixed line ends, the last line unended",
       "A\r\nB\nLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r" + record, {"A", "B"}, 1,
       "A\rB\r" + kFreshSettings + record + "\r"},
      {"empty file", "", {}, 0, kFreshSettings},
      {"no settings line", "A\rB\r", {"A", "B"}, 0, "A\rB\r" + kFreshSettings},
      {"partial settings line", "LibraryItems\tCourier\r", {}, 0,
       "LibraryItems\tCourier\t0\tHelvetica\t0\t800\t441\tUTF-8\tUTF-8\r"},
      {"empty settings fields", "LibraryItems\t\t\t\t\t\t\t\t\r", {}, 0,
       "LibraryItems\tHelvetica\t0\tHelvetica\t0\t800\t441\tUTF-8\tUTF-8\r"},
      {"sizes that are no numbers, unknown encodings", "LibraryItems\tTimes\tbig\tTimes\t12pt\t\t\tklingon\tebcdic\r", {},
       0, "LibraryItems\tTimes\t0\tTimes\t12\t800\t441\tUTF-8\tUTF-8\r"},
      {"keyword in another letter case", "libraryITEMS\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r", {}, 0,
       kFreshSettings},
      {"project line with TABs", "Shop\tstray\tfields\r" + kFreshSettings, {"Shop"}, 0, "Shop\r" + kFreshSettings},
      {"short and long record lines",
       kFreshSettings + "a\tShop\ttext/html\r" + "b\tShop\ttext/css\t/b\tnote\textra\tmore\r", {}, 2,
       kFreshSettings + "a\tShop\ttext/html\t\t\r" + "b\tShop\ttext/css\t/b\tnote\r"},
      {"blank lines", "\r" + kFreshSettings + "\r", {""}, 1, "\r" + kFreshSettings + "\t\t\t\t\r"},
      {"window larger than the screen allows",
       "LibraryItems\tHelvetica\t13\tHelvetica\t13\t2000\t100\tUTF-8\tUTF-8\r", {}, 0,
       "LibraryItems\tHelvetica\t13\tHelvetica\t13\t1024\t441\tUTF-8\tUTF-8\r"},
      {"width without height", "LibraryItems\tHelvetica\t13\tHelvetica\t13\t700\t\tUTF-8\tUTF-8\r", {}, 0,
       "LibraryItems\tHelvetica\t13\tHelvetica\t13\t700\t441\tUTF-8\tUTF-8\r"},
      {"byte-order mark", "\xEF\xBB\xBF" "A\r" + kFreshSettings, {"A"}, 0, "A\r" + kFreshSettings},
      // Two marks once cost the first project on the second write.
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" "A\r" + kFreshSettings, {"A"}, 0, "A\r" + kFreshSettings},
      {"written in Mac OS Roman",
       "Caf\x8E\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tmacintosh\tmacintosh\r"
       "r\x8Esum\x8E.html\tCaf\x8E\ttext/html\t/r\x8Esum\x8E.html\t\r",
       {"Café"}, 1,
       "Café\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tmacintosh\tmacintosh\r"
       "résumé.html\tCafé\ttext/html\t/résumé.html\t\r"},
      {"a byte that is no text", "Caf\xFF\r" + kFreshSettings, {"Caf\uFFFD"}, 0, "Caf\uFFFD\r" + kFreshSettings},
      // Each line is read on its own: the UTF-8 lines stay as written beside the one that is not.
      {"one line in the save encoding among UTF-8 lines",
       "Café\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\twindows-1252\twindows-1252\r"
       "résumé.html\tCafé\ttext/html\t/résumé.html\t\r"
       "old\xE9.html\tCaf\xE9\ttext/html\t/old\xE9.html\t\r",
       {"Café"}, 2,
       "Café\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\twindows-1252\twindows-1252\r"
       "résumé.html\tCafé\ttext/html\t/résumé.html\t\r"
       "oldé.html\tCafé\ttext/html\t/oldé.html\t\r"},
      {"a name that is no UTF-8 among UTF-8 lines",
       "Café\r" + kFreshSettings + "caf\xFF.html\tCafé\ttext/html\t/caf\xFF.html\t\r" +
           "résumé.html\tCafé\ttext/html\t/résumé.html\t\r",
       {"Café"}, 2,
       "Café\r" + kFreshSettings + "caf\uFFFD.html\tCafé\ttext/html\t/caf\uFFFD.html\t\r" +
           "résumé.html\tCafé\ttext/html\t/résumé.html\t\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestApp app(false);
    std::vector<std::string> read;
    int records = -1;
    EXPECT_EQ(rewritten(app, c.bytes, &read, &records), c.written);
    EXPECT_EQ(read, c.projects);
    EXPECT_EQ(records, c.records);
  }
}

// The window reads the file a piece at a time: wherever a piece ends (inside a byte-order mark,
// between CR and LF, inside a UTF-8 sequence, before the settings line that names the encoding of
// the names above it), the lines read are those of the file read whole.
TEST(LibraryFile, ReadInPiecesAsReadWhole) {
  const std::string cases[] = {
      "A\r\nB\r\nLibraryItems\tMonaco\t11\tCourier\t14\t1024\t650\tUTF-8\tUTF-8\r\nx\tA\ttext/html\t/x\tr\r\n",
      "\r\r\n\n\rA\n\r" + kFreshSettings + "\r\n\n" + "x\tA\r\ny\tB",
      "\xEF\xBB\xBF\xEF\xBB\xBF" "Caf\xC3\xA9\r" + kFreshSettings,
      "\xEF\xBB" "A\r" + kFreshSettings,
      "\xEF\xBB\xBF",
      "Caf\x8E\r\xC3\x9C" "ber \xE6\x97\xA5\xE8\xA8\x98\r"
      "LibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tmacintosh\tmacintosh\r"
      "r\x8Esum\x8E.html\tCaf\x8E\ttext/html\t/r\x8Esum\x8E.html\t\r"
      "r\xC3\xA9sum\xC3\xA9.html\tCaf\xC3\xA9\ttext/html\t/x\tna\xC3\xAFve \xE2\x98\x95\r",
      "Caf\xFF\rB\r",
  };
  auto trace = [](auto read) {
    std::vector<std::string> lines;
    read(LibraryReader{.project = [&](std::string&& n) { lines.push_back("project " + n); },
                       .settings = [&](const LibrarySettings& s) { lines.push_back(settingsLine(s)); },
                       .record = [&](std::vector<std::string>&& c) { lines.push_back("record " + recordLine(c)); }});
    return lines;
  };
  TempFolder temp;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes);
    const std::vector<std::string> whole = trace([&](const LibraryReader& r) { readLibraryFile(bytes, r); });
    const std::filesystem::path file = temp.write("library", bytes);
    for (size_t piece : {1, 2, 3, 4, 5, 7, 64}) {
      SCOPED_TRACE(piece);
      bool read = false;
      const std::vector<std::string> pieces =
          trace([&](const LibraryReader& r) { read = readLibraryFromFile(file, r, nullptr, piece); });
      EXPECT_TRUE(read);
      EXPECT_EQ(pieces, whole);
    }
  }
}

// Lines of megabytes read a piece at a time: each line comes whole, however many pieces it spans,
// whether its end is CR, LF or CR LF and whether that end falls at the end of a piece, inside it,
// or is split between two; and a last line without an end is a line all the same.
TEST(LibraryFile, LongLinesReadInPiecesComeWhole) {
  constexpr size_t kPiece = 64 * 1024;
  std::string bytes = "Site\r" + kFreshSettings;
  std::vector<std::string> expected;
  // A record whose remarks fill the line up to `endAt` bytes into the file (so that its end stands
  // where a piece ends or begins), ended by `end`.
  auto longRecord = [&](size_t endAt, const std::string& end) {
    const std::string head = "long" + std::to_string(expected.size()) + ".html\tSite\ttext/html\t/site/long.html\t";
    const size_t length = endAt - bytes.size() - head.size();
    std::string remark;
    while (remark.size() < length) remark += "caf\xC3\xA9 \xF0\x9F\x98\x80 ";
    remark.resize(length);
    while (fw::firstInvalidUtf8Byte(remark) >= 0) remark.pop_back();  // whole characters
    remark.resize(length, '.');
    bytes += head + remark + end;
    expected.push_back(recordLine({head.substr(0, head.find('\t')), "Site", "text/html", "/site/long.html", remark}));
  };
  longRecord(50 * kPiece - 1, "\r");      // CR, the last byte of a piece
  longRecord(55 * kPiece - 1, "\n");      // LF, the last byte of a piece
  longRecord(60 * kPiece - 1, "\r\n");    // CR ending one piece, its LF beginning the next
  longRecord(65 * kPiece - 2, "\r\n");    // CR LF, the last two bytes of a piece
  longRecord(70 * kPiece, "\r");          // CR, the first byte of a piece
  longRecord(75 * kPiece + 100, "\r\n");  // inside a piece
  expected.push_back(recordLine({"short.html", "Site", "text/html", "/site/short.html", ""}));
  bytes += "short.html\tSite\ttext/html\t/site/short.html\t\r\n";
  longRecord(130 * kPiece + 7, "");        // the last line, without an end

  TempFolder temp;
  const std::filesystem::path file = temp.write("library", bytes);
  for (size_t piece : {kPiece, kPiece - 1, kPiece + 1, size_t(256 * 1024)}) {
    SCOPED_TRACE(piece);
    std::vector<std::string> records, projects;
    const bool read = readLibraryFromFile(
        file,
        {.project = [&](std::string&& n) { projects.push_back(n); },
         .settings = nullptr,
         .record = [&](std::vector<std::string>&& c) { records.push_back(recordLine(c)); }},
        nullptr, piece);
    EXPECT_TRUE(read);
    EXPECT_EQ(projects, std::vector<std::string>{"Site"});
    ASSERT_EQ(records.size(), expected.size());
    for (size_t r = 0; r < records.size(); ++r) EXPECT_TRUE(records[r] == expected[r]) << "record " << r;
  }
}

TEST(LibraryFile, ReadingAppliesTheSettingsLine) {
  TestApp app(false);
  writeLibrary(app, "LibraryItems\tMonaco\t0\t\t15\t\t\t\twindows-1252\r");
  app.start();
  const MainWindow& main = MainWindow::get();
  EXPECT_EQ(App().browserFont, "Monaco");
  EXPECT_EQ(App().browserFontSize, 0);
  EXPECT_EQ(App().editorFont, "Helvetica");
  EXPECT_EQ(App().editorFontSize, 15);
  // No stored size: the window keeps the width the screen gave it.
  EXPECT_EQ(main.Width(), 800);
  EXPECT_EQ(main.Height(), 441);
  EXPECT_EQ(main.openTextEncoding, &fw::Encodings::SystemDefault());
  EXPECT_EQ(main.saveTextEncoding, &fw::Encodings::WindowsLatin1());
}

TEST(LibraryFile, FieldsCannotBreakTheLayout) {
  TestApp app;
  MainWindow& main = MainWindow::get();
  main.Library.AddRow("Two\tfields");
  main.LibraryItems.AddRow(std::vector<std::string>{"a\rb.html", "Two\tfields", "text/html", "/x/a\nb.html", "x\r\ny"});
  main.userClose();
  EXPECT_EQ(readLibrary(app), "Two fields\r" + kFreshSettings + "a b.html\tTwo fields\ttext/html\t/x/a b.html\tx  y\r");
}

TEST(LibraryFile, ReplacedWholeAndNotBeside) {
  TestApp app(false);
  writeLibrary(app, "Old\r" + kFreshSettings);
  app.start();
  MainWindow& main = MainWindow::get();
  main.Library.AddRow("New");
  main.libraryHasChanged = true;
  main.userClose();
  EXPECT_EQ(readLibrary(app), "Old\rNew\r" + kFreshSettings);
  // No temporary file is left beside it.
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(app.appFolder())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST(LibraryFile, AWriteThatFailsHalfWayAsksAndLeavesTheOldFileWhole) {
  TestApp app(false);
  const std::string old = "Shop\r" + kFreshSettings + "a.html\tShop\ttext/html\t/site/a.html\t\r";
  writeLibrary(app, old);
  app.start();
  MainWindow& main = MainWindow::get();
  main.Library.AddRow("Blog");
  main.libraryHasChanged = true;
  auto closeOnAFullDisk = [&](bool closeAnyway) {
    std::string asked;
    app.user.willAnswer<AskDialog>([&](AskDialog& d) {
      asked = d.StaticText1.Text();
      (closeAnyway ? d.OKButton : d.CancelButton).userPush();
    });
    {
      FileSizeLimit limit(16);
      main.userClose();
    }
    EXPECT_NE(asked.find("could not save the library"), std::string::npos) << asked;
    EXPECT_TRUE(app.user.scriptDone());
    EXPECT_EQ(readLibrary(app), old);
    int entries = 0;  // nothing half-written left beside it
    for (const auto& e : std::filesystem::directory_iterator(app.appFolder())) entries += e.is_regular_file();
    EXPECT_EQ(entries, 1);
  };

  closeOnAFullDisk(false);
  ASSERT_EQ(fw::liveWindow<MainWindow>(), &main);
  EXPECT_TRUE(main.libraryHasChanged);
  closeOnAFullDisk(true);
  EXPECT_EQ(fw::liveWindow<MainWindow>(), nullptr);
}

#pragma once
// What the library's tests look at: the rows of the lists, the library file read back after a
// write, and whether the lists agree with each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/HelpMessage.h"
#include "app/TessaryApplication.h"
#include "library/LibraryFile.h"
#include "library/LibraryFiles.h"
#include "mainwindow/MainWindow.h"
#include "parts/PartsDrawer.h"
#include "platform/Strings.h"

namespace testsupport {

using Rows = std::vector<std::vector<std::string>>;

inline Rows rowsOf(const fw::ListBox& list) {
  Rows rows;
  for (int r = 0; r < list.ListCount(); ++r) rows.push_back(list.rowCells(r));
  return rows;
}

inline std::vector<std::string> columnOf(const fw::ListBox& list, int column = 0) {
  std::vector<std::string> cells;
  for (int r = 0; r < list.ListCount(); ++r) cells.push_back(list.Cell(r, column));
  return cells;
}

inline std::vector<std::string> projectsOf(const tessary::MainWindow& main) {
  std::vector<std::string> names;
  for (int r = 1; r < main.Library.ListCount(); ++r) names.push_back(main.Library.List(r));
  return names;
}

// Writes the library as the close does, reads the file back, and expects exactly the projects and
// the records that the lists show.
inline void expectFileShowsLists(TestApp& app) {
  tessary::MainWindow& main = tessary::MainWindow::get();
  bool written = false;
  app.application().boundary([&] { written = main.saveLibrary(); });
  ASSERT_TRUE(written);
  std::vector<std::string> projects;
  Rows records;
  tessary::readLibraryFile(readLibrary(app), {.project = [&](std::string&& n) { projects.push_back(n); },
                                              .settings = {},
                                              .record = [&](std::vector<std::string>&& c) { records.push_back(c); }});
  EXPECT_EQ(projects, projectsOf(main));
  EXPECT_EQ(records, rowsOf(main.LibraryItems));
}

// ProjectList holds the page records of the selected project, in LibraryItems order, and the
// drawer's Images the file names of its other records.
inline void expectViewsInStep(const tessary::MainWindow& main) {
  const std::string project = main.selectedProject();
  Rows pages;
  std::vector<std::string> others;
  if (!project.empty())
    for (const auto& cells : rowsOf(main.LibraryItems)) {
      if (!fw::textEquals(cells[1], project)) continue;
      bool page = false;
      for (const char* t : {"text/html", "text/php", "text/css", "text/js"}) page = page || fw::textEquals(cells[2], t);
      if (page)
        pages.push_back(cells);
      else
        others.push_back(cells[0]);
    }
  EXPECT_EQ(rowsOf(main.ProjectList), pages);
  EXPECT_EQ(columnOf(tessary::PartsDrawer::get().Images), others);
}

// Presses OK on the notice sheet and keeps what it said.
inline void willAcknowledgeNotice(TestApp& app, std::string* said) {
  app.user.willAnswer<tessary::HelpMessage>([said](tessary::HelpMessage& m) {
    if (said) *said = m.StaticText1.Text() + " " + m.StaticText2.Text();
    EXPECT_FALSE(m.CancelButton.Visible());
    m.OKButton.userPush();
  });
}

}  // namespace testsupport

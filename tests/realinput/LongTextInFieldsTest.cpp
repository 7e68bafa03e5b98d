// Long texts put in single-line fields by a person's own hand, each way a person pastes: Ctrl+V, the
// middle button, the field's menu and a drop from another program. Qt's line editor kept the first
// 32,767 characters of a paste and said nothing: a Get Info remark lost the rest to Update, and Find
// looked for the start alone and found a text the page does not hold. A text past what a field takes
// is refused whole, with a notice.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTreeView>

#include <functional>
#include <string>

#include "app/HelpMessage.h"
#include "library/FileInfo.h"
#include "mainwindow/MainWindow.h"
#include "page/FindDialog.h"
#include "realinput/RealInput.h"
#include "support/TempFolder.h"

using namespace realinput;
using tessary::MainWindow;
namespace fs = std::filesystem;

namespace {

// A text of exactly `characters` characters, words of one, two and three bytes, told apart by `tag`.
std::string longText(char tag, int characters) {
  const char* const pieces[] = {"a", "b", " ", "\xC3\xA9", "c", "\xE6\x97\xA5", " ", "d"};
  std::string text;
  for (int i = 0; i < characters; ++i) text += i % 9 == 0 ? std::string(1, tag) : pieces[i % 8];
  return text;
}

QLineEdit* field(fw::Window* window, const char* name) {
  return window && window->Visible() ? qobject_cast<QLineEdit*>(control(*window, name)) : nullptr;
}

// Whether that field is shown in the active window and has the keys.
bool hasTheKeys(fw::Window* window, const char* name) {
  QLineEdit* edit = field(window, name);
  return edit && edit->hasFocus() && edit->window()->isActiveWindow();
}

// The notice that a text is too long for a field, once it is up and has the keys.
bool tooLongNoticeUp() {
  tessary::HelpMessage* notice = liveWindow<tessary::HelpMessage>();
  return notice && notice->Visible() && notice->StaticText1.Text() == "The text is too long for this field." &&
         control(*notice, "OKButton")->window()->isActiveWindow();
}

bool noticeGone() {
  tessary::HelpMessage* notice = liveWindow<tessary::HelpMessage>();
  return !notice || !notice->Visible();
}

// The ways a person puts the text of `file` into the field at `at`, which has the keys: as copied in
// another program (xclip owns the selection) and pasted with Ctrl+V, with the middle button, or
// from the field's own menu; or dragged from another program, which offers to move it, and dropped.
// What the other program was told the drop did ("move", "copy", "none"), for a drop; "" for the
// others.
struct Way {
  const char* what;
  std::function<std::string(Person&, QPoint at, const fs::path& file)> put;
};

void offer(Person& person, const char* selection, const fs::path& file) {
  Child xclip({"xclip", "-selection", selection, "-target", "UTF8_STRING", "-in", file.string()},
              {{"DISPLAY", person.display()}});
  EXPECT_EQ(xclip.wait(), 0) << "xclip";
}

const Way kCtrlV{"Ctrl+V", [](Person& person, QPoint, const fs::path& file) {
                   offer(person, "clipboard", file);
                   person.key("ctrl+v");
                   return std::string();
                 }};

const Way kWays[] = {
    kCtrlV,
    {"the middle button",
     [](Person& person, QPoint at, const fs::path& file) {
       offer(person, "primary", file);
       person.xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "2"});
       person.settle();
       return std::string();
     }},
    {"the field's menu",
     [](Person& person, QPoint at, const fs::path& file) {
       offer(person, "clipboard", file);
       person.xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "3"});
       person.settle();
       auto pastePoint = [] {
         auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
         if (!menu || !menu->isVisible()) return QPoint();
         for (QAction* action : menu->actions())
           if (action->text().startsWith(QStringLiteral("&Paste")) && action->isEnabled())
             return menu->mapToGlobal(menu->actionGeometry(action).center());
         return QPoint();
       };
       EXPECT_TRUE(person.waitUntil([&] { return !pastePoint().isNull(); })) << "no Paste in the field's menu";
       person.click(person.gui(pastePoint));
       return std::string();
     }},
    {"a drop from another program",
     [](Person& person, QPoint at, const fs::path& file) {
       Child source({TESSARY_DRAG_SOURCE, "--text", file.string()}, {}, true, false, true);
       QRect from;
       const auto deadline = std::chrono::steady_clock::now() + kDeadline;
       while (from.isEmpty() && source.running() && std::chrono::steady_clock::now() < deadline) {
         from = person.windowGeometry("Drag source");
         person.settle();
       }
       EXPECT_FALSE(from.isEmpty()) << "the other program's window did not show";
       if (from.isEmpty()) return std::string();
       // Off the program's windows, at the bottom right of the screen.
       const std::string id = person.xdotool({"search", "--onlyvisible", "--name", "^Drag source$"});
       person.xdotool({"windowmove", "--sync", id.substr(0, id.find('\n')), "1000", "800"});
       person.settle();
       from = person.windowGeometry("Drag source");
       const std::string taken = person.dragFromOtherProgram(source, from.center(), at);
       source.closeInput();
       source.wait();
       // The keys stay with the other program until the person comes back to the field.
       person.click(at);
       return taken;
     }},
};

}  // namespace

// Each way into the remarks of a record of its own, then Update; the library file written at the
// close holds every character. A paste past what a field takes is refused with a notice, and the
// field keeps the remark it had.
TEST_F(RealInput, RemarksPastedIntoGetInfoAreKeptWholeThroughUpdateAndTheLibraryFile) {
  const fs::path site = temp.path() / "site";
  std::string library = "Site\rLibraryItems\tHelvetica\t13\tHelvetica\t13\t800\t441\tUTF-8\tUTF-8\r";
  const char* const pages[] = {"a.html", "b.html", "c.html", "d.html"};
  for (const char* page : pages) {
    library += std::string(page) + "\tSite\ttext/html\t" + (site / page).string() + "\t\r";
    temp.write("site/" + std::string(page), "<html><head><title>Page</title></head>\n<body>\n</body></html>\n");
  }
  temp.write("data/Tessary Library", library);
  std::vector<std::string> remarks;
  for (size_t i = 0; i < std::size(kWays); ++i) remarks.push_back(longText(static_cast<char>('P' + i), 50000));

  runProgram({}, [&](Person& person) {
    ASSERT_TRUE(person.waitUntil([] {
      MainWindow* main = liveWindow<MainWindow>();
      return main && main->Library.ListCount() == 2 && control(*main, "Library")->window()->isActiveWindow();
    }));
    auto libraryRow = [](int row) {
      return listRowPoint(static_cast<QTreeView*>(control(*liveWindow<MainWindow>(), "Library")), row);
    };
    // The page of the project's record `row` opened from the project's list, and Get Info on it,
    // which offers Update with a page open.
    auto getInfo = [&](int row) {
      person.click(person.gui([&] { return libraryRow(0); }));
      ASSERT_TRUE(person.waitUntil([] { return liveWindow<MainWindow>()->LibraryItems.Visible(); }));
      person.click(person.gui([&] { return libraryRow(1); }));
      ASSERT_TRUE(person.waitUntil([] { return liveWindow<MainWindow>()->ProjectList.Visible(); }));
      person.doubleClick(person.gui([&] {
        return listRowPoint(static_cast<QTreeView*>(control(*liveWindow<MainWindow>(), "ProjectList")), row);
      }));
      ASSERT_TRUE(person.waitUntil([&] {
        MainWindow* main = liveWindow<MainWindow>();
        return main->Head.Visible() && main->Filename.Text() == pages[row];
      })) << "the page did not open";
      person.key("ctrl+i");
      ASSERT_TRUE(person.waitUntil([&] {
        tessary::FileInfo* sheet = liveWindow<tessary::FileInfo>();
        return sheet && sheet->Visible() && sheet->theFile.Text() == pages[row] && sheet->UpdateBtn.Caption() == "Update";
      })) << "no Get Info sheet for " << pages[row];
      // Clicked only once the window manager has put the sheet up and given it the keys: a click
      // before that goes to whatever stood there, on a loaded machine.
      ASSERT_TRUE(person.waitUntil([] {
        return control(*liveWindow<tessary::FileInfo>(), "aRemark")->window()->isActiveWindow();
      })) << "the Get Info sheet never became the active window";
      const QPoint at = person.gui([] { return centreOf(control(*liveWindow<tessary::FileInfo>(), "aRemark")); });
      person.click(at);
      ASSERT_TRUE(person.waitUntil([] { return hasTheKeys(liveWindow<tessary::FileInfo>(), "aRemark"); }));
    };

    // The drop before the paste from the field's menu: a drop right after that menu now and then
    // found the next sheet's field without the keys on a loaded machine.
    for (const size_t i : {size_t(0), size_t(1), size_t(3), size_t(2)}) {
      SCOPED_TRACE(kWays[i].what);
      ASSERT_NO_FATAL_FAILURE(getInfo(static_cast<int>(i)));
      const QPoint at = person.gui([] { return centreOf(control(*liveWindow<tessary::FileInfo>(), "aRemark")); });
      const std::string taken = kWays[i].put(person, at, temp.write("remark.txt", remarks[i]));
      if (std::string(kWays[i].what).starts_with("a drop")) EXPECT_EQ(taken, "move");
      ASSERT_TRUE(person.waitUntil([&] { return liveWindow<tessary::FileInfo>()->aRemark.Text() == remarks[i]; }))
          << "the field holds " << person.gui([] { return liveWindow<tessary::FileInfo>()->aRemark.Text().size(); })
          << " bytes";
      person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::FileInfo>(), "UpdateBtn")); }));
      ASSERT_TRUE(person.waitUntil([] { return !liveWindow<tessary::FileInfo>(); }));
      EXPECT_TRUE(person.gui([&] { return liveWindow<MainWindow>()->LibraryItems.Cell(static_cast<int>(i), 4) == remarks[i]; }));
    }

    // Past what a field takes, pasted over the whole remark: refused, told, and the remark stays.
    ASSERT_NO_FATAL_FAILURE(getInfo(0));
    person.key("ctrl+a");
    kCtrlV.put(person, {}, temp.write("remark.txt", longText('Z', fw::kMostFieldCharacters + 1)));
    ASSERT_TRUE(person.waitUntil(tooLongNoticeUp)) << "no notice";
    EXPECT_NE(person.gui([] { return liveWindow<tessary::HelpMessage>()->StaticText2.Text(); })
                  .find("at most 100,000 characters"),
              std::string::npos);
    person.key("Return");
    ASSERT_TRUE(person.waitUntil(noticeGone));
    EXPECT_TRUE(person.waitUntil([] { return hasTheKeys(liveWindow<tessary::FileInfo>(), "aRemark"); }));
    EXPECT_TRUE(person.gui([&] { return liveWindow<tessary::FileInfo>()->aRemark.Text() == remarks[0]; }));
    EXPECT_EQ(person.gui([] { return field(liveWindow<tessary::FileInfo>(), "aRemark")->text().size(); }), 50000);
    person.click(person.gui([] { return centreOf(control(*liveWindow<tessary::FileInfo>(), "CancelBtn")); }));
    ASSERT_TRUE(person.waitUntil([] { return !liveWindow<tessary::FileInfo>(); }));

    // The library file is written as the main window closes.
    person.click(person.gui([] { return closeBoxPoint(control(*liveWindow<MainWindow>(), "Library")->window()); }));
    ASSERT_TRUE(person.waitUntil([] { return !liveWindow<MainWindow>(); })) << "the main window did not close";
  });
  const std::string written = testsupport::readFile(dataFolder() / "Tessary Library");
  for (size_t i = 0; i < std::size(kWays); ++i) {
    const std::string line = std::string(pages[i]) + "\tSite\ttext/html\t" + (site / pages[i]).string() + "\t" + remarks[i];
    EXPECT_NE(written.find("\r" + line + "\r"), std::string::npos) << kWays[i].what;
  }
}

// Find on a page that holds only the start of the text pasted: a search for that start alone, as
// Qt's cut made it, would find it there.
TEST_F(RealInput, FindLooksForTheWholeTextPastedEachWay) {
  const std::string text = longText('F', 50000);
  const fs::path page =
      temp.write("site/cut.html", "<html><head><title>Cut</title></head>\n<body>\n" + text.substr(0, 40000) + "\n</body></html>\n");
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "cut.html", "Site"));
    ASSERT_TRUE(showEditor(person, "Body"));
    person.key("ctrl+f");
    ASSERT_TRUE(person.waitUntil([] { return hasTheKeys(liveWindow<tessary::FindDialog>(), "EditField1"); }));
    const QPoint at = person.gui([] { return centreOf(control(*liveWindow<tessary::FindDialog>(), "EditField1")); });
    for (const Way& way : kWays) {
      SCOPED_TRACE(way.what);
      person.key("ctrl+a");
      person.key("Delete");
      ASSERT_TRUE(person.waitUntil([] { return liveWindow<tessary::FindDialog>()->EditField1.Text().empty(); }));
      way.put(person, at, temp.write("find.txt", text));
      ASSERT_TRUE(person.waitUntil([&] { return liveWindow<tessary::FindDialog>()->EditField1.Text() == text; }))
          << "the field holds " << person.gui([] { return liveWindow<tessary::FindDialog>()->EditField1.Text().size(); })
          << " bytes";
      ASSERT_TRUE(person.waitUntil([] { return hasTheKeys(liveWindow<tessary::FindDialog>(), "EditField1"); }));
      person.key("Return");  // Find
      auto notFound = [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() && box->text().endsWith(QStringLiteral(" not found."));
      };
      ASSERT_TRUE(person.waitUntil(notFound)) << "the search found the start of the text";
      EXPECT_TRUE(person.gui([&] { return liveWindow<MainWindow>()->theString == text; }));
      person.key("Return");
      ASSERT_TRUE(person.waitUntil([] {
        return !QApplication::activeModalWidget() && hasTheKeys(liveWindow<tessary::FindDialog>(), "EditField1");
      }));
    }

    // Past what a field takes, dropped beside the text: the other program is never told that it was
    // moved (it would delete it), the person is told why, and the field keeps its text.
    const fs::path tooLong = temp.write("find.txt", longText('G', fw::kMostFieldCharacters));
    const std::string taken = kWays[3].put(person, at, tooLong);
    EXPECT_NE(taken, "move");
    EXPECT_TRUE(fs::exists(tooLong));
    ASSERT_TRUE(person.waitUntil(tooLongNoticeUp)) << "no notice";
    person.key("Return");
    ASSERT_TRUE(person.waitUntil(noticeGone));
    EXPECT_TRUE(person.gui([&] { return liveWindow<tessary::FindDialog>()->EditField1.Text() == text; }));
    EXPECT_FALSE(person.gui([] { return liveWindow<MainWindow>()->DataHasChanged; }));
  });
}

// Tab in the program's sheets and windows, pressed key by key: the fields, lists, pop-ups and
// choices in the order the window creates them, then the push buttons, then round again. With the
// buttons in their creation order among the fields, Tab from a sheet's first field went to OK and
// Cancel before the field below it, and what the person typed next went nowhere.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ProgramOnQt.h"
#include "app/AskDialog.h"
#include "library/FileInfo.h"
#include "mainwindow/FontSizeDialog.h"
#include "markup/FormDialogs.h"
#include "markup/ImageDialog.h"
#include "markup/StyleDialog.h"
#include "markup/TableDialog.h"
#include "page/FindDialog.h"
#include "parts/PartsDrawer.h"
#include "publish/FolderDialog.h"
#include "publish/UploadDialog.h"

namespace desktoptest {
namespace {

using namespace tessary;

class TabOrder : public ProgramOnQt {
protected:
  // The controls Tab visits from `first` on, by name, until it comes back to `first`.
  std::vector<std::string> tabRound(fw::Window& w, const std::string& first) {
    QWidget* start = widget<QWidget>(w, first.c_str());
    if (!start) return {"no control " + first};
    start->activateWindow();
    start->setFocus(Qt::TabFocusReason);
    settle();
    if (QApplication::focusWidget() != start) return {"the focus is not in " + first};
    std::vector<std::string> visited{first};
    for (int i = 0; i < 40; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget* now = QApplication::focusWidget();
      if (now == start) return visited;
      visited.push_back(now ? now->objectName().toStdString() : "nowhere");
    }
    return visited;
  }
};

struct Round {
  const char* window;
  std::function<fw::Window&()> open;
  std::vector<std::string> names;
};

TEST_F(TabOrder, VisitsTheFieldsInCreationOrderThenThePushButtons) {
  const auto shown = [this](auto& window) -> fw::Window& {
    app->boundary([&] { window.Show(); });
    settle();
    return window;
  };
  // Hidden and disabled controls are passed over: the prompt's Don't Save button, the find window's
  // Replace, the image sheet's action and script fields until their boxes are ticked.
  const std::vector<Round> rounds = {
      {"prompt", [&]() -> fw::Window& { return shown(AskDialog::get()); }, {"EditField1", "OKButton", "CancelButton"}},
      {"preferences", [&]() -> fw::Window& { return shown(FontSizeDialog::get()); },
       {"browserFont", "browserSize", "editorFont", "editorSize", "PopupMenu1", "PopupMenu2", "okBtn", "cancelBtn"}},
      {"Get Info", [&]() -> fw::Window& { return shown(FileInfo::get()); }, {"aProject", "aRemark", "CancelBtn", "UpdateBtn"}},
      {"find", [&]() -> fw::Window& { return shown(FindDialog::get()); },
       {"EditField1", "CheckBox1", "EditField2", "OKButton", "CancelButton"}},
      {"style", [&]() -> fw::Window& { return shown(StyleDialog::get()); },
       {"styleID", "visibility", "leftCoord", "topCoord", "widthCoord", "heightCoord", "absolute", "fixed", "relative",
        "fontSize", "border", "bgnd", "colorText", "fontStyle", "fontFamily", "alignText", "positionBox", "textFormat",
        "okButton", "cancelButton"}},
      {"image", [&]() -> fw::Window& { return shown(ImageDialog::get()); },
       {"imageID", "widthCoord", "heightCoord", "border", "bdrSize", "isLink", "hasScript", "alignSet", "okButton",
        "cancelButton", "PushButton1"}},
      {"table", [&]() -> fw::Window& { return shown(TableDialog::get()); },
       {"tblWidth", "tblHeight", "tAlign", "CellSpace", "CellPad", "colCount", "rowCount", "rHeight", "cAlign", "vAlign",
        "PushButton1", "PushButton2"}},
      {"field", [&]() -> fw::Window& { return shown(FieldDialog::get()); }, {"fieldName", "fieldSize", "OKButton", "CancelButton"}},
      {"button", [&]() -> fw::Window& { return shown(ButtonDialog::get()); },
       {"buttonName", "SubmitRadio", "ButtonRadio", "OKButton", "CancelButton"}},
      {"upload", [&]() -> fw::Window& { return shown(UploadDialog::get()); },
       {"Username", "Password", "Domain", "InitialPath", "CancelButton", "UploadButton", "PushButton1"}},
      {"new folder", [&]() -> fw::Window& { return shown(FolderDialog::get()); }, {"foldername", "OKButton", "CancelButton"}},
      // Its buttons are off while no row is selected.
      {"parts drawer", [&]() -> fw::Window& { return shown(PartsDrawer::get()); }, {"Clips", "PartsSelect"}},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.window);
    fw::Window& w = r.open();
    EXPECT_EQ(tabRound(w, r.names.front()), r.names);
    app->boundary([&] { w.Close(); });
    settle();
  }
}

}  // namespace
}  // namespace desktoptest

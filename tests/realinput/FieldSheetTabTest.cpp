// Tab in a sheet under a person's own keys: Forms > Field..., the name, Tab, the size, Return. Tab
// went from the name to OK and Cancel before it reached the size, and the size typed after it was
// lost.
#include <QPlainTextEdit>

#include "mainwindow/MainWindow.h"
#include "markup/FormDialogs.h"
#include "realinput/RealInput.h"
#include "support/TempFolder.h"

using namespace realinput;
namespace fs = std::filesystem;

namespace {

// The field sheet's control that has the keyboard, by name, while the sheet is the active window.
std::string fieldSheetFocus() {
  tessary::FieldDialog* sheet = liveWindow<tessary::FieldDialog>();
  if (!sheet || !sheet->Visible()) return "";
  QWidget* name = control(*sheet, "fieldName");
  if (!name || !name->window()->isActiveWindow()) return "";
  QWidget* focused = name->window()->focusWidget();
  return focused && focused->hasFocus() ? focused->objectName().toStdString() : "";
}

}  // namespace

TEST_F(RealInput, TabInTheFieldSheetGoesFromTheNameToTheSize) {
  const fs::path page = temp.write("site/form.html", "<html><head><title>Form</title></head>\n<body>\n\n</body></html>\n");
  runProgram({page}, [&](Person& person) {
    ASSERT_TRUE(openedFromOutside(person, "form.html", "Forms"));
    ASSERT_TRUE(showEditor(person, "Body"));
    // The caret on the empty line.
    const QPoint line = person.gui([] {
      QPlainTextEdit* body = editor("Body");
      return textPoint(body, static_cast<int>(body->toPlainText().indexOf(QStringLiteral("<body>"))) + 7);
    });
    person.click(line);

    person.click(person.gui([] { return menuPoint(QStringLiteral("Forms")); }));
    ASSERT_TRUE(person.waitUntil([] { return !menuPoint(QStringLiteral("Field...")).isNull(); }));
    person.click(person.gui([] { return menuPoint(QStringLiteral("Field...")); }));
    ASSERT_TRUE(person.waitUntil([] { return fieldSheetFocus() == "fieldName"; })) << fieldSheetFocus();

    person.type("email");
    person.key("Tab");
    ASSERT_TRUE(person.waitUntil([] { return fieldSheetFocus() == "fieldSize"; })) << fieldSheetFocus();
    person.type("30");
    person.key("Return");
    EXPECT_TRUE(person.waitUntil([] {
      return editor("Body")->toPlainText().contains(QStringLiteral("<body>\n<input type=\"text\" name=\"email\" size=30>\n"));
    })) << person.gui([] { return editor("Body")->toPlainText().toStdString(); });
  });
}

// Tessary on the desktop: Qt's application object, the Qt driver, then the program's own run.
#include <QApplication>

#include "app/Startup.h"
#include "desktop/QtDriver.h"

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  desktop::QtDriver driver;
  // Qt has taken its own options out of argv; what is left names the files to open, taken as the
  // bytes they are: a name need not be UTF-8 text, and Qt's text for such a name names another file,
  // where the program must see this one to tell the person what is wrong with it.
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') files.push_back(argv[i]);
  driver.openAtStart(std::move(files));
  return tessary::run(driver);
}

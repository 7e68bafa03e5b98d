// Tessary on the desktop: Qt's application object, the Qt driver, then the program's own run.
#include <QApplication>

#include "app/Startup.h"
#include "desktop/QtDriver.h"

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  desktop::QtDriver driver;
  return tessary::run(driver);
}

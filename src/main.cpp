// Tessary on the desktop: Qt's application object, the Qt driver, then the program's own run.
#include <QApplication>
#include <QStringList>

#include "app/Startup.h"
#include "desktop/QtDriver.h"

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  desktop::QtDriver driver;
  // Qt has taken its own options out; what is left names the files to open.
  std::vector<std::string> files;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i)
    if (!arguments[i].startsWith(QLatin1Char('-'))) files.push_back(arguments[i].toStdString());
  driver.openAtStart(std::move(files));
  return tessary::run(driver);
}

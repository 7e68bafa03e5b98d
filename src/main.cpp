// Tessary on the desktop: Qt's application object, the Qt driver, then the program's own run.
#include <QApplication>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "desktop/OneCopy.h"
#include "desktop/QtDriver.h"
#include "platform/FolderItem.h"
#include "platform/PictureDecoding.h"
#include "platform/Shell.h"

int main(int argc, char** argv) {
  // Nothing named is read before the window shows and this start has handed its files over or
  // claimed the data folder: a file on a folder whose reads stall must hold neither.
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  desktop::QtDriver driver;
  // Qt has taken its own options out of argv; what is left names the files to open, taken as the
  // bytes they are: a name need not be UTF-8 text, and Qt's text for such a name names another file,
  // where the program must see this one to tell the person what is wrong with it. Made absolute
  // here, since another copy may be the one to open them.
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') {
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(argv[i], error);
      if (!error) files.push_back(absolute.string());
    }
  // Before the claim: once other starts can find this copy, a logout must find it ready too.
  driver.endSessionOnSignals();
  const auto claim = desktop::OneCopy::claim(fw::applicationFolder(), files,
                                             [&driver](const std::vector<std::string>& paths) { driver.handOver(paths); });
  if (!claim.copy) {
    if (claim.refusal.empty()) return 0;  // the copy that runs on this data folder has the files now
    driver.fatal(claim.refusal);
    return 1;
  }
  // The pictures named are decoded while the program builds its windows, on threads of their own.
  fw::startPicturesEarly(std::vector<std::filesystem::path>(files.begin(), files.end()));
  driver.openAtStart(std::move(files));
  const int status = tessary::run(driver);
  // No child outlives the program.
  fw::stopAllPrograms();
  return status;
}

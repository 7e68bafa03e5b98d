// Tessary on the desktop: Qt's application object, the Qt driver, then the program's own run.
#include <QApplication>
#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "desktop/OneCopy.h"
#include "desktop/QtDriver.h"
#include "platform/FolderItem.h"
#include "platform/PictureDecoding.h"
#include "platform/Shell.h"

namespace {

// The names on the command line, made absolute: taken as the bytes they are, since a name need
// not be UTF-8 text, and Qt's text for such a name names another file, where the program must see
// this one to tell the person what is wrong with it.
std::vector<std::string> namedFiles(int argc, char** argv) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') {
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(argv[i], error);
      if (!error) files.push_back(absolute.string());
    }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  // Nothing named is read on this thread before the window shows and this start has handed its
  // files over or claimed the data folder: a file on a folder whose reads stall must hold neither.
  // The pictures named are decoded from the very start, on threads of their own, while Qt and the
  // program build their windows. Qt's own options are among the names here: what no opening takes
  // over ends once the files named are open.
  // A logout or a kill meanwhile waits until the program's own handling of it is in place, which
  // stops and reaps the helpers as Quit does: their threads, and Qt's, never take it.
  sigset_t ending;
  sigemptyset(&ending);
  for (int signal : {SIGTERM, SIGHUP}) sigaddset(&ending, signal);
  ::pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  {
    const std::vector<std::string> named = namedFiles(argc, argv);
    fw::startPicturesEarly(std::vector<std::filesystem::path>(named.begin(), named.end()));
  }
  QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tessary"));
  desktop::QtDriver driver;
  // Qt has taken its own options out of argv; what is left names the files to open, made absolute
  // here, since another copy may be the one to open them.
  std::vector<std::string> files = namedFiles(argc, argv);
  // Before the claim: once other starts can find this copy, a logout must find it ready too.
  driver.endSessionOnSignals();
  ::pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
  const auto claim = desktop::OneCopy::claim(fw::applicationFolder(), files,
                                             [&driver](const std::vector<std::string>& paths) { driver.handOver(paths); });
  if (!claim.copy) {
    // The copy that runs on this data folder has the files now, or none opens them.
    fw::dropEarlyPictures();
    if (claim.refusal.empty()) return 0;
    driver.fatal(claim.refusal);
    return 1;
  }
  driver.openAtStart(std::move(files));
  const int status = tessary::run(driver);
  // No child outlives the program.
  fw::stopAllPrograms();
  return status;
}

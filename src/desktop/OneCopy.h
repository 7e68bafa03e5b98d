#pragma once
// One copy of the program per data folder. Two copies on one library would each write it at the end
// and the last would drop the other's projects, so a start that finds a copy running on its data
// folder hands that copy the files it was asked to open and ends.
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;

namespace desktop {

class OneCopy : public QObject {
public:
  using HandOver = std::function<void(const std::vector<std::string>& absolutePaths)>;

  // Claims `dataFolder` for this process. When a copy already runs with it, that copy is handed
  // `absolutePaths` and the result is null: this process should end. Otherwise the result is the
  // claim, held for the whole run, which passes each later start's files to `handOver` (an empty
  // list when a start named none).
  static std::unique_ptr<OneCopy> claim(const std::filesystem::path& dataFolder,
                                        const std::vector<std::string>& absolutePaths, HandOver handOver);

  // The local socket a copy on `dataFolder` listens on: in the user's own runtime folder, named
  // after the data folder.
  static QString serverName(const std::filesystem::path& dataFolder);

  ~OneCopy() override;

private:
  explicit OneCopy(HandOver handOver);
  bool listen(const QString& name);
  void accept();

  HandOver handOver_;
  QLocalServer* server_ = nullptr;
};

}  // namespace desktop

#pragma once
// The program's dialog for choosing a file to open, a name to save under, or a folder. A folder is
// read, filtered and sorted apart from the window's thread and shown in one piece once it is read:
// in a folder of any size the dialog keeps taking keys and clicks while it reads, Escape closes it
// at once, and no file's contents are ever read. (Qt's own dialog sorts and lays out the whole
// folder again on the window's thread each time its reader hands over another part: a folder of
// 100,000 files held the window for minutes.)
//
// Paths are bytes, as the system has them: a name that is not UTF-8 is shown with U+FFFD for each
// bad byte, and the file picked in the list is the very one given, whatever its bytes.
#include <QDialog>
#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace desktop {

class FolderEntries;
struct FolderReading;
struct PathLook;

// One name the folder shown holds.
struct FolderEntry {
  std::string bytes;  // as the system has it
  QString name;       // as it is shown
  bool folder = false;
};

class FileDialog : public QDialog {
  Q_OBJECT

public:
  enum class Mode {
    Open,    // an existing file of the listed types
    Save,    // a name in an existing folder; a file already there is replaced only once the person says so
    Folder,  // an existing folder
  };
  // `typeNames`: the program's file types the list offers ("text/html;text/css"), empty for every
  // file; `filterText` says them to the person.
  FileDialog(QWidget* parent, Mode mode, const QString& title, const std::string& folder, std::string typeNames = {},
             const QString& filterText = {});
  ~FileDialog() override;

  // The folder shown (and read).
  QDir directory() const { return QDir(QString::fromStdString(folder_)); }
  // The same, as its bytes.
  const std::string& folder() const { return folder_; }
  void setDirectory(const QString& folder) { setFolder(folder.toStdString()); }
  // A name (or a whole path, whose folder is then shown) into the name field. In Save, it is the
  // name kept while the person moves through folders.
  void selectFile(const QString& name);
  // What the dialog gives: once it is accepted, the path chosen; before, the path the name field
  // names (or in Folder mode, the folder picked or shown). Empty for none.
  std::string selectedPath() const;
  // The same as a person reads it.
  QStringList selectedFiles() const;
  QStringList nameFilters() const { return filterText_.isEmpty() ? QStringList() : QStringList{filterText_}; }
  QString acceptCaption() const;
  void setAcceptCaption(const QString& caption);
  // Whether the folder shown has been read whole, and how many entries it lists.
  bool folderRead() const { return !reading_; }
  int listed() const;

  // Return and the accept button: a folder picked in the list or named is entered (in Folder mode,
  // chosen); a file is chosen as the mode allows, else the reason shows in the dialog. What a path
  // names is looked at apart from the window's thread: the dialog takes keys meanwhile, and the
  // answer counts only while the dialog still names that path.
  void accept() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void setFolder(const std::string& folder);
  void goUp();
  void read(const std::string& folder);
  void readingDone(FolderReading& reading);
  void lookedAt(PathLook& look);
  void picked();
  void rowDoubleClicked(int row);
  // The typed name as a path: the row picked when the field shows its name, a whole path as it is,
  // "~" as home, else in the folder shown.
  std::string typedPath() const;
  void tell(const QString& text);

  Mode mode_;
  std::string typeNames_;
  QString filterText_;
  std::string folder_;
  std::string chosen_;
  // The row the person picked in the list (a click, an arrow, a double-click), while it stands.
  std::optional<FolderEntry> picked_;
  // In Save, the name to save under, kept while the person moves through folders.
  QString keptName_;
  QString told_;
  std::shared_ptr<FolderReading> reading_;
  std::shared_ptr<PathLook> looking_;
  FolderEntries* entries_ = nullptr;
  QLabel* where_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* status_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* acceptButton_ = nullptr;
};

}  // namespace desktop

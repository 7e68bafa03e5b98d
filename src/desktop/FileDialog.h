#pragma once
// The program's dialog for choosing a file to open, a name to save under, or a folder. A folder is
// read, filtered and sorted apart from the window's thread and shown in one piece once it is read:
// in a folder of any size the dialog keeps taking keys and clicks while it reads, Escape closes it
// at once, and no file's contents are ever read. (Qt's own dialog sorts and lays out the whole
// folder again on the window's thread each time its reader hands over another part: a folder of
// 100,000 files held the window for minutes.)
#include <QDialog>
#include <QDir>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace desktop {

class FolderEntries;
struct FolderReading;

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
  FileDialog(QWidget* parent, Mode mode, const QString& title, const QString& folder, std::string typeNames = {},
             const QString& filterText = {});
  ~FileDialog() override;

  // The folder shown (and read).
  QDir directory() const { return QDir(folder_); }
  void setDirectory(const QString& folder);
  // A name (or a whole path, whose folder is then shown) into the name field.
  void selectFile(const QString& name);
  // What the dialog gives: once it is accepted, the path chosen; before, the path the name field names.
  QStringList selectedFiles() const;
  QStringList nameFilters() const { return filterText_.isEmpty() ? QStringList() : QStringList{filterText_}; }
  QString acceptCaption() const;
  void setAcceptCaption(const QString& caption);
  // Whether the folder shown has been read whole, and how many entries it lists.
  bool folderRead() const { return !reading_; }
  int listed() const;

  // The name field's Return and the accept button: a folder named is entered (in Folder mode,
  // chosen); a file is chosen as the mode allows, else the reason shows in the dialog.
  void accept() override;

private:
  void read(const QString& folder);
  void readingDone(FolderReading& reading);
  void rowChosen(int row);
  void rowDoubleClicked(int row);
  // The typed name as a path: a whole path as it is, "~" as home, else in the folder shown.
  QString typedPath() const;
  void tell(const QString& text);

  Mode mode_;
  std::string typeNames_;
  QString filterText_;
  QString folder_;
  QString chosen_;
  std::shared_ptr<FolderReading> reading_;
  FolderEntries* entries_ = nullptr;
  QLabel* where_ = nullptr;
  QListView* list_ = nullptr;
  QLabel* status_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPushButton* acceptButton_ = nullptr;
};

}  // namespace desktop

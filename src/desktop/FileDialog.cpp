#include "desktop/FileDialog.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCollator>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/FileTypes.h"
#include "platform/Strings.h"
#include "platform/Threads.h"

namespace desktop {

namespace {

struct Entry {
  QString name;
  bool folder = false;
};

}  // namespace

// One reading of a folder: made on the window's thread, filled apart, handed back whole. A reading
// the dialog no longer wants (it closed, or another folder was asked for) is told to stop and is
// dropped when it comes back; one that waits on a stalled folder waits on its own thread.
struct FolderReading {
  std::atomic<bool> stop{false};
  QString folder;
  FileDialog::Mode mode = FileDialog::Mode::Open;
  // The files offered: every one, or those with one of these extensions (taken from the program's
  // types on the window's thread, which may change them once the dialog has gone).
  bool everyFile = true;
  std::vector<std::string> extensions;
  QPointer<FileDialog> dialog;  // read on the window's thread only
  // Filled apart, read once it is back.
  std::vector<Entry> entries;
  QString error;
};

namespace {

// As fw::FileTypes::nameMatchesTypes, from extensions taken beforehand.
bool hasExtension(std::string_view name, const std::vector<std::string>& extensions) {
  const int length = fw::Len(name);
  for (const std::string& extension : extensions) {
    const int wanted = fw::Len(extension);
    if (wanted > 0 && wanted <= length && fw::textEquals(fw::Right(name, wanted), extension)) return true;
  }
  return false;
}

// Lists the folder: its folders, then the files the mode offers, each part in the order a person
// reads names in (numbers by their value, case aside); names that begin with a dot are hidden.
void readFolder(FolderReading& reading) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator it(fs::path(reading.folder.toStdString()), fs::directory_options::skip_permission_denied, error);
  if (error) {
    reading.error = QString::fromStdString(error.message());
    return;
  }
  std::vector<Entry> entries;
  for (; it != fs::directory_iterator() && !reading.stop; it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kindError;
    const bool folder = it->is_directory(kindError);
    if (!folder && (reading.mode == FileDialog::Mode::Folder ||
                    (!reading.everyFile && !hasExtension(name, reading.extensions))))
      continue;
    entries.push_back({QString::fromStdString(name), folder});
  }
  if (reading.stop) return;
  QCollator collator;
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<std::pair<QCollatorSortKey, size_t>> keys;
  keys.reserve(entries.size());
  for (size_t i = 0; i < entries.size() && !reading.stop; ++i) keys.emplace_back(collator.sortKey(entries[i].name), i);
  if (reading.stop) return;
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (entries[a.second].folder != entries[b.second].folder) return entries[a.second].folder;
    return a.first.compare(b.first) < 0;
  });
  reading.entries.reserve(entries.size());
  for (const auto& key : keys) reading.entries.push_back(std::move(entries[key.second]));
}

}  // namespace

// The entries of the folder shown, as the list shows them.
class FolderEntries : public QAbstractListModel {
public:
  explicit FolderEntries(QObject* parent) : QAbstractListModel(parent) {
    const QStyle* style = QApplication::style();
    folderIcon_ = style->standardIcon(QStyle::SP_DirIcon);
    fileIcon_ = style->standardIcon(QStyle::SP_FileIcon);
  }
  void set(std::vector<Entry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
  }
  const Entry* at(int row) const { return row >= 0 && row < rowCount() ? &entries_[size_t(row)] : nullptr; }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(entries_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    const Entry* entry = at(index.row());
    if (!entry) return {};
    if (role == Qt::DisplayRole) return entry->name;
    if (role == Qt::DecorationRole) return entry->folder ? folderIcon_ : fileIcon_;
    return {};
  }

private:
  std::vector<Entry> entries_;
  QIcon folderIcon_, fileIcon_;
};

FileDialog::FileDialog(QWidget* parent, Mode mode, const QString& title, const QString& folder, std::string typeNames,
                       const QString& filterText)
    : QDialog(parent), mode_(mode), typeNames_(std::move(typeNames)), filterText_(filterText) {
  setWindowTitle(title);
  setSizeGripEnabled(true);
  entries_ = new FolderEntries(this);

  where_ = new QLabel(this);
  where_->setTextFormat(Qt::PlainText);
  where_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  auto* up = new QPushButton(tr("Up"), this);
  up->setAutoDefault(false);
  up->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  connect(up, &QPushButton::clicked, this, [this] {
    QDir parentFolder(folder_);
    if (parentFolder.cdUp()) setDirectory(parentFolder.absolutePath());
  });

  list_ = new QListView(this);
  list_->setModel(entries_);
  // Laid out in parts between other events, every row of one height: a long list costs no more
  // than its rows.
  list_->setUniformItemSizes(true);
  list_->setLayoutMode(QListView::Batched);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { rowChosen(current.row()); });
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) { rowDoubleClicked(index.row()); });

  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);

  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("fileNameEdit"));
  acceptButton_ = new QPushButton(mode == Mode::Save ? tr("Save") : mode == Mode::Folder ? tr("Choose") : tr("Open"), this);
  acceptButton_->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setAutoDefault(false);
  connect(acceptButton_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });

  auto* top = new QHBoxLayout;
  top->addWidget(where_, 1);
  top->addWidget(up);
  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(mode == Mode::Folder ? tr("Folder:") : tr("Name:"), this), 0, 0);
  fields->addWidget(name_, 0, 1);
  if (!filterText_.isEmpty()) {
    fields->addWidget(new QLabel(tr("Shows:"), this), 1, 0);
    auto* filter = new QLabel(filterText_, this);
    filter->setTextFormat(Qt::PlainText);
    fields->addWidget(filter, 1, 1);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cancel);
  buttons->addWidget(acceptButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addWidget(status_);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  resize(560, 420);

  setDirectory(folder);
  name_->setFocus(Qt::OtherFocusReason);
}

FileDialog::~FileDialog() {
  if (reading_) reading_->stop = true;
}

void FileDialog::setDirectory(const QString& folder) {
  folder_ = QDir::cleanPath(QDir(folder).absolutePath());
  where_->setText(folder_);
  name_->clear();
  read(folder_);
}

void FileDialog::read(const QString& folder) {
  if (reading_) reading_->stop = true;
  entries_->set({});
  tell(tr("Reading the folder…"));
  auto reading = std::make_shared<FolderReading>();
  reading->folder = folder;
  reading->mode = mode_;
  reading->everyFile = typeNames_.empty();
  for (const std::string& typeName : fw::Split(typeNames_, ";"))
    for (const fw::FileType& type : fw::FileTypes::all())
      if (fw::textEquals(type.Name, typeName))
        for (const std::string& extension : fw::Split(type.Extensions, ";")) reading->extensions.push_back(extension);
  reading->dialog = this;
  reading_ = reading;
  fw::startThread([reading] {
    // What the read throws is the folder's error, told in the dialog as any other.
    fw::runAsThreadWork([&reading] { readFolder(*reading); },
                        [&reading](const fw::FrameworkException& e) {
                          reading->error = QString::fromStdString(e.Message);
                          return true;
                        });
    if (reading->stop) return;
    QMetaObject::invokeMethod(
        qApp,
        [reading] {
          if (reading->dialog && !reading->stop) reading->dialog->readingDone(*reading);
        },
        Qt::QueuedConnection);
  });
}

void FileDialog::readingDone(FolderReading& reading) {
  if (reading_.get() != &reading) return;
  reading_.reset();
  entries_->set(std::move(reading.entries));
  if (!reading.error.isEmpty())
    tell(tr("This folder cannot be read: %1.").arg(reading.error));
  else
    tell(entries_->rowCount() == 0 ? tr("Nothing here to choose.") : QString());
}

int FileDialog::listed() const { return entries_->rowCount(); }

void FileDialog::rowChosen(int row) {
  if (const Entry* entry = entries_->at(row)) name_->setText(entry->name);
}

void FileDialog::rowDoubleClicked(int row) {
  const Entry* entry = entries_->at(row);
  if (!entry) return;
  if (entry->folder) {
    setDirectory(QDir(folder_).filePath(entry->name));
    return;
  }
  name_->setText(entry->name);
  accept();
}

void FileDialog::selectFile(const QString& name) {
  if (QDir::isAbsolutePath(name)) {
    const QFileInfo info(name);
    if (QDir::cleanPath(info.absolutePath()) != folder_) setDirectory(info.absolutePath());
    name_->setText(info.fileName());
  } else {
    name_->setText(name);
  }
}

QString FileDialog::typedPath() const {
  const QString typed = name_->text().trimmed();
  if (typed.isEmpty()) return {};
  if (typed == QLatin1String("~")) return QDir::homePath();
  if (typed.startsWith(QLatin1String("~/"))) return QDir::cleanPath(QDir::homePath() + typed.mid(1));
  return QDir::cleanPath(QDir(folder_).absoluteFilePath(typed));
}

QStringList FileDialog::selectedFiles() const {
  if (!chosen_.isEmpty()) return {chosen_};
  const QString path = typedPath();
  if (!path.isEmpty()) return {path};
  return mode_ == Mode::Folder ? QStringList{folder_} : QStringList();
}

QString FileDialog::acceptCaption() const { return acceptButton_->text(); }

void FileDialog::setAcceptCaption(const QString& caption) { acceptButton_->setText(caption); }

void FileDialog::tell(const QString& text) {
  status_->setText(text);
  status_->setVisible(!text.isEmpty());
}

void FileDialog::accept() {
  if (!isVisible() || !chosen_.isEmpty()) return;
  const QString path = typedPath();
  if (path.isEmpty()) {
    // Nothing typed: in Folder mode, the folder shown.
    if (mode_ != Mode::Folder) return;
    chosen_ = folder_;
    QDialog::accept();
    return;
  }
  const QFileInfo info(path);
  const QString shownName = QFileInfo(name_->text().trimmed()).fileName();
  if (info.isDir()) {
    if (mode_ == Mode::Folder) {
      chosen_ = path;
      QDialog::accept();
    } else {
      setDirectory(path);
    }
    return;
  }
  switch (mode_) {
    case Mode::Folder:
      tell(tr("There is no folder “%1”.").arg(shownName));
      return;
    case Mode::Open:
      if (!info.exists()) {
        tell(tr("There is no file “%1”.").arg(shownName));
        return;
      }
      break;
    case Mode::Save:
      if (!QFileInfo(info.absolutePath()).isDir()) {
        tell(tr("There is no folder “%1”.").arg(info.absolutePath()));
        return;
      }
      if (info.exists() &&
          QMessageBox::question(this, windowTitle(), tr("“%1” already exists. Do you want to replace it?").arg(info.fileName()),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
      break;
  }
  chosen_ = path;
  QDialog::accept();
}

}  // namespace desktop

#include "desktop/FileDialog.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCollator>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include "desktop/QtControlPeer.h"
#include "platform/FileTypes.h"
#include "platform/Strings.h"
#include "platform/Threads.h"

namespace desktop {

namespace fs = std::filesystem;

using Entry = FolderEntry;

// The dialog's work on the person's files (a folder's reading, a look at a path named) is made on the
// window's thread, done apart (doApart) and handed back whole. Work the dialog no longer wants (it
// closed, or asked for other work) is told to stop and is dropped when it comes back; work that
// waits on a stalled folder waits on its own thread.

// One reading of a folder.
struct FolderReading {
  std::atomic<bool> stop{false};
  std::string folder;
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

// One look at the path the person named: what it is and, in Save, whether its folder is one.
struct PathLook {
  std::atomic<bool> stop{false};
  std::string path;
  FileDialog::Mode mode = FileDialog::Mode::Open;
  QPointer<FileDialog> dialog;  // read on the window's thread only
  // Filled apart, read once it is back.
  bool exists = false;
  bool folder = false;
  bool inAFolder = false;
  QString error;
};

namespace {

// A path the way QDir::cleanPath gives it, in bytes: no "." or "..", no doubled or trailing "/".
std::string cleaned(const std::string& path) {
  std::string clean = fs::path(path).lexically_normal().string();
  while (clean.size() > 1 && clean.back() == '/') clean.pop_back();
  return clean;
}

std::string inFolder(const std::string& folder, const std::string& name) {
  return cleaned(folder + "/" + name);
}

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? cleaned(home) : QDir::homePath().toStdString();
}

// A name or path as the person reads it: each byte that is not UTF-8 as U+FFFD.
QString shown(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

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
  std::error_code error;
  fs::directory_iterator it(fs::path(reading.folder), error);
  if (error) {
    reading.error = QString::fromStdString(error.message());
    return;
  }
  std::vector<Entry> entries;
  for (; it != fs::directory_iterator() && !reading.stop; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code kindError;
    const bool folder = it->is_directory(kindError);
    if (!folder && (reading.mode == FileDialog::Mode::Folder ||
                    (!reading.everyFile && !hasExtension(name, reading.extensions))))
      continue;
    entries.push_back({name, shown(name), folder});
  }
  if (error) {
    reading.error = QString::fromStdString(error.message());
    return;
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

void lookAt(PathLook& look) {
  std::error_code error;
  const fs::file_status status = fs::status(look.path, error);
  look.exists = fs::exists(status);
  look.folder = fs::is_directory(status);
  if (look.mode == FileDialog::Mode::Save && !look.folder)
    look.inAFolder = fs::is_directory(fs::path(look.path).parent_path(), error);
}

// Does `work` on `job` on a thread of its own, then hands `job` to the window's thread, where `done`
// takes it unless it was stopped or its dialog has gone.
template <class Job>
void doApart(std::shared_ptr<Job> job, void (*work)(Job&), void (FileDialog::*done)(Job&)) {
  fw::startThread([job = std::move(job), work, done]() mutable {
    // What the work throws is its error, told in the dialog as any other.
    fw::runAsThreadWork([&job, work] { work(*job); },
                        [&job](const fw::FrameworkException& e) {
                          job->error = QString::fromStdString(e.Message);
                          return true;
                        });
    // Handed back whole, wanted or not: what it holds is dropped on the window's thread, which
    // alone reads it.
    QMetaObject::invokeMethod(
        qApp,
        [job = std::move(job), done] {
          if (job->dialog && !job->stop) (job->dialog.data()->*done)(*job);
        },
        Qt::QueuedConnection);
  });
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

FileDialog::FileDialog(QWidget* parent, Mode mode, const QString& title, const std::string& folder, std::string typeNames,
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
  connect(up, &QPushButton::clicked, this, [this] { goUp(); });
  // As in the desktop's own dialogs: Alt+Up anywhere in the dialog, Backspace in the list.
  auto* upKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
  upKey->setContext(Qt::WidgetWithChildrenShortcut);
  connect(upKey, &QShortcut::activated, this, [this] { goUp(); });

  list_ = new QListView(this);
  list_->setModel(entries_);
  // Laid out in parts between other events, every row of one height: a long list costs no more
  // than its rows.
  list_->setUniformItemSizes(true);
  list_->setLayoutMode(QListView::Batched);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->installEventFilter(this);
  // A row is picked once it is selected: the focus coming into the list makes its first row
  // current, but selects nothing.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { picked(); });
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) { rowDoubleClicked(index.row()); });

  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);
  status_->setWordWrap(true);
  // A long name told never widens the dialog: the text is fitted to the width the dialog has.
  status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("fileNameEdit"));
  // What the person types is what counts: a row picked before no longer does.
  connect(name_, &QLineEdit::textEdited, this, [this] {
    picked_.reset();
    list_->clearSelection();
  });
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

  setFolder(folder);
  name_->setFocus(Qt::OtherFocusReason);
}

FileDialog::~FileDialog() {
  if (reading_) reading_->stop = true;
  if (looking_) looking_->stop = true;
}

void FileDialog::setFolder(const std::string& folder) {
  std::error_code error;
  folder_ = cleaned(fs::absolute(fs::path(folder), error).string());
  where_->setText(shown(folder_));
  picked_.reset();
  // In Save, the name to save under stays while the person moves through folders.
  if (mode_ != Mode::Save) name_->clear();
  read(folder_);
}

void FileDialog::goUp() {
  const std::string parent = fs::path(folder_).parent_path().string();
  if (!parent.empty() && parent != folder_) setFolder(parent);
}

void FileDialog::read(const std::string& folder) {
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
  doApart(std::move(reading), readFolder, &FileDialog::readingDone);
}

void FileDialog::readingDone(FolderReading& reading) {
  if (reading_.get() != &reading) return;
  reading_.reset();
  picked_.reset();
  entries_->set(std::move(reading.entries));
  if (!reading.error.isEmpty())
    tell(tr("This folder cannot be read: %1.").arg(reading.error));
  else
    tell(entries_->rowCount() == 0 ? tr("Nothing here to choose.") : QString());
}

int FileDialog::listed() const { return entries_->rowCount(); }

void FileDialog::picked() {
  const QModelIndexList rows = list_->selectionModel()->selectedIndexes();
  const Entry* entry = rows.size() == 1 ? entries_->at(rows.front().row()) : nullptr;
  if (!entry) {
    picked_.reset();
    return;
  }
  picked_ = *entry;
  // A file picked is the name given; a folder picked is entered (in Folder mode, chosen) on Return,
  // and leaves the name being saved as it is.
  if (!entry->folder || mode_ == Mode::Folder) name_->setText(entry->name);
  if (!entry->folder && mode_ == Mode::Save) keptName_ = entry->name;
}

void FileDialog::rowDoubleClicked(int row) {
  const Entry* entry = entries_->at(row);
  if (!entry) return;
  if (entry->folder) {
    setFolder(inFolder(folder_, entry->bytes));
    return;
  }
  picked_ = *entry;
  name_->setText(entry->name);
  accept();
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace &&
      static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
    goUp();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void FileDialog::selectFile(const QString& name) {
  QString fileName = name;
  if (QDir::isAbsolutePath(name)) {
    const QFileInfo info(name);
    fileName = info.fileName();
    if (cleaned(info.absolutePath().toStdString()) != folder_) setFolder(info.absolutePath().toStdString());
  }
  if (mode_ == Mode::Save) keptName_ = fileName;
  picked_.reset();
  name_->setText(fileName);
}

std::string FileDialog::typedPath() const {
  if (picked_ && !name_->text().isEmpty() && name_->text() == picked_->name) return inFolder(folder_, picked_->bytes);
  const std::string typed = name_->text().trimmed().toStdString();
  if (typed.empty()) return {};
  if (typed == "~") return homeFolder();
  if (typed.starts_with("~/")) return cleaned(homeFolder() + typed.substr(1));
  return typed.front() == '/' ? cleaned(typed) : inFolder(folder_, typed);
}

std::string FileDialog::selectedPath() const {
  if (!chosen_.empty()) return chosen_;
  const std::string path = typedPath();
  if (!path.empty()) return path;
  return mode_ == Mode::Folder ? folder_ : std::string();
}

QStringList FileDialog::selectedFiles() const {
  const std::string path = selectedPath();
  return path.empty() ? QStringList() : QStringList{shown(path)};
}

QString FileDialog::acceptCaption() const { return acceptButton_->text(); }

void FileDialog::setAcceptCaption(const QString& caption) { acceptButton_->setText(caption); }

void FileDialog::tell(const QString& text) {
  told_ = text;
  // Never wider than the dialog, nor taller than a few lines: a long name is cut in its middle.
  const int width = std::max(status_->width(), 100);
  status_->setText(fittedText(text, status_->font(), width, 3 * status_->fontMetrics().height()));
  status_->setVisible(!text.isEmpty());
}

void FileDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!told_.isEmpty()) tell(told_);
}

void FileDialog::accept() {
  if (!isVisible() || !chosen_.empty()) return;
  // A folder picked in the list: entered, or in Folder mode chosen.
  if (picked_ && picked_->folder && mode_ != Mode::Folder) {
    setFolder(inFolder(folder_, picked_->bytes));
    return;
  }
  const std::string path = typedPath();
  if (path.empty()) {
    // Nothing typed: in Folder mode, the folder shown.
    if (mode_ != Mode::Folder) return;
    chosen_ = folder_;
    QDialog::accept();
    return;
  }
  // What the path names is looked at apart: a folder that does not answer holds up neither the
  // dialog nor the window.
  if (looking_) looking_->stop = true;
  auto look = std::make_shared<PathLook>();
  look->path = path;
  look->mode = mode_;
  look->dialog = this;
  looking_ = look;
  doApart(std::move(look), lookAt, &FileDialog::lookedAt);
}

void FileDialog::lookedAt(PathLook& look) {
  if (looking_.get() != &look) return;
  looking_.reset();
  // Only while the dialog still names that path: what the person did meanwhile counts.
  if (!isVisible() || !chosen_.empty() || typedPath() != look.path) return;
  if (!look.error.isEmpty()) {
    tell(look.error);
    return;
  }
  const std::string& path = look.path;
  const QString shownName = shown(fs::path(path).filename().string());
  if (look.folder) {
    if (mode_ == Mode::Folder) {
      chosen_ = path;
      QDialog::accept();
    } else {
      // A folder typed is entered; in Save, the name being saved comes back.
      setFolder(path);
      if (mode_ == Mode::Save) name_->setText(keptName_);
    }
    return;
  }
  switch (mode_) {
    case Mode::Folder:
      tell(tr("There is no folder “%1”.").arg(shownName));
      return;
    case Mode::Open:
      if (!look.exists) {
        tell(tr("There is no file “%1”.").arg(shownName));
        return;
      }
      break;
    case Mode::Save: {
      if (!look.inAFolder) {
        tell(tr("There is no folder “%1”.").arg(shown(fs::path(path).parent_path().string())));
        return;
      }
      if (look.exists) {
        QMessageBox box(QMessageBox::Question, windowTitle(), {}, QMessageBox::Yes | QMessageBox::No, this);
        box.setTextFormat(Qt::PlainText);
        box.setText(noticeText(tr("“%1” already exists. Do you want to replace it?").arg(shownName), box));
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) return;
      }
      break;
    }
  }
  chosen_ = path;
  QDialog::accept();
}

}  // namespace desktop

/*
 * Provides FileDialog: Qt's widget-based file dialog, extended to show, select and accept folder
 * entries that QFileSystemModel leaves out, namely those for which CarriesBytes holds. The
 * AllNames proxy sits between the file system model and the views. It passes the model's rows
 * through and, after each change of the model, rereads the shown folder with opendir and appends
 * the missing entries as extra rows under the root. FileDialog fills the name field from such rows
 * and keeps the accept button right for them. On accept it checks those names itself and keeps
 * their full paths, byte for byte, in chosen_.
 */
#include "platform/filedialog.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeView>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

#include "platform/qtext.h"

namespace win {
namespace {

// stat follows links, so a link to a folder counts as a folder and a broken link as missing.
bool Stat(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }
bool IsFolder(const std::string& path) {
  struct stat st{};
  return Stat(path, st) && S_ISDIR(st.st_mode);
}
bool Exists(const std::string& path) {
  struct stat st{};
  return Stat(path, st);
}

// A file's kind by its name, as the file list tells it.
QString TypeOf(const QString& name) {
  // The type is matched by extension only, giving its description, or the type's name when there
  // is none.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  return type.comment().isEmpty() ? type.name() : type.comment();
}

std::string Joined(const std::string& folder, const std::string& name) {
  // A slash is added only where the folder lacks one, and an empty folder gives the bare name.
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The entries of the shown folder that Qt's file system model leaves out, because their names
// are not UTF-8, after the model's own rows. They pass the same filters as the model's rows; a
// folder among them is listed only where a folder is chosen (Qt cannot open it).
class AllNames : public QIdentityProxyModel {
 public:
  // Parented to the dialog, so NamesOf finds it and it lives as long as the dialog.
  explicit AllNames(QFileDialog& dialog) : QIdentityProxyModel(&dialog), dialog_(dialog) {}

  void setSourceModel(QAbstractItemModel* source) override {
    QIdentityProxyModel::setSourceModel(source);
    fs_ = qobject_cast<QFileSystemModel*>(source);
    if (!fs_) return;
    // After the model's own changes are through: a new folder, a filter, the disk's changes.
    const auto later = Qt::QueuedConnection;
    // The connections are queued, so relist runs after the model has finished the change and its
    // row counts are settled.
    connect(fs_, &QFileSystemModel::rootPathChanged, this, &AllNames::relist, later);
    connect(fs_, &QFileSystemModel::directoryLoaded, this, &AllNames::relist, later);
    connect(fs_, &QAbstractItemModel::layoutChanged, this, &AllNames::relist, later);
    connect(fs_, &QAbstractItemModel::modelReset, this, &AllNames::relist, later);
  }

  // Extra rows are told apart by their internal pointer, the address of kExtra, which only index()
  // below hands out.
  bool IsExtra(const QModelIndex& i) const { return i.isValid() && i.model() == this && i.internalPointer() == &kExtra; }
  bool IsFolderRow(const QModelIndex& i) const {
    // Extra rows answer from their own stat; the model's rows are asked of the model.
    return IsExtra(i) ? extra(i).folder : fs_ && fs_->isDir(mapToSource(i));
  }
  // Meant for extra rows: joins the listed folder with the entry's raw name.
  std::string PathOf(const QModelIndex& i) const { return Joined(folder_, extra(i).name); }

  int rowCount(const QModelIndex& parent = {}) const override {
    if (IsExtra(parent)) return 0;
    // Extras are appended after the model's rows, and only under the listed folder; an extra row
    // has no children.
    return QIdentityProxyModel::rowCount(parent) + (isRoot(parent) ? static_cast<int>(extras_.size()) : 0);
  }
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
    if (IsExtra(parent) || row < 0 || column < 0) return {};
    const int own = QIdentityProxyModel::rowCount(parent);
    // Example: with 5 own rows and 2 extras under the root, rows 5 and 6 become extra indices. Row
    // 7, or a column past columnCount, gives an invalid index.
    if (row < own) return QIdentityProxyModel::index(row, column, parent);
    if (!isRoot(parent) || row - own >= static_cast<int>(extras_.size()) || column >= columnCount(parent))
      return {};
    return createIndex(row, column, &kExtra);
  }
  QModelIndex parent(const QModelIndex& child) const override {
    // An extra row's parent is the listed folder.
    return IsExtra(child) ? mapFromSource(root_) : QIdentityProxyModel::parent(child);
  }
  QModelIndex sibling(int row, int column, const QModelIndex& i) const override {
    // Going through index means a sibling of an extra row is built as an extra row too.
    return index(row, column, parent(i));
  }
  QModelIndex buddy(const QModelIndex& i) const override { return IsExtra(i) ? i : QIdentityProxyModel::buddy(i); }
  QModelIndex mapToSource(const QModelIndex& i) const override {
    // Extras have no source row.
    return IsExtra(i) ? QModelIndex() : QIdentityProxyModel::mapToSource(i);
  }
  bool hasChildren(const QModelIndex& parent = {}) const override {
    if (IsExtra(parent)) return false;
    return (isRoot(parent) && !extras_.empty()) || QIdentityProxyModel::hasChildren(parent);
  }
  bool canFetchMore(const QModelIndex& parent) const override {
    return !IsExtra(parent) && QIdentityProxyModel::canFetchMore(parent);
  }
  void fetchMore(const QModelIndex& parent) override {
    if (!IsExtra(parent)) QIdentityProxyModel::fetchMore(parent);
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    // Extra rows are selectable but not editable, draggable or expandable.
    return IsExtra(i) ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                      : QIdentityProxyModel::flags(i);
  }
  QMap<int, QVariant> itemData(const QModelIndex& i) const override {
    // The base implementation gathers the roles through data, so extras answer as shown below.
    return IsExtra(i) ? QAbstractItemModel::itemData(i) : QIdentityProxyModel::itemData(i);
  }

  // As the file system model tells its own rows.
  QVariant data(const QModelIndex& i, int role) const override {
    if (!IsExtra(i)) return QIdentityProxyModel::data(i, role);
    const Entry& e = extra(i);
    const QString name = QStr(e.name);
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        switch (i.column()) {
          case 0: return name;
          // The size is written in the system locale's data units, and left empty for folders.
          case 1: return e.folder ? QString() : QLocale::system().formattedDataSize(e.size);
          // The word for folders is translated under the QAbstractFileIconProvider context and its
          // disambiguation.
          case 2: return e.folder ? QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms")
                                  : TypeOf(name);
          case 3: return QLocale::system().toString(e.modified, QLocale::ShortFormat);
        }
        return {};
      case Qt::DecorationRole:
        if (i.column() != 0 || !fs_ || !fs_->iconProvider()) return {};
        return fs_->iconProvider()->icon(e.folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
      case Qt::TextAlignmentRole:
        return i.column() == 1 ? QVariant(Qt::AlignTrailing | Qt::AlignVCenter) : QVariant();
      case QFileSystemModel::FilePathRole: return QStr(PathOf(i));
      case QFileSystemModel::FileNameRole: return name;
      default: return {};
    }
  }

 private:
  // One extra entry with the stat data its columns show. Equality lets relist skip unchanged
  // listings.
  struct Entry {
    std::string name;
    bool folder = false;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const Entry& o) const {
      return name == o.name && folder == o.folder && size == o.size && modified == o.modified;
    }
  };

  const Entry& extra(const QModelIndex& i) const {
    // Extras follow the model's own rows, so the row minus the model's count indexes extras_.
    // Example: row 6 with 5 own rows is extras_[1].
    return extras_[static_cast<size_t>(i.row() - QIdentityProxyModel::rowCount(i.parent()))];
  }
  bool isRoot(const QModelIndex& parent) const {
    // True only for the index of the folder that relist last listed.
    return root_.isValid() && !IsExtra(parent) && QIdentityProxyModel::mapToSource(parent) == root_;
  }

  // The names of the model's folder that it does not list, as its filters pass them.
  std::vector<Entry> unlisted(const QString& root) const {
    std::vector<Entry> found;
    const std::string folder = StdStr(root);
    DIR* d = opendir(folder.c_str());
    if (!d) return found;
    const QDir::Filters filter = fs_->filter();
    // Folders are listed only when choosing a folder, and only if the filter lets folders through.
    const bool folders = dialog_.fileMode() == QFileDialog::Directory && (filter & (QDir::Dirs | QDir::AllDirs));
    std::vector<QRegularExpression> patterns;
    // Name patterns follow the filter's case rule.
    const auto anyCase = filter & QDir::CaseSensitive ? QRegularExpression::NoPatternOption
                                                      : QRegularExpression::CaseInsensitiveOption;
    for (const QString& p : fs_->nameFilters())
      patterns.emplace_back(QRegularExpression::wildcardToRegularExpression(p), anyCase);
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (!CarriesBytes(QStr(name))) continue;  // the model's own
      // A name starting with "." counts as hidden and is skipped unless the filter shows hidden
      // entries.
      if (name[0] == '.' && !(filter & QDir::Hidden)) continue;
      struct stat st{};
      // Entries that stat cannot read are left out.
      if (!Stat(Joined(folder, name), st)) continue;
      Entry entry{name, S_ISDIR(st.st_mode), static_cast<qint64>(st.st_size),
                  QDateTime::fromSecsSinceEpoch(st.st_mtime)};
      // A file needs QDir::Files in the filter; a folder needs the folder condition above.
      if (entry.folder ? !folders : !(filter & QDir::Files)) continue;
      // Matched as the model matches its names: each stray byte one character.
      const QString seen = QString::fromUtf8(name);
      // Name patterns apply to files only, and with no patterns every file passes.
      if (!entry.folder && !patterns.empty() &&
          std::none_of(patterns.begin(), patterns.end(), [&](const auto& p) { return p.match(seen).hasMatch(); }))
        continue;
      found.push_back(std::move(entry));
    }
    closedir(d);
    // Entries are sorted by their Qt form of the name.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return QStr(a.name) < QStr(b.name); });
    return found;
  }

  // Rereads the root folder and replaces the extra rows, telling the views through remove and
  // insert notifications. Does nothing when both the folder and its entries are unchanged.
  void relist() {
    if (!fs_) return;
    const QString rootPath = fs_->rootPath();
    const QModelIndex root = rootPath.isEmpty() ? QModelIndex() : fs_->index(rootPath);
    std::vector<Entry> now = root.isValid() ? unlisted(rootPath) : std::vector<Entry>();
    if (root == root_ && now == extras_) return;
    const auto n = static_cast<int>(extras_.size());
    // The old extras are removed from the rows they held under the previous root, before root_
    // changes.
    if (n && root_.isValid()) {
      const int own = fs_->rowCount(root_);
      beginRemoveRows(mapFromSource(root_), own, own + n - 1);
      extras_.clear();
      endRemoveRows();
    }
    // Cleared again for the case with no valid previous root, where no removal is announced.
    extras_.clear();
    root_ = root;
    folder_ = StdStr(rootPath);
    if (const auto m = static_cast<int>(now.size())) {
      const int own = fs_->rowCount(root);
      // The new extras go right after the model's rows under the new root.
      beginInsertRows(mapFromSource(root), own, own + m - 1);
      extras_ = std::move(now);
      endInsertRows();
    }
  }

  // Only its address is used, as the marker of extra rows.
  static inline char kExtra = 0;
  QFileDialog& dialog_;
  QFileSystemModel* fs_ = nullptr;
  // Persistent, so it follows the folder's row through the model's changes.
  QPersistentModelIndex root_;
  std::string folder_;
  std::vector<Entry> extras_;
};

AllNames* NamesOf(const QFileDialog& d) { return d.findChild<AllNames*>(); }

}  // namespace

FileDialog::FileDialog(QWidget* owner) : QFileDialog(owner) {
  // The widgets looked up below exist only in Qt's own dialog, not in a native one.
  setOption(QFileDialog::DontUseNativeDialog);
  setProxyModel(new AllNames(*this));
  auto* edit = findChild<QLineEdit*>("fileNameEdit");
  auto* list = findChild<QListView*>("listView");
  auto* tree = findChild<QTreeView*>("treeView");
  // Without these widgets the extras are still listed, but nothing more is done for them.
  if (!edit || !list || !tree) return;
  // After the dialog's own handlers, which know only the names Qt can name.
  connect(edit, &QLineEdit::textChanged, this, &FileDialog::enableAccept);
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FileDialog::nameSelected);
  connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, &FileDialog::enableAccept);
  // A double click or Return on such a file chooses it, on such a folder (which Qt cannot open)
  // names it for the accept button; the dialog's own would take either for "My Computer".
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(list), static_cast<QAbstractItemView*>(tree)}) {
    // Only a view whose activation was wired to the dialog's private folder slot gets the
    // replacement handler.
    if (!disconnect(view, SIGNAL(activated(QModelIndex)), this, SLOT(_q_enterDirectory(QModelIndex)))) continue;
    connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& i) {
      AllNames* names = NamesOf(*this);
      if (!names || !names->IsExtra(i)) {
        // Rows of the model go to the dialog's own slot as before.
        QMetaObject::invokeMethod(this, "_q_enterDirectory", Q_ARG(QModelIndex, i));
        return;
      }
      const QString name = i.siblingAtColumn(0).data().toString();
      // A name already in the field is not written again, so a field holding several names stays
      // as it is.
      if (!typedNames().contains(name)) findChild<QLineEdit*>("fileNameEdit")->setText(name);
      // A file is accepted at once; a folder only fills the name field.
      if (!names->IsFolderRow(i)) accept();
    });
  }
}

// The names in the name field: one, or several each in double quotes.
QStringList FileDialog::typedNames() const {
  const QString text = findChild<QLineEdit*>("fileNameEdit")->text();
  // Example: a b is the one name "a b". "x" "y" splits on the quotes into "", "x", " ", "y", "",
  // and the odd parts x and y are the names.
  if (!text.contains('"')) return text.isEmpty() ? QStringList() : QStringList{text};
  QStringList names;
  const QStringList parts = text.split('"');
  for (qsizetype i = 1; i < parts.size(); i += 2) names << parts[i];
  return names;
}

std::string FileDialog::pathOf(const QString& name) const {
  const std::string n = StdStr(name);
  // Absolute names are kept as they are; others are joined to the shown folder.
  return !n.empty() && n[0] == '/' ? n : Joined(StdStr(directory().absolutePath()), n);
}

// The selection's names into the name field, those Qt cannot name among them.
void FileDialog::nameSelected() {
  AllNames* names = NamesOf(*this);
  auto* edit = findChild<QLineEdit*>("fileNameEdit");
  auto* list = findChild<QListView*>("listView");
  // While the user types in the field, or while it is hidden, the field is left alone and only the
  // button is updated.
  if (!names || edit->hasFocus() || !edit->isVisible()) return enableAccept();
  QStringList chosen;
  bool unnamed = false;
  for (const QModelIndex& i : list->selectionModel()->selectedRows()) {
    // The field is written only when an extra row is selected; otherwise the dialog's own handler
    // has filled it.
    unnamed = unnamed || names->IsExtra(i);
    // Folders are named only when choosing a folder.
    if (fileMode() != Directory && names->IsFolderRow(i)) continue;
    chosen << i.data().toString();
  }
  if (unnamed && !chosen.isEmpty())
    edit->setText(chosen.size() == 1 ? chosen[0] : '"' + chosen.join("\" \"") + '"');
  enableAccept();
}

// The dialog's own check finds no such name and greys the accept button; a name that is there
// makes it usable again.
void FileDialog::enableAccept() {
  const QStringList typed = typedNames();
  // Acts only when some typed name is one Qt cannot name; otherwise the dialog's own check stands.
  // An empty field also returns here.
  if (std::none_of(typed.begin(), typed.end(), CarriesBytes)) return;
  bool usable = true;
  for (const QString& name : typed) {
    const std::string path = pathOf(name);
    // Directory mode wants every name to be a folder, and the existing-file modes want every name
    // to be an existing non-folder. AnyFile accepts any name.
    if (fileMode() == Directory) usable = usable && IsFolder(path);
    else if (fileMode() != AnyFile) usable = usable && Exists(path) && !IsFolder(path);
  }
  auto* buttons = findChild<QDialogButtonBox*>("buttonBox");
  // The accept button is Open or Save, depending on the accept mode.
  if (QPushButton* b = buttons ? buttons->button(acceptMode() == AcceptOpen ? QDialogButtonBox::Open : QDialogButtonBox::Save) : nullptr)
    b->setEnabled(usable);
}

// The dialog's own accept for names Qt can name; the same rules for the others, with their bytes.
void FileDialog::accept() {
  // Cleared first, so that a plain Qt accept leaves no paths here and run falls back on
  // selectedFiles.
  chosen_.clear();
  const QStringList typed = typedNames();
  // This also covers an empty field, so typed holds at least one name below.
  if (std::none_of(typed.begin(), typed.end(), CarriesBytes)) return QFileDialog::accept();
  std::vector<std::string> paths;
  for (const QString& name : typed) paths.push_back(pathOf(name));
  const auto warn = [this](const char* text, const QString& name) {
    QMessageBox::warning(this, windowTitle(), QFileDialog::tr(text).arg(name));
  };
  switch (fileMode()) {
    case Directory:
      // Only the first name counts, and it must be an existing folder.
      if (!IsFolder(paths[0])) return warn("%1\nDirectory not found.\nPlease verify the correct directory name was given.", typed[0]);
      paths.resize(1);
      break;
    case AnyFile: {
      paths.resize(1);
      std::string& path = paths[0];
      // The suffix is added when the typed name has no dot: "song" with suffix "mp3" becomes
      // "song.mp3".
      if (!defaultSuffix().isEmpty() && !typed[0].contains('.')) path += "." + StdStr(defaultSuffix());
      if (IsFolder(path)) return;  // Qt cannot open it
      const QString name = QStr(path.substr(path.rfind('/') + 1));
      // Replacing asks first only when saving without DontConfirmOverwrite, and any answer but Yes
      // keeps the dialog open.
      if (Exists(path) && acceptMode() == AcceptSave && !testOption(DontConfirmOverwrite) &&
          QMessageBox::warning(this, windowTitle(), QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(name),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
      break;
    }
    default:
      // Every name must exist; a folder among them stops the accept without a message.
      for (size_t i = 0; i < paths.size(); ++i) {
        if (!Exists(paths[i])) return warn("%1\nFile not found.\nPlease verify the correct file name was given.", typed[static_cast<qsizetype>(i)]);
        if (IsFolder(paths[i])) return;
      }
      break;
  }
  chosen_ = std::move(paths);
  // QDialog's accept closes the dialog directly, skipping QFileDialog's own checks of the names.
  QDialog::accept();
}

}  // namespace win

/*
 * Puts the system's open, save and folder-browse dialogs, with their companion calls, on top of
 * FileDialog. GetOpenFileNameA and GetSaveFileNameA turn the OPENFILENAME fields into dialog
 * settings, run the dialog, and write the chosen names back in the system's NUL-separated form.
 * SHBrowseForFolder runs a folder-only dialog and registers it under its window id while it is
 * open, so its callback can send it messages through SendMessageA. Every run clears the code
 * CommDlgExtendedError reports, and a hook set with SetDialogHook answers in place of the real
 * dialog.
 */
#include "platform/comdlg.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <map>
#include <vector>

#include "platform/comdlg_hook.h"
#include "platform/filedialog.h"
#include "platform/fs.h"
#include "platform/qtext.h"

namespace win {
namespace {

DialogHook& hook() {
  static DialogHook h;
  return h;
}

// Browse dialogs now open, keyed by the window id handed to their callback. QPointer turns null if
// the dialog goes, so SendMessageA then finds nothing to act on.
std::map<int32_t, QPointer<QFileDialog>>& browsers() {
  static std::map<int32_t, QPointer<QFileDialog>> m;
  return m;
}

QString q(const std::string& s) { return QStr(s); }
std::string upToNul(const std::string& s) { return s.substr(0, s.find('\0')); }

// The code CommDlgExtendedError returns. Each run clears it, and it is set to FNERR_BUFFERTOOSMALL
// when an answer does not fit.
int32_t& lastError() {
  static int32_t e = 0;
  return e;
}

// The folder part (without its last "/") and the name of a full path, byte for byte.
std::string folderOf(const std::string& path) {
  // Examples: "/m/a.mp3" gives "/m", "/a.mp3" gives "/", and "a.mp3" gives ".".
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}
// Without a slash, npos plus one wraps to 0, so the whole string is the name.
std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

QWidget* owner(int32_t hwnd) {
  // 0 means no owner; any other number is taken as a native window id.
  return hwnd ? QWidget::find(static_cast<WId>(static_cast<uint32_t>(hwnd))) : nullptr;
}

// The system matches patterns without regard to case: every letter matches both cases.
QString anyCase(const QString& pattern) {
  // The system's any-file pattern becomes Qt's plain "*". Otherwise "*.Mp3" becomes "*.[mM][pP]3",
  // and digits, dots and stars stay as they are.
  if (pattern == "*.*") return "*";
  QString out;
  for (const QChar c : pattern) {
    if (c.isLetter() && c.toLower() != c.toUpper())
      out += QString('[') + c.toLower() + c.toUpper() + ']';
    else
      out += c;
  }
  return out;
}

// Label NUL pattern NUL ... into Qt's "label (patterns)" form.
QStringList nameFilters(const std::string& systemForm) {
  std::vector<std::string> pieces;
  // Example: "Audio\0*.mp3;*.wav\0All\0*.*\0\0" splits into four pieces. The empty piece between
  // the closing NULs ends the list, as does the end of the string.
  for (size_t at = 0; at < systemForm.size();) {
    const size_t nul = std::min(systemForm.find('\0', at), systemForm.size());
    if (nul == at) break;
    pieces.push_back(systemForm.substr(at, nul - at));
    at = nul + 1;
  }
  QStringList filters;
  // Pieces are taken as label and pattern pairs, and an unpaired last piece is dropped. The
  // example gives "Audio (*.[mM][pP]3 *.[wW][aA][vV])" and "All (*)".
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : q(pieces[i + 1]).split(';', Qt::SkipEmptyParts)) patterns << anyCase(p.trimmed());
    filters << q(pieces[i]) + " (" + patterns.join(' ') + ")";
  }
  return filters;
}

DialogAnswer run(FileDialog& dialog) {
  lastError() = 0;
  // With a hook set, the hook answers and the dialog is never shown.
  if (hook()) return hook()(dialog);
  DialogAnswer a;
  a.accepted = dialog.exec() == QDialog::Accepted;
  // Paths the dialog accepted with their own bytes come first; Qt's selection is used only when
  // there are none.
  a.files = dialog.Chosen();
  if (a.files.empty())
    for (const QString& f : dialog.selectedFiles()) a.files.push_back(StdStr(f));
  // With the patterns hidden, the dialog names the filter by its label only.
  const QStringList filters = dialog.nameFilters();
  const QString chosen = dialog.selectedNameFilter();
  // The filter number is 1-based like nFilterIndex, and stays 0 when no filter matches.
  for (int i = 0; i < filters.size(); ++i)
    if (filters[i] == chosen || filters[i].startsWith(chosen + " (")) a.filter = i + 1;
  return a;
}

// Writes text over the start of buffer, keeping the buffer's length where it is longer.
void put(std::string& buffer, const std::string& text) {
  // Example: a 260-byte buffer keeps its 260 bytes with the text at its front, while a shorter
  // buffer grows to fit.
  if (buffer.size() < text.size()) buffer.resize(text.size());
  buffer.replace(0, text.size(), text);
}

bool fileDialog(OPENFILENAME& ofn, bool save) {
  // Several files are allowed only when opening with OFN_ALLOWMULTISELECT.
  const bool multi = !save && (ofn.Flags & OFN_ALLOWMULTISELECT);
  FileDialog dialog(owner(ofn.hwndOwner));
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // No title of the program's: the system's own, in the program's language.
  dialog.setWindowTitle(ofn.lpstrTitle.empty() ? QFileDialog::tr(save ? "Save As" : "Open") : q(ofn.lpstrTitle));
  // Existing names are required only when opening with OFN_FILEMUSTEXIST or OFN_ALLOWMULTISELECT;
  // otherwise any name, new or not, is accepted.
  if (save || !(ofn.Flags & (OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT)))
    dialog.setFileMode(QFileDialog::AnyFile);
  else
    dialog.setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (save && !(ofn.Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (ofn.Flags & OFN_NODEREFERENCELINKS) dialog.setOption(QFileDialog::DontResolveSymlinks);
  const QStringList filters = nameFilters(ofn.lpstrFilter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // nFilterIndex is 1-based; a value out of range leaves the dialog's default choice.
    if (ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= filters.size())
      dialog.selectNameFilter(filters[ofn.nFilterIndex - 1]);
  }
  dialog.setDirectory(ofn.lpstrInitialDir.empty() ? QDir::currentPath() : q(ofn.lpstrInitialDir));
  // lpstrFile may carry a starting name ended by a NUL.
  const std::string start = upToNul(ofn.lpstrFile);
  if (!start.empty()) dialog.selectFile(q(start));
  dialog.setDefaultSuffix(q(ofn.lpstrDefExt));

  const DialogAnswer a = run(dialog);
  if (!a.accepted || a.files.empty()) return false;

  std::string result;
  const std::string folder = folderOf(a.files[0]);
  // A single file is its full path. With multi-select, the extra NUL added below ends the list
  // even for one file.
  if (!multi || a.files.size() == 1) {
    result = a.files[0] + '\0';
  } else {
    // Names are given relative to the folder; files from several folders relative to "/".
    bool oneFolder = true;
    for (const auto& f : a.files) oneFolder = oneFolder && folderOf(f) == folder;
    result = oneFolder ? folder : "/";
    result += '\0';
    // Example: "/m/a.mp3" and "/m/b.mp3" give "/m\0a.mp3\0b.mp3\0\0". "/m/a.mp3" and "/n/b.mp3"
    // give "/\0m/a.mp3\0n/b.mp3\0\0", each path without its leading slash.
    for (const auto& f : a.files) result += (oneFolder ? nameOf(f) : f.substr(1)) + '\0';
  }
  if (multi) result += '\0';
  // nMaxFile counts the whole answer with its NULs, and a negative size counts as 0. When the
  // answer does not fit, nothing is written.
  if (result.size() > static_cast<size_t>(std::max(ofn.nMaxFile, 0))) {
    lastError() = FNERR_BUFFERTOOSMALL;
    return false;
  }
  put(ofn.lpstrFile, result);
  std::string title = nameOf(a.files[0]) + '\0';
  // The title is left untouched when it does not fit nMaxFileTitle.
  if (title.size() <= static_cast<size_t>(std::max(ofn.nMaxFileTitle, 0))) put(ofn.lpstrFileTitle, title);
  if (a.filter > 0) ofn.nFilterIndex = a.filter;
  // The current folder moves to the first file's folder unless OFN_NOCHANGEDIR is set.
  if (!(ofn.Flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryA(folder);
  return true;
}

// Puts the browser's own texts into its layout: the title above everything, the status
// line below.
void addBrowseLabels(QFileDialog& dialog, const BROWSEINFO& bi) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (!grid) return;
  struct Item { QLayoutItem* item; int row, col, rows, cols; };
  std::vector<Item> items;
  // Items are taken from the end so that takeAt keeps the remaining indices valid.
  for (int i = grid->count() - 1; i >= 0; --i) {
    Item it{};
    grid->getItemPosition(i, &it.row, &it.col, &it.rows, &it.cols);
    it.item = grid->takeAt(i);
    items.push_back(it);
  }
  const int columns = std::max(grid->columnCount(), 1);
  auto* title = new QLabel(q(bi.lpszTitle), &dialog);
  title->setObjectName(kBrowseTitleLabel);
  title->setWordWrap(true);
  grid->addWidget(title, 0, 0, 1, columns);
  int lastRow = 0;
  for (const auto& it : items) {
    // Each item goes back one row lower. lastRow ends at the last shifted row, so the status line
    // lands just below everything.
    grid->addItem(it.item, it.row + 1, it.col, it.rows, it.cols);
    lastRow = std::max(lastRow, it.row + it.rows);
  }
  if (bi.ulFlags & BIF_STATUSTEXT) {
    auto* status = new QLabel(&dialog);
    status->setObjectName(kBrowseStatusLabel);
    grid->addWidget(status, lastRow + 1, 0, 1, columns);
  }
}

}  // namespace

void SetDialogHook(DialogHook h) { hook() = std::move(h); }

int32_t CommDlgExtendedError() { return lastError(); }

bool GetOpenFileNameA(OPENFILENAME& ofn) { return fileDialog(ofn, false); }
bool GetSaveFileNameA(OPENFILENAME& ofn) { return fileDialog(ofn, true); }

PIDL SHBrowseForFolder(const BROWSEINFO& bi) {
  FileDialog dialog(owner(bi.hwndOwner));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // The old-style browser has no button for new folders.
  if (!(bi.ulFlags & BIF_NEWDIALOGSTYLE) || (bi.ulFlags & BIF_NONEWFOLDERBUTTON))
    dialog.setOption(QFileDialog::ReadOnly);
  dialog.setWindowTitle(QCoreApplication::translate("win", "Browse For Folder"));
  dialog.setDirectory(bi.pidlRoot.empty() ? QDir::rootPath() : q(bi.pidlRoot));
  addBrowseLabels(dialog, bi);

  // The dialog's native id serves as the window handle that the callback and SendMessageA use.
  const auto hwnd = static_cast<int32_t>(dialog.winId());
  browsers()[hwnd] = &dialog;
  if (bi.lpfn) {
    // Empty paths are not reported to the callback.
    const auto selected = [&](const QString& path) {
      if (!path.isEmpty()) bi.lpfn(hwnd, BFFM_SELCHANGED, StdStr(path), bi.lParam);
    };
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, selected);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, selected);
    // Sent before the dialog runs, so the callback can already set the start folder or the status
    // text through SendMessageA.
    bi.lpfn(hwnd, BFFM_INITIALIZED, PIDL(), bi.lParam);
  }
  const DialogAnswer a = run(dialog);
  // Unregistered once the dialog has run, so later messages to this id do nothing.
  browsers().erase(hwnd);
  // The returned item is the chosen folder's path; it is empty when the dialog is cancelled.
  return a.accepted && !a.files.empty() ? a.files[0] : PIDL();
}

bool SHGetPathFromIDList(const PIDL& item, std::string& path) {
  if (!item.empty() && item.size() + 1 > MAX_PATH) lastError() = FNERR_BUFFERTOOSMALL;
  // Only absolute paths that fit MAX_PATH with their NUL are copied. Only the too-long case sets
  // the error.
  if (item.empty() || item[0] != '/' || item.size() + 1 > MAX_PATH) return false;
  put(path, item + '\0');
  return true;
}

int32_t SendMessageA(int32_t hwnd, int32_t msg, int32_t /*wParam*/, const std::string& lParam) {
  const auto it = browsers().find(hwnd);
  // Unknown ids and closed dialogs are ignored, and the result is 0 in every case.
  if (it == browsers().end() || !it->second) return 0;
  QFileDialog& dialog = *it->second;
  if (msg == BFFM_SETSELECTIONA) {
    dialog.setDirectory(q(upToNul(lParam)));
  } else if (msg == BFFM_SETSTATUSTEXTA) {
    // The label exists only when the browser was made with BIF_STATUSTEXT.
    if (auto* status = dialog.findChild<QLabel*>(kBrowseStatusLabel)) status->setText(q(upToNul(lParam)));
  }
  return 0;
}

}  // namespace win

// labels: unit gui
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <set>

#include "platform/comdlg.h"
#include "platform/comdlg_hook.h"
#include "platform/qtext.h"
#include "support/paths.h"

namespace {

// Fixture for the dialog tests: each test gets a scratch folder holding a.gif, B.GIF and c.avi,
// and it gets back the process's current folder and an unset dialog hook when it ends.
class ComDlg : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept so TearDown can restore it, because ChoiceMovesTheCurrentFolderUnlessAskedNotTo moves
    // the process into a subfolder.
    saved = QDir::currentPath();
    for (const char* name : {"a.gif", "B.GIF", "c.avi"}) testsupport::writeFile(dir.file(name), "x");
  }
  void TearDown() override {
    // Clears the hook so one test's canned answer never reaches the next test, whose dialogs may
    // be real ones answered by keys.
    win::SetDialogHook({});
    QDir::setCurrent(saved);
  }
  // Answers every dialog with answer and keeps what the dialog was given.
  void answerWith(win::DialogAnswer answer) {
    // Each call overwrites every field of seen, so after several calls seen describes only the
    // last dialog shown.
    win::SetDialogHook([this, answer](QFileDialog& d) {
      seen.title = d.windowTitle();
      seen.folder = d.directory().absolutePath();
      seen.filters = d.nameFilters();
      seen.filter = d.selectedNameFilter();
      seen.mode = d.fileMode();
      seen.accept = d.acceptMode();
      seen.options = d.options();
      seen.suffix = d.defaultSuffix();
      return answer;
    });
  }
  // The filter holds three label and pattern pairs with NULs between them; sizeof - 1 keeps the
  // trailing NUL written in the literal and drops the one the compiler adds. Both buffers hold 999
  // bytes but report 998 as their size.
  win::OPENFILENAME ofn(int32_t flags) {
    win::OPENFILENAME o;
    static const char filter[] = "GIF Files(*.gif)\0*.gif\0All\0*.*\0Video\0*.avi;*.MPG\0";
    o.lpstrFilter = std::string(filter, sizeof filter - 1);
    // Index 2 is the second pair, All, as the filters[1] check in FlagsBecomeTheDialogsOptions
    // confirms.
    o.nFilterIndex = 2;
    o.lpstrFile = std::string(999, '\0');
    o.nMaxFile = 998;
    o.lpstrFileTitle = std::string(999, '\0');
    o.nMaxFileTitle = 998;
    o.lpstrInitialDir = dir.path();
    o.Flags = flags;
    return o;
  }
  struct Seen {
    QString title, folder, filter, suffix;
    QStringList filters;
    QFileDialog::FileMode mode{};
    QFileDialog::AcceptMode accept{};
    QFileDialog::Options options;
  } seen;
  testsupport::TempDir dir{"comdlg"};
  QString saved;
};

TEST_F(ComDlg, FlagsBecomeTheDialogsOptions) {
  // An empty answer makes every call return false, which is all these cases need.
  answerWith({});
  struct Case { bool save; int32_t flags; QFileDialog::FileMode mode; bool confirm; };
  // The first two flag values differ in one bit, and that bit alone turns ExistingFile into
  // ExistingFiles; the two save cases, 6 and 4, differ only in whether overwriting is confirmed.
  const Case cases[] = {
      {false, 0x81004, QFileDialog::ExistingFile, true},
      {false, 0x81204, QFileDialog::ExistingFiles, true},
      {false, 0x4, QFileDialog::AnyFile, true},
      {true, 6, QFileDialog::AnyFile, true},
      {true, 4, QFileDialog::AnyFile, false},
  };
  for (const auto& c : cases) {
    auto o = ofn(c.flags);
    o.lpstrDefExt = "GIF";
    EXPECT_FALSE(c.save ? win::GetSaveFileNameA(o) : win::GetOpenFileNameA(o));
    EXPECT_EQ(seen.mode, c.mode) << c.flags;
    EXPECT_EQ(seen.accept, c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    EXPECT_EQ(!seen.options.testFlag(QFileDialog::DontConfirmOverwrite), c.confirm) << c.flags;
    EXPECT_EQ(seen.title, c.save ? "Save As" : "Open");
    EXPECT_EQ(seen.folder, QString::fromStdString(dir.path()));
    EXPECT_EQ(seen.suffix, "GIF");
  }
  // seen now holds the last case. filters[1] being the selected one shows that nFilterIndex 2
  // counts from one.
  ASSERT_EQ(seen.filters.size(), 3);
  EXPECT_TRUE(seen.filters[1].startsWith(seen.filter + " (")) << seen.filter.toStdString();
}

TEST_F(ComDlg, PatternsMatchWithoutRegardToCase) {
  answerWith({});
  auto o = ofn(0x81004);
  win::GetOpenFileNameA(o);
  ASSERT_EQ(seen.filters.size(), 3);
  // Qt's own form: the label, then the patterns in parentheses.
  const auto patterns = [](const QString& filter) {
    const auto open = filter.lastIndexOf('(');
    return filter.mid(open + 1, filter.size() - open - 2).split(' ');
  };
  const auto matches = [&](const QString& filter, const QString& name) {
    for (const auto& p : patterns(filter))
      if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch()) return true;
    return false;
  };
  EXPECT_TRUE(seen.filters[0].startsWith("GIF Files(*.gif) ("));
  EXPECT_TRUE(matches(seen.filters[0], "CLIP.GIF"));
  EXPECT_TRUE(matches(seen.filters[0], "clip.gif"));
  EXPECT_FALSE(matches(seen.filters[0], "clip.avi"));
  EXPECT_TRUE(matches(seen.filters[1], "README"));  // *.* is every file, as on the system
  EXPECT_TRUE(matches(seen.filters[2], "x.mpg"));
  EXPECT_TRUE(matches(seen.filters[2], "x.AVI"));
}

TEST_F(ComDlg, ChoiceIsWrittenIntoTheBuffers) {
  const std::string a = dir.file("a.gif"), b = dir.file("B.GIF"), c = dir.file("c.avi");
  struct Case { int32_t flags; std::vector<std::string> files; std::string buffer; };
  // One file gives its path and a NUL, or two NULs when several may be chosen. Several files give
  // their common folder and then each name relative to it, ending in two NULs. In the last case
  // the common folder is "/", so "etc/hosts" is relative to the root.
  const Case cases[] = {
      {0x81004, {a}, a + '\0'},
      {0x81204, {a}, a + std::string(2, '\0')},
      {0x81204, {a, b, c}, dir.path() + '\0' + "a.gif" + '\0' + "B.GIF" + '\0' + "c.avi" + std::string(2, '\0')},
      {0x81204, {a, "/etc/hosts"}, std::string("/\0", 2) + a.substr(1) + '\0' + "etc/hosts" + std::string(2, '\0')},
  };
  for (const auto& k : cases) {
    // The third member of the answer becomes nFilterIndex, which is checked as 3 below.
    answerWith({true, k.files, 3});
    auto o = ofn(k.flags);
    ASSERT_TRUE(win::GetOpenFileNameA(o));
    EXPECT_EQ(o.lpstrFile.substr(0, k.buffer.size()), k.buffer);
    // The result is written into the existing buffer, so its length stays 999.
    EXPECT_EQ(o.lpstrFile.size(), 999u);
    // The title buffer gets the bare name of the first file chosen.
    EXPECT_EQ(o.lpstrFileTitle.substr(0, 6), std::string("a.gif\0", 6));
    EXPECT_EQ(o.nFilterIndex, 3);
  }
}

// A cancel leaves both the buffer and the filter index as they were.
TEST_F(ComDlg, CancelOrChoiceTooLongFails) {
  answerWith({false, {dir.file("a.gif")}, 1});
  auto o = ofn(0x81004);
  EXPECT_FALSE(win::GetOpenFileNameA(o));
  EXPECT_EQ(o.lpstrFile, std::string(999, '\0'));
  EXPECT_EQ(o.nFilterIndex, 2);

  answerWith({true, {dir.file("a.gif")}, 1});
  o = ofn(0x81004);
  // A buffer of exactly the path's length has no room for the NUL after it, so the call fails and
  // writes nothing.
  o.nMaxFile = static_cast<int32_t>(dir.file("a.gif").size());  // no room for the NUL
  EXPECT_FALSE(win::GetOpenFileNameA(o));
  EXPECT_EQ(o.lpstrFile, std::string(999, '\0'));
}

TEST_F(ComDlg, ChoiceMovesTheCurrentFolderUnlessAskedNotTo) {
  const std::string sub = dir.file("sub");
  QDir().mkpath(QString::fromStdString(sub));
  answerWith({true, {sub + "/x.gif"}, 0});
  // With 0x80008 the current folder stays put; with 6 it moves to the folder of the chosen file.
  auto o = ofn(0x80008);
  ASSERT_TRUE(win::GetSaveFileNameA(o));
  EXPECT_EQ(QDir::currentPath(), saved);
  o = ofn(6);
  ASSERT_TRUE(win::GetSaveFileNameA(o));
  EXPECT_EQ(QDir::currentPath().toStdString(), sub);
}

// The real dialog, answered through key presses once it is up.
void pressOnDialog(Qt::Key key, const QString& typed = {}) {
  // GetOpenFileNameA blocks in the dialog's modal loop. The timer fires inside that loop once the
  // dialog is up, types into its name box if a name is given, and then sends the key.
  QTimer::singleShot(50, [key, typed] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    QWidget* target = dialog;
    if (!typed.isEmpty()) {
      auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(typed);
      target = edit;
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  });
}

TEST_F(ComDlg, RealDialogAnsweredByKeys) {
  auto o = ofn(0x81004);
  pressOnDialog(Qt::Key_Escape);
  EXPECT_FALSE(win::GetOpenFileNameA(o));
  EXPECT_EQ(o.nFilterIndex, 2);

  o = ofn(0x81004);
  pressOnDialog(Qt::Key_Return, "c.avi");
  ASSERT_TRUE(win::GetOpenFileNameA(o));
  EXPECT_EQ(o.lpstrFile.substr(0, o.lpstrFile.find('\0')), dir.file("c.avi"));
  EXPECT_EQ(o.nFilterIndex, 2);
}

// The real dialog once the names of its folder are listed: what it lists, and a double click or
// a key on it.
void onListedDialog(const std::string& listed,
                    const std::function<void(QWidget& dialog, QListView& list, std::set<std::string>& names)>& act) {
  // The list fills in after the dialog opens. The wait result is ignored so that act still runs
  // and reports what was listed. A 5-second timer parented to the dialog then rejects it if it is
  // still open, so the test cannot hang.
  QTimer::singleShot(0, [listed, act] {
    QWidget* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }));
    auto* list = dialog->findChild<QListView*>("listView");
    ASSERT_NE(list, nullptr);
    std::set<std::string> names;
    (void)QTest::qWaitFor([&] {
      names.clear();
      for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
        names.insert(win::StdStr(list->model()->index(r, 0, list->rootIndex()).data().toString()));
      return names.count(listed) > 0;
    });
    act(*dialog, *list, names);
    // A dialog the test could not answer is cancelled.
    QTimer::singleShot(5000, dialog, [dialog] {
      ADD_FAILURE() << "the dialog stayed open";
      static_cast<QDialog*>(dialog)->reject();
    });
  });
}

// The row is scrolled into view first so that visualRect gives a point on the viewport that really
// hits that row.
void doubleClick(QListView& list, const std::string& name) {
  for (int r = 0; r < list.model()->rowCount(list.rootIndex()); ++r) {
    const QModelIndex i = list.model()->index(r, 0, list.rootIndex());
    if (win::StdStr(i.data().toString()) != name) continue;
    list.scrollTo(i);
    const QPoint at = list.visualRect(i).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    return;
  }
  ADD_FAILURE() << "no row " << name;
}

// Names that are not UTF-8 (a Latin-1 name from an old disk): the open dialog lists those its
// filter passes, and a double click hands back the name's bytes; the save dialog keeps the bytes
// of the name it was started with; the folder browser lists and hands back such a folder.
TEST_F(ComDlg, NamesThatAreNotUtf8AreListedAndHandedBack) {
  const std::string latin = "caf\xe9";
  testsupport::writeFile(dir.file(latin + ".gif"), "x");
  testsupport::writeFile(dir.file(latin + ".avi"), "x");
  std::filesystem::create_directory(dir.file("d\xe9"));

  auto o = ofn(0x81004);
  // Only the GIF pattern applies, so neither .avi file may be listed, whatever bytes its name
  // holds.
  o.nFilterIndex = 1;  // GIF Files
  onListedDialog(latin + ".gif", [&](QWidget&, QListView& list, std::set<std::string>& names) {
    EXPECT_EQ(names, (std::set<std::string>{"a.gif", "B.GIF", latin + ".gif"}));
    doubleClick(list, latin + ".gif");
  });
  ASSERT_TRUE(win::GetOpenFileNameA(o));
  EXPECT_EQ(o.lpstrFile.substr(0, o.lpstrFile.find('\0')), dir.file(latin + ".gif"));
  EXPECT_EQ(o.lpstrFileTitle.substr(0, o.lpstrFileTitle.find('\0')), latin + ".gif");

  o = ofn(6);
  // The 8 bytes replace the start of the NUL-filled buffer, so the name ends at the NUL that
  // follows; Return accepts it unchanged.
  o.lpstrFile.replace(0, 8, "new\xe9.gif");
  pressOnDialog(Qt::Key_Return);
  ASSERT_TRUE(win::GetSaveFileNameA(o));
  EXPECT_EQ(o.lpstrFile.substr(0, o.lpstrFile.find('\0')), dir.file("new\xe9.gif"));

  win::BROWSEINFO bi;
  bi.pidlRoot = dir.path();
  onListedDialog("d\xe9", [&](QWidget& dialog, QListView& list, std::set<std::string>& names) {
    EXPECT_EQ(names.count(latin + ".gif"), 0u) << "no files in the folder browser";
    doubleClick(list, "d\xe9");  // Qt cannot open it: it is named for the accept button
    ASSERT_TRUE(dialog.isVisible());
    // The double click left the dialog open, so the folder is chosen through the dialog's accept
    // button.
    auto* choose = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    ASSERT_TRUE(choose->isEnabled());
    choose->click();
  });
  std::string path(999, '\0');
  ASSERT_TRUE(win::SHGetPathFromIDList(win::SHBrowseForFolder(bi), path));
  EXPECT_EQ(path.substr(0, path.find('\0')), dir.file("d\xe9"));
}

// "/" comes back as "/" followed by a NUL. An empty item, a trash: URL and a path far longer than
// the 999-byte buffer all fail.
TEST(ShellItem, PathOfAnItem) {
  std::string buf(999, '\0');
  EXPECT_TRUE(win::SHGetPathFromIDList("/", buf));
  EXPECT_EQ(buf.substr(0, 2), std::string("/\0", 2));
  EXPECT_FALSE(win::SHGetPathFromIDList("", buf));
  EXPECT_FALSE(win::SHGetPathFromIDList("trash:///", buf));
  EXPECT_FALSE(win::SHGetPathFromIDList("/" + std::string(5000, 'a'), buf));
}

}  // namespace

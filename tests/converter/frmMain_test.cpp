// labels: gui
// The main window of the conversion program: settings file, language switch, exit question,
// caption buttons and the developer-console question.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "converter/frmMain.h"
#include "converter/frmOptions.h"
#include "converter/frmSplash.h"
#include "foundation/mdlFenwoZantiro.h"
#include "foundation/CommDialog.h"
#include "foundation/frmAbout.h"
#include "foundation/frmOutput.h"
#include "foundation/mdlGetCmdOutput.h"
#include "platform/comdlg_hook.h"
#include "platform/shellexec.h"
#include "platform/window.h"
#include "runtime/app.h"
#include "runtime/msgbox.h"
#include "runtime/numbers.h"
#include "runtime/resources.h"
#include "runtime/strings.h"
#include "runtime/screen.h"
#include "support/paths.h"

namespace {

using zantiro::frmMain;
using zantiro::frmOptions;
using zantiro::frmSplash;
namespace fs = std::filesystem;

// Shared fixture: each test gets a fresh application folder and a private runtime directory, and
// every message box is answered by `answer` instead of being shown. `boxes` keeps each box call in
// order, so tests can count questions and read their prompts and titles.
class MainWindow : public ::testing::Test {
 protected:
  // Runs before each test. The runtime directory, the application path and the box hook must all
  // be in place before `Start()` first creates the main window.
  void SetUp() override {
    // The instance lock and link of the user, apart from a running program's.
    const std::string run = std::string(FENWO_BUILD_DIR) + "/test-run";
    // `create_directories` does nothing if the folder already exists, so later tests reuse the
    // same folder under the build directory.
    fs::create_directories(run);
    // Restricts the folder to its owner, the mode a runtime directory is expected to have.
    fs::permissions(run, fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    // The C locale makes the system language the same on every machine. Tests that need another
    // system language override it themselves.
    setenv("LC_ALL", "C", 1);
    // Points the runtime at the temporary folder, so the settings file, help files and icon are
    // looked up there.
    vb::App::SetPathForTests(app_.path());
    // Each box is recorded and answered with the current value of `answer`. Because `answer` is
    // read when the box appears, a test can change it between clicks.
    vb::SetBoxHook([this](const vb::BoxCall& call) {
      boxes.push_back(call);
      return vb::BoxAnswer{answer, ""};
    });
  }
  // Releases the default instances in the order options, splash, main, then clears the hook, the
  // path and the module flags. A test that sets `ShowConsole` or `StopRequested` therefore cannot
  // leak into the next one.
  void TearDown() override {
    frmOptions::Release();
    frmSplash::Release();
    frmMain::Release();
    vb::SetBoxHook({});
    vb::App::SetPathForTests("");
    mdlFenwoZantiro::MainActivated = false;
    mdlFenwoZantiro::ShowConsole = false;
    mdlGetCmdOutput::StopRequested = false;
  }
  // The settings file lives inside the temporary application folder.
  std::string ini() const { return app_.file("Fenwo.Zantiro.ini"); }
  // `Default()` creates or reuses the single main window, and `Show()` runs its start-up, which
  // reads or writes the settings file.
  frmMain& Start() {
    frmMain& m = frmMain::Default();
    m.Show();
    return m;
  }
  // A position in twips as the window can take it: whole pixels.
  static float OnPixels(double twips) {
    // Example: with 15 twips per pixel, 1507 twips gives 1507/15 = 100.47, which rounds to 100
    // pixels, or 1500 twips. Half-pixel values round away from zero through `lround`.
    const int t = vb::Screen::TwipsPerPixelX();
    return static_cast<float>(std::lround(twips / t) * t);
  }

  // Removed with its contents when the fixture is destroyed, so every test starts without a
  // settings file.
  testsupport::TempDir app_{"app"};
  std::vector<vb::BoxCall> boxes;
  // Yes is the default, so exit questions close the window unless a test says otherwise.
  int answer = vb::vbYes;
};

// ---------------------------------------------------------------------------------------
// Settings file

TEST_F(MainWindow, SettingsLinesAreReadByTheirRules) {
  // The system language would be gb: a table entry ending in gb without a Language line
  // shows the fallback was taken.
  setenv("LC_ALL", "zh_CN.UTF-8", 1);
  // Sentinels for the expected position: -1 means centred on the screen, and 1e9 means pushed
  // against the right or bottom edge.
  constexpr double kCentre = -1, kFar = 1e9;
  struct Case {
    std::string file;
    double left, top;
    const char* language;
  };
  // Many language lines: the last one with a table wins.
  std::string many;
  // Even `i` writes en and odd `i` writes gb, so the last of the 10000 lines is gb. The tw and xx
  // lines appended in the first case follow it; xx has no table, so tw is expected.
  for (int i = 0; i < 10000; ++i) many += i % 2 ? "Language=gb\r\n" : "Language=en\r\n";
  // Each case pairs a file's text with the expected left, top and language code. A language of gb
  // with no Language line shows that the zh_CN system language was used as the fallback.
  const std::vector<Case> cases = {
      {many + "Language=tw\r\nLanguage=xx\r\n", kCentre, kCentre, "tw"},
      {"MainLeft=1500\r\nMainTop=900\r\nLanguage=en\r\n", 1500, 900, "en"},
      {"mainleft=1500\r\nMAINTOP=900\r\n", 1500, 900, "gb"},           // keys in any case
      {"MainLeft =1500\r\n", kCentre, kCentre, "gb"},                  // blank before "="
      {"   MainLeft=  1500  \r\n", 1500, kCentre, "gb"},               // blanks around
      {"MainLeft=1500abc\r\nMainTop=xyz\r\n", 1500, 0, "gb"},         // leading number, or 0
      {"MainLeft=-500\r\nMainTop=-1\r\n", 0, 0, "gb"},                 // kept on the screen
      {"MainLeft=99999999\r\nMainTop=99999999\r\n", kFar, kFar, "gb"}, // against the far edges
      {"MainLeft=300\r\nMainLeft=1200\r\n", 1200, kCentre, "gb"},     // the later line wins
      {"Language=gb\r\nLanguage=en\r\n", kCentre, kCentre, "en"},
      {"Language=tw\r\n", kCentre, kCentre, "tw"},                     // no fallback after it
      {"MainLeft=1500\nMainTop=900\nLanguage=en\n", 1500, 900, "en"},  // LF line ends
      {"no equals sign\r\n=\r\nLanguage\r\n", kCentre, kCentre, "gb"},
      {"Language=xx\r\n", kCentre, kCentre, "gb"},  // no such table: the system language
  };
  // Each case writes its file and starts a fresh window. The splash and main window are released
  // at the end of the loop, so the next start reads the file again.
  for (const Case& c : cases) {
    testsupport::writeFile(ini(), c.file);
    frmMain& m = Start();
    // Example: a screen 19200 twips wide and a window 6900 wide give (19200 - 6900) / 2 = 6150
    // when centred, or 12300 against the far edge, each then snapped to whole pixels.
    auto expect = [](double v, double size, double screen) {
      if (v == kCentre) return OnPixels((screen - size) / 2);
      if (v == kFar) return OnPixels(screen - size);
      return OnPixels(v);
    };
    EXPECT_EQ(m.Left(), expect(c.left, m.Width(), vb::Screen::Width())) << c.file;
    EXPECT_EQ(m.Top(), expect(c.top, m.Height(), vb::Screen::Height())) << c.file;
    EXPECT_EQ(m.mnuLanguage.Tag(), c.language) << c.file;
    // The start-up reads an existing file but leaves it byte for byte unchanged, even when its
    // values were clamped or ignored.
    EXPECT_EQ(testsupport::readFile(ini()), c.file) << "an existing file is not rewritten";
    frmSplash::Release();
    frmMain::Release();
  }
}

// Without a settings file the window is centred, and the file is created with the rounded position
// and `en`, each line ending in CR LF.
TEST_F(MainWindow, FirstStartCentresAndWritesExactlyThreeLines) {
  ASSERT_FALSE(fs::exists(ini()));
  frmMain& m = Start();
  EXPECT_EQ(m.Left(), OnPixels((vb::Screen::Width() - m.Width()) / 2));
  EXPECT_EQ(m.Top(), OnPixels((vb::Screen::Height() - m.Height()) / 2));
  EXPECT_EQ(testsupport::readFile(ini()), "MainLeft=" + vb::CStr(m.Left()) + "\r\nMainTop=" +
                                              vb::CStr(m.Top()) + "\r\nLanguage=en\r\n");
}

TEST_F(MainWindow, UnwritableSettingsFileIsNoError) {
  // A directory at the file's path makes both reading and writing fail, yet start-up and exit must
  // go on with the defaults.
  fs::create_directory(ini());  // a folder where the file would go: it cannot be read or written
  frmMain& m = Start();
  EXPECT_EQ(m.Left(), OnPixels((vb::Screen::Width() - m.Width()) / 2));
  EXPECT_EQ(m.mnuLanguage.Tag(), "en");
  EXPECT_TRUE(vb::Unload(m));
  EXPECT_TRUE(fs::is_directory(ini()));
  // The failed write on exit raises no message box of its own.
  EXPECT_TRUE(boxes.size() == 1) << "only the exit question";
}

TEST_F(MainWindow, StartUpPreparesTheWindow) {
  frmMain& m = Start();
  EXPECT_EQ(m.Caption(), "Fenwo.Zantiro");
  // The visible bit is masked out, so the style is compared the same way whether or not the window
  // is already shown.
  EXPECT_EQ(win::GetWindowLongA(m.hWnd(), win::GWL_STYLE) & ~int32_t(win::WS_VISIBLE), 0x6000000);
  EXPECT_EQ(m.ScaleWidth(), 460);
  EXPECT_EQ(m.ScaleHeight(), 340);
  EXPECT_EQ(m.lblVer.Caption(), "1.6.8");
  EXPECT_FALSE(m.cmdEncode(1).Visible());
  EXPECT_TRUE(m.cmdEncode(0).Visible());
  // The progress box works in its own scale: 100 across, 20 down.
  EXPECT_EQ(m.picProgress.ScaleWidth(), 100);
  EXPECT_FALSE(m.shpProgress.Visible());
  EXPECT_EQ(m.shpProgress.Left(), -1);
  EXPECT_EQ(m.shpProgress.Height(), 20);
  EXPECT_EQ(m.lblProgress.Width(), 100);
  // Allows half a unit, since the label's height need not be even.
  EXPECT_NEAR(m.lblProgress.Top(), (20 - m.lblProgress.Height()) / 2, 0.5);
  // Both the flags and the owner window are checked on the shared common-dialog object that the
  // start-up prepares.
  EXPECT_EQ(objDialog().FlagsOpen, 0x81004);
  EXPECT_EQ(objDialog().FlagsSave, 6);
  EXPECT_EQ(objDialog().hwndOwner, m.hWnd());
  EXPECT_EQ(m.HelpPath, app_.path() + "/help.chm");
  EXPECT_TRUE(m.lblButton(0).MouseIcon());
  EXPECT_TRUE(m.cmdInput.MouseIcon());
  // Showing the main window also loads the splash form, which the exit path later unloads.
  EXPECT_TRUE(frmSplash::Default().Loaded());
  EXPECT_EQ(m.Picture().PixelWidth(), 460);
  EXPECT_EQ(m.Picture().PixelHeight(), 340);
}

// ---------------------------------------------------------------------------------------
// Exit

TEST_F(MainWindow, ExitQuestionNoKeepsEverythingYesWritesTheMomentsSettings) {
  // The file written at start-up is deleted, so its presence later shows whether exit wrote it.
  frmMain& m = Start();
  fs::remove(ini());
  answer = vb::vbNo;
  // Returns false because the No answer cancels the unload.
  EXPECT_FALSE(vb::Unload(m));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "Exit Fenwo.Zantiro ?");
  // Only the low three bits hold the button set, so icon and default-button bits are ignored.
  EXPECT_EQ(boxes[0].buttons & 7, vb::vbYesNo);
  EXPECT_TRUE(m.Loaded());
  EXPECT_FALSE(fs::exists(ini()));

  // The position is kept on whole pixels so the stored values match the window's own.
  m.Move(OnPixels(600), OnPixels(450));
  m.mnuLngGB.Click();
  // The values are read back after the move, because exit writes whatever position the window
  // holds at that moment.
  const float left = m.Left(), top = m.Top();
  answer = vb::vbYes;
  EXPECT_TRUE(vb::Unload(m));
  EXPECT_FALSE(m.Loaded());
  // The second prompt is already in the gb table's text, because the language switched before
  // exit.
  EXPECT_EQ(boxes[1].prompt, "要退出 Fenwo.Zantiro 吗？");
  EXPECT_EQ(testsupport::readFile(ini()),
            "MainLeft=" + vb::CStr(left) + "\r\nMainTop=" + vb::CStr(top) + "\r\nLanguage=gb\r\n");
  EXPECT_FALSE(frmSplash::Default().Loaded());
}

// Yes while a conversion runs stops it first; the window closes once the run has ended.
TEST_F(MainWindow, ExitDuringAConversionStopsItThenCloses) {
  frmMain& m = Start();
  fs::remove(ini());
  // Showing the stop button is how the window tells that a conversion is running. No real
  // conversion is started.
  m.cmdEncode(1).Visible(true);  // what the conversion shows while it runs
  // Caption button 3 closes the window elsewhere, but here it must not even ask.
  m.lblButton(3).Click();
  EXPECT_TRUE(boxes.empty()) << "the close caption button does nothing during a conversion";

  // A system close during a run asks once, sets the stop flag and cancels this unload. The window
  // then closes by itself later.
  EXPECT_FALSE(vb::Unload(m, vb::vbFormControlMenu));  // a close request from the system
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(mdlGetCmdOutput::StopRequested);
  QTest::qWait(300);
  // After 300 ms the window still waits, because the stop button is still visible.
  EXPECT_TRUE(m.Loaded()) << "still running";
  m.cmdEncode(1).Visible(false);  // the run has ended
  // Waits up to 10 seconds for the delayed close. The box count below shows it did not ask a
  // second time.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !m.Loaded(); }, 10000));
  EXPECT_EQ(boxes.size(), 1u) << "asked once";
  EXPECT_TRUE(fs::exists(ini()));
}

// ---------------------------------------------------------------------------------------
// Caption buttons, hover banner, console question

// The runtime's standard texts follow the table the settings file names, in whatever case it is
// written: message box buttons, the dialogs' own titles where the program gives none, and the
// kinds in their file list; a code without a table leaves the system's language.
TEST_F(MainWindow, StandardTextsFollowTheTableTheSettingsName) {
  // A folder holding one subfolder and one GIF, so the file dialogs have both kinds of entry to
  // list.
  testsupport::TempDir folder("kinds");
  fs::create_directory(folder.file("sub"));
  testsupport::writeFile(folder.file("a.gif"), "GIF89a");
  struct Texts {
    std::string ok, cancel, open, save, browse, folderKind, gifKind;
    bool operator==(const Texts&) const = default;
  };
  const Texts en{"OK", "Cancel", "Open", "Save As", "Browse For Folder", "Folder", "GIF image"};
  const Texts gb{"确定", "取消", "打开", "另存为", "浏览文件夹", "文件夹", "GIF 图像"};
  const Texts tw{"確定", "取消", "開啟", "另存新檔", "瀏覽資料夾", "資料夾", "GIF 影像"};
  // Codes are matched without regard to case. xx has no table, so the C locale set in SetUp yields
  // the English texts.
  const std::pair<const char*, const Texts*> cases[] = {
      {"en", &en}, {"gb", &gb}, {"tw", &tw}, {"GB", &gb}, {"TW", &tw}, {"Tw", &tw}, {"EN", &en}, {"xx", &en},
  };
  for (const auto& c : cases) {
    const char* code = c.first;
    const Texts* expected = c.second;
    testsupport::writeFile(ini(), std::string("Language=") + code + "\r\n");
    // Start-up applies the language named in the settings file to the runtime's standard texts
    // before any box or dialog is built.
    Start();
    Texts seen;
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    seen.ok = box.button(QMessageBox::Ok)->text().toStdString();
    seen.cancel = box.button(QMessageBox::Cancel)->text().toStdString();
    std::vector<std::string> titles;
    // Called once for each file dialog shown. It records the title and waits until the model has
    // listed the folder, since the list fills in asynchronously.
    win::SetDialogHook([&](QFileDialog& d) {
      titles.push_back(d.windowTitle().toStdString());
      // The kinds of a folder and a GIF in the list, once the dialog has read the folder.
      const QAbstractItemModel* list = d.findChild<QTreeView*>("treeView")->model();
      const QModelIndex root = d.findChild<QTreeView*>("treeView")->rootIndex();
      EXPECT_TRUE(QTest::qWaitFor([&] {
        for (int r = 0; r < list->rowCount(root); ++r) {
          // Column 0 holds the entry name and column 2 its kind.
          const QString name = list->index(r, 0, root).data().toString(), kind = list->index(r, 2, root).data().toString();
          if (name == "sub") seen.folderKind = kind.toStdString();
          if (name == "a.gif") seen.gifKind = kind.toStdString();
        }
        // A folder dialog lists no files, so it only needs the subfolder's kind.
        return !seen.folderKind.empty() && (!seen.gifKind.empty() || d.fileMode() == QFileDialog::Directory);
      })) << code;
      // A default answer closes the dialog without a choice.
      return win::DialogAnswer{};
    });
    CommDialog dialog;
    dialog.InitDir = folder.path();
    dialog.ShowOpen();
    dialog.ShowSave();
    dialog.ShowDir();
    win::SetDialogHook({});
    // Open, Save and Browse are shown in that order, so the titles map to those three fields by
    // index.
    ASSERT_EQ(titles.size(), 3u);
    seen.open = titles[0];
    seen.save = titles[1];
    seen.browse = titles[2];
    // Joining all seven texts into one string makes a failure print every value for the language
    // at once.
    EXPECT_EQ(seen.ok + " " + seen.cancel + " | " + seen.open + " " + seen.save + " " + seen.browse + " | " +
                  seen.folderKind + " " + seen.gifKind,
              expected->ok + " " + expected->cancel + " | " + expected->open + " " + expected->save + " " +
                  expected->browse + " | " + expected->folderKind + " " + expected->gifKind)
        << "Language=" << code;
    frmSplash::Release();
    frmMain::Release();
  }
}

TEST_F(MainWindow, CaptionButtonsMinimiseAndClose) {
  frmMain& m = Start();
  // Caption button 2 minimises the window.
  m.lblButton(2).Click();
  EXPECT_EQ(m.WindowState(), vb::vbMinimized);
  m.WindowState(vb::vbNormal);
  answer = vb::vbNo;
  // With a No answer the close button asks once and the window stays loaded.
  m.lblButton(3).Click();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(m.Loaded());
}

TEST_F(MainWindow, BannerShowsNearTheTopAndHidesOverThePathLabels) {
  frmMain& m = Start();
  // The arguments are button, shift, x, y. A plain move near the top edge shows the banner.
  m.MouseMove(0, 0, 100, 10);
  EXPECT_TRUE(m.picPopSay.Visible());
  m.lblInput.MouseMove(0, 0, 5, 5);
  EXPECT_FALSE(m.picPopSay.Visible());
  m.MouseMove(0, 0, 100, 10);
  // Moves made with a button held are ignored, so the banner stays up even at y 200.
  m.MouseMove(vb::vbRightButton, 0, 100, 200);  // moves with another button change nothing
  EXPECT_TRUE(m.picPopSay.Visible());
  // Still within the cmdInput area, just above its top: the banner hides there as well.
  m.MouseMove(0, 0, 100, 0.9f * m.cmdInput.Top());
  EXPECT_FALSE(m.picPopSay.Visible());
}

TEST_F(MainWindow, RightClickAsksForTheConsoleOnlyWithTheDeveloperIcon) {
  frmMain& m = Start();
  // Without the icon file a right click asks nothing and leaves the console off.
  m.MouseDown(vb::vbRightButton, 0, 50, 50);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(mdlFenwoZantiro::ShowConsole);

  // An empty file is enough, because only its presence in the application folder is checked.
  testsupport::writeFile(app_.file("Quorvane.ico"), "");
  m.MouseDown(vb::vbRightButton, 0, 50, 50);
  ASSERT_EQ(boxes.size(), 1u);
  // The question is asked in the tw text, though the window runs in English.
  EXPECT_EQ(boxes[0].prompt, "是否開啟 Dos 輸出視窗？");
  EXPECT_TRUE(mdlFenwoZantiro::ShowConsole);
  EXPECT_TRUE(frmOutput::Default().Visible());
  // No on the next right click turns the console flag off and hides the output window.
  answer = vb::vbNo;
  m.MouseDown(vb::vbRightButton, 0, 50, 50);
  EXPECT_FALSE(mdlFenwoZantiro::ShowConsole);
  EXPECT_FALSE(frmOutput::Default().Visible());
  vb::Unload(frmOutput::Default());
}

// ---------------------------------------------------------------------------------------
// Language

std::string Table(const std::string& code, int n) {
  // Reads the language table stored as a CUSTOM resource under its code, such as TW.
  const auto bytes = vb::LoadResData(code, "CUSTOM");
  const std::string text(bytes.begin(), bytes.end());
  char key[8];
  // For n = 11 the key is CR LF followed by "011=", six characters. The buffer of 8 holds it and
  // its terminating zero for any three-digit n.
  std::snprintf(key, sizeof key, "\r\n%03d=", n);
  // Adding 6 skips the key, so `at` points at the first character of the entry's value.
  const size_t at = text.find(key) + 6;
  // The value runs to the next CR LF. Each literal backslash-n inside it becomes a real CR LF.
  return vb::Replace(text.substr(at, text.find("\r\n", at) - at), "\\n", "\r\n");
}

// A copy of a TrueType font whose family is named `family`: a new name table at its end.
QByteArray RenamedFont(const std::string& file, const std::string& family) {
  // Builds a font file whose name table gives `family` as its family and full name, so the font
  // database can register it under that name.
  QByteArray font = QByteArray::fromStdString(testsupport::readFile(file));
  // TrueType stores numbers big-endian. `u16` reads two bytes and `put32` writes four, high byte
  // first.
  auto u16 = [&](int at) { return (uint8_t(font[at]) << 8) | uint8_t(font[at + 1]); };
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) font[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
  };
  const QString name = QString::fromStdString(family);
  QByteArray utf16;
  // Windows-platform names are UTF-16 big-endian, so each character is written high byte then low
  // byte.
  for (QChar c : name) utf16.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  const QByteArray regular("\0R\0e\0g\0u\0l\0a\0r", 14), ps("TestFace");
  struct Rec { int platform, encoding, language, id; QByteArray text; };
  // Name IDs 1, 2, 4 and 6 are family, subfamily, full name and PostScript name. Two records use
  // the Macintosh platform with ASCII text, and three use the Windows Unicode platform, US English
  // (0x409).
  const std::vector<Rec> recs = {{1, 0, 0, 1, ps}, {1, 0, 0, 6, ps}, {3, 1, 0x409, 1, utf16},
                                 {3, 1, 0x409, 2, regular}, {3, 1, 0x409, 4, utf16}};
  QByteArray table, strings;
  auto add16 = [&](int v) { table.append(char(v >> 8)).append(char(v & 0xFF)); };
  add16(0);
  add16(int(recs.size()));
  // The format 0 header holds format, count and string offset, followed by one 12-byte record per
  // name. Five records put the strings at 6 + 60 = 66.
  add16(6 + 12 * int(recs.size()));
  for (const Rec& r : recs) {
    add16(r.platform), add16(r.encoding), add16(r.language), add16(r.id);
    // Each record stores its string's length and its offset within the string area. The offset is
    // taken before the string is appended.
    add16(int(r.text.size())), add16(int(strings.size()));
    strings.append(r.text);
  }
  table.append(strings);
  while (font.size() % 4) font.append('\0');
  // The table count sits at offset 4 of the font header. Table records start at 12, with 16 bytes
  // each for tag, checksum, offset and length.
  const int tables = u16(4);
  for (int i = 0; i < tables; ++i) {
    const int rec = 12 + 16 * i;
    if (font.mid(rec, 4) == "name") {
      // Only the name record's offset and length are redirected to the new table. The old table
      // stays in the file but is no longer referenced.
      put32(rec + 8, uint32_t(font.size()));
      put32(rec + 12, uint32_t(table.size()));
    }
  }
  font.append(table);
  return font;
}


// Switches tw to en and back, once without the kaiti family installed and once with it. The kaiti
// font sizes and face apply only when the family exists.
TEST_F(MainWindow, TraditionalToEnglishAndBackRestoresCaptionsAndFonts) {
  const std::string kaiti = "標楷體";
  struct Look {
    std::vector<std::string> captions;
    std::vector<float> sizes;
    std::vector<bool> checked;
    std::string buttonFont;
  };
  // Collects captions, font sizes, the three check marks and the options button's font, so a whole
  // view can be compared in one step.
  auto look = [](frmMain& m) {
    return Look{{m.cmdInput.Caption(), m.cmdOutput.Caption(), m.cmdEncode(0).Caption(),
                 m.cmdEncode(1).Caption(), m.cmdOpt.Caption(), m.cmdResetFps.Caption(),
                 m.lblProgress.Caption(), m.lblInput.Caption(), m.lblOutput.Caption(),
                 m.lblSay.Caption(), m.mnuSrcIsFile.Caption(), m.mnuSrcIsFileTo(1).Caption(),
                 m.mnuElseFuc1(6).Caption(), m.mnuSrcISFolderTo(3).Caption(),
                 m.mnuElseFuc2(0).Caption(), m.mnuMoney.Caption(), m.mnuAbout.Caption(),
                 m.mnuCoopAds.Caption(), m.mnuDlFamily(0).Caption()},
                {m.cmdInput.Font().Size, m.cmdEncode(0).Font().Size, m.cmdEncode(1).Font().Size,
                 m.cmdResetFps.Font().Size, m.lblSay.Font().Size},
                {m.mnuLngEN.Checked(), m.mnuLngTW.Checked(), m.mnuLngGB.Checked()},
                m.cmdOpt.Font().Name};
  };
  // Each round starts fresh from a tw settings file and releases every form at the end. The second
  // call therefore runs start-up again with the new font present.
  auto roundTrip = [&](bool withFont) {
    testsupport::writeFile(ini(), "Language=tw\r\n");
    frmMain& m = Start();
    const Look tw = look(m);
    EXPECT_EQ(tw.captions[0], Table("TW", 11));
    EXPECT_EQ(tw.captions[7], Table("TW", 17));
    // The table text holds the placeholder aaa, which the window replaces with JPG.
    EXPECT_EQ(tw.captions[11], vb::Replace(Table("TW", 121), "aaa", "JPG"));
    EXPECT_EQ(tw.checked, (std::vector<bool>{false, true, false}));
    if (withFont) {
      EXPECT_EQ(tw.buttonFont, kaiti);
      EXPECT_EQ(tw.sizes, (std::vector<float>{16, 14, 14, 13, 13}));
      EXPECT_EQ(m.lblSay.Font().Name, kaiti);
    } else {
      EXPECT_NE(tw.buttonFont, kaiti);
      EXPECT_EQ(tw.sizes, (std::vector<float>{14, 12, 12, 10, 10}));
    }

    m.mnuLngEN.Click();
    const Look en = look(m);
    EXPECT_EQ(en.captions, (std::vector<std::string>{
                               "Source File", "Target File", "Encode Now", "Stop Now", "Options",
                               "Reset", "Progress 0 %", "Please appoint the Source File",
                               "Please appoint the Target File", "Orbeck' Blog welcome you",
                               "Choose a movie file, or Animated GIF", "encode to JPG pics series",
                               "encode to music MP3",
                               "Choose a folder with PNG pics, encode to Animated GIF",
                               "Choose a folder with pics, encode to movie MPG", "Donation  ....",
                               "About ....", "Ads Cooperation Proposals", "Download Fenwo.Quellan"}));
    EXPECT_EQ(en.sizes, (std::vector<float>{11, 10, 10, 10, 10}));
    EXPECT_EQ(en.checked, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(m.mnuLanguage.Tag(), "en");
    // The switch also retranslates the options form, which is created as a side effect.
    EXPECT_EQ(frmOptions::Default().lblMark(1).Caption(), "Mark Out");
    EXPECT_EQ(frmOptions::Default().lblBrightness.Caption(), "Brightness = 0");

    m.mnuLngTW.Click();
    const Look back = look(m);
    // Switching back must restore exactly what start-up set, captions and fonts alike.
    EXPECT_EQ(back.captions, tw.captions);
    EXPECT_EQ(back.sizes, tw.sizes);
    EXPECT_EQ(back.checked, tw.checked);
    EXPECT_EQ(back.buttonFont, tw.buttonFont);
    frmOptions::Release();
    frmSplash::Release();
    frmMain::Release();
  };

  // The family must be absent at first, or the first round would test the wrong case.
  ASSERT_FALSE(QFontDatabase::hasFamily(QString::fromStdString(kaiti)));
  roundTrip(false);
  const int id = QFontDatabase::addApplicationFontFromData(
      RenamedFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", kaiti));
  ASSERT_GE(id, 0);
  ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromStdString(kaiti)));
  roundTrip(true);
  // Removes the registered font so later tests see the system fonts unchanged.
  QFontDatabase::removeApplicationFont(id);
}

// Labels that name an existing path keep it across a switch. A path that does not exist is reset
// to the language's prompt text.
TEST_F(MainWindow, ChosenSourceKeepsItsPathAcrossASwitch) {
  frmMain& m = Start();
  const std::string clip = testsupport::media("clip.avi");
  m.lblInput.Caption(clip);
  // The target path is not checked for existence: /tmp/out.gif survives the first switch, and it
  // is reset only after the source becomes invalid.
  m.lblOutput.Caption("/tmp/out.gif");
  m.mnuLngGB.Click();
  EXPECT_EQ(m.lblInput.Caption(), clip);
  EXPECT_EQ(m.lblOutput.Caption(), "/tmp/out.gif");
  m.lblInput.Caption("/no/such/file.avi");
  m.mnuLngEN.Click();
  EXPECT_EQ(m.lblInput.Caption(), "Please appoint the Source File");
  EXPECT_EQ(m.lblOutput.Caption(), "Please appoint the Target File");
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------
// About and console windows

TEST_F(MainWindow, AboutWindowPlacesItsLinksRightOfTheNewLeadIns) {
  frmMain& m = Start();
  std::map<std::string, float> linkLeft;
  for (const char* code : {"en", "tw"}) {
    (std::string(code) == "en" ? m.mnuLngEN : m.mnuLngTW).Click();
    bool seen = false;
    // The timer fires inside the About window's modal loop. It must unload the window, or the
    // Click below would never return.
    QTimer::singleShot(0, [&] {
      frmAbout& a = frmAbout::Default();
      seen = a.Visible();
      EXPECT_EQ(a.lblWebTxt.Caption(), mdlFenwoZantiro::LngText[113]) << code;
      EXPECT_EQ(a.lblMailTxt.Caption(), mdlFenwoZantiro::LngText[114]) << code;
      // 5 twips and a blank (75) after the lead-in.
      EXPECT_NEAR(a.lblHomepage.Left(), a.lblWebTxt.Left() + a.lblWebTxt.Width() + 80, 15) << code;
      EXPECT_NEAR(a.lblMail.Left(), a.lblMailTxt.Left() + a.lblMailTxt.Width() + 80, 15) << code;
      linkLeft[code] = a.lblHomepage.Left();
      vb::Unload(a);
    });
    m.mnuAbout.Click();  // modal: returns when the window is unloaded
    EXPECT_TRUE(seen);
  }
  // Differing lead-in widths must move the links, which shows that the placement is recomputed
  // after each switch.
  EXPECT_NE(linkLeft["en"], linkLeft["tw"]) << "the lead-ins differ in length";
}

TEST_F(MainWindow, ConsoleWindowKeepsItsLowerBoxAtHeightZeroOrMore) {
  frmMain& m = Start();
  // With the icon file present, a Yes answer to the right click opens the console window.
  testsupport::writeFile(app_.file("Quorvane.ico"), "");
  m.MouseDown(vb::vbRightButton, 0, 50, 50);
  frmOutput& o = frmOutput::Default();
  ASSERT_TRUE(o.Visible());
  const float upper = o.txtOutputSpec.Height();
  o.Move(o.Left(), o.Top(), 6000, 4000);
  QTest::qWait(50);
  // The lower box starts 2 units below the upper one and fills the rest of the client height.
  EXPECT_NEAR(o.txtOutput.Top(), upper + 2, 15);
  EXPECT_NEAR(o.txtOutput.Height(), o.ScaleHeight() - upper - 2, 15);
  EXPECT_NEAR(o.txtOutputSpec.Width(), o.ScaleWidth(), 15);
  // A height of half the upper box leaves no room below it. The lower box's height must not go
  // negative, and the upper box must keep its height.
  o.Move(o.Left(), o.Top(), 3000, upper / 2);  // lower than the upper box
  QTest::qWait(50);
  EXPECT_GE(o.txtOutput.Height(), 0);
  EXPECT_EQ(o.txtOutputSpec.Height(), upper);
  vb::Unload(o);
  // Unloading the output window clears the module's console flag.
  EXPECT_FALSE(mdlFenwoZantiro::ShowConsole) << "closing the console switches it off";
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------
// Help menu and web pages

TEST_F(MainWindow, HelpOpensTheHelpFileOrSaysItIsMissingAndPagesGoToTheShell) {
  std::vector<std::string> opened;
  // The hook records verb and file instead of opening them. It returns 42, above 32, which the
  // shell convention counts as success.
  win::SetShellExecuteHook([&](const std::string& verb, const std::string& file) {
    opened.push_back(verb + " " + file);
    return std::intptr_t{42};
  });
  frmMain& m = Start();
  // Without help.chm the menu shows a message and calls the shell not at all.
  m.mnuHelp.Click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "Can't find the Help of Fenwo.Zantiro !");
  EXPECT_TRUE(opened.empty());

  testsupport::writeFile(app_.file("help.chm"), "help");
  m.mnuHelp.Click();
  m.mnuNotice.Click();
  m.lblSay.Click();
  // Only the OK answer goes on to the shell, so the two ads clicks add one call. Four in all:
  // help, notice, banner and ads.
  answer = vb::vbCancel;
  m.mnuCoopAds.Click();
  answer = vb::vbOK;
  m.mnuCoopAds.Click();
  win::SetShellExecuteHook({});
  ASSERT_EQ(opened.size(), 4u);
  EXPECT_EQ(opened[0], "open " + app_.file("help.chm"));
  // The last 19 characters are software/notice.htm.
  EXPECT_EQ(opened[1].substr(opened[1].size() - 19), "software/notice.htm");
  // The file part begins right after the space following the verb, so the ads address must start
  // with mailto:.
  EXPECT_EQ(opened[3].find("mailto:"), opened[3].find(' ') + 1);
  EXPECT_EQ(boxes.back().title, "Fenwo.Zantiro");
}

// The language switch copies the chosen language's help file over help.chm.
TEST_F(MainWindow, LanguageSwitchCopiesItsHelpFile) {
  // Only the gb help file exists under help/.
  fs::create_directories(app_.file("help"));
  testsupport::writeFile(app_.file("help/help_gb.chm"), "gb help");
  frmMain& m = Start();
  // With no English help file there is nothing to copy, so help.chm is not created.
  EXPECT_FALSE(fs::exists(app_.file("help.chm"))) << "no English help file to copy";
  m.mnuLngGB.Click();
  EXPECT_EQ(testsupport::readFile(app_.file("help.chm")), "gb help");
  m.mnuLngEN.Click();
  // Switching to a language without a help file leaves the earlier copy in place.
  EXPECT_EQ(testsupport::readFile(app_.file("help.chm")), "gb help") << "a missing one leaves the old";
}

}  // namespace

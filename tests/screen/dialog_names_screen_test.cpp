// labels: e2e x11
// The conversion program's open dialog as a user meets it, on a bare X display and under openbox,
// in the three languages: it bears the system's own title in the program's language, it lists a
// GIF whose name is not UTF-8 (a Latin-1 name from an old disk), and choosing that file from the
// list hands the program its exact name: it takes the GIF as its source and probes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/Desktop.h"
#include "support/ZantiroOnScreen.h"
#include "support/paths.h"

namespace {

using namespace testsupport::screen;

class DialogNames : public DesktopTest {};

TEST_P(DialogNames, OpenDialogListsALatin1NameAndHandsItBack) {
  const std::pair<const char*, const char*> languages[] = {{"en", "Open"}, {"gb", "打开"}, {"tw", "開啟"}};
  for (const auto& language : languages) {
    const char *lng = language.first, *title = language.second;
    SCOPED_TRACE(lng);
    Program app("Fenwo.Zantiro");
    app.Settings({std::string("Language=") + lng});
    // The only file of its folder, so that it is the list's first row.
    const std::string folder = app.Folder() + "/old disk";
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(testsupport::media("anim.gif"), folder + "/caf\xe9.gif");
    ASSERT_TRUE(app.Start());
    const Window main = MainAfterSplash();
    ASSERT_NE(main.id, 0u) << app.Output();

    // Source File, then "encode to Animated GIF" under "Choose a movie file".
    ASSERT_TRUE(ClickAt(main.rect.topLeft() + QPoint(76, 81)));
    ASSERT_TRUE(WaitForMenu(app.Pid()).id);
    ASSERT_TRUE(Keys({"Down", "Return"}));
    Window dialog;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = Find(QString("^") + QString::fromUtf8(title) + "$")).id != 0; }))
        << "the dialog titled " << title << "; on the screen:" << OnScreen() << "\n" << Keep(Screen(), "names-dialog");
    ASSERT_TRUE(WaitForRest(dialog.rect));

    // Into the folder by its path, then from the name field back to the list, its first row chosen.
    ASSERT_TRUE(Xdo({"type", "--delay", "20", QString::fromStdString(folder)}));
    ASSERT_TRUE(Keys({"Return"}));
    ASSERT_TRUE(WaitForRest(Place(dialog.id)));
    const QRect field(main.rect.topLeft() + QPoint(16, 156), QSize(300, 18));
    const QImage before = Area(field);
    ASSERT_TRUE(Keys({"shift+Tab", "Home", "Return"}));
    const bool taken = WaitUntil([&] { return Find(QString("^") + QString::fromUtf8(title) + "$").id == 0; }, 5000);
    EXPECT_TRUE(taken) << "the dialog takes the name: " << Keep(Screen(), std::string("names-chosen-") + lng);
    if (!taken) continue;

    // The program took it: its path in the source line, no message, the probe run.
    const long pid = OwnerOf(main.id);
    const bool shown = WaitForChange(field, before) &&
                       WaitUntil([&] { return !HasChildren(pid) && WaitForRest(main.rect, 5000, 10, 100); }, 60000);
    Window box;
    for (const Window& w : Windows(kMainTitle))
      if (w.id != main.id) box = w;
    std::printf("[%s] %s: dialog \"%s\"; source line changed and probed: %d; message box: %s\n", DeskName().c_str(), lng,
                title, shown, box.id ? "yes" : "no");
    EXPECT_TRUE(shown) << Keep(Screen(), std::string("names-source-") + lng);
    EXPECT_EQ(box.id, 0u) << "no message: " << Keep(Screen(), std::string("names-box-") + lng);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DialogNames, ::testing::Values(Desk::Bare, Desk::Openbox), DeskParamName);

}  // namespace

// labels: e2e x11
// About closes from the keyboard, as a dialog with one OK button does: Return and Esc close it, and
// so does Space on its OK button, which has the focus when it opens; in the conversion program and
// in the viewer, on a bare X display and under openbox.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/Desktop.h"
#include "support/ZantiroOnScreen.h"
#include "support/paths.h"

namespace {

using namespace testsupport::screen;

class AboutKeys : public DesktopTest {
 protected:
  // Opens About three times with openAbout and closes it with each key in turn.
  void CloseWithEachKey(const char* program, const QString& title, const std::function<bool()>& openAbout) {
    for (const char* key : {"Return", "Escape", "space"}) {
      SCOPED_TRACE(std::string(program) + ", " + key);
      ASSERT_TRUE(openAbout()) << "the menu opens: " << Keep(Screen(), std::string("about-menu-") + key);
      Window about;
      ASSERT_TRUE(WaitUntil([&] { return (about = Find(title)).id != 0; }))
          << "About opens: " << OnScreen() << "\n" << Keep(Screen(), std::string("about-") + key);
      // Painted and standing still: it takes keys.
      ASSERT_TRUE(WaitUntil([&] { return BlackShare(Area(Place(about.id))) < 0.2; }, 5000));
      ASSERT_TRUE(WaitForRest(Place(about.id)));
      ASSERT_TRUE(Keys({key}));
      const bool closed = WaitUntil([&] { return Find(title).id == 0; }, 5000);
      std::printf("[%s] %s: About closed by %s: %d\n", DeskName().c_str(), program, key, closed);
      EXPECT_TRUE(closed) << Keep(Screen(), std::string("about-stays-") + key);
      if (!closed) return;
    }
  }
};

TEST_P(AboutKeys, ReturnEscAndSpaceCloseAboutInBothPrograms) {
  Program zantiro("Fenwo.Zantiro");
  zantiro.Settings({"Language=en"});
  ASSERT_TRUE(zantiro.Start());
  const Window main = MainAfterSplash();
  ASSERT_NE(main.id, 0u) << zantiro.Output();
  // The help menu, its last item but one.
  CloseWithEachKey("Fenwo.Zantiro", "About Fenwo\\.Zantiro$", [&] {
    const QRect below(main.rect.topLeft() + QPoint(381, 30), QSize(200, 200));
    const QImage before = Area(below);
    return ClickAt(main.rect.topLeft() + QPoint(381, 14)) && WaitForChange(below, before) &&
           Keys({"Up", "Up", "Return"});
  });

  Program lumtak("Fenwo.Lumtak");
  lumtak.Settings({"Language=en"});
  ASSERT_TRUE(lumtak.Start({QString::fromStdString(testsupport::media("pictures/png/p1.png"))}));
  const Window viewer = WaitForWindow("^ Fenwo\\.Lumtak .* %$");
  ASSERT_NE(viewer.id, 0u) << lumtak.Output();
  // The About menu of the menu bar, its last item but one.
  CloseWithEachKey("Fenwo.Lumtak", "^ About Fenwo\\.Lumtak$", [&] {
    return ClickAt(Place(viewer.id).topLeft() + QPoint(27, 8)) && WaitForMenu(lumtak.Pid()).id &&
           Keys({"Up", "Up", "Return"});
  });
}

INSTANTIATE_TEST_SUITE_P(Desktops, AboutKeys, ::testing::Values(Desk::Bare, Desk::Openbox), DeskParamName);

}  // namespace

// labels: e2e x11
// libs: X11
// The viewer with pictures whose names hold bytes that are not UTF-8 (Latin-1 names from an old
// disk, in a folder of such a name), on a bare X display and under openbox: started on such a
// GIF (as the converter offers it), stepped through the folder to such a PNG and JPEG and back,
// and given such files by dropping them from a file manager, on its title and on a picture. Each
// time the picture's own pixels stand in the window.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Desktop.h"
#include "support/FileDrop.h"
#include "support/paths.h"
// After the Qt headers: X11 defines names that Qt uses.
#include "support/ViewerWindow.h"

namespace {

using namespace testsupport::screen;
using testsupport::screen::Screen;  // not X's
using testsupport::screen::Window;

// Whether the picture stands at its own size somewhere in that part of the screen, each of its
// pixels within the tolerance (the JPEG's decoders differ a little).
bool Shows(const QRect& part, const QImage& picture, int tolerance = 8) {
  const QImage seen = Area(part);
  auto near = [tolerance](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
  };
  for (int y = 0; y + picture.height() <= seen.height(); ++y)
    for (int x = 0; x + picture.width() <= seen.width(); ++x) {
      bool all = true;
      for (int py = 0; all && py < picture.height(); ++py)
        for (int px = 0; all && px < picture.width(); ++px) all = near(seen.pixel(x + px, y + py), picture.pixel(px, py));
      if (all) return true;
    }
  return false;
}

// A picture file and its pixels as Qt reads its bytes.
struct Picture {
  std::string path;
  QImage pixels;
};

Picture Copied(const std::string& media, const std::string& path) {
  std::filesystem::copy_file(testsupport::media(media), path);
  const QImage read = QImage::fromData(QByteArray::fromStdString(testsupport::readFile(path)));
  return {path, read.convertToFormat(QImage::Format_RGB32)};
}

class ViewerNames : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directory(folder_);
    std::filesystem::create_directory(elsewhere_);
  }

  // Waits until the viewer's window shows the picture.
  ::testing::AssertionResult WaitShows(const Picture& p) {
    QRect at;
    const bool shown = WaitUntil([&] {
      const Window w = Find("^ Fenwo\\.Lumtak .* - 100 %$");
      at = w.rect;
      return w.id && Shows(at, p.pixels);
    });
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not shown: " << std::filesystem::path(p.path).filename() << "; on the screen:"
                                         << OnScreen() << " " << Keep(Screen(), "viewer-names");
  }

  testsupport::TempDir dir_{"viewer-names"};
  const std::string folder_ = dir_.file("caf\xe9 pics"), elsewhere_ = dir_.file("\xe9t\xe9");
};

TEST_P(ViewerNames, StartedOnSteppedToAndDroppedTheyShowTheirPixels) {
  // The folder's order: a.png, caf\xe9.gif, caf\xe9.png, \xe9t\xe9.jpg.
  const Picture plain = Copied("pictures/png/p4.png", folder_ + "/a.png");
  const Picture gif = Copied("pictures/gif/p1.gif", folder_ + "/caf\xe9.gif");
  const Picture png = Copied("pictures/png/p2.png", folder_ + "/caf\xe9.png");
  const Picture jpeg = Copied("pictures/jpg/p3.jpg", folder_ + "/\xe9t\xe9.jpg");

  {
    Program app("Fenwo.Lumtak");
    ASSERT_TRUE(app.Start(std::vector<std::string>{gif.path}));
    testsupport::ViewerWindow viewer(app.Pid());
    EXPECT_TRUE(WaitShows(gif)) << app.Output();
    const std::pair<const char*, const Picture*> steps[] = {{"Next", &png}, {"Next", &jpeg}, {"Home", &plain}, {"Next", &gif}};
    for (const auto& [key, next] : steps) {
      ASSERT_TRUE(viewer.TypeKey(key));
      EXPECT_TRUE(WaitShows(*next)) << key;
    }
  }

  // Dropped on the title (no picture yet), then on the picture shown.
  const Picture dropped = Copied("pictures/png/p5.png", elsewhere_ + "/\xff old.png");
  Program app("Fenwo.Lumtak");
  ASSERT_TRUE(app.Start());
  const Window title = WaitForWindow("^ Fenwo\\.Lumtak  1\\.6\\.6$");
  ASSERT_NE(title.id, 0u) << app.Output();
  testsupport::ViewerWindow viewer(app.Pid());
  ASSERT_TRUE(viewer.Settle());
  ASSERT_TRUE(testsupport::DropFile(title.id, title.rect.center() - title.rect.topLeft(), dropped.path));
  EXPECT_TRUE(WaitShows(dropped));
  ASSERT_TRUE(viewer.Settle());
  const Window shown = Find("^ Fenwo\\.Lumtak .* - 100 %$");
  ASSERT_TRUE(testsupport::DropFile(shown.id, shown.rect.center() - shown.rect.topLeft(), jpeg.path));
  EXPECT_TRUE(WaitShows(jpeg));
}

INSTANTIATE_TEST_SUITE_P(Desktops, ViewerNames, ::testing::Values(Desk::Bare, Desk::Openbox), DeskParamName);

}  // namespace

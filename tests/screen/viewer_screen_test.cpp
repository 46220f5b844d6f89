// labels: e2e x11
// The viewer as a user starts it (the built program with a picture), on a bare X display and under
// openbox: it opens centred on the screen, frame and all; its About menu and the About window
// opened from it are painted when they open; phone photos stand upright; in a memory control
// group every picture is shown or refused with the message, never the end of the program.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

#include "platform/x11window.h"
#include "browser/wmf_fixture.h"
#include "support/Desktop.h"
#include "support/jpegfile.h"
#include "support/paths.h"
#include "support/pngfile.h"

#include <QImage>
#include <QPainter>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace testsupport::screen;

class ViewerScreen : public DesktopTest {};

TEST_P(ViewerScreen, OpensCentredWithItsAboutMenuPainted) {
  Program app("Fenwo.Lumtak");
  ASSERT_TRUE(app.Start({QString::fromStdString(testsupport::media("pictures/png/p1.png"))}));
  // The caption tells the zoom once the window has taken the picture's size.
  const Window viewer = WaitForWindow("^ Fenwo\\.Lumtak .* %$");
  ASSERT_NE(viewer.id, 0u) << app.Output();

  int left = 0, top = 0, right = 0, bottom = 0;
  if (GetParam() == Desk::Openbox) {
    ASSERT_TRUE(win::x11::FrameExtents(viewer.id, left, top, right, bottom)) << "openbox tells the frame";
  }
  const QRect outer = viewer.rect.adjusted(-left, -top, right, bottom);
  const QPoint off = outer.center() - QGuiApplication::primaryScreen()->geometry().center();
  std::printf("[%s] viewer %dx%d at %d,%d (outer %dx%d at %d,%d): %d,%d from the screen's centre\n", DeskName().c_str(),
              viewer.rect.width(), viewer.rect.height(), viewer.rect.x(), viewer.rect.y(), outer.width(),
              outer.height(), outer.x(), outer.y(), off.x(), off.y());
  EXPECT_LE(std::abs(off.x()), 1) << "centred across";
  EXPECT_LE(std::abs(off.y()), 1) << "centred down";

  // The About menu of the menu bar, under its title; keys go to it once it is up.
  ASSERT_TRUE(ClickAt(viewer.rect.topLeft() + QPoint(27, 8)));
  const Window drop = WaitForMenu(app.Pid());
  ASSERT_NE(drop.id, 0u) << "the menu opens; on the screen:" << OnScreen() << "\n" << Keep(Screen(), "viewer-menu");
  EXPECT_LE(std::abs(drop.rect.left() - viewer.rect.left()), 8) << "under its title";
  const QImage menu = Area(drop.rect);
  std::printf("[%s] About menu: black share %.3f, mean %.1f\n", DeskName().c_str(), BlackShare(menu), Mean(menu));
  EXPECT_LT(BlackShare(menu), 0.2) << Keep(menu, "viewer-menu");

  // Its last item but one opens the About window.
  ASSERT_TRUE(Keys({"Up", "Up", "Return"}));
  const Window about = WaitForWindow("^ About Fenwo\\.Lumtak$");
  ASSERT_NE(about.id, 0u) << "the About window; on the screen:" << OnScreen() << "\n" << Keep(Screen(), "viewer-about");
  const QImage first = Area(about.rect);
  QImage now = first;
  const bool painted = WaitUntil([&] {
    now = Area(about.rect);
    return BlackShare(now) < 0.2;
  }, 3000);
  std::printf("[%s] About %dx%d: black share %.3f at its first grab, %.3f after; mean %.1f\n", DeskName().c_str(),
              about.rect.width(), about.rect.height(), BlackShare(first), BlackShare(now), Mean(now));
  EXPECT_TRUE(painted) << Keep(now, "viewer-about");
  win::x11::PostClose(about.id);
  EXPECT_TRUE(WaitUntil([] { return Find("^ About Fenwo\\.Lumtak$").id == 0; }));
}

// Camera-size pictures (48 megapixels), made once for every desktop: a JPEG and a PNG, each in
// a colour of its own with a grid, and a PNG whose header claims 65535 x 65535.
struct Photos {
  testsupport::TempDir dir{"viewer-photos"};
  std::string jpeg = dir.file("photo.jpg"), png = dir.file("photo.png"), claims = dir.file("claims.png");
  static constexpr QRgb kJpeg = 0xE07818, kPng = 0x188CA0;
  Photos() {
    for (const auto& [path, colour] : {std::pair{jpeg, kJpeg}, std::pair{png, kPng}}) {
      QImage img(8000, 6000, QImage::Format_RGB32);
      img.fill(colour);
      QPainter p(&img);
      for (int x = 0; x < img.width(); x += 500) p.fillRect(x, 0, 4, img.height(), Qt::white);
      p.end();
      EXPECT_TRUE(img.save(QString::fromStdString(path), nullptr, 90)) << path;
    }
    namespace png = testsupport::png;
    testsupport::writeFile(claims, png::Signature() + png::Ihdr(65535, 65535, 8, 2, 0) +
                                       png::Chunk("IDAT", png::Zlib(std::string(3, '\0'), png::Blocks::Stored)) +
                                       png::Chunk("IEND", ""));
  }
};
const Photos& TestPhotos() {
  static const auto photos = std::make_unique<Photos>();
  return *photos;
}

TEST_P(ViewerScreen, CameraSizePicturesShowTheirPixelsAndAHostileHeaderItsMessage) {
  const Photos& photos = TestPhotos();
  for (const auto& shownPicture : {std::pair{photos.jpeg, Photos::kJpeg}, std::pair{photos.png, Photos::kPng}}) {
    const std::string& path = shownPicture.first;
    const auto colour = shownPicture.second;
    Program app("Fenwo.Lumtak");
    ASSERT_TRUE(app.Start({QString::fromStdString(path)}));
    const Window viewer = WaitForWindow("^ Fenwo\\.Lumtak .* - 100 %$");
    ASSERT_NE(viewer.id, 0u) << path << ": " << app.Output();
    // Larger than the screen: the window fills the work area, the picture's top left in it.
    const QRect middle(viewer.rect.center() - QPoint(40, 40), QSize(80, 80));
    QImage seen;
    const bool shown = WaitUntil([&] {
      seen = Area(middle);
      return ColourShare(seen, colour, 24) > 0.9;
    });
    std::printf("[%s] %s: window %dx%d, its middle %.3f the picture's colour\n", DeskName().c_str(), path.c_str(),
                viewer.rect.width(), viewer.rect.height(), ColourShare(seen, colour, 24));
    EXPECT_TRUE(shown) << path << ": " << Keep(Screen(), "viewer-photo");
    EXPECT_GE(viewer.rect.width(), 640) << path;
  }

  // The picture that cannot be shown: the message box, painted, over the title state.
  Program app("Fenwo.Lumtak");
  ASSERT_TRUE(app.Start({QString::fromStdString(photos.claims)}));
  const Window box = WaitForWindow("^Fenwo\\.Lumtak$");
  ASSERT_NE(box.id, 0u) << app.Output() << Keep(Screen(), "viewer-claims");
  QImage painted;
  EXPECT_TRUE(WaitUntil([&] {
    painted = Area(box.rect);
    return BlackShare(painted) < 0.2;
  })) << Keep(painted, "viewer-claims-box");
  EXPECT_EQ(Find("^ Fenwo\\.Lumtak .* %$").id, 0u) << "no picture is shown";
}

// Photos a phone took upright and stored on their side (EXIF orientation 6) or upside down
// (3), in one folder: each stands upright on the screen, the marker painted in its top left in
// the top left of the picture in the window, the window as wide as the upright picture; Page
// Down steps from one to the other, and the plus key zooms by the upright picture's step.
TEST_P(ViewerScreen, TurnedPhotosStandUpright) {
  testsupport::TempDir dir("viewer-turned");
  constexpr QRgb kMarker = 0x1EC81E, kCorner = 0x1E1EDC;
  struct Photo {
    std::string path;
    int orientation;
    QRgb back;
  } photos[] = {{dir.file("a-turned6.jpg"), 6, 0xC82828}, {dir.file("b-turned3.jpg"), 3, 0xC8A028}};
  for (const Photo& photo : photos) {
    QImage upright(300, 400, QImage::Format_RGB32);
    upright.fill(photo.back);
    QPainter p(&upright);
    p.fillRect(0, 0, 60, 60, QColor(kMarker));
    p.fillRect(240, 340, 60, 60, QColor(kCorner));
    p.end();
    ASSERT_TRUE(testsupport::jpeg::Write(photo.path, upright, {95, false, false, photo.orientation}));
  }
  Program app("Fenwo.Lumtak");
  ASSERT_TRUE(app.Start({QString::fromStdString(photos[0].path)}));
  const Window viewer = WaitForWindow("^ Fenwo\\.Lumtak .* - 100 %$");
  ASSERT_NE(viewer.id, 0u) << app.Output();
  const QString id = QString::number(viewer.id);
  for (const Photo& photo : photos) {
    if (&photo != photos) {
      ASSERT_TRUE(Xdo({"windowfocus", "--sync", id, "key", "Next"}));
    }
    // The picture fills the client area below the menu bar.
    QRect r;
    QImage marker, corner, back;
    const bool upright = WaitUntil([&] {
      r = Place(viewer.id);
      const QRect picture(r.left(), r.bottom() + 1 - 400, 300, 400);
      marker = Area(QRect(picture.topLeft() + QPoint(10, 10), QSize(40, 40)));
      corner = Area(QRect(picture.bottomRight() - QPoint(50, 50), QSize(40, 40)));
      back = Area(QRect(picture.topRight() + QPoint(-50, 10), QSize(40, 40)));
      return ColourShare(marker, kMarker, 24) > 0.9 && ColourShare(corner, kCorner, 24) > 0.9 &&
             ColourShare(back, photo.back, 24) > 0.9;
    });
    std::printf("[%s] orientation %d: window %dx%d; marker %.2f, far corner %.2f, top right %.2f where they belong\n",
                DeskName().c_str(), photo.orientation, r.width(), r.height(), ColourShare(marker, kMarker, 24),
                ColourShare(corner, kCorner, 24), ColourShare(back, photo.back, 24));
    EXPECT_TRUE(upright) << photo.path << ": " << Keep(Screen(), "viewer-turned");
    EXPECT_EQ(r.width(), 300) << photo.path << ": as wide as the upright picture";
  }
  // One plus key: the step of a 300-pixel-wide picture is 10 pixels, 103 %.
  ASSERT_TRUE(Xdo({"windowfocus", "--sync", id, "key", "equal"}));
  EXPECT_NE(WaitForWindow("^ Fenwo\\.Lumtak .* - 103 %$").id, 0u) << Keep(Screen(), "viewer-turned-zoom");
}

// A memory control group of the test's own (version 1, or 2 where its memory controller is
// on), removed when the object goes.
class MemoryGroup {
 public:
  MemoryGroup() {
    for (const QString& line : QString::fromStdString(testsupport::readFile("/proc/self/cgroup")).split('\n')) {
      const std::string own = line.section(':', 2).toStdString() + "/fenwo-viewer-" + std::to_string(getpid());
      if (line.section(':', 1, 1) == "memory") Make("/sys/fs/cgroup/memory" + own, "memory.limit_in_bytes", "memory.max_usage_in_bytes");
      else if (line.startsWith("0::") && path_.empty()) Make("/sys/fs/cgroup" + own, "memory.max", "memory.peak");
    }
  }
  ~MemoryGroup() {
    if (!path_.empty()) rmdir(path_.c_str());
  }
  bool Made() const { return !path_.empty(); }
  std::string Procs() const { return path_ + "/cgroup.procs"; }
  void Limit(const std::string& bytes) {
    testsupport::writeFile(path_ + "/" + peak_, "0");  // a fresh peak, where the kernel allows it
    testsupport::writeFile(path_ + "/" + limit_, bytes);
  }
  long PeakMb() const { return std::atol(testsupport::readFile(path_ + "/" + peak_).c_str()) >> 20; }

 private:
  void Make(const std::string& path, const char* limit, const char* peak) {
    if (!path_.empty() || mkdir(path.c_str(), 0755) != 0) return;
    if (access((path + "/" + limit).c_str(), W_OK) != 0) {
      rmdir(path.c_str());
      return;
    }
    path_ = path, limit_ = limit, peak_ = peak;
  }
  std::string path_, limit_, peak_;
};

// The processor time a process has taken so far, in clock ticks.
long CpuTicks(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  long ticks = 0;
  for (int i = 1; i <= 15 && stat >> field; ++i)
    if (i >= 14) ticks += std::atol(field.c_str());
  return ticks;
}

// In memory control groups of 120 and 150 MB: pictures whose pixels and decoders need more than
// the memory left give the message (a 48-megapixel JPEG; progressive CMYK JPEGs of 15.9, 18.75
// and 20 megapixels, which hold all their coefficients while they decode; a metafile whose
// recording outgrows it); a baseline CMYK JPEG of 20 megapixels, turned by its orientation, is
// shown whole. The viewer lives on either way.
TEST(ViewerMemory, PicturesBeyondTheMemoryLeftGiveTheMessageNeverAKill) {
  if (!win::x11::Available()) GTEST_SKIP() << "needs an X display";
  MemoryGroup group;
  if (!group.Made()) GTEST_SKIP() << "no memory control group can be made here";
  const std::string procs = group.Procs();

  testsupport::TempDir dir("viewer-memory");
  constexpr QRgb kPhoto = 0x3C78C8;
  const auto cmyk = [&](int w, int h, bool progressive) {
    return [=](const std::string& path) {
      QImage img(w, h, QImage::Format_RGB32);
      img.fill(kPhoto);
      return testsupport::jpeg::Write(path, img, {90, progressive, true, progressive ? 0 : 6});
    };
  };
  struct Case {
    std::string name;
    std::function<bool(const std::string&)> make;  // none: the 48-megapixel JPEG
    const char* limit;
    bool shown;
  } cases[] = {{"photo.jpg", {}, "120000000", false},
               {"cmyk-15.9mp-progressive.jpg", cmyk(4608, 3456, true), "150000000", false},
               {"cmyk-18.75mp-progressive.jpg", cmyk(5000, 3750, true), "150000000", false},
               {"cmyk-20mp-progressive.jpg", cmyk(5472, 3648, true), "150000000", false},
               {"cmyk-20mp-turned.jpg", cmyk(5472, 3648, false), "150000000", true},
               // 2.8 MB of texts, each recorded with its font: about 240 MB to play.
               {"texts.wmf", [](const std::string& path) {
                  wmf_fixture::WmfBuilder w;
                  w.record(0x020C, {100, 200});
                  for (int i = 0; i < 200000; ++i) w.record(0x0521, {1, 'A', uint16_t(i % 100), uint16_t(i % 200)});
                  testsupport::writeFile(path, w.bytes(0, 0, 200, 100).toStdString());
                  return true;
                }, "150000000", false}};
  for (const Case& c : cases) {
    const std::string path = c.make ? dir.file(c.name) : TestPhotos().jpeg;
    if (c.make) {
      ASSERT_TRUE(c.make(path)) << path;
    }
    group.Limit(c.limit);
    Program app("Fenwo.Lumtak");
    app.BeforeExec([procs] {
      const std::string pid = std::to_string(getpid());
      const int fd = open(procs.c_str(), O_WRONLY);
      if (fd >= 0 && write(fd, pid.data(), pid.size()) > 0) close(fd);
    });
    ASSERT_TRUE(app.Start({QString::fromStdString(path)}));
    if (c.shown) {
      const Window viewer = WaitForWindow("^ Fenwo\\.Lumtak .* - 100 %$");
      ASSERT_NE(viewer.id, 0u) << path << ": " << app.Output() << Keep(Screen(), "viewer-memory");
      EXPECT_TRUE(WaitUntil([&] {
        const QRect r = Place(viewer.id);
        return ColourShare(Area(QRect(r.center() - QPoint(20, 20), QSize(40, 40))), kPhoto, 24) > 0.9;
      })) << path << ": " << Keep(Screen(), "viewer-memory");
      // Decoded whole once the program's processor time has stood still for half a second.
      long last = -1;
      QElapsedTimer still;
      still.start();
      WaitUntil([&] {
        const long now = CpuTicks(app.Pid());
        if (now != last) still.restart();
        last = now;
        return still.elapsed() > 500;
      }, 30000);
    } else {
      const Window box = WaitForWindow("^Fenwo\\.Lumtak$");
      EXPECT_NE(box.id, 0u) << path << ": " << app.Output() << Keep(Screen(), "viewer-memory");
      EXPECT_EQ(Find("^ Fenwo\\.Lumtak .* %$").id, 0u) << path << ": no picture is shown";
    }
    std::printf("%s in %s bytes: %s, peak %ld MB\n", path.c_str(), c.limit, c.shown ? "shown" : "the message",
                group.PeakMb());
    EXPECT_TRUE(app.Running()) << path << ": " << app.Death();
  }
  // The group empties once the program has gone.
  WaitUntil([&] { return testsupport::readFile(procs).empty(); }, 5000);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ViewerScreen, ::testing::Values(Desk::Bare, Desk::Openbox), DeskParamName);

}  // namespace

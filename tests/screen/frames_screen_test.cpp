// labels: e2e x11
// libs: xcb
// Every frame the screen shows while a window comes into view or grows: the viewer growing to a
// large picture shows, in each of them, its own pixels in the part of the screen it covers, never
// what lay behind it (the desktop's colour, made one no window of ours has); the options window's
// first frames are its own, not black, also under a compositing manager.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/Desktop.h"
#include "support/ZantiroOnScreen.h"
#include "support/paths.h"

namespace {

using namespace testsupport::screen;

constexpr QRgb kDesktop = 0xFF00FF;  // the root window's colour: no window of ours has it

// The root window shows one colour where no window lies.
class DesktopColour {
 public:
  DesktopColour() { set(kDesktop); }
  ~DesktopColour() { set(0); }
  DesktopColour(const DesktopColour&) = delete;
  DesktopColour& operator=(const DesktopColour&) = delete;

 private:
  static void set(uint32_t pixel) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return xcb_disconnect(c);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &pixel);
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has done it
    xcb_disconnect(c);
  }
};

long Count(const QImage& img, QRgb colour) {
  long n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == colour) ++n;
  return n;
}

void WritePng(const std::string& path, QSize size, QRgb colour) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(colour);
  ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
}

class Frames : public DesktopTest {};

constexpr QRgb kSmall = 0x20C040;

// Starts the viewer on a small picture (100 x 80) of the folder and waits until it stands on the
// screen with the focus: the viewer's window, or an id of 0 (the failure told).
Window ViewerOnASmallPicture(Program& app, const testsupport::TempDir& dir) {
  WritePng(dir.file("a.png"), QSize(100, 80), kSmall);
  if (!app.Start({QString::fromStdString(dir.file("a.png"))})) return {};
  const Window viewer = WaitForWindow("^ Fenwo\\.Lumtak .* %$");
  if (!viewer.id) {
    ADD_FAILURE() << app.Output();
    return {};
  }
  if (!WaitUntil([&] { return Count(Area(Place(viewer.id)), kSmall) >= 100 * 80; })) {
    ADD_FAILURE() << "the small picture: " << Keep(Screen(), "frames-small");
    return {};
  }
  return Xdo({"windowfocus", "--sync", QString::number(viewer.id)}) ? viewer : Window{};
}

// The viewer steps from a small picture to one of 1000 x 700: each frame while its window
// grows shows the window's own pixels wherever the window is, until the picture stands whole.
TEST_P(Frames, TheViewerGrowingToALargePictureShowsNoDesktopThroughIt) {
  DesktopColour desktop;
  testsupport::TempDir dir("frames");
  constexpr QRgb kLarge = 0x2040C0;
  WritePng(dir.file("b.png"), QSize(1000, 700), kLarge);
  Program app("Fenwo.Lumtak");
  const Window viewer = ViewerOnASmallPicture(app, dir);
  ASSERT_NE(viewer.id, 0u);
  // The key goes while the screen is already being looked at.
  QProcess key;
  key.start("xdotool", {"key", "Next"});
  ASSERT_TRUE(key.waitForStarted());

  // Looks at the screen as often as it can until the large picture has stood whole five times.
  int frames = 0, bad = 0, still = 0;
  long worst = 0;
  QImage worstFrame;
  const bool done = WaitUntil(
      [&] {
        const QRect before = Place(viewer.id);
        const QImage in = Area(before);
        if (Place(viewer.id) != before || before.isEmpty()) return false;  // moved while looked at
        ++frames;
        const long desk = Count(in, kDesktop);
        if (desk > 0) ++bad;
        if (desk > worst) worst = desk, worstFrame = in;
        still = Count(in, kLarge) >= 1000 * 700 ? still + 1 : 0;
        return still >= 5;
      },
      20000);
  key.waitForFinished();
  std::printf("[%s] viewer growing to 1000x700: %d frames looked at, %d with the desktop showing through "
              "(most %ld pixels)\n",
              DeskName().c_str(), frames, bad, worst);
  EXPECT_TRUE(done) << "the large picture stands whole: " << Keep(Screen(), "frames-large");
  EXPECT_EQ(bad, 0) << Keep(worstFrame, "frames-desktop-through");
  EXPECT_NE(Find("^ Fenwo\\.Lumtak .* - 100 %$").id, 0u) << "at its own size: " << OnScreen();
}

// A photo in one colour with noise in it: as costly to decode as a camera's.
void WritePhoto(const std::string& path, QSize size, QRgb colour) {
  QImage img(size, QImage::Format_RGB32);
  QRandomGenerator random(5);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int n = int(random.bounded(25)) - 12;
      line[x] = qRgb(qRed(colour) + n, qGreen(colour) + n, qBlue(colour) + n);
    }
  }
  ASSERT_TRUE(img.save(QString::fromStdString(path), "JPG", 90));
}

// The screen looked at as often as it lets itself be: every look keeps every fourth pixel of
// every fourth row, the time since the recorder started and where a window's client area was.
class Recorder {
 public:
  static constexpr int kStep = 4;
  struct Look {
    double ms;
    QImage pixels;  // the screen at a quarter of its size
    QRect client;   // on the screen
  };

  Recorder() : c_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    root_ = s->root;
    size_ = QSize(s->width_in_pixels, s->height_in_pixels);
    clock_.start();
  }
  ~Recorder() { xcb_disconnect(c_); }
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  double Now() const { return double(clock_.nsecsElapsed()) / 1e6; }

  // Waits until the key is down (as the X server sees the keyboard) and answers when that was:
  // the time the user presses it, without the time a program that types it takes to start.
  double WhenPressed(xcb_keycode_t key, int ms = 10000) {
    const double until = Now() + ms;
    while (Now() < until) {
      xcb_query_keymap_reply_t* r = xcb_query_keymap_reply(c_, xcb_query_keymap(c_), nullptr);
      const bool down = r && (r->keys[key / 8] & (1 << (key % 8)));
      free(r);
      if (down) return Now();
    }
    return -1;
  }

  // One look, with the window's client area when it did not move while looked at (else empty).
  const Look& Take(unsigned long window) {
    Look look{Now(), QImage(size_ / kStep, QImage::Format_RGB32), Place(window)};
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        c_, xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 0, uint16_t(size_.width()),
                          uint16_t(size_.height()), ~0u),
        nullptr);
    look.pixels.fill(0);
    if (r) {
      const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(r));
      for (int y = 0; y < look.pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(look.pixels.scanLine(y));
        for (int x = 0; x < look.pixels.width(); ++x) line[x] = data[y * kStep * size_.width() + x * kStep] | 0xFF000000u;
      }
      free(r);
    }
    if (Place(window) != look.client) look.client = QRect();
    looks_.push_back(std::move(look));
    return looks_.back();
  }
  const std::vector<Look>& Looks() const { return looks_; }

  // The share of a look's pixels within a rectangle of the screen that pass the test.
  static double Share(const Look& look, const QRect& on, const std::function<bool(QRgb)>& test) {
    const QRect r(on.topLeft() / kStep, on.size() / kStep);
    const QRect in = r & look.pixels.rect();
    if (in.isEmpty()) return 0;
    long n = 0;
    for (int y = in.top(); y <= in.bottom(); ++y)
      for (int x = in.left(); x <= in.right(); ++x) n += test(look.pixels.pixel(x, y) & 0xFFFFFF);
    return double(n) / (double(in.width()) * in.height());
  }

 private:
  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  QSize size_;
  QElapsedTimer clock_;
  std::vector<Look> looks_;
};

// The key code of Page Down (the key symbol Next) on the display's keyboard.
xcb_keycode_t NextKey() {
  constexpr xcb_keysym_t kNext = 0xFF56;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
      c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
  xcb_keycode_t found = 0;
  if (r) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
    for (int i = 0; i < count * r->keysyms_per_keycode && !found; ++i)
      if (syms[i] == kNext) found = xcb_keycode_t(setup->min_keycode + i / r->keysyms_per_keycode);
    free(r);
  }
  xcb_disconnect(c);
  return found;
}

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
bool White(QRgb c) { return qRed(c) >= 250 && qGreen(c) >= 250 && qBlue(c) >= 250; }

// The viewer steps (Page Down) from a small picture to a 12-megapixel photo: its window grows
// to the work area. From the key on, no frame shows white (neither the window's colour nor the
// photo's) or the desktop inside the window; the photo's first part comes soon (the time from
// the key is printed).
TEST_P(Frames, TheViewerSteppingToAPhotoShowsItWithNothingForeignOnTheWay) {
  DesktopColour desktop;
  testsupport::TempDir dir("frames-photo");
  constexpr QRgb kPhoto = 0xC06020;
  WritePhoto(dir.file("b.jpg"), QSize(4000, 3000), kPhoto);
  Program app("Fenwo.Lumtak");
  const Window viewer = ViewerOnASmallPicture(app, dir);
  ASSERT_NE(viewer.id, 0u);

  Recorder recorder;
  QProcess typing;
  // Held a while, as a finger does: the recorder sees it down however busy the machine is.
  typing.start("xdotool", {"keydown", "Next", "sleep", "0.2", "keyup", "Next"});
  ASSERT_TRUE(typing.waitForStarted());
  const double key = recorder.WhenPressed(NextKey());
  ASSERT_GE(key, 0) << "the key is pressed";
  // Until the photo has stood in the window on five looks in a row; looks follow each other
  // without a pause for a tenth of a second between two checks for a crash.
  int standing = 0;
  const bool done = WaitUntil(
      [&] {
        for (const double until = recorder.Now() + 100; standing < 5 && recorder.Now() < until;) {
          const Recorder::Look& look = recorder.Take(viewer.id);
          const bool grown = look.client.width() > 640;
          const double photo = Recorder::Share(look, look.client, [&](QRgb c) { return Near(c, kPhoto, 40); });
          standing = grown && photo > 0.9 ? standing + 1 : 0;
        }
        return standing >= 5;
      },
      20000);
  typing.waitForFinished();
  ASSERT_TRUE(done) << "the photo stands in the window: " << Keep(Screen(), "frames-photo");

  // Below the menu bar: of the window as it stands at the end, and of the window at each look.
  const QRect grown = Place(viewer.id).adjusted(0, 30, 0, 0);
  double first = -1;
  int white = 0, through = 0, padding = 0;
  const Recorder::Look* worst = nullptr;
  for (const Recorder::Look& look : recorder.Looks()) {
    const QRect own = look.client.adjusted(0, 30, 0, 0);
    const double photo = Recorder::Share(look, grown, [&](QRgb c) { return Near(c, kPhoto, 40); });
    const bool isWhite = Recorder::Share(look, own, White) > 0.005;
    const bool isDesktop = Recorder::Share(look, look.client, [](QRgb c) { return c == kDesktop; }) > 0;
    if (first < 0 && photo > 0.5) first = look.ms - key;
    white += isWhite;
    through += isDesktop;
    // A window manager that grows its frame first shows its own fill beside the window until it
    // has given the window its size: told, not the window's.
    padding += !isWhite && Recorder::Share(look, grown, White) > 0.005;
    if ((isWhite || isDesktop) && !worst) worst = &look;
  }
  const auto& looks = recorder.Looks();
  std::printf("[%s] viewer stepping to a 4000x3000 photo: %zu looks, one every %.1f ms; the photo stands in the "
              "grown window %.0f ms after the key; looks with white in the window %d, with the desktop in it %d, "
              "with the window manager's fill beside it %d\n",
              DeskName().c_str(), looks.size(), (looks.back().ms - looks.front().ms) / double(looks.size()), first,
              white, through, padding);
  EXPECT_GE(first, 0);
  EXPECT_EQ(white, 0) << Keep(worst ? worst->pixels : QImage(), "frames-photo-white");
  EXPECT_EQ(through, 0) << Keep(worst ? worst->pixels : QImage(), "frames-photo-desktop");
}

INSTANTIATE_TEST_SUITE_P(Desktops, Frames, ::testing::Values(Desk::Bare, Desk::Openbox), DeskParamName);

class FirstFrames : public DesktopTest {};

// From the first frame that shows the options window on, its fields and buttons (all but the
// preview box, which is the engine's) are drawn: little of them black.
TEST_P(FirstFrames, TheOptionsWindowShowsItselfFromItsFirstFrame) {
  Program app("Fenwo.Zantiro");
  app.Settings({"Language=en"});
  ASSERT_TRUE(app.Start());
  const Window main = MainAfterSplash();
  ASSERT_NE(main.id, 0u) << app.Output();
  const std::string clip = app.Folder() + "/clip.avi";
  std::filesystem::copy_file(testsupport::media("sparse-keys.avi"), clip);
  ASSERT_TRUE(ChooseSource(main, clip)) << OnScreen() << Keep(Screen(), "first-frames-source");
  ASSERT_TRUE(ClickAt(main.rect.topLeft() + QPoint(76, 225)));

  int frames = 0;
  double worst = 0, last = 1;
  QImage worstFrame;
  const bool done = WaitUntil(
      [&] {
        const Window w = Find(" - Options$");
        if (!w.id) return false;
        const QImage part = Area(QRect(424, 0, 216, 420).translated(w.rect.topLeft()).intersected(w.rect));
        ++frames;
        last = BlackShare(part);
        if (last > worst) worst = last, worstFrame = part;
        return frames >= 20;
      },
      60000);
  std::printf("[%s] options window: %d frames from its first, black share at most %.3f, last %.3f\n",
              DeskName().c_str(), frames, worst, last);
  EXPECT_TRUE(done) << "the options window opens: " << OnScreen() << Keep(Screen(), "first-frames") << "\n"
                    << app.Output();
  EXPECT_LT(worst, 0.2) << Keep(worstFrame, "first-frames-black");
}

INSTANTIATE_TEST_SUITE_P(Desktops, FirstFrames, ::testing::Values(Desk::Bare, Desk::Openbox, Desk::Composited),
                         DeskParamName);

}  // namespace

// labels: gui
// The browser control as the viewer uses it: its page, the picture element, busy state,
// navigation filter, drag and drops.
#include "browser/WebBrowser.h"

#include "browser/BrowserView.h"
#include "runtime/Form.h"
#include "runtime/screen.h"
#include "browser/wmf_fixture.h"
#include "platform/qtext.h"
#include "support/jpegfile.h"
#include "support/paths.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using browser::WebBrowser;
using testsupport::media;

// Only '%' is rewritten, as "%25", so the browser's decoding of the address gives the bytes of the
// path back; '#', spaces and non-UTF-8 bytes pass unchanged. For example, "100% #1 p%25.png"
// becomes "100%25 #1 p%2525.png".
std::string Escape(const std::string& path) {
  std::string out;
  for (char c : path) out += c == '%' ? std::string("%25") : std::string(1, c);
  return out;
}

// The page exactly as the viewer builds it.
std::string ViewerPage(const std::string& path, bool black = true) {
  // The page is a fixed string: only the background colour and the escaped path vary. Its body
  // handlers and scroll=no match the viewer's page.
  return std::string("about:<html><style>body{border:0}</style><body bgcolor=") +
         (black ? "black" : "white") +
         " leftMargin=0 topMargin=0 scroll=no oncontextmenu='return false' "
         "onselectstart='return false' ondragstart='return false' onerror='return true'>"
         "<img src=\"" + Escape(path) + "\" border=0></img></body></html>";
}

// What the viewer does: navigate, then let events run while the browser is busy.
void Show(WebBrowser& wb, const std::string& path, bool black = true) {
  wb.Navigate(ViewerPage(path, black));
  // Each pass runs pending events once. The loop stops as soon as Busy turns false, or after 6001
  // passes, and the assertion then requires the load to have finished.
  for (int pass = 0; pass <= 6000 && wb.Busy(); ++pass) QCoreApplication::processEvents();
  ASSERT_FALSE(wb.Busy());
}

QImage Grab(WebBrowser& wb) {
  // Images(0) must be non-null here: Grab is only meaningful once a page with a picture element is
  // shown.
  auto* img = wb.Document()->Images(0);
  // The view is sized to the element's current Width and Height, so the grab covers exactly the
  // picture at its displayed size. RGB32 makes pixels comparable with qRgb values.
  wb.View()->resize(img->Width(), img->Height());
  return wb.View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Alpha is ignored. Each channel may differ by at most the tolerance: with 12, (200,0,0) against
// (185,5,0) fails on red (15) while (190,5,0) passes.
bool Near(QRgb a, QRgb b, int tolerance = 12) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A metafile 1440 x 720 units: its left half a red rectangle without outline; with the
// placeable header at 1440 units per inch.
QByteArray RedHalfWmf(bool placeable) {
  using wmf_fixture::Colour;
  using wmf_fixture::Join;
  // The records follow the order used in Wmf_test: window origin and extent (1440 wide, 720 high),
  // a red brush selected into slot 0, a pen selected into slot 1, then a rectangle.
  wmf_fixture::WmfBuilder w;
  w.record(0x020B, {0, 0}).record(0x020C, {720, 1440});
  w.record(0x02FC, Join({{0}, Colour(255, 0, 0), {0}})).record(0x012D, {0});
  w.record(0x02FA, Join({{5, 0, 0}, Colour(0, 0, 0)})).record(0x012D, {1});
  // The rectangle's arguments run bottom, right, top, left, so it covers x 0 to 720 and y 0 to
  // 720: the left half of the 1440 x 720 window.
  w.record(0x041B, {720, 720, 0, 0});
  // With the header, 1440 x 720 units at 1440 a inch are one inch by half an inch, which the test
  // expects as 96 x 48 pixels. Without it, the natural size is the window extent, 1440 x 720.
  return placeable ? w.bytes(0, 0, 1440, 720, 1440) : w.bytesWithoutBox();
}

TEST(WebBrowser, ShowsEveryFormatAtItsNaturalSize) {
  testsupport::TempDir dir;
  // A solid blue 48 x 32 icon, written by Qt's ico writer, so its expected size is known without a
  // media file.
  QImage icon(48, 32, QImage::Format_ARGB32);
  icon.fill(QColor(0, 0, 255));
  ASSERT_TRUE(QImageWriter(QString::fromStdString(dir.file("icon.ico")), "ico").write(icon));
  testsupport::writeFile(dir.file("red.wmf"), RedHalfWmf(true).toStdString());
  testsupport::writeFile(dir.file("plain.wmf"), RedHalfWmf(false).toStdString());
  // A path with "%" and "#" in folder and file names.
  const std::string odd = dir.file("100% #1 p%25.png");
  // The file name holds a literal "%25", which only survives as "%2525" in the page; unescaped,
  // the browser would decode it to "%" and miss the file.
  QFile::copy(QString::fromStdString(media("pictures/png/p1.png")), QString::fromStdString(odd));
  // Names from an old disk, with bytes that are not UTF-8, in a folder of such a name.
  const std::string old = dir.file("caf\xe9");
  std::filesystem::create_directory(old);
  for (const char* from : {"pictures/gif/p1.gif", "anim.gif", "pictures/jpg/p1.jpg", "pictures/png/p1.png"})
    std::filesystem::copy_file(media(from), old + "/\xe9t\xe9 " + std::filesystem::path(from).filename().string());
  std::filesystem::copy_file(dir.file("red.wmf"), old + "/\xff.wmf");

  // w and h are the natural size the picture element must report for each file.
  struct Case {
    std::string path;
    int w, h;
  } cases[] = {
      {media("pictures/bmp/p1.bmp"), 120, 90}, {media("pictures/jpg/p1.jpg"), 120, 90},
      {media("pictures/gif/p1.gif"), 120, 90}, {media("pictures/png/p1.png"), 120, 90},
      {media("anim.gif"), 160, 120},           {media("static.gif"), 160, 120},
      {dir.file("icon.ico"), 48, 32},          {dir.file("red.wmf"), 96, 48},
      {dir.file("plain.wmf"), 1440, 720},      {odd, 120, 90},
      {old + "/\xe9t\xe9 p1.gif", 120, 90},      {old + "/\xe9t\xe9 anim.gif", 160, 120},
      {old + "/\xe9t\xe9 p1.jpg", 120, 90},      {old + "/\xe9t\xe9 p1.png", 120, 90},
      {old + "/\xff.wmf", 96, 48},
  };
  WebBrowser wb;
  // One control is reused for every case, so each Show replaces the previous page.
  for (const auto& c : cases) {
    Show(wb, c.path);
    ASSERT_NE(wb.Document(), nullptr);
    auto* img = wb.Document()->Images(0);
    ASSERT_NE(img, nullptr) << c.path;
    EXPECT_EQ(img->Width(), c.w) << c.path;
    EXPECT_EQ(img->Height(), c.h) << c.path;
    // fileSize must equal the byte count on disk; this is also what distinguishes a loaded picture
    // from the failures tested below, which report zero or less.
    EXPECT_EQ(img->fileSize(), std::filesystem::file_size(c.path)) << c.path;
    // src gives back the path as passed to Show, not the escaped form written into the page.
    EXPECT_EQ(img->src(), c.path);
    // What is drawn is the picture (its middle pixel as Qt reads the file's bytes).
    const QImage shown = Grab(wb);
    const QImage file = QImage::fromData(QByteArray::fromStdString(testsupport::readFile(c.path)));
    // Qt cannot read some of these files, leaving file null, and then only the size checks apply.
    // For a 120 x 90 picture the middle pixel compared is (60, 45).
    if (!file.isNull()) {
      const QPoint mid(c.w / 2, c.h / 2);
      EXPECT_TRUE(Near(shown.pixel(mid), file.convertToFormat(QImage::Format_RGB32).pixel(mid)))
          << c.path;
    }
  }
  Show(wb, dir.file("red.wmf"));
  QImage wmf = Grab(wb);
  // At 96 x 48 the red rectangle fills x 0 to 47. (20, 24) is red; (76, 24) lies in the unfilled
  // right half.
  EXPECT_EQ(wmf.pixel(20, 24), qRgb(255, 0, 0));
  EXPECT_EQ(wmf.pixel(76, 24), qRgb(0, 0, 0));  // the black page shows through
}

TEST(WebBrowser, FilesItCannotShowReportNoSize) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir.file("empty.gif"), "");
  testsupport::writeFile(dir.file("text.jpg"), "This is not a picture at all.\r\n");
  testsupport::writeFile(dir.file("define.png"), "#define x_width 8\n#define x_height 8\n");
  WebBrowser wb;
  // missing.png is never written, so one case is a file that does not exist at all.
  for (const std::string name : {"empty.gif", "text.jpg", "define.png", "missing.png"}) {
    Show(wb, dir.file(name));
    auto* img = wb.Document()->Images(0);
    ASSERT_NE(img, nullptr);
    EXPECT_LE(img->fileSize(), 0) << name;
    // Every unreadable file gets the same 28 x 30 placeholder size, whatever its name or contents.
    EXPECT_EQ(img->Width(), 28) << name;
    EXPECT_EQ(img->Height(), 30) << name;
  }
  // A page without a picture has no picture element.
  wb.Navigate("about:<html><body></body></html>");
  // Navigate alone, without events run, is enough for a page with no picture: Busy is already
  // false.
  EXPECT_EQ(wb.Document()->Images(0), nullptr);
  EXPECT_FALSE(wb.Busy());
}

TEST(WebBrowser, BusyUntilEventsRunAndStopEndsTheLoad) {
  WebBrowser wb;
  EXPECT_EQ(wb.Document(), nullptr);
  wb.Navigate(ViewerPage(media("pictures/png/p2.png")));
  // Busy is true right after Navigate, until events run. Until then the element reports the
  // 28-pixel placeholder width.
  EXPECT_TRUE(wb.Busy());
  EXPECT_EQ(wb.Document()->Images(0)->Width(), 28);
  wb.Stop();
  EXPECT_FALSE(wb.Busy());
  // The wait gives any load still queued a chance to run. After Stop it must not: fileSize stays
  // -1 and the width stays 28.
  QTest::qWait(20);
  EXPECT_EQ(wb.Document()->Images(0)->fileSize(), -1);
  EXPECT_EQ(wb.Document()->Images(0)->Width(), 28);
  Show(wb, media("pictures/png/p2.png"));
  EXPECT_EQ(wb.Document()->Images(0)->Width(), 120);
}

TEST(WebBrowser, WidthAndHeightScaleThePicture) {
  WebBrowser wb;
  Show(wb, media("pictures/png/p3.png"));
  const QImage natural = Grab(wb);
  auto* img = wb.Document()->Images(0);
  img->Width(240);
  // Setting only Width keeps the natural aspect, so 240 wide gives 180 high (a 4:3 picture).
  // Setting Height afterwards breaks that link and leaves Width at 240.
  EXPECT_EQ(img->Height(), 180);  // follows the aspect until set
  img->Height(45);
  EXPECT_EQ(img->Width(), 240);
  const QImage wide = Grab(wb);
  ASSERT_EQ(wide.size(), QSize(240, 45));
  const QImage want = natural.scaled(240, 45, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  int off = 0;
  for (int y = 0; y < 45; ++y)
    for (int x = 0; x < 240; ++x) off += !Near(wide.pixel(x, y), want.pixel(x, y), 40);
  // At most 2% of the 10800 pixels (under 216) may differ by more than 40 in a channel from a
  // smooth scale of the natural grab.
  EXPECT_LT(off, 240 * 45 / 50) << "the picture is drawn at the written size";
}

// Parts of the view painted as the window system asks for them.
QImage Render(WebBrowser& wb, const QRect& part) {
  // The blue fill shows any part the control leaves unpainted. Only the region part is rendered,
  // at its own position in the image.
  QImage out(wb.View()->size(), QImage::Format_RGB32);
  out.fill(Qt::blue);
  wb.View()->render(&out, part.topLeft(), QRegion(part));
  return out;
}

TEST(WebBrowser, LargeJpegKeepsItsNaturalSizeAndShowsEveryPart) {
  testsupport::TempDir dir;
  // The 900 x 700 red block puts a red-green edge at x 900. The checks at x 880 and 920 sit just
  // either side of it.
  QImage big(2401, 1801, QImage::Format_RGB32);
  big.fill(QColor(0, 160, 0));
  QPainter(&big).fillRect(0, 0, 900, 700, QColor(200, 0, 0));
  const std::string path = dir.file("big.jpg");
  ASSERT_TRUE(big.save(QString::fromStdString(path), "JPEG", 90));
  const QRgb red = qRgb(200, 0, 0), green = qRgb(0, 160, 0);
  WebBrowser wb;
  Show(wb, path);
  auto* img = wb.Document()->Images(0);
  EXPECT_EQ(img->Width(), 2401);
  EXPECT_EQ(img->Height(), 1801);
  wb.View()->resize(2401, 1801);
  // The top part in view first, then the rest once events have run.
  QImage shown = Render(wb, QRect(0, 0, 1000, 300));
  EXPECT_TRUE(Near(shown.pixel(880, 100), red, 30));
  EXPECT_TRUE(Near(shown.pixel(920, 100), green, 30));
  QTest::qWait(50);
  shown = Render(wb, QRect(0, 1500, 1000, 301));
  EXPECT_TRUE(Near(shown.pixel(100, 1600), green, 30));
  shown = Render(wb, QRect(0, 0, 2401, 1801));
  EXPECT_TRUE(Near(shown.pixel(880, 690), red, 30));
  EXPECT_TRUE(Near(shown.pixel(920, 720), green, 30));
  // Shown small.
  img->Width(200);
  img->Height(150);
  const QImage small = Grab(wb);
  EXPECT_TRUE(Near(small.pixel(40, 30), red, 30));
  EXPECT_TRUE(Near(small.pixel(150, 120), green, 30));
  EXPECT_EQ(img->Width(), 200);
  img->Width(2401);
  img->Height(1801);
  shown = Grab(wb);
  EXPECT_TRUE(Near(shown.pixel(880, 690), red, 30));
  EXPECT_TRUE(Near(shown.pixel(920, 720), green, 30));
  // Leaving the picture while the rest of it is still being decoded.
  Show(wb, path);
  Render(wb, QRect(0, 0, 100, 100));
  Show(wb, media("pictures/png/p1.png"));
  QTest::qWait(50);
  EXPECT_EQ(wb.Document()->Images(0)->Width(), 120);
}

// The same BMP with its rows stored top down: the first row first and a negative height.
std::string TopDown(const std::string& bmp) {
  std::string out = bmp;
  // The BMP header fields are little-endian: pixel data offset at byte 10, width at 18, height at
  // 22, bits per pixel at 28.
  const auto i32 = [&](size_t at) { return qFromLittleEndian<qint32>(bmp.data() + at); };
  const int width = i32(18), height = i32(22), bits = qFromLittleEndian<quint16>(bmp.data() + 28);
  // Rows are padded to 4 bytes. 150 pixels at 24 bits give (3600 + 31) / 32 * 4 = 452 bytes; at 8
  // bits, (1200 + 31) / 32 * 4 = 152.
  const size_t data = size_t(i32(10)), row = size_t((width * bits + 31) / 32 * 4);
  // Rows are read from the untouched input, so output row y is input row height-1-y with no
  // overlap. A positive input height is assumed.
  for (int y = 0; y < height; ++y) out.replace(data + size_t(y) * row, row, bmp, data + size_t(height - 1 - y) * row, row);
  qToLittleEndian<qint32>(-height, out.data() + 22);
  return out;
}

// Pictures stored another way up stand upright on the page, at their upright size: a BMP
// stored top down, and camera JPEGs turned by their EXIF orientation (CMYK and progressive
// ones too); one with a damaged EXIF block stands as stored. Each is green in its top left
// corner, blue in its bottom right one.
TEST(WebBrowser, PicturesStandTheRightWayUp) {
  testsupport::TempDir dir;
  // Green in the top-left 40 x 40 square and blue in the bottom-right one. Any turn, flip or
  // transposition moves one of them or changes the 150 x 200 size.
  QImage upright(150, 200, QImage::Format_RGB32);
  upright.fill(QColor(200, 0, 0));
  {
    QPainter p(&upright);
    p.fillRect(0, 0, 40, 40, QColor(0, 180, 0));
    p.fillRect(110, 160, 40, 40, QColor(0, 0, 200));
  }
  const QString bottomUp = QString::fromStdString(dir.file("bottom-up.bmp"));
  ASSERT_TRUE(upright.save(bottomUp, "BMP"));
  ASSERT_TRUE(upright.convertToFormat(QImage::Format_Indexed8).save(QString::fromStdString(dir.file("8bit.bmp")), "BMP"));
  testsupport::writeFile(dir.file("top-down.bmp"), TopDown(testsupport::readFile(bottomUp.toStdString())));
  testsupport::writeFile(dir.file("top-down-8bit.bmp"), TopDown(testsupport::readFile(dir.file("8bit.bmp"))));
  struct Case {
    std::string name;
    testsupport::jpeg::Options jpeg;
  } cases[] = {{"top-down.bmp", {}},         {"top-down-8bit.bmp", {}},
               {"turned6.jpg", {90, false, false, 6}}, {"turned3.jpg", {90, false, false, 3}},
               {"turned5.jpg", {90, false, false, 5}}, {"turned8-cmyk.jpg", {90, true, true, 8}},
               {"damaged-exif.jpg", {90, false, false, 0, testsupport::jpeg::ExifBlock(6).substr(0, 23)}}};
  WebBrowser wb;
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    // The BMP cases were written above; only the JPEG cases are made here, from the same upright
    // picture.
    if (c.name.ends_with(".jpg")) {
      ASSERT_TRUE(testsupport::jpeg::Write(path, upright, c.jpeg)) << c.name;
    }
    Show(wb, path);
    auto* img = wb.Document()->Images(0);
    // fileSize above zero separates a shown picture from the placeholder of an unreadable file.
    ASSERT_GT(img->fileSize(), 0) << c.name << " is shown";
    EXPECT_EQ(img->Width(), 150) << c.name;
    EXPECT_EQ(img->Height(), 200) << c.name;
    const QImage shown = Grab(wb);
    EXPECT_TRUE(Near(shown.pixel(10, 10), qRgb(0, 180, 0), 30)) << c.name;
    EXPECT_TRUE(Near(shown.pixel(140, 190), qRgb(0, 0, 200), 30)) << c.name;
    // A red top-right corner rules out a horizontal mirror, which would put green at (140, 10).
    EXPECT_TRUE(Near(shown.pixel(140, 10), qRgb(200, 0, 0), 30)) << c.name;
  }
}

// How often the shown frame changes while events run, up to `wanted` changes or 3 s.
int FrameChanges(WebBrowser& wb, int wanted) {
  // The frame is sampled every 20 ms and each grab that differs from the previous one counts once.
  // Fewer than wanted come back if the frames stall for the 3 s limit.
  QImage last = Grab(wb);
  int changes = 0;
  QElapsedTimer t;
  t.start();
  while (changes < wanted && t.elapsed() < 3000) {
    QTest::qWait(20);
    const QImage now = Grab(wb);
    changes += now != last;
    last = now;
  }
  return changes;
}

TEST(WebBrowser, AnimationKeepsPlayingAndRestartsWhenSrcIsWrittenAgain) {
  WebBrowser wb;
  Show(wb, media("anim.gif"));
  const QImage first = Grab(wb);
  EXPECT_EQ(FrameChanges(wb, 3), 3) << "the frames go on changing after the load";

  auto* img = wb.Document()->Images(0);
  // Writing src, even with its own value, must restart the animation from frame one.
  img->src(img->src());
  EXPECT_EQ(Grab(wb), first) << "writing src again starts from the first frame";
  EXPECT_EQ(FrameChanges(wb, 1), 1);
}

TEST(WebBrowser, BodyColourAndCursor) {
  WebBrowser wb;
  Show(wb, media("pictures/png/p1.png"), false);
  EXPECT_EQ(wb.Document()->body()->bgcolor(), "#ffffff");
  wb.View()->resize(200, 100);
  // p1 is 120 wide, so x 150 lies outside the picture and shows the body colour.
  EXPECT_EQ(wb.View()->grab().toImage().pixel(150, 50), qRgb(255, 255, 255));
  wb.Document()->body()->bgcolor(0);
  EXPECT_EQ(wb.View()->grab().toImage().pixel(150, 50), qRgb(0, 0, 0));
  // A Windows RGB value holds red in its low byte, so 0x0000FF reads back as "#ff0000".
  wb.Document()->body()->bgcolor(0x0000FF);  // a Windows RGB value: red
  EXPECT_EQ(wb.Document()->body()->bgcolor(), "#ff0000");

  auto& style = wb.Document()->body()->Style();
  // The cursor is set through the style's url() form. The file's 32 x 32 image and hot spot (12,
  // 1) become a bitmap cursor on the view.
  style.cursor("url(" + testsupport::sourceDir() + "/viewer/res/harrow.cur)");
  EXPECT_EQ(wb.View()->cursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(wb.View()->cursor().hotSpot(), QPoint(12, 1));
  EXPECT_EQ(wb.View()->cursor().pixmap().size(), QSize(32, 32));
  // An empty cursor restores the arrow and reads back as empty.
  style.cursor("");
  EXPECT_EQ(wb.View()->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(style.cursor(), "");
}

TEST(WebBrowser, BeforeNavigate2CanCancel) {
  WebBrowser wb;
  std::vector<std::string> urls;
  bool cancel = true;
  // The handler sees every navigation first; setting Cancel stops it before any document exists.
  wb.BeforeNavigate2 = [&](const std::string& url, bool& Cancel) {
    urls.push_back(url);
    Cancel = cancel;
  };
  const std::string page = ViewerPage(media("pictures/jpg/p1.jpg"));
  wb.Navigate(page);
  EXPECT_EQ(wb.Document(), nullptr);
  EXPECT_FALSE(wb.Busy());
  cancel = false;
  Show(wb, media("pictures/jpg/p1.jpg"));
  EXPECT_EQ(wb.Document()->Images(0)->Width(), 120);
  cancel = true;
  wb.Navigate("http://example.org/");
  EXPECT_EQ(wb.Document()->Images(0)->Width(), 120) << "a cancelled navigation changes nothing";
  // Two entries for page: the cancelled Navigate, and Show's own navigation to the same page text.
  EXPECT_EQ(urls, (std::vector<std::string>{page, page, "http://example.org/"}));
}

TEST(WebBrowser, DroppedFileIsANavigationToItsPath) {
  WebBrowser wb;
  Show(wb, media("pictures/png/p1.png"));
  std::vector<std::string> urls;
  wb.BeforeNavigate2 = [&](const std::string& url, bool& Cancel) {
    urls.push_back(url);
    Cancel = true;
  };
  // A plain name, and one from an old disk with bytes that are not UTF-8 (its address carries
  // them percent-encoded, as file managers send it).
  const std::vector<std::string> dropped = {media("pictures/gif/p2.gif"), "/tmp/old pics/caf\xe9 \xff.gif"};
  for (const std::string& file : dropped) {
    QMimeData data;
    // The path is carried as a file URL, percent-encoded, as file managers send it.
    data.setUrls({win::UrlOfLocalFile(file)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(wb.View(), &enter);
    // The drag must be accepted on enter, or no drop would follow.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(wb.View(), &drop);
    // The wait lets any navigation queued by the drop run.
    QTest::qWait(20);
  }
  // Each drop reaches BeforeNavigate2 as the plain path with its original bytes, not as a URL.
  // Cancelling keeps p1 on the page.
  EXPECT_EQ(urls, dropped);
  EXPECT_EQ(wb.Document()->Images(0)->src(), media("pictures/png/p1.png"));
}

// The control as a window's design text places it.
struct PictureWindow : vb::Form {
  PictureWindow() {
    // ScaleMode 3 is pixels, so Left, Top, Width and Height map one to one onto the view's
    // geometry.
    LoadDesignText(R"(
Begin Form frmPicture
  ScaleMode = 3
  ClientWidth = 300
  ClientHeight = 200
  Begin WebBrowser WebB
    Left = 10
    Top = 20
    Width = 120
    Height = 90
  End
End
)");
  }
};

TEST(WebBrowser, PlacedByTheDesignText) {
  PictureWindow f;
  auto& wb = f.Ctl<WebBrowser>("WebB");
  EXPECT_FLOAT_EQ(wb.Left(), 10);
  EXPECT_FLOAT_EQ(wb.Top(), 20);
  EXPECT_EQ(wb.View()->geometry(), QRect(10, 20, 120, 90));
  Show(wb, media("pictures/png/p4.png"));
  EXPECT_EQ(wb.Document()->Images(0)->Width(), 120);
  // Move takes left, top, width and height in the form's scale and resizes the view to match.
  wb.Move(0, 0, 300, 200);
  EXPECT_EQ(wb.View()->size(), QSize(300, 200));
}

TEST(WebBrowser, DragOfTheControlReportsPositionsInTwips) {
  PictureWindow f;
  auto& wb = f.Ctl<WebBrowser>("WebB");
  Show(wb, media("pictures/png/p1.png"));
  struct Report {
    float x, y;
    int state;
  };
  std::vector<Report> reports;
  wb.DragOver = [&](vb::Control& source, float X, float Y, int State) {
    EXPECT_EQ(&source, &wb);
    reports.push_back({X, Y, State});
  };
  auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, wb.View()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(wb.View(), &e);
  };
  // Manual drag mode: nothing.
  mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {20, 10}, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, {20, 10}, Qt::NoButton);
  EXPECT_TRUE(reports.empty());

  // In automatic mode the press starts the drag and reports Enter at its own point.
  wb.DragMode(vb::vbAutomatic);
  const float tpp = float(vb::Screen::TwipsPerPixelX());
  mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
  mouse(QEvent::MouseMove, {20, 12}, Qt::LeftButton);
  // x 130 lies past the control's 120-pixel width, so this move reports Leave; the next one,
  // inside again, reports Enter.
  mouse(QEvent::MouseMove, {130, 12}, Qt::LeftButton);  // out of the control
  mouse(QEvent::MouseMove, {100, 40}, Qt::LeftButton);  // back in
  mouse(QEvent::MouseButtonRelease, {100, 40}, Qt::NoButton);
  // The release ends the drag, so this move adds no report: exactly four are expected.
  mouse(QEvent::MouseMove, {90, 40}, Qt::NoButton);
  ASSERT_EQ(reports.size(), 4u);
  const Report want[] = {{10, 10, vb::vbEnter}, {20, 12, vb::vbOver}, {130, 12, vb::vbLeave},
                         {100, 40, vb::vbEnter}};
  for (size_t i = 0; i < 4; ++i) {
    // Positions are reported in twips: pixels times TwipsPerPixelX, which the test applies to y as
    // well.
    EXPECT_FLOAT_EQ(reports[i].x, want[i].x * tpp);
    EXPECT_FLOAT_EQ(reports[i].y, want[i].y * tpp);
    EXPECT_EQ(reports[i].state, want[i].state);
  }
}

}  // namespace

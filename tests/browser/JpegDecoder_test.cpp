// labels: unit
// A JPEG decoded in parts side by side (the part in view first, the columns beside it and the
// rows above and below it apart) gives the picture libjpeg gives whole.
#include "browser/JpegDecoder.h"

#include "support/jpegfile.h"
#include "support/paths.h"

#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using browser::JpegDecoder;

// The largest difference of a channel between the two pictures.
int LargestDifference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
    }
  return most;
}

TEST(JpegDecoder, PartsMakeTheWholePictureAtEverySize) {
  testsupport::TempDir dir("jpeg-parts");
  QImage img(1999, 1501, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
  const QString path = QString::fromStdString(dir.file("p.jpg"));
  ASSERT_TRUE(img.save(path, "JPG", 85));
  const auto header = JpegDecoder::ReadHeader(path);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->size, QSize(1999, 1501));
  struct Case {
    int shift;
    QRect first;
  } cases[] = {{0, QRect(0, 0, 1280, 1000)}, {0, QRect(333, 411, 700, 500)}, {1, QRect(100, 50, 300, 200)},
               {3, QRect(0, 0, 100, 100)}, {0, QRect()}, {1, QRect(0, 0, 999, 750)}};
  for (const Case& c : cases) {
    JpegDecoder decoder(path, *header, c.shift, c.first);
    const QImage& parts = decoder.image();
    ASSERT_EQ(parts.size(), JpegDecoder::ScaledSize(header->size, c.shift));
    EXPECT_EQ(decoder.WaitFor(parts.rect()), QRegion(parts.rect())) << c.shift << " every part decoded";
    // At natural size Qt's reader; scaled, one decoder for the whole picture.
    JpegDecoder one(path, *header, c.shift, QRect());
    one.WaitFor(one.image().rect());
    const QImage reference = c.shift == 0 ? QImage(path) : one.image();
    // The same pixels, at the edges of the parts too.
    EXPECT_EQ(LargestDifference(parts, reference), 0) << "shift " << c.shift << ", first part " << c.first.x() << ","
                                                      << c.first.y();
  }
}

// Every orientation, in parts and scaled, gives the upright picture Qt's reader gives when it
// turns the picture by its EXIF block; CMYK ones too (Qt reads them through the same libjpeg),
// progressive or not.
TEST(JpegDecoder, PhotosStandUprightAsTheirOrientationSays) {
  testsupport::TempDir dir("jpeg-turned");
  // Not square, sides that are no multiple of a block, and different in every corner.
  QImage upright(1203, 1711, QImage::Format_RGB32);
  for (int y = 0; y < upright.height(); ++y)
    for (int x = 0; x < upright.width(); ++x)
      upright.setPixel(x, y, qRgb(x * 255 / upright.width(), y * 255 / upright.height(), ((x / 37 + y / 41) & 1) * 200));
  struct Case {
    int orientation;
    bool cmyk, progressive;
  } cases[] = {{1, false, false}, {2, false, false}, {3, false, false}, {4, false, false}, {5, false, false},
               {6, false, false}, {7, false, false}, {8, false, false}, {6, false, true},  {1, true, false},
               {6, true, true},   {3, true, false}};
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.orientation) + (c.cmyk ? "cmyk" : "") + (c.progressive ? "p" : "");
    const QString path = QString::fromStdString(dir.file(name + ".jpg"));
    ASSERT_TRUE(testsupport::jpeg::Write(path.toStdString(), upright, {90, c.progressive, c.cmyk, c.orientation}));
    QImageReader qt(path);
    qt.setAutoTransform(true);
    const QImage reference = qt.read().convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(reference.size(), upright.size()) << name << ": Qt reads it upright";
    const auto header = JpegDecoder::ReadHeader(path);
    ASSERT_TRUE(header) << name;
    EXPECT_EQ(header->size, upright.size()) << name;
    EXPECT_EQ(header->orientation, c.orientation) << name;
    // The part in view first (the upright picture's top left), at natural size and halved;
    // halved, against the stored picture decoded as it is and turned.
    JpegDecoder::Header asStored = *header;
    asStored.orientation = 1;
    asStored.size = c.orientation >= 5 ? header->size.transposed() : header->size;
    for (const int shift : {0, 1}) {
      JpegDecoder decoder(path, *header, shift, QRect(0, 0, 700, 500));
      const QImage& got = decoder.image();
      ASSERT_EQ(got.size(), JpegDecoder::ScaledSize(upright.size(), shift)) << name;
      EXPECT_EQ(decoder.WaitFor(got.rect()), QRegion(got.rect())) << name;
      JpegDecoder stored(path, asStored, shift, QRect());
      stored.WaitFor(stored.image().rect());
      const QImage expected = shift == 0 ? reference : testsupport::jpeg::Upright(stored.image(), c.orientation);
      EXPECT_EQ(LargestDifference(got, expected), 0) << name << " shift " << shift;
      // The corners where they belong: the top left dark, the top right red.
      EXPECT_LT(qRed(got.pixel(2, 2)) + qGreen(got.pixel(2, 2)), 40) << name;
      EXPECT_GT(qRed(got.pixel(got.width() - 3, 2)), 200) << name;
    }
  }
}

TEST(JpegDecoder, NoPictureOrADamagedOneIsKnown) {
  testsupport::TempDir dir("jpeg-bad");
  const std::string text = testsupport::writeFile(dir.file("t.jpg"), "not a picture");
  EXPECT_FALSE(JpegDecoder::ReadHeader(QString::fromStdString(text)));
  QImage img(640, 480, QImage::Format_RGB32);
  img.fill(Qt::darkGreen);
  const QString path = QString::fromStdString(dir.file("cut.jpg"));
  ASSERT_TRUE(img.save(path, "JPG"));
  // Cut in the middle of its data: the rows there are kept, the rest filled, as a browser shows it.
  std::string bytes = testsupport::readFile(path.toStdString());
  testsupport::writeFile(path.toStdString(), bytes.substr(0, bytes.size() / 2));
  const auto header = JpegDecoder::ReadHeader(path);
  ASSERT_TRUE(header);
  JpegDecoder decoder(path, *header, 0, QRect(0, 0, 320, 240));
  decoder.WaitFor(decoder.image().rect());
  const QRgb top = decoder.image().pixel(10, 10);
  EXPECT_LT(std::abs(qGreen(top) - qGreen(qRgb(0, 128, 0))), 12);
}

}  // namespace

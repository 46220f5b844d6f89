#include "browser/Picture.h"

#include "browser/JpegDecoder.h"
#include "browser/Wmf.h"
#include "platform/fs.h"
#include "platform/qtext.h"
#include "runtime/picture.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <unistd.h>

namespace browser {
namespace {

// The file of a name that win::QStr carries, opened by the system with its name as it is.
bool OpenByName(QFile& file, const QString& path) {
  const int fd = win::OpenFileForReading(win::StdStr(path));
  if (fd < 0) return false;
  if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  return false;
}

QIODevice* Opened(QFile& file, const QString& path) {
  OpenByName(file, path);
  return &file;
}

// Scales `area` of a picture shown at `shown` back into a source of size `source`.
QRectF SourceRect(const QRect& area, const QSize& shown, const QSize& source) {
  const double sx = double(source.width()) / shown.width();
  const double sy = double(source.height()) / shown.height();
  return {area.x() * sx, area.y() * sy, area.width() * sx, area.height() * sy};
}

// An image or pixmap shown at `shown`: only `area` of it is drawn.
template <class Pixels>
void DrawScaled(QPainter& painter, const Pixels& picture, const QSize& shown, const QRect& area) {
  if (picture.size() == shown) {
    if constexpr (std::is_same_v<Pixels, QImage>) painter.drawImage(area.topLeft(), picture, area);
    else painter.drawPixmap(area.topLeft(), picture, area);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF source = SourceRect(area, shown, picture.size());
    if constexpr (std::is_same_v<Pixels, QImage>) painter.drawImage(QRectF(area), picture, source);
    else painter.drawPixmap(QRectF(area), picture, source);
  }
}

// No picture beyond 16384 x 16384 is taken, whatever its header claims.
constexpr int64_t kMostPixels = int64_t(16384) * 16384;

// Pixels drawn at any shown size: near their own size straight from the one copy, only the
// part in view; at half their size or less from a copy halved as often as the shown size
// allows, made once for that size class (drawing would skip pixels).
class Halving {
 public:
  void draw(QPainter& painter, const QImage& pixels, const QSize& shown, const QRect& area) {
    int level = 0;
    while (level < 16 && (pixels.width() >> (level + 1)) >= shown.width() &&
           (pixels.height() >> (level + 1)) >= shown.height())
      ++level;
    if (level == 0) {
      halved_ = QImage();
      DrawScaled(painter, pixels, shown, area);
      return;
    }
    if (level != level_ || halved_.isNull())
      halved_ = pixels.scaled(pixels.width() >> level, pixels.height() >> level, Qt::IgnoreAspectRatio,
                              Qt::SmoothTransformation);
    level_ = level;
    DrawScaled(painter, halved_, shown, area);
  }
  void drop() { halved_ = QImage(); }

 private:
  QImage halved_;
  int level_ = 0;
};

// The memory a picture held in `format` takes: its pixels, what Qt's reader holds beside them
// (an eighth more at most), and the halved copy Halving makes, for which Qt's smooth scaling
// first converts pixels other than 32-bit RGB or premultiplied ones into a whole copy.
int64_t StillBytes(QSize size, QImage::Format format) {
  const int64_t pixels = int64_t(size.width()) * size.height();
  const int bits = QImage::toPixelFormat(format).bitsPerPixel();
  const int64_t held = (int64_t(size.width()) * bits + 31) / 32 * 4 * size.height();
  const bool scaledAsHeld = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                            format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGBX64 ||
                            format == QImage::Format_RGBA64 || format == QImage::Format_RGBA64_Premultiplied;
  const int64_t scaledPixel = bits > 32 ? 8 : 4;
  return held + held / 8 + (scaledAsHeld ? 0 : pixels * scaledPixel) + pixels * scaledPixel / 4 + (1 << 20);
}

// PNG, BMP, ICO: decoded whole when opened, so that a picture that cannot be decoded is known
// at once.
class Still : public Picture {
 public:
  Still(QSize natural, QImage pixels) : Picture(natural), pixels_(std::move(pixels)) {
    // Drawn (and halved) as it is held: no conversion at each paint.
    if (pixels_.format() == QImage::Format_ARGB32) pixels_.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (pixels_.format() == QImage::Format_RGBA64) pixels_.convertTo(QImage::Format_RGBA64_Premultiplied);
  }
  void paint(QPainter& painter, const QSize& shown, const QRect& area) override {
    halving_.draw(painter, pixels_, shown, area);
  }

 private:
  QImage pixels_;
  Halving halving_;
};

// JPEG: decoded in parts side by side from the start, at its natural size and first the part
// of it that a window of the screen's work area shows, at its top left (where a picture
// larger than the window is shown first). Shown much smaller, it is decoded again at the
// smallest of 1/2, 1/4, 1/8 of its size that still covers the shown size (libjpeg scales as
// it decodes, much faster and in less memory). A paint waits only for the parts it shows.
class Photo : public Picture {
 public:
  // `budget`: the memory its pixels and decoders may take.
  Photo(QString path, JpegDecoder::Header header, int64_t budget)
      : Picture(header.size), path_(std::move(path)), header_(header), budget_(budget) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize view = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    decoder_ = start(0, QRect(QPoint(0, 0), view));
  }

  void paint(QPainter& painter, const QSize& shown, const QRect& area) override {
    const int shift = wantedShift(shown);
    if (next_ && next_->shift() != shift) next_.reset();
    if (decoder_->shift() != shift) {
      const QSize size = JpegDecoder::ScaledSize(natural_, shift);
      const bool both = JpegDecoder::PixelBytes(header_, shift) + JpegDecoder::PixelBytes(header_, decoder_->shift()) +
                            header_.workBytes <= budget_;
      if (!decoder_->Complete() || !both) {
        decoder_.reset();  // the old pixels go before the new ones are made
        decoder_ = start(shift, Within(area, shown, size));
      } else if (!next_) {
        // A whole picture of the old size stands in until the new size is decoded whole.
        next_ = start(shift, Within(area, shown, size));
      }
    }
    if (next_ && next_->Complete()) {
      halving_.drop();
      decoder_ = std::move(next_);
    }
    const QImage& pixels = decoder_->image();
    if (pixels.isNull()) return;
    if (next_) {
      DrawScaled(painter, pixels, shown, area);
      return;
    }
    if ((pixels.width() >> 1) >= shown.width() && (pixels.height() >> 1) >= shown.height()) {
      decoder_->WaitFor(pixels.rect());  // the halved copy is made from all of it
      halving_.draw(painter, pixels, shown, area);
      return;
    }
    // Scaled, one pixel more on each side for the smoothing; at its own size only the pixels
    // shown (the part in view is decoded first, its neighbours later).
    const QRect wanted = Within(area, shown, pixels.size());
    const QRegion decoded = decoder_->WaitFor(shown == pixels.size() ? wanted : wanted.adjusted(-1, -1, 1, 1));
    QRegion shownParts;
    for (const QRect& r : decoded) shownParts += Within(r, pixels.size(), shown);
    painter.save();
    painter.setClipRegion(shownParts & area, Qt::IntersectClip);
    DrawScaled(painter, pixels, shown, area);
    painter.restore();
  }

 private:
  // The pixels of a picture of size `to` that a rectangle of a picture of size `from` covers.
  static QRect Within(const QRect& r, const QSize& from, const QSize& to) {
    const double sx = double(to.width()) / from.width(), sy = double(to.height()) / from.height();
    const int left = int(std::floor(r.left() * sx)), top = int(std::floor(r.top() * sy));
    const int right = int(std::ceil((r.right() + 1) * sx)), bottom = int(std::ceil((r.bottom() + 1) * sy));
    return QRect(left, top, right - left, bottom - top) & QRect(QPoint(0, 0), to);
  }
  int wantedShift(const QSize& shown) const {
    int shift = 0;
    while (shift < 3 && JpegDecoder::ScaledSize(natural_, shift + 1).width() >= shown.width() &&
           JpegDecoder::ScaledSize(natural_, shift + 1).height() >= shown.height())
      ++shift;
    return shift;
  }

  std::unique_ptr<JpegDecoder> start(int shift, const QRect& first) {
    return std::make_unique<JpegDecoder>(path_, header_, shift, first, [this] {
      QMetaObject::invokeMethod(&context_, [this] {
        if (changed) changed();
      }, Qt::QueuedConnection);
    });
  }

  QString path_;
  JpegDecoder::Header header_;
  int64_t budget_;
  QObject context_;  // ends the pending repaints with the picture, once the decoders are gone
  std::unique_ptr<JpegDecoder> decoder_, next_;
  Halving halving_;
};

// GIF, animated or not: frames are decoded one at a time as they are due.
class Movie : public Picture {
 public:
  Movie(const QString& path, QSize natural) : Picture(natural), movie_(Opened(file_, path), "gif") {
    movie_.setCacheMode(QMovie::CacheNone);
    QObject::connect(&movie_, &QMovie::frameChanged, [this](int) {
      if (changed) changed();
    });
    movie_.start();
  }
  void restart() override {
    movie_.stop();
    file_.seek(0);  // the movie reads its first frame again from where the file stands
    movie_.start();
  }
  void paint(QPainter& painter, const QSize& shown, const QRect& area) override {
    const QPixmap frame = movie_.currentPixmap();
    if (!frame.isNull()) DrawScaled(painter, frame, shown, area);
  }

 private:
  QFile file_;  // goes after the movie that reads it
  QMovie movie_;
};

// WMF: the records are played once into a recording, which is replayed at any size.
class Metafile : public Picture {
 public:
  Metafile(QSize natural, QPicture recording) : Picture(natural), recording_(std::move(recording)) {}
  void paint(QPainter& painter, const QSize& shown, const QRect& area) override {
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(double(shown.width()) / natural_.width(),
                  double(shown.height()) / natural_.height());
    painter.drawPicture(0, 0, recording_);
    painter.restore();
  }

 private:
  QPicture recording_;
};

}  // namespace

std::unique_ptr<Picture> Picture::Open(const QString& path) {
  QFile file;
  if (!OpenByName(file, path) || file.size() <= 0) return nullptr;
  // The readers may take what the machine can give, and no more.
  const int64_t budget = vb::PixelBudget();
  if (Wmf::IsWmf(file.peek(32))) {
    // Its bytes, and its recording, which may take three times its size while it grows.
    if (file.size() >= budget) return nullptr;
    QPicture recording;
    QSize natural;
    if (!Wmf::Play(file.readAll(), recording, natural, (budget - file.size()) / 3)) return nullptr;
    return std::make_unique<Metafile>(natural, std::move(recording));
  }

  QImageReader::setAllocationLimit(int(std::clamp<int64_t>(budget >> 20, 1, std::numeric_limits<int>::max())));
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(false);
  if (!reader.canRead()) return nullptr;
  const QByteArray format = reader.format().toLower();
  if (format != "gif" && format != "bmp" && format != "jpeg" && format != "png" &&
      format != "ico")
    return nullptr;
  QSize natural = reader.size();
  // A BMP stored top down tells a negative height.
  if (format == "bmp") natural.setHeight(std::abs(natural.height()));
  if (!natural.isValid() && format != "ico") return nullptr;
  if (natural.isValid() && int64_t(natural.width()) * natural.height() > kMostPixels) return nullptr;
  if (format == "gif") {
    // The frame being built, the one shown and the movie's own copies: about 9 bytes a pixel.
    if (natural.isEmpty() || int64_t(natural.width()) * natural.height() * 9 > budget) return nullptr;
    return std::make_unique<Movie>(path, natural);
  }
  if (format == "jpeg") {
    // Upright as its EXIF block says; JPEGs libjpeg cannot decode are not shown.
    const auto header = JpegDecoder::ReadHeader(path);
    if (!header || JpegDecoder::PixelBytes(*header, 0) + header->workBytes > budget) return nullptr;
    return std::make_unique<Photo>(path, *header, budget);
  }
  const QImage::Format held = reader.imageFormat() == QImage::Format_Invalid ? QImage::Format_ARGB32 : reader.imageFormat();
  if (natural.isValid() && StillBytes(natural, held) > budget) return nullptr;
  QImage pixels = reader.read();
  if (pixels.isNull()) return nullptr;
  return std::make_unique<Still>(pixels.size(), std::move(pixels));
}

}  // namespace browser

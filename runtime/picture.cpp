/*
 * Loads pictures from program resources or files, picks the decoder from the file's first bytes
 * and reports sizes in HiMetric through the screen's twips per pixel. BMP, JPEG and GIF pictures
 * keep the file's bytes and header size, and Data::Pixels decodes them on first use under an
 * allocation limit derived from PixelBudget. Other kinds are decoded at once, and a cursor's hot
 * spot is taken from its file header. PixelBudget takes the smallest of free memory, the control
 * group's headroom and the address space left, then keeps three quarters. Saving to BMP and
 * mapping pictures or MousePointer values to Qt cursors finish the set.
 */
#include "runtime/picture.h"

#include <QBitmap>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPixmap>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/fs.h"
#include "runtime/error.h"
#include "runtime/qt.h"
#include "runtime/screen.h"

namespace vb {
namespace {

// Sizes in HiMetric as the runtime reports them: pixels at the screen's twips per pixel.
int32_t himetric(int pixels, int twipsPerPixel) {
  // Example: 100 pixels at 15 twips per pixel is 1500 twips, times 2540/1440 is 2645.83, and
  // adding 0.5 before truncating gives 2646.
  return static_cast<int32_t>(pixels * twipsPerPixel * 2540.0 / 1440.0 + 0.5);
}

enum class Kind { Unknown, Bmp, Jpeg, Gif, Ico, Cur, Png };

// ICO and CUR share a header and differ only in the type word at bytes 2–3. PNG is recognised
// here, but LoadPicture rejects it like Unknown.
Kind kindOf(const QByteArray& b) {
  auto starts = [&](const char* sig, int n) { return b.size() >= n && std::memcmp(b.data(), sig, n) == 0; };
  if (starts("BM", 2)) return Kind::Bmp;
  if (starts("\xFF\xD8\xFF", 3)) return Kind::Jpeg;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return Kind::Gif;
  if (starts("\x89PNG", 4)) return Kind::Png;
  if (starts("\0\0\1\0", 4)) return Kind::Ico;
  if (starts("\0\0\2\0", 4)) return Kind::Cur;
  return Kind::Unknown;
}

// Little-endian 16-bit read at `at` and `at + 1`; the caller must ensure both bytes exist.
uint16_t le16(const QByteArray& b, int at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

}  // namespace

int StdPicture::Type() const { return d_ ? d_->type : vbPicTypeNone; }
int StdPicture::PixelWidth() const { return d_ ? d_->size.width() : 0; }
int StdPicture::PixelHeight() const { return d_ ? d_->size.height() : 0; }
int32_t StdPicture::Width() const { return himetric(PixelWidth(), Screen::TwipsPerPixelX()); }
int32_t StdPicture::Height() const { return himetric(PixelHeight(), Screen::TwipsPerPixelY()); }

namespace {
QImage Normalized(const QImage& image) {
  return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                 : image.convertToFormat(QImage::Format_RGB32);
}
}  // namespace

// Decodes only while `file` still holds bytes, then clears it. Later calls return the cached
// image, and a failed decode stays a null image without being retried.
const QImage& StdPicture::Data::Pixels() const {
  if (!file.isEmpty()) {
    QBuffer buf(&file);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    // The readers may take what the machine can give, and no more.
    QImageReader::setAllocationLimit(int(std::clamp<int64_t>(PixelBudget() >> 20, 1, INT_MAX)));
    image = Normalized(reader.read());
    file.clear();
  }
  return image;
}

StdPicture PictureFromImage(const QImage& image, int type) {
  if (image.isNull()) return {};
  auto d = std::make_shared<StdPicture::Data>();
  d->image = Normalized(image);
  d->size = d->image.size();
  d->type = type;
  return StdPicture(std::move(d));
}

QImage ImageOf(const StdPicture& picture) {
  return picture ? picture.data()->Pixels() : QImage();
}

// Compares buffer addresses, so it is true only for a decoded picture still sharing the image's
// data. A picture whose bytes are not yet decoded always gives false.
bool SamePixels(const StdPicture& picture, const QImage& image) {
  return picture && picture.data()->file.isEmpty() && !image.isNull() &&
         picture.data()->image.constBits() == image.constBits();
}

StdPicture LoadPicture(const std::string& fileName) {
  if (fileName.empty()) return {};
  QByteArray bytes;
  if (fileName[0] == ':') {  // the program's own resources
    QFile f(QString::fromStdString(fileName));
    if (!f.open(QIODevice::ReadOnly)) throw Error(vbErrFileNotFound, "File not found: " + fileName);
    bytes = f.readAll();
  } else {
    // A file's name is bytes and reaches the system as they are.
    if (!win::IsFile(fileName)) throw Error(vbErrFileNotFound, "File not found: " + fileName);
    const std::optional<std::string> read = win::ReadWholeFile(fileName);
    if (!read) throw Error(75, "Path/File access error: " + fileName);
    bytes = QByteArray::fromStdString(*read);
  }
  const Kind kind = kindOf(bytes);
  const char* format = nullptr;
  switch (kind) {
    case Kind::Bmp: format = "bmp"; break;
    case Kind::Jpeg: format = "jpeg"; break;
    case Kind::Gif: format = "gif"; break;
    case Kind::Ico: format = "ico"; break;
    case Kind::Cur: format = "cur"; break;
    default: throw Error(vbErrInvalidPicture, "Invalid picture");
  }
  QBuffer buf;
  buf.setData(bytes);
  QImageReader reader(&buf, format);
  // Only these three kinds defer decoding; ICO and CUR always go through the full read below.
  if (kind == Kind::Bmp || kind == Kind::Jpeg || kind == Kind::Gif) {
    // The size from the header; the pixels are made when the picture is first drawn, and
    // only when what they take is left.
    QSize size = reader.size();
    // A BMP stored top down tells a negative height.
    if (kind == Kind::Bmp) size.setHeight(std::abs(size.height()));
    // A header without a usable size falls through to an immediate full decode.
    if (size.isValid() && !size.isEmpty()) {
      // Four bytes per pixel after Normalized. Example: 10000 × 10000 needs 400,000,000 bytes, and
      // raises Error 7 when the budget is smaller.
      if (int64_t(size.width()) * size.height() * 4 > PixelBudget()) throw Error(7, "Out of memory");
      auto d = std::make_shared<StdPicture::Data>();
      d->size = size;
      d->file = bytes;
      d->format = format;
      return StdPicture(std::move(d));
    }
  }
  QImage img = reader.read();
  if (img.isNull()) throw Error(vbErrInvalidPicture, "Invalid picture");
  const bool icon = kind == Kind::Ico || kind == Kind::Cur;
  StdPicture pic = PictureFromImage(img, icon ? vbPicTypeIcon : vbPicTypeBitmap);
  // The 22-byte minimum covers the 6-byte header and one 16-byte directory entry, whose hot spot
  // words sit at bytes 10 and 12. Data is shared as const, so it is copied before the hot spot is
  // set.
  if (kind == Kind::Cur && bytes.size() >= 22) {
    // The first directory entry holds the hot spot where an icon keeps planes and bit count.
    auto d = std::make_shared<StdPicture::Data>(*pic.data());
    d->hotSpot = QPoint(le16(bytes, 10), le16(bytes, 12));
    pic = StdPicture(std::move(d));
  }
  return pic;
}

int64_t PixelBudget() {
  auto number = [](const QString& path) -> int64_t {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const qint64 v = f.readAll().trimmed().toLongLong(&ok);
    return ok ? v : -1;  // "max" reads as no limit
  };
  int64_t available = -1;
  QFile meminfo("/proc/meminfo");
  if (meminfo.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : meminfo.readAll().split('\n'))
      if (line.startsWith("MemAvailable:")) available = line.mid(13).trimmed().split(' ').front().toLongLong() * 1024;
  }
  // The control group's limit less its use: version 2 ("0::/path"), or version 1's memory
  // controller ("N:memory:/path").
  QFile cgroup("/proc/self/cgroup");
  if (cgroup.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : cgroup.readAll().split('\n')) {
      const QList<QByteArray> fields = line.split(':');
      if (fields.size() != 3) continue;
      const QString path = QString::fromUtf8(fields[2]);
      int64_t most = -1, used = -1;
      // A version 2 line has hierarchy 0 and an empty controller list.
      if (fields[0] == "0" && fields[1].isEmpty()) {
        most = number("/sys/fs/cgroup" + path + "/memory.max");
        used = number("/sys/fs/cgroup" + path + "/memory.current");
      } else if (fields[1] == "memory") {
        most = number("/sys/fs/cgroup/memory" + path + "/memory.limit_in_bytes");
        used = number("/sys/fs/cgroup/memory" + path + "/memory.usage_in_bytes");
      }
      // Keeps the smallest headroom seen, never below zero; lines with no readable limit are
      // skipped.
      if (most > 0 && used >= 0 && (available < 0 || most - used < available)) available = std::max<int64_t>(0, most - used);
    }
  }
  // The address space the process may still take, when it is limited.
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    QFile statm("/proc/self/statm");
    if (statm.open(QIODevice::ReadOnly)) {
      // The first field of statm is the process's total size in pages.
      const int64_t taken = statm.readAll().split(' ').front().toLongLong() * sysconf(_SC_PAGESIZE);
      const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(limit.rlim_cur) - taken);
      if (available < 0 || left < available) available = left;
    }
  }
  // With nothing readable, the budget assumes 1 GiB.
  if (available < 0) available = int64_t(1) << 30;
  // Dividing first keeps the product within range. Example: the 1 GiB fallback gives 768 MiB.
  return available / 4 * 3;
}

void SavePicture(const StdPicture& picture, const std::string& fileName) {
  if (!picture) throw Error(vbErrObjectNotSet, "Object variable not set");
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  // Conversion to RGB32 drops any alpha before encoding. A failed encode or a failed write both
  // raise Error 75.
  if (!picture.data()->Pixels().convertToFormat(QImage::Format_RGB32).save(&out, "BMP") ||
      !win::WriteWholeFile(fileName, out.data().toStdString()))
    throw Error(75, "Path/File access error: " + fileName);
}

QCursor CursorOf(const StdPicture& picture) {
  if (!picture) return QCursor();
  // Pictures other than cursors have a hot spot of (0,0), the top left corner.
  return QCursor(QPixmap::fromImage(picture.data()->Pixels()), picture.data()->hotSpot.x(),
                 picture.data()->hotSpot.y());
}

// Values not listed, including 0, 1 and 4, give the arrow; 5 and 15 both give the four-way size
// pointer.
QCursor PointerShape(int mousePointer, const StdPicture& icon) {
  switch (mousePointer) {
    case vbCustom: return icon ? CursorOf(icon) : QCursor(Qt::ArrowCursor);
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5: case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}

}  // namespace vb

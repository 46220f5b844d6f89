#include "browser/Exif.h"

#include <algorithm>
#include <string>

namespace browser::Exif {
namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint32_t kShort = 3;

// The TIFF structure inside the block, in its byte order; reads past its end give 0.
class Tiff {
 public:
  explicit Tiff(std::string_view bytes) : b_(bytes) {}
  bool bigEndian = false;
  size_t size() const { return b_.size(); }
  uint32_t u16(size_t at) const {
    const uint32_t a = byte(at), b = byte(at + 1);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  }
  uint32_t u32(size_t at) const {
    return bigEndian ? (u16(at) << 16 | u16(at + 2)) : (u16(at + 2) << 16 | u16(at));
  }

 private:
  uint32_t byte(size_t at) const { return at < b_.size() ? uint8_t(b_[at]) : 0; }
  std::string_view b_;
};

}  // namespace

int Orientation(std::string_view app1) {
  constexpr std::string_view kHeader("Exif\0\0", 6);
  if (app1.substr(0, kHeader.size()) != kHeader) return 1;
  Tiff tiff(app1.substr(kHeader.size()));
  if (tiff.size() < 8) return 1;
  const uint32_t order = tiff.u16(0);
  if (order == 0x4D4D) tiff.bigEndian = true;
  else if (order != 0x4949) return 1;
  if (tiff.u16(2) != 42) return 1;
  // The first directory (the main picture's; the second is the thumbnail's).
  const uint64_t ifd = tiff.u32(4);
  if (ifd < 8 || ifd + 2 > tiff.size()) return 1;
  const uint64_t entries = tiff.u16(size_t(ifd));
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t at = ifd + 2 + i * 12;
    if (at + 12 > tiff.size()) return 1;
    // Only as a single SHORT, as browsers read it.
    if (tiff.u16(size_t(at)) != kOrientationTag || tiff.u16(size_t(at + 2)) != kShort || tiff.u32(size_t(at + 4)) != 1)
      continue;
    const uint32_t value = tiff.u16(size_t(at + 8));
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

int Orientation(std::FILE* file) {
  // Markers are walked by their lengths only as far as the picture data begins, and a file
  // of nothing but markers is given up on after a few hundred.
  auto get = [file] { return std::fgetc(file); };
  if (get() != 0xFF || get() != 0xD8) return 1;
  for (int markers = 0; markers < 500; ++markers) {
    int c = get();
    if (c != 0xFF) return 1;
    while (c == 0xFF) c = get();  // fill bytes
    if (c == EOF || c == 0xD9 || c == 0xDA) return 1;  // end, or the start of a scan
    if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;  // markers without a length
    const int hi = get(), lo = get();
    if (hi == EOF || lo == EOF) return 1;
    const long length = hi << 8 | lo;
    if (length < 2) return 1;
    if (c == 0xE1) {
      std::string content(size_t(length - 2), '\0');
      if (std::fread(content.data(), 1, content.size(), file) != content.size()) return 1;
      if (content.compare(0, 6, std::string_view("Exif\0\0", 6)) == 0) return Orientation(std::string_view(content));
      continue;  // another APP1 (XMP): the EXIF block may follow
    }
    if (std::fseek(file, length - 2, SEEK_CUR) != 0) return 1;
  }
  return 1;
}

QPoint ToUpright(QPoint p, QSize stored, int orientation) {
  const int x = p.x(), y = p.y(), w = stored.width() - 1, h = stored.height() - 1;
  switch (orientation) {
    case 2: return {w - x, y};
    case 3: return {w - x, h - y};
    case 4: return {x, h - y};
    case 5: return {y, x};
    case 6: return {h - y, x};
    case 7: return {h - y, w - x};
    case 8: return {y, w - x};
    default: return p;
  }
}

QRect ToUpright(const QRect& r, QSize stored, int orientation) {
  if (r.isEmpty()) return {};
  const QPoint a = ToUpright(r.topLeft(), stored, orientation), b = ToUpright(r.bottomRight(), stored, orientation);
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())), QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QRect ToStored(const QRect& r, QSize upright, int orientation) {
  // Each orientation undoes itself but the two quarter turns, which undo each other.
  const int back = orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
  return ToUpright(r, upright, back);
}

}  // namespace browser::Exif

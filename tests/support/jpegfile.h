// A JPEG writer for tests, on libjpeg: pictures as cameras and print shops write them, with an
// EXIF orientation, in CMYK as Adobe's programs store it (inverted), with progressive scans.
#pragma once
#include <QImage>
#include <string>

namespace testsupport::jpeg {

struct Options {
  int quality = 90;
  bool progressive = false;
  bool cmyk = false;
  int orientation = 0;    // 0: no EXIF block
  std::string exif = {};  // with orientation 0: this APP1 content instead (a damaged block)
};

// Writes the picture `upright` so that a viewer that honours the orientation shows it as
// given: the pixels are stored turned the other way.
bool Write(const std::string& path, const QImage& upright, const Options& options = {});

// The upright picture of one stored with that orientation (1 to 8).
QImage Upright(const QImage& stored, int orientation);

// An APP1 segment's content: "Exif\0\0" and a TIFF structure whose first directory holds
// the orientation (as a SHORT), in either byte order.
std::string ExifBlock(int orientation, bool bigEndian = true);

}  // namespace testsupport::jpeg

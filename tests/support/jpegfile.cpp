/*
 * Writes test JPEGs with libjpeg. Write first stores the upright picture turned back through
 * Upright, so that a viewer which applies the orientation shows it upright again. It then sets up
 * the compressor and starts it. Any APP1 segment, built by ExifBlock or taken from the options,
 * goes after the start and before the first row, which is where libjpeg accepts markers. The rows
 * follow, either as they are or converted to inverted CMYK.
 */
#include "support/jpegfile.h"

#include <QTransform>
#include <algorithm>
#include <cstdio>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace testsupport::jpeg {
QImage Upright(const QImage& stored, int orientation) {
  const auto turned = [&](int degrees) { return stored.transformed(QTransform().rotate(degrees)); };
  switch (orientation) {
    case 2: return stored.mirrored(true, false);
    case 3: return stored.mirrored(true, true);
    case 4: return stored.mirrored(false, true);
    case 5: return turned(90).mirrored(true, false);  // x and y trade places
    case 6: return turned(90);                        // a quarter turn clockwise
    case 7: return turned(90).mirrored(false, true);
    case 8: return turned(270);
    default: return stored;
  }
}

// Byte by byte, big-endian orientation 6 gives "MM", 00 2A, 00 00 00 08, 00 01, 01 12, 00 03, 00
// 00 00 01, 00 06, 00 00, 00 00 00 00. The SHORT fills the first half of the entry's four-byte
// value field, and u16(0) pads the rest.
std::string ExifBlock(int orientation, bool bigEndian) {
  std::string b("Exif\0\0", 6);
  auto u16 = [&](unsigned v) {
    const char hi = char(v >> 8 & 0xFF), lo = char(v & 0xFF);
    b += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  };
  auto u32 = [&](unsigned v) {
    // The value is split into two 16-bit halves, high half first when big-endian, and each half is
    // then ordered by u16.
    if (bigEndian) u16(v >> 16), u16(v & 0xFFFF);
    else u16(v & 0xFFFF), u16(v >> 16);
  };
  b += bigEndian ? "MM" : "II";
  u16(42);
  u32(8);       // the first directory right after the header
  u16(1);       // one entry
  u16(0x0112);  // orientation
  u16(3);       // SHORT
  u32(1);
  u16(unsigned(orientation));
  u16(0);
  u32(0);  // no next directory
  return b;
}

bool Write(const std::string& path, const QImage& upright, const Options& options) {
  // Each orientation undoes itself but the two quarter turns, which undo each other.
  const int o = options.orientation, back = o == 6 ? 8 : o == 8 ? 6 : o;
  const QImage pixels = Upright(upright, back).convertToFormat(QImage::Format_RGB888);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(pixels.width());
  info.image_height = JDIMENSION(pixels.height());
  info.input_components = options.cmyk ? 4 : 3;
  info.in_color_space = options.cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, options.quality, TRUE);
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  // With orientation 0 and no exif content, no APP1 is written; a nonzero orientation takes
  // precedence over the exif content.
  if (options.orientation || !options.exif.empty()) {
    const std::string exif = options.orientation ? ExifBlock(options.orientation) : options.exif;
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()), unsigned(exif.size()));
  }
  // The four-bytes-per-pixel buffer is used only for CMYK; RGB rows go straight from the RGB888
  // scanline, which matches JCS_RGB's three bytes per pixel.
  std::vector<JSAMPLE> row(size_t(pixels.width()) * 4);
  while (info.next_scanline < info.image_height) {
    const uchar* in = pixels.constScanLine(int(info.next_scanline));
    JSAMPROW rows[1] = {const_cast<JSAMPLE*>(in)};
    if (options.cmyk) {
      // Inverted, as Adobe's programs store it: the black ink takes what the three share.
      for (int x = 0; x < pixels.width(); ++x) {
        // k is at least 1 so that a black pixel does not divide by zero: 0,0,0 gives 0,0,0,1. As
        // an example, 200,100,50 gives k 200 and 255,127,63,200; scaling by k/255 gives back about
        // 200,100,50.
        const int r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2], k = std::max({r, g, b, 1});
        JSAMPLE* out = &row[size_t(x) * 4];
        out[0] = JSAMPLE(r * 255 / k), out[1] = JSAMPLE(g * 255 / k), out[2] = JSAMPLE(b * 255 / k), out[3] = JSAMPLE(k);
      }
      rows[0] = row.data();
    }
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Success depends on the final close, which also flushes what the compressor wrote.
  return std::fclose(file) == 0;
}

}  // namespace testsupport::jpeg

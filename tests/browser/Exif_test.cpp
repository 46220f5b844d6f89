// labels: unit
// The EXIF orientation: read from sound blocks in both byte orders, and 1 (as stored) from
// every damaged, cut or absurd block, without reading outside it; found among a JPEG's
// markers before its picture data.
#include "browser/Exif.h"

#include "support/jpegfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using browser::Exif::Orientation;
using testsupport::jpeg::ExifBlock;

// Big-endian block of ExifBlock: "Exif\0\0" at 0, byte order at 6, 42 at 8, the directory's
// offset at 10 (from 6), its entry count at 14, the entry at 16: tag 16, type 18, count 20,
// value 24; the next directory's offset at 28.
TEST(Exif, DamagedOrAbsurdBlocksReadAsStored) {
  for (int o = 1; o <= 8; ++o) {
    EXPECT_EQ(Orientation(ExifBlock(o, true)), o) << o;
    EXPECT_EQ(Orientation(ExifBlock(o, false)), o) << o;
  }
  struct Case {
    const char* what;
    size_t at;
    std::string bytes;  // written over the block at `at`; "" with cut: the block ends at `at`
    bool cut;
    int expected;
  } cases[] = {
      {"nothing", 0, "", true, 1},
      {"the header alone", 6, "", true, 1},
      {"header without its two zeros", 4, "  ", false, 1},
      {"unknown byte order", 6, "XM", false, 1},
      {"not 42", 8, std::string("\0\x2B", 2), false, 1},
      {"directory far past the end", 10, "\xFF\xFF\xFF\xF0", false, 1},
      {"directory inside the header", 10, std::string("\0\0\0\4", 4), false, 1},
      {"directory at the last byte", 10, std::string("\0\0\0\x19", 4), false, 1},
      {"more entries than it holds, orientation first", 14, "\xFF\xFF", false, 6},
      {"more entries than it holds, no orientation", 14, "\xFF\xFF\x01\x10", false, 1},
      {"cut inside the entry", 22, "", true, 1},
      {"cut before its value", 24, "", true, 1},
      {"value 0", 24, std::string("\0\0", 2), false, 1},
      {"value 9", 24, std::string("\0\x09", 2), false, 1},
      {"value 65535", 24, "\xFF\xFF", false, 1},
      {"two values", 20, std::string("\0\0\0\2", 4), false, 1},
      {"a text, not a number", 18, std::string("\0\2", 2), false, 1},
      {"a LONG of 6", 18, std::string("\0\4\0\0\0\1\0\0\0\6", 10), false, 1},
      {"another tag only", 16, std::string("\x01\x10", 2), false, 1},
  };
  for (const Case& c : cases) {
    std::string block = ExifBlock(6);
    if (c.cut) block.resize(std::min(block.size(), c.at));
    else block.replace(c.at, c.bytes.size(), c.bytes);
    EXPECT_EQ(Orientation(block), c.expected) << c.what;
  }
  // The orientation after other entries; and one in the thumbnail's directory only.
  std::string two = ExifBlock(8);
  two.replace(14, 2, std::string("\0\2", 2));
  two.insert(16, std::string("\x01\x0F\0\2\0\0\0\4Cam\0", 12));
  EXPECT_EQ(Orientation(two), 8);
  std::string thumb = ExifBlock(6);
  thumb.replace(16, 2, std::string("\x01\x10", 2));
  thumb.replace(28, 4, std::string("\0\0\0\x1A", 4));
  thumb += std::string("\0\1\x01\x12\0\3\0\0\0\1\0\6\0\0\0\0\0\0\0\0", 18);
  EXPECT_EQ(Orientation(thumb), 1);
}

std::string Segment(int marker, const std::string& content) {
  const size_t n = content.size() + 2;
  return std::string{'\xFF', char(marker), char(n >> 8), char(n & 0xFF)} + content;
}

TEST(Exif, FoundAmongTheMarkersBeforeThePictureData) {
  const std::string soi("\xFF\xD8", 2), jfif = Segment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  const std::string xmp = Segment(0xE1, "http://ns.adobe.com/xap/1.0/"), exif = Segment(0xE1, ExifBlock(6));
  const std::string sos = Segment(0xDA, std::string(10, '\0'));
  struct Case {
    const char* what;
    std::string file;
    int expected;
  } cases[] = {
      {"after JFIF and XMP", soi + jfif + xmp + exif + sos, 6},
      {"after fill bytes", soi + "\xFF\xFF" + exif + sos, 6},
      {"after the picture data starts", soi + jfif + sos + exif, 1},
      {"cut short", soi + jfif + exif.substr(0, 20), 1},
      {"a length below 2", soi + "\xFF\xE1\0\1" + exif, 1},
      {"not a JPEG", "\x89PNG" + exif, 1},
      {"a marker without its 0xFF", soi + jfif.substr(1) + exif, 1},
  };
  for (const Case& c : cases) {
    std::string bytes = c.file;
    std::FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Orientation(f), c.expected) << c.what;
    std::fclose(f);
  }
}

}  // namespace

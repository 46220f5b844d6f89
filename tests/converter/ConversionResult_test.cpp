// labels: unit
// libs: fenwo_converter
#include "converter/ConversionResult.h"

#include <gtest/gtest.h>

namespace {

// The pictures of a series from the engine's first and last status lines, as the engine wrote
// them for the 4 s clip (100 frames at 25 fps).
TEST(SeriesCount, FromTheFramesOfTheStatusLinesAndTheStep) {
  struct Case {
    std::string first, last;
    int step, pictures;
  };
  const Case cases[] = {
      {"V:   0.0   1/  1 ??% ??% ??,?% 0 0 100.00x \x1b[J", "V:   4.0 100/100 67% 56%  0.0% 0 0 100.00x \x1b[J", 5, 20},
      {"V:   0.0   1/  1 ??%", "V:   4.0 100/100 67%", 3, 34},
      {"V:   0.0   1/  1 ??%", "V:   4.0 100/100 67%", 7, 15},
      {"V:   0.0   1/  1 ??%", "V:   0.8  21/ 21 36%", 5, 5},   // -ss 0 -frames 5
      {"V:   1.4  37/ 37 ??%", "V:   2.5  64/ 64 215%", 3, 10},  // -ss 1 -frames 10, from a key frame
      {"V:   0.2   1/  1 ??%", "V:   4.0  20/ 20 ??%", 2, 10},   // a GIF of 20 frames
      {"V:   0.0   0/  0 ??%", "V:   4.0   0/  0 263%", 5, 0},   // H.264 in MP4 counts no frames
      {"", "", 5, 0},
      {"V:   4.0 100/100", "V:   0.0   1/  1", 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(zantiro::SeriesCount(c.first, c.last, c.step), c.pictures) << c.last;
}

}  // namespace

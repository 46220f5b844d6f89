// labels: engine
// Whether a picture is whole, judged on what the real engine writes: the whole file is whole,
// every cut of it is not (also the cuts that end in a GIF trailer's 0x3B or a JPEG end marker's
// FF D9 by chance), nor the whole file with more after it, nor a GIF without an image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/cmdline.h"
#include "platform/replace.h"
#include "support/paths.h"

namespace {

using testsupport::TempDir;

// Runs the engine in folder with args (the source last); the path of what it wrote.
std::string engineWrites(const std::string& folder, const std::string& args, const std::string& written) {
  const std::string line = "cd " + win::QuoteArg(folder) + " && " + win::QuoteArg(testsupport::enginePath()) +
                           " -nosound " + args + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(line.c_str()), 0) << line;
  return folder + "/" + written;
}

// The cut lengths of a file of size bytes to judge: all of them up to 64 KiB; else every length
// in 4 KiB windows at the start, at the end, and around the first few lengths whose last bytes
// are 0x3B or FF D9 (a cut that ends like a whole file).
std::vector<std::pair<size_t, size_t>> cutWindows(const std::string& bytes) {
  constexpr size_t kAll = 64 * 1024, kWindow = 4096;
  if (bytes.size() <= kAll) return {{1, bytes.size() - 1}};
  std::vector<std::pair<size_t, size_t>> windows = {{1, kWindow}, {bytes.size() - kWindow, bytes.size() - 1}};
  int trailers = 0, markers = 0;
  for (size_t length = kAll; length + kWindow < bytes.size() && (trailers < 3 || markers < 2); ++length) {
    const bool trailer = trailers < 3 && bytes[length - 1] == ';';
    const bool marker = markers < 2 && bytes[length - 2] == '\xFF' && bytes[length - 1] == '\xD9';
    if (!trailer && !marker) continue;
    trailers += trailer;
    markers += marker;
    windows.push_back({length - kWindow / 2, length + kWindow / 2 - 1});
    length += kWindow;
  }
  return windows;
}

TEST(WholePicture, WhatTheEngineWritesAndEveryCutOfIt) {
  TempDir dir;
  const std::string clip = testsupport::media("clip.avi");
  struct Row {
    std::string what, file;
  };
  const Row rows[] = {
      {"GIF of 54 KB", engineWrites(dir.path(), "-vo gif89a:fps=5:output=small.gif -vf-add scale=80:60 " +
                                                    win::QuoteArg(clip) + " -fps 25", "small.gif")},
      {"GIF of 1 MB", engineWrites(dir.path(), "-vo gif89a:fps=25:output=large.gif " + win::QuoteArg(clip) +
                                                   " -fps 25", "large.gif")},
      {"JPG", engineWrites(dir.path(), "-frames 1 -vo jpeg:quality=75:outdir=jpg " + win::QuoteArg(clip),
                           "jpg/00000001.jpg")},
      {"PNG", engineWrites(dir.path(), "-frames 1 -vo png:z=9:outdir=png -vf-add scale=160:120 " + win::QuoteArg(clip),
                           "png/00000001.png")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string bytes = testsupport::readFile(row.file);
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(win::JudgePicture(row.file), win::PictureState::Whole);

    // Cut from the longest length down, so that one file is shortened a byte at a time.
    const std::string cut = testsupport::writeFile(dir.file("cut"), bytes);
    size_t judged = 0, endLikeWhole = 0;
    for (const auto& [shortest, longest] : cutWindows(bytes)) {
      for (size_t length = longest; length >= shortest; --length) {
        ASSERT_EQ(truncate(cut.c_str(), static_cast<off_t>(length)), 0);
        const bool whole = win::IsWholePicture(cut);
        EXPECT_FALSE(whole) << "cut at " << length << " of " << bytes.size();
        if (whole) break;
        ++judged;
        endLikeWhole += bytes[length - 1] == ';' || (length >= 2 && bytes[length - 2] == '\xFF' && bytes[length - 1] == '\xD9');
      }
      testsupport::writeFile(cut, bytes);
    }
    EXPECT_GE(endLikeWhole, 2u) << "cuts that end as a whole file does";
    std::printf("%s: %zu bytes, %zu cuts judged, %zu of them ending in 3B or FF D9\n", row.what.c_str(), bytes.size(),
                judged, endLikeWhole);

    for (const std::string& more : {std::string(1, '\0'), std::string(";"), std::string("\xFF\xD9"), bytes}) {
      testsupport::writeFile(cut, bytes + more);
      EXPECT_EQ(win::JudgePicture(cut), win::PictureState::Broken) << more.size() << " more bytes";
    }
  }
}

// A clip shorter than one frame of the GIF: the engine writes the header, colour table and
// extensions, then the trailer, but no image.
TEST(WholePicture, AGifWithoutAnImage) {
  TempDir dir;
  const std::string clip = dir.file("short.avi");
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=160x120:rate=30:duration=0.1 "
                         "-c:v mpeg4 " + win::QuoteArg(clip)).c_str()),
            0);
  const std::string gif =
      engineWrites(dir.path(), "-vo gif89a:fps=5:output=empty.gif " + win::QuoteArg(clip) + " -fps 30", "empty.gif");
  const std::string bytes = testsupport::readFile(gif);
  ASSERT_GT(bytes.size(), 800u);
  EXPECT_EQ(bytes.back(), ';');
  EXPECT_EQ(win::JudgePicture(gif), win::PictureState::Empty);
  EXPECT_FALSE(win::IsWholePicture(gif));
}

}  // namespace

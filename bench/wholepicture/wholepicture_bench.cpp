// Times win::JudgePicture on files of about 100 MB (or the megabytes given) made here: a GIF of
// many frames in 255-byte sub-blocks, a JPEG of one long scan (stuffed FF 00 bytes and restart
// markers in it), a PNG of 64 KiB IDAT chunks (each CRC checked). Each file is judged whole, and
// cut at its middle; the figures are the first judgement after writing and the median of five.
//
//   bench_wholepicture [megabytes]
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/fs.h"
#include "platform/replace.h"

namespace {

// Fixed seed, so every run writes the same files; all generators draw from this one engine, so the
// content of each depends on the order in which they are called.
std::mt19937 rng(12345);

std::string Noise(size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// Le16 gives the low byte first and Be32 the high byte first; for example, Be32(65536) gives 00 01
// 00 00.
std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// Frames are appended until the file reaches `size`, so it can overshoot by up to one frame, about
// 307 KB.
std::string Gif(size_t size) {
  std::string f = "GIF89a" + Le16(640) + Le16(480) + std::string("\xF7\0\0", 3) + Noise(768);
  f += std::string("!\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);
  const std::string frame = Noise(255 * 1200);
  while (f.size() < size) {
    f += std::string("!\xF9\x04\x04\x0A\0\0\0", 8);
    f += "," + Le16(0) + Le16(0) + Le16(640) + Le16(480) + std::string(1, '\0') + "\x08";
    // The 306000-byte frame is cut into 1200 sub-blocks, each a length byte of 255 followed by its
    // data.
    for (size_t at = 0; at < frame.size(); at += 255) f += static_cast<char>(255) + frame.substr(at, 255);
    // A last 5-byte sub-block, then the zero-length block that ends the frame's data.
    f += std::string("\x05", 1) + frame.substr(0, 5) + std::string(1, '\0');
  }
  return f + ";";
}

std::string Jpeg(size_t size) {
  std::string f = "\xFF\xD8";
  f += "\xFF\xDB" + std::string("\0\x43\0", 3) + Noise(64);
  f += std::string("\xFF\xC0\0\x11\x08\x10\0\x10\0\x03\x01\x22\0\x02\x11\x01\x03\x11\x01", 19);
  f += std::string("\xFF\xDA\0\x0C\x03\x01\0\x02\x11\x03\x11\0\x3F\0", 14);
  std::string data = Noise(size);
  std::string scan;
  // On average one byte in 256 is FF and gets an extra byte, plus 2 bytes per 64 KiB for restart
  // markers, so size/128 covers the expected growth.
  scan.reserve(size + size / 128);
  for (size_t i = 0; i < data.size(); ++i) {
    scan += data[i];
    if (data[i] == '\xFF') scan += '\0';
    // After every 65536 data bytes comes a restart marker, cycling through eight values: i = 65535
    // gives D0, i = 131071 gives D1, and i = 589823 wraps back to D0.
    if (i % 65536 == 65535) scan += std::string("\xFF") + static_cast<char>(0xD0 + (i / 65536) % 8);
  }
  return f + scan + "\xFF\xD9";
}

std::string Chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  // The length counts only the data, while zlib's CRC covers the type and the data together.
  return Be32(static_cast<uint32_t>(data.size())) + body +
         Be32(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

std::string Png(size_t size) {
  std::string f = "\x89PNG\r\n\x1A\n" + Chunk("IHDR", Be32(8000) + Be32(6000) + std::string("\x08\x02\0\0\0", 5));
  const std::string part = Noise(65536);
  while (f.size() < size) f += Chunk("IDAT", part);
  return f + Chunk("IEND", "");
}

// Returns wall-clock seconds and leaves the judgement in `state`.
double Seconds(const std::string& path, win::PictureState& state) {
  const auto t0 = std::chrono::steady_clock::now();
  state = win::JudgePicture(path);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

const char* Name(win::PictureState s) {
  return s == win::PictureState::Whole ? "whole" : s == win::PictureState::Empty ? "empty" : "not whole";
}

// Cuts the file on disk to `length`, so the whole judgement must run before the cut one. A failed
// truncate prints nothing. The state printed is the one from the last run.
void Judge(const char* what, const std::string& path, size_t length) {
  if (truncate(path.c_str(), static_cast<off_t>(length)) != 0) return;
  win::PictureState state{};
  const double first = Seconds(path, state);
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) runs.push_back(Seconds(path, state));
  // With five sorted runs, runs[2] is the median.
  std::sort(runs.begin(), runs.end());
  const double mb = static_cast<double>(length) / 1e6;
  std::printf("  %-22s %7.1f MB  %-9s  first %6.1f ms, median %6.1f ms (%5.0f MB/s)\n", what, mb, Name(state),
              first * 1e3, runs[2] * 1e3, mb / runs[2]);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t size = (argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100) * 1000 * 1000;
  const std::string path = win::GetTempPathA() + "fenwo-bench-wholepicture";
  struct Kind {
    const char* name;
    std::string (*make)(size_t);
  };
  // Every kind rewrites the same path; it is unlinked once, after the last one.
  for (const Kind& k : {Kind{"GIF", Gif}, Kind{"JPEG", Jpeg}, Kind{"PNG", Png}}) {
    const std::string bytes = k.make(size);
    win::WriteWholeFile(path, bytes);
    std::printf("%s\n", k.name);
    Judge("whole", path, bytes.size());
    Judge("cut at its middle", path, bytes.size() / 2);
  }
  unlink(path.c_str());
  return 0;
}

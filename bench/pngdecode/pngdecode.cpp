// The PNG reader against libpng in the same run. Without files it makes camera-size pictures
// with libpng (12 MP, 4000 x 3000, and 48 MP, 8000 x 6000: photo-like RGB, RGBA, a 256-colour
// palette, RGB Adam7-interlaced and 16-bit RGB) and decodes each with LoadPNG (to its bitmap)
// and with libpng (to its rows), every decode in a fresh process, the two taking turns. It
// prints the medians of the times, the most memory a decode added (against one copy of the
// pixels plus the compressed data), and whether LoadPNG's bitmap shows libpng's pixels.
//
//   bench_pngdecode [--dir DIR] [--runs N] [--sizes 12,48]
//       DIR keeps the pictures between runs (default: a temporary folder); N runs each (5).
//   bench_pngdecode [--dump DIR] FILE...
//       Per file: the size, the bits per pixel of the bitmap made, ErrorNumber, any run-time
//       error and the decode time; with --dump each is also drawn into a picture box whose
//       image is written into DIR as a PNG file.
#include <png.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "png/CBitmap.h"
#include "png/LoadPNG.h"
#include "runtime/forms.h"
#include "runtime/msgbox.h"
#include "runtime/qt.h"

namespace {

struct Kind {
  const char* name;
  int colorType, depth, interlace;
};
const Kind kinds[] = {
    {"rgb", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE},
    {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_INTERLACE_NONE},
    {"palette", PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE},
    {"interlaced", PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7},
    {"rgb16", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE},
};

// A photo-like sample: smooth shapes plus grain.
std::uint32_t grain = 12345;
int Sample(int x, int y, int c) {
  grain = grain * 1103515245u + 12345u;
  const double v = 128 + 70 * std::sin(x / (180.0 + 40 * c) + y / 260.0) + 40 * std::cos((x - y) / (330.0 - 50 * c)) +
                   static_cast<int>((grain >> 16) % 13) - 6;
  return std::clamp(static_cast<int>(v), 0, 255);
}

void Make(const Kind& k, int w, int h, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_init_io(p, f);
  png_set_IHDR(p, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), k.depth, k.colorType, k.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color pal[256];
    for (int i = 0; i < 256; ++i)
      pal[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i), static_cast<png_byte>((i * 7) & 255)};
    png_set_PLTE(p, info, pal, 256);
  }
  png_write_info(p, info);
  const int channels = k.colorType == PNG_COLOR_TYPE_RGB ? 3 : k.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(channels * k.depth / 8);
  std::vector<png_byte> image(rowBytes * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    png_byte* row = image.data() + static_cast<std::size_t>(y) * rowBytes;
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        int v = Sample(x * 4000 / w, y * 3000 / h, c);
        if (c == 3) v = (x * 100 / w + y * 75 / h) % 2 ? 255 : (x * 255 / w);
        if (k.depth == 16) {
          row[(x * channels + c) * 2] = static_cast<png_byte>(v);
          row[(x * channels + c) * 2 + 1] = static_cast<png_byte>(grain >> 8);
        } else {
          row[x * channels + c] = static_cast<png_byte>(v);
        }
      }
  }
  std::vector<png_bytep> rows(static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) rows[static_cast<std::size_t>(y)] = image.data() + static_cast<std::size_t>(y) * rowBytes;
  png_write_image(p, rows.data());
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  std::fclose(f);
}

long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// libpng's decoded rows; with `reduce`, 8 bits a sample (16-bit samples keep their high byte)
// and palette indices turned into RGB: the pixels LoadPNG's bitmap must show.
std::vector<png_byte> LibpngRows(const std::string& path, int& width, int& height, int& channels, bool reduce) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_init_io(p, f);
  png_read_info(p, info);
  if (reduce) {
    png_set_strip_16(p);
    png_set_palette_to_rgb(p);
  }
  png_set_interlace_handling(p);
  png_read_update_info(p, info);
  const std::size_t rowBytes = png_get_rowbytes(p, info);
  channels = png_get_channels(p, info);
  width = static_cast<int>(png_get_image_width(p, info));
  height = static_cast<int>(png_get_image_height(p, info));
  std::vector<png_byte> image(rowBytes * static_cast<std::size_t>(height));
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = image.data() + static_cast<std::size_t>(y) * rowBytes;
  png_read_image(p, rows.data());
  png_read_end(p, nullptr);
  png_destroy_read_struct(&p, &info, nullptr);
  std::fclose(f);
  return image;
}

// A window with one picture box: shown as it is drawn (for the dumps), or hidden as the
// converter's folder step has it, working in pixels and taking the size of its picture.
std::string Design(const char* box) {
  return std::string("Begin VB.Form frmBench\n  ScaleMode = 3\n  ClientWidth = 100\n  ClientHeight = 100\n"
                     "  Begin VB.PictureBox picBox\n") + box + "  End\nEnd\n";
}
const std::string kShownBox = Design("    Width = 10\n    Height = 10\n    BorderStyle = 0\n");
const std::string kHiddenBox =
    Design("    Visible = 0\n    BorderStyle = 0\n    ScaleMode = 3\n    AutoSize = -1\n    Width = 16\n    Height = 16\n");
struct BoxForm : vb::Form {
  explicit BoxForm(const std::string& design) {
    LoadDesignText(design);
    Show();
  }
  vb::PictureBox& box() { return Ctl<vb::PictureBox>("picBox"); }
};

// One decode in this process: "libpng" or "ours" prints "ms peakKb"; "check" prints 1 when
// LoadPNG's bitmap shows libpng's pixels, else 0; "folder" takes the picture's size as the
// converter's folder step does (the runtime's loader, else the PNG reader drawing into the
// hidden box; the box's size; the picture emptied) and prints "ms peakKb afterKb width height".
int Measure(const std::string& how, const std::string& path, int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (how == "folder") {
    BoxForm form(kHiddenBox);
    vb::PictureBox& box = form.box();
    ResetPeak();
    const long base = StatusKb("VmRSS:");
    const auto t0 = std::chrono::steady_clock::now();
    try {
      box.Picture(vb::LoadPicture(path));
    } catch (const vb::Error&) {
      box.Picture(vb::StdPicture());
    }
    if (box.Picture().IsNothing()) {
      LoadPNG png;
      png.PicBox(&box);
      try {
        png.OpenPNG(path);
      } catch (const vb::Error&) {
      }
    }
    const int w = static_cast<int>(box.ScaleWidth()), h = static_cast<int>(box.ScaleHeight());
    box.Picture(vb::StdPicture());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.1f %ld %ld %d %d\n", ms, StatusKb("VmHWM:") - base, StatusKb("VmRSS:") - base, w, h);
    return 0;
  }
  if (how == "check") {
    LoadPNG png;
    try {
      png.OpenPNG(path);
    } catch (const vb::Error&) {
    }
    int w = 0, h = 0, channels = 0;
    const std::vector<png_byte> ref = LibpngRows(path, w, h, channels, true);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    win::BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biBitCount = 32;
    int same = CBitmap::BitmapHandle && win::GetDIBits(0, CBitmap::BitmapHandle, 0, static_cast<unsigned>(h), px.data(), &info,
                                                      win::DIB_RGB_COLORS, px.size() * 4) == h;
    for (std::size_t i = 0; i < px.size() && same; ++i) {
      const png_byte* s = ref.data() + i * static_cast<std::size_t>(channels);
      std::uint32_t want = static_cast<std::uint32_t>(s[0] << 16 | s[1] << 8 | s[2]);
      if (channels == 4) want |= static_cast<std::uint32_t>(s[3]) << 24;
      if ((channels == 4 ? px[i] : px[i] & 0xffffff) != want) same = 0;
    }
    std::printf("%d\n", same);
    return 0;
  }
  ResetPeak();
  const long base = StatusKb("VmRSS:");
  const auto t0 = std::chrono::steady_clock::now();
  if (how == "libpng") {
    int w = 0, h = 0, channels = 0;
    LibpngRows(path, w, h, channels, false);
  } else {
    LoadPNG png;  // no picture box: decoding ends at the drawing step, the bitmap kept
    try {
      png.OpenPNG(path);
    } catch (const vb::Error&) {
    }
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%.1f %ld\n", ms, StatusKb("VmHWM:") - base);
  return 0;
}

std::FILE* Start(const std::string& self, const std::string& how, const std::string& path) {
  return popen(("'" + self + "' --measure " + how + " '" + path + "' 2>/dev/null").c_str(), "r");
}

struct Figures {
  std::vector<double> ms;
  long peakKb = 0;
  double Median() {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
  }
};

void Run(const std::string& self, const std::string& how, const std::string& path, Figures& f) {
  std::FILE* p = Start(self, how, path);
  double ms = 0;
  long peak = 0;
  if (std::fscanf(p, "%lf %ld", &ms, &peak) == 2) {
    f.ms.push_back(ms);
    f.peakKb = std::max(f.peakKb, peak);
  }
  pclose(p);
}

int Compare(const std::string& self, std::string dir, int runs, const std::vector<int>& sizes) {
  if (dir.empty()) {
    char tmpl[] = "/tmp/pngbench-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  std::printf("medians of %d runs each, LoadPNG and libpng taking turns; peak: the most memory a decode added;\n"
              "bound: one copy of the pixels plus the compressed data\n",
              runs);
  std::printf("%-11s %6s %8s %9s %10s %8s %6s %10s %10s %9s %6s %7s\n", "picture", "size", "file MB", "pixel MB",
              "libpng ms", "ours ms", "ratio", "libpng MB", "ours MB", "bound MB", "within", "pixels");
  for (int mp : sizes) {
    const int w = mp >= 48 ? 8000 : 4000, h = mp >= 48 ? 6000 : 3000;
    for (const Kind& k : kinds) {
      const std::string path = dir + "/" + k.name + "-" + std::to_string(mp) + "mp.png";
      if (!std::ifstream(path)) Make(k, w, h, path);
      std::ifstream in(path, std::ios::ate | std::ios::binary);
      const double fileMb = static_cast<double>(in.tellg()) / 1048576.0;
      Figures lib, ours;
      for (int r = 0; r < runs; ++r) {
        Run(self, "libpng", path, lib);
        Run(self, "ours", path, ours);
      }
      std::FILE* p = Start(self, "check", path);
      int same = 0;
      if (std::fscanf(p, "%d", &same) != 1) same = 0;
      pclose(p);
      // The bitmap LoadPNG makes: 24 bits for RGB, 32 for RGBA, 8 for the palette.
      const int bits = k.colorType == PNG_COLOR_TYPE_PALETTE ? 8 : k.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 32 : 24;
      const double pixelMb = static_cast<double>(w) * h * bits / 8 / 1048576.0;
      const double libMs = lib.Median(), oursMs = ours.Median();
      const double libMb = static_cast<double>(lib.peakKb) / 1024, oursMb = static_cast<double>(ours.peakKb) / 1024;
      std::printf("%-11s %3d MP %8.1f %9.1f %10.1f %8.1f %6.2f %10.1f %10.1f %9.1f %6s %7s\n", k.name, mp, fileMb, pixelMb,
                  libMs, oursMs, oursMs / libMs, libMb, oursMb, pixelMb + fileMb, oursMb <= pixelMb + fileMb ? "yes" : "NO",
                  same ? "same" : "DIFFER");
      std::fflush(stdout);
    }
  }

  // The converter's folder step on the same pictures, and on a JPEG of the RGB one.
  std::printf("\nfolder step (the first picture's size through a hidden picture box): peak, and what is left once\n"
              "the picture is emptied (MB)\n");
  std::printf("%-11s %6s %9s %8s %9s %9s %9s\n", "picture", "size", "pixel MB", "ms", "peak MB", "left MB", "size");
  for (int mp : sizes) {
    const int w = mp >= 48 ? 8000 : 4000, h = mp >= 48 ? 6000 : 3000;
    const std::string jpeg = dir + "/rgb-" + std::to_string(mp) + "mp.jpg";
    if (!std::ifstream(jpeg)) {
      QImageReader::setAllocationLimit(0);
      QImage(QString::fromStdString(dir + "/rgb-" + std::to_string(mp) + "mp.png")).save(QString::fromStdString(jpeg), "JPG");
    }
    for (const char* name : {"rgb", "rgba", "palette", "interlaced", "jpeg"}) {
      const std::string path = std::string(name) == "jpeg" ? jpeg : dir + "/" + name + "-" + std::to_string(mp) + "mp.png";
      std::FILE* p = Start(self, "folder", path);
      double ms = 0;
      long peak = 0, left = 0;
      int pw = 0, ph = 0;
      const bool read = std::fscanf(p, "%lf %ld %ld %d %d", &ms, &peak, &left, &pw, &ph) == 5;
      pclose(p);
      if (!read) continue;
      std::printf("%-11s %3d MP %9.1f %8.1f %9.1f %9.1f %4d x %d\n", name, mp, static_cast<double>(w) * h * 4 / 1048576.0, ms,
                  static_cast<double>(peak) / 1024, static_cast<double>(left) / 1024, pw, ph);
      std::fflush(stdout);
    }
  }
  return 0;
}

int PerFile(const std::vector<std::string>& files, const std::string& dump, int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (!dump.empty()) QDir().mkpath(QString::fromStdString(dump));
  std::vector<std::string> messages;
  vb::SetBoxHook([&](const vb::BoxCall& c) {
    messages.push_back(c.prompt);
    return vb::BoxAnswer{};
  });
  std::printf("%-40s %7s %7s %4s %5s %10s  %s\n", "file", "width", "height", "bpp", "error", "ms", "run-time error");
  for (const std::string& file : files) {
    LoadPNG png;
    std::string failure;
    messages.clear();
    const auto t0 = std::chrono::steady_clock::now();
    try {
      png.OpenPNG(file);  // no picture box: decoding ends at the drawing step, the bitmap kept
    } catch (const vb::Error& e) {
      if (e.Number != vb::vbErrObjectNotSet) failure = std::to_string(e.Number) + " " + e.what();
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    win::BITMAP bm;
    const int bits = CBitmap::BitmapHandle && win::GetObject(CBitmap::BitmapHandle, sizeof bm, &bm) ? bm.bmBitsPixel : 0;
    if (CBitmap::BitmapHandle) win::DeleteObject(CBitmap::BitmapHandle);
    CBitmap::BitmapHandle = 0;
    for (const auto& m : messages) failure += (failure.empty() ? "" : "; ") + m;
    std::printf("%-40s %7d %7d %4d %5d %10.2f  %s\n", QFileInfo(QString::fromStdString(file)).fileName().toStdString().c_str(),
                png.Width(), png.Height(), bits, png.ErrorNumber(), ms, failure.c_str());

    if (!dump.empty() && bits) {
      BoxForm form(kShownBox);
      LoadPNG drawer;
      drawer.PicBox(&form.box());
      try {
        drawer.OpenPNG(file);
      } catch (const vb::Error&) {
      }
      const QString out = QString::fromStdString(dump) + "/" + QFileInfo(QString::fromStdString(file)).completeBaseName() + ".png";
      vb::ImageOf(form.box().Image()).copy(0, 0, png.Width(), png.Height()).save(out, "PNG");
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "--measure") return Measure(argv[2], argv[3], argc, argv);
  std::string dir, dump;
  int runs = 5;
  std::vector<int> sizes = {12, 48};
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--dir" && i + 1 < argc) {
      dir = argv[++i];
    } else if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--sizes" && i + 1 < argc) {
      sizes.clear();
      for (const char* s = argv[++i]; *s;) {
        sizes.push_back(std::atoi(s));
        while (*s && *s != ',') ++s;
        if (*s) ++s;
      }
    } else if (a == "--dump" && i + 1 < argc) {
      dump = argv[++i];
    } else {
      files.push_back(a);
    }
  }
  if (!files.empty()) return PerFile(files, dump, argc, argv);
  return Compare("/proc/" + std::to_string(getpid()) + "/exe", dir, runs, sizes);
}

// labels: e2e engine
// Conversions with the real engine onto file systems that say no: a disk that fills during the
// run (also right after a byte that looks like a GIF's end), a FAT stick (write times in 2-second
// steps, or none at all on a rewrite; full), a folder that cannot be written, a folder out of
// inodes, a picture that cannot be overwritten, a folder that goes during the run; and a source
// the engine cannot read. The user's old files stay as they were, nothing of the run is left
// behind, and the message tells what happened.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <QTimer>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/replace.h"
#include "support/MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace mdlFenwoZantiro;

const std::string kFull =
    "Sorry , failed to encode\r\n\r\nThe disk of the target file is full\r\nthe target file could not be written "
    "completely";
const std::string kCut =
    "Sorry , failed to encode\r\n\r\nThe target file could not be written completely\r\nthe disk refused it, or the "
    "encoding was cut short";
const std::string kSource =
    "Sorry , failed to encode\r\n\r\nUnable to resolve the source video format\r\nor source pictures width/height "
    "of more than 960";
const std::string kUnwritable =
    "The folder to save file can't be written\r\nIt is read-only, or you have no permission to write it";

// A file system mounted at a folder of its own for one test; unmounted and the folder removed
// when it goes, whatever the test did.
class Mount {
 public:
  explicit Mount(std::string folder) : folder_(std::move(folder)) { fs::create_directories(folder_); }
  ~Mount() {
    if (mounted_ && umount2(folder_.c_str(), 0) != 0) umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove(folder_, ec);
    if (!image_.empty()) fs::remove(image_, ec);
  }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

  // Each gives "" once mounted, else why it could not be.
  std::string Tmpfs(const std::string& options) {
    return Done(mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0, "tmpfs");
  }
  std::string ReadOnly() {
    return mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0 ? ""
                                                                                          : "remount read-only failed";
  }
  // A FAT32 image made by mkfs.vfat, mounted by the kernel when it has vfat, else by fusefat.
  std::string Fat32(const std::string& image) {
    image_ = image;
    const std::string q = "'" + image + "'";
    if (std::system(("truncate -s 40M " + q + " && mkfs.vfat -F 32 " + q + " >/dev/null 2>&1").c_str()) != 0)
      return "mkfs.vfat failed (dosfstools installed?)";
    if (KernelHas("vfat"))
      return Done(std::system(("mount -o loop " + q + " '" + folder_ + "' 2>/dev/null").c_str()) == 0, "vfat");
    return Done(std::system(("fusefat -o rw+ " + q + " '" + folder_ + "' >/dev/null 2>&1").c_str()) == 0, "fusefat");
  }
  const std::string& path() const { return folder_; }

 private:
  static bool KernelHas(const std::string& type) {
    std::ifstream in("/proc/filesystems");
    for (std::string line; std::getline(in, line);)
      if (line.size() >= type.size() && line.compare(line.size() - type.size(), type.size(), type) == 0 &&
          (line.size() == type.size() || line[line.size() - type.size() - 1] == '\t'))
        return true;
    return false;
  }
  std::string Done(bool ok, const std::string& what) {
    mounted_ = ok;
    return ok ? "" : "cannot mount " + what + " here";
  }
  std::string folder_, image_;
  bool mounted_ = false;
};

// A file mounted read-only over itself: not even root may write it, as no one may write a
// read-only file on Windows.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(std::string path) : path_(std::move(path)) {
    mounted_ = mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (mounted_ && mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      umount2(path_.c_str(), MNT_DETACH);
      mounted_ = false;
    }
  }
  ~ReadOnlyFile() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  std::string why() const { return mounted_ ? "" : "cannot mount a file read-only here"; }

 private:
  std::string path_;
  bool mounted_ = false;
};

class Results : public testsupport::MainWindow {
 protected:
  void chooseTarget(const std::string& chosen) {
    dialogAnswers.push_back({true, {chosen}, 0});
    w().cmdOutput.Click();
  }
  // Encode Now with every question answered OK (75 for a series' quality).
  std::string encodeAll() {
    boxes.clear();
    answers = {{vb::vbOK, "75"}, {vb::vbOK, ""}, {vb::vbOK, ""}, {vb::vbCancel, ""}};
    encode();
    return boxes.empty() ? "" : boxes.back().prompt;
  }
  // The names in a folder, one a line.
  static std::string listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += n + "\n";
    return out;
  }
  // The numbers of the whole pictures of a series in folder.
  static std::vector<int> wholePictures(const std::string& folder, const std::string& ext) {
    std::vector<int> numbers;
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.size() == 9 + ext.size() && name.substr(8) == "." + ext && win::IsWholePicture(e.path().string()))
        numbers.push_back(std::stoi(name.substr(0, 8)));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
  }
  static std::string oldGif() { return "GIF89a" + std::string(30000, '\x11') + ";"; }
};

class Storage : public Results {
 protected:
  void SetUp() override {
    Results::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "mounting file systems needs root";
  }
  // A mount at dir()/name; skips the test when it cannot be made here.
  Mount& mountAt(const std::string& name) {
    mounts_.push_back(std::make_unique<Mount>(dir() + "/" + name));
    return *mounts_.back();
  }

 private:
  std::vector<std::unique_ptr<Mount>> mounts_;
};

#define MOUNTED(call)                           \
  do {                                          \
    const std::string why = (call);             \
    if (!why.empty()) GTEST_SKIP() << why;      \
  } while (0)

// A GIF that does not fit: with no old GIF nothing stays under the name; an old GIF stays byte
// for byte. A series that fills the disk keeps what it wrote and says the disk is full.
TEST_F(Storage, ADiskThatFillsDuringTheRun) {
  const std::string clip = copyMedia("clip.avi");
  for (const bool withOld : {false, true}) {
    SCOPED_TRACE(withOld ? "an old GIF" : "no old GIF");
    Mount& m = mountAt(withOld ? "full-old" : "full-new");
    MOUNTED(m.Tmpfs("size=96k"));
    const std::string target = m.path() + "/clip.gif";
    if (withOld) testsupport::writeFile(target, oldGif());
    chooseFile(clip, 0);
    chooseTarget(target);
    OutFps = 25;  // about 200 KB of GIF
    const std::string prompt = encodeAll();
    EXPECT_EQ(prompt.rfind(target + "\r\n\r\nEncoding time : ", 0), 0u) << prompt;
    EXPECT_NE(prompt.find(" seconds\r\n" + kFull), std::string::npos) << prompt;
    EXPECT_EQ(listing(m.path()), withOld ? "clip.gif\n" : "");
    if (withOld) {
      EXPECT_EQ(testsupport::readFile(target), oldGif());
    }
    EXPECT_TRUE(shells.empty()) << "no viewer for a cut GIF";
  }
  for (const int kind : {1, 2}) {
    const std::string ext = kind == 1 ? "jpg" : "png";
    SCOPED_TRACE(ext);
    Mount& m = mountAt("full-" + ext);
    MOUNTED(m.Tmpfs("size=96k"));
    const std::string folder = m.path() + "/shots";
    fs::create_directories(folder);
    testsupport::writeFile(folder + "/holiday." + ext, "the user's own picture");
    chooseFile(clip, kind);
    chooseTarget(folder);
    const std::string prompt = encodeAll();
    EXPECT_EQ(prompt.rfind(folder + "/*." + ext + "\r\n\r\nEncoding time : ", 0), 0u) << prompt;
    EXPECT_NE(prompt.find(kFull), std::string::npos) << prompt;
    EXPECT_EQ(testsupport::readFile(folder + "/holiday." + ext), "the user's own picture");
    int whole = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
      whole += e.path().filename().string().rfind("000", 0) == 0 && win::IsWholePicture(e.path().string());
    }
    // A JPG is small enough for a few to fit (a PNG of this clip fills the disk on its own).
    if (kind == 1) {
      EXPECT_GE(whole, 3) << "the pictures written before the disk filled stay";
    }
  }
}

// A FAT32 stick: a series made six times over into the same folder is a success every time,
// and a GIF replaces an old one whole.
TEST_F(Storage, AFat32Stick) {
  Mount& m = mountAt("stick");
  MOUNTED(m.Fat32(dir() + "/stick.img"));
  const std::string clip = copyMedia("clip.avi");
  // Each round a folder of its own: fusefat cannot rewrite a file longer than a cluster.
  for (int round = 1; round <= 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string folder = m.path() + "/round" + std::to_string(round);
    fs::create_directories(folder);
    chooseFile(clip, 1);
    chooseTarget(folder);
    ScopeEnd = 1;
    const std::string prompt = encodeAll();
    EXPECT_EQ(prompt.rfind(folder + "/*.jpg\r\n\r\nEncoding successful , Encoding time : ", 0), 0u) << prompt;
    int pictures = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      EXPECT_TRUE(win::IsWholePicture(e.path().string())) << e.path();
      ++pictures;
    }
    EXPECT_GE(pictures, 4);
  }

  const std::string target = m.path() + "/clip.gif";
  testsupport::writeFile(target, oldGif());
  chooseFile(clip, 0);
  chooseTarget(target);
  answers = {{vb::vbOK, ""}, {vb::vbOK, ""}, {vb::vbCancel, ""}};
  boxes.clear();
  encode();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_NE(boxes[2].prompt.find("Encoding successful"), std::string::npos) << boxes[2].prompt;
  const std::string gif = testsupport::readFile(target);
  EXPECT_NE(gif, oldGif());
  EXPECT_TRUE(win::IsWholePicture(target));
  EXPECT_EQ(listing(m.path()), "clip.gif\nround1\nround2\nround3\nround4\nround5\nround6\n");
}

// A read-only mount: a new GIF, an old GIF and a series are refused before the engine runs,
// with a message naming the folder; the old GIF stays and nothing is written.
TEST_F(Storage, AFolderThatCannotBeWritten) {
  Mount& m = mountAt("readonly");
  MOUNTED(m.Tmpfs("size=1m"));
  const std::string old = m.path() + "/old.gif";
  testsupport::writeFile(old, oldGif());
  MOUNTED(m.ReadOnly());
  const std::string clip = copyMedia("clip.avi");
  struct Case {
    int kind;
    std::string target;
  };
  for (const Case& c : {Case{0, m.path() + "/new.gif"}, Case{0, old}, Case{1, m.path()}}) {
    SCOPED_TRACE(c.target);
    chooseFile(clip, c.kind);
    chooseTarget(c.target);
    boxes.clear();
    progressAtBox.clear();
    answers = {{vb::vbOK, "75"}, {vb::vbOK, ""}, {vb::vbOK, ""}};
    encode();
    ASSERT_EQ(boxes.size(), 1u) << "no question and no run after it";
    EXPECT_EQ(boxes[0].prompt, kUnwritable + "\r\n\r\n" + m.path() + "/");
    EXPECT_EQ(progressAtBox[0], "Progress 0 %");
    EXPECT_EQ(listing(m.path()), "old.gif\n");
    EXPECT_EQ(testsupport::readFile(old), oldGif());
  }
}

// A full tmpfs cuts a file at a page boundary. Where the GIF the run writes has a 0x3B byte (the
// trailer's value) right before a page boundary, a tmpfs holding the old GIF and just that many
// pages of the new one cuts it there: the cut GIF ends in 0x3B, the engine ends normally, and
// still the old GIF stays byte for byte and the message says the disk is full.
TEST_F(Storage, AGifCutRightAfterA3BByte) {
  const std::string clip = copyMedia("clip.avi");
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::string whole;
  size_t cut = 0;
  float fps = 0;
  for (const float rate : {10.0f, 20.0f, 25.0f, 15.0f, 5.0f}) {
    const std::string target = dir() + "/whole.gif";
    chooseFile(clip, 0);
    chooseTarget(target);
    OutFps = rate;
    ASSERT_NE(encodeAll().find("Encoding successful"), std::string::npos);
    whole = testsupport::readFile(target);
    for (size_t at = page; at < whole.size() && cut == 0; at += page)
      if (whole[at - 1] == ';') cut = at;
    fs::remove(target);
    fps = rate;
    if (cut) break;
  }
  ASSERT_NE(cut, 0u) << "none of these GIFs has a 0x3B byte right before a page boundary";

  shells.clear();
  Mount& m = mountAt("cut");
  const size_t oldPages = (oldGif().size() + page - 1) / page;
  MOUNTED(m.Tmpfs("size=" + std::to_string(oldPages * page + cut)));
  const std::string target = m.path() + "/clip.gif";
  testsupport::writeFile(target, oldGif());
  chooseFile(clip, 0);
  chooseTarget(target);
  OutFps = fps;
  const std::string prompt = encodeAll();
  EXPECT_EQ(prompt.rfind(target + "\r\n\r\nEncoding time : ", 0), 0u) << prompt;
  EXPECT_NE(prompt.find(" seconds\r\n" + kFull), std::string::npos) << prompt;
  EXPECT_EQ(testsupport::readFile(target), oldGif());
  EXPECT_EQ(listing(m.path()), "clip.gif\n");
  EXPECT_TRUE(shells.empty());
}

// An MP4 whose copy broke off before its index (no moov box): the engine takes it for 720 x 480
// and 0.1 s and writes no picture of it (nothing, or a GIF without an image). The old GIF stays.
TEST_F(Results, AnMp4WithoutItsIndex) {
  const std::string whole = dir() + "/whole.mp4", clip = dir() + "/broken.mp4";
  ASSERT_EQ(std::system(("ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=720x480:rate=30:duration=10 "
                         "-c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + whole + "' && head -c 400000 '" +
                         whole + "' > '" + clip + "'")
                            .c_str()),
            0);
  fs::remove(whole);
  const std::string target = dir() + "/broken.gif";
  testsupport::writeFile(target, oldGif());
  chooseFile(clip, 0);
  ASSERT_EQ(w().lblOutput.Caption(), target);
  const std::string prompt = encodeAll();
  EXPECT_EQ(prompt.rfind(target + "\r\n\r\nEncoding time : ", 0), 0u) << prompt;
  EXPECT_NE(prompt.find(" seconds\r\n" + kSource), std::string::npos) << prompt;
  EXPECT_EQ(testsupport::readFile(target), oldGif());
  EXPECT_EQ(listing(dir()), "broken.gif\nbroken.mp4\nhome\n");
  EXPECT_TRUE(shells.empty());
}

// A series whose folder runs out of file entries (inodes) part way, and series folders holding
// an older picture that cannot be overwritten: the pictures written stay, and the message says
// the target could not be written completely.
TEST_F(Storage, SeriesThatCannotBeWrittenWhole) {
  const std::string clip = copyMedia("clip.avi");
  {
    SCOPED_TRACE("out of inodes");
    Mount& m = mountAt("inodes");
    MOUNTED(m.Tmpfs("size=64m,nr_inodes=12"));
    const std::string folder = m.path() + "/shots";
    fs::create_directories(folder);
    chooseFile(clip, 2);
    chooseTarget(folder);
    const std::string prompt = encodeAll();
    EXPECT_EQ(prompt.rfind(folder + "/*.png\r\n\r\nEncoding time : ", 0), 0u) << prompt;
    EXPECT_NE(prompt.find(" seconds\r\n" + kCut), std::string::npos) << prompt;
    EXPECT_EQ(wholePictures(folder, "png"), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  }
  for (const int kind : {1, 2}) {
    const std::string ext = kind == 1 ? "jpg" : "png";
    SCOPED_TRACE("a read-only 00000003." + ext);
    const std::string folder = dir() + "/read-only " + ext;
    fs::create_directories(folder);
    const std::string third = testsupport::writeFile(folder + "/00000003." + ext, "the older third picture");
    ReadOnlyFile readOnly(third);
    MOUNTED(readOnly.why());
    chooseFile(clip, kind);
    chooseTarget(folder);
    const std::string prompt = encodeAll();
    EXPECT_EQ(prompt.rfind(folder + "/*." + ext + "\r\n\r\nEncoding time : ", 0), 0u) << prompt;
    EXPECT_NE(prompt.find(" seconds\r\n" + kCut), std::string::npos) << prompt;
    EXPECT_EQ(testsupport::readFile(third), "the older third picture");
    const std::vector<int> written = wholePictures(folder, ext);
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written[0], 1);
    EXPECT_EQ(written[1], 2);
  }
}

// The target's folder deleted, or renamed, while the run writes into it: the message names the
// folder; a renamed folder keeps the old GIF and the pictures written, and nothing of the run.
TEST_F(Results, TheFolderGoesDuringTheRun) {
  const std::string clip = copyMedia("clip.avi");
  for (const int kind : {0, 1, 2}) {
    for (const bool rename : {false, true}) {
      const std::string ext = kind == 0 ? "gif" : kind == 1 ? "jpg" : "png";
      SCOPED_TRACE(ext + (rename ? ", renamed" : ", deleted"));
      const std::string folder = dir() + "/out " + ext + (rename ? " r" : " d"), moved = folder + " moved";
      fs::create_directories(folder);
      const std::string target = kind == 0 ? folder + "/clip.gif" : folder;
      if (kind == 0) testsupport::writeFile(target, oldGif());
      chooseFile(clip, kind);
      chooseTarget(target);
      // Once the run has written into the folder.
      bool done = false;
      QTimer mover;
      QObject::connect(&mover, &QTimer::timeout, [&] {
        if (done || !w().cmdEncode(1).Visible()) return;
        bool written = false;
        for (const auto& e : fs::directory_iterator(folder))
          written = written || (e.path().extension() != ".gif" && e.is_regular_file() && fs::file_size(e) > 0);
        if (!written) return;
        done = true;
        if (rename) fs::rename(folder, moved);
        else fs::remove_all(folder);
      });
      mover.start(1);
      const std::string prompt = encodeAll();
      mover.stop();
      ASSERT_TRUE(done);
      EXPECT_EQ(prompt.rfind(w().lblOutput.Caption() + "\r\n\r\nEncoding time : ", 0), 0u) << prompt;
      EXPECT_NE(prompt.find(" seconds\r\n" + kUnwritable + "\r\n\r\n" + folder + "/"), std::string::npos) << prompt;
      EXPECT_EQ(prompt.substr(prompt.size() - folder.size() - 1), folder + "/") << prompt;
      EXPECT_FALSE(fs::exists(folder));
      if (rename && kind == 0) {
        EXPECT_EQ(listing(moved), "clip.gif\n");
        EXPECT_EQ(testsupport::readFile(moved + "/clip.gif"), oldGif());
      } else if (rename) {
        EXPECT_FALSE(wholePictures(moved, ext).empty());
      }
      EXPECT_TRUE(shells.empty());
    }
  }
}

// A FAT32 stick with no room left (fusefat refuses the writes with EPERM, not ENOSPC): a GIF
// keeps the old one, a series writes nothing; both messages say the disk is full.
TEST_F(Storage, AFullFat32Stick) {
  Mount& m = mountAt("full stick");
  MOUNTED(m.Fat32(dir() + "/full.img"));
  const std::string target = m.path() + "/clip.gif", folder = m.path() + "/shots";
  testsupport::writeFile(target, oldGif());
  fs::create_directories(folder);
  {
    std::ofstream fill(m.path() + "/fill", std::ios::binary);
    const std::string block(65536, '\0');
    while (fill.write(block.data(), static_cast<std::streamsize>(block.size())) && fill.flush()) {
    }
  }
  const std::string clip = copyMedia("clip.avi");
  chooseFile(clip, 0);
  chooseTarget(target);
  std::string prompt = encodeAll();
  EXPECT_EQ(prompt.rfind(target + "\r\n\r\nEncoding time : ", 0), 0u) << prompt;
  EXPECT_NE(prompt.find(" seconds\r\n" + kFull), std::string::npos) << prompt;
  EXPECT_EQ(testsupport::readFile(target), oldGif());
  EXPECT_EQ(listing(m.path()), "clip.gif\nfill\nshots\n");

  chooseFile(clip, 1);
  chooseTarget(folder);
  prompt = encodeAll();
  EXPECT_EQ(prompt.rfind(folder + "/*.jpg\r\n\r\nEncoding time : ", 0), 0u) << prompt;
  EXPECT_NE(prompt.find(" seconds\r\n" + kFull), std::string::npos) << prompt;
  EXPECT_TRUE(wholePictures(folder, "jpg").empty());
}

}  // namespace

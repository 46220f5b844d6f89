// labels: unit
#include "platform/fs.h"
#include "platform/replace.h"

#include "support/paths.h"
#include "support/pngfile.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::TempDir;
using testsupport::writeFile;

// TMPDIR is read every time, and the result always ends in exactly one slash, whether TMPDIR has a
// trailing slash or not. With TMPDIR unset, the result is /tmp/. The variable belongs to the whole
// process, so its old value is put back afterwards, and a variable that was unset before stays
// unset.
TEST(Fs, SpecialFolders) {
  // The value is copied into saved because a later setenv may reuse the memory that getenv's
  // pointer refers to.
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", "/var/tmp", 1);
  EXPECT_EQ(win::GetTempPathA(), "/var/tmp/");
  setenv("TMPDIR", "/var/tmp/", 1);
  EXPECT_EQ(win::GetTempPathA(), "/var/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(win::GetTempPathA(), "/tmp/");
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  // The Windows and system folders have no counterpart here and come back as empty strings.
  EXPECT_EQ(win::GetWindowsDirectoryA(), "");
  EXPECT_EQ(win::GetSystemDirectoryA(), "");
}

// An existing path, even one with a blank, is its own short name, and so is a folder. A missing
// path or an empty one gives an empty string instead.
TEST(Fs, ShortPathIsThePathWhenItExists) {
  TempDir dir;
  const std::string f = writeFile(dir.file("a b.avi"), "x");
  EXPECT_EQ(win::GetShortPathNameA(f), f);
  EXPECT_EQ(win::GetShortPathNameA(dir.path()), dir.path());
  EXPECT_EQ(win::GetShortPathNameA(dir.file("missing.avi")), "");
  EXPECT_EQ(win::GetShortPathNameA(""), "");
}

// The current folder is shared by the whole process, so the test puts the old one back at the end.
TEST(Fs, CurrentFolderChanges) {
  TempDir dir;
  const std::string before = win::GetCurrentDirectoryA();
  // A trailing slash is accepted here and does not appear in what GetCurrentDirectoryA returns
  // afterwards.
  ASSERT_TRUE(win::SetCurrentDirectoryA(dir.path() + "/"));
  EXPECT_EQ(win::GetCurrentDirectoryA(), dir.path());
  // A failed change, to a missing folder or to an empty path, leaves the current folder as it was.
  EXPECT_FALSE(win::SetCurrentDirectoryA(dir.file("missing")));
  EXPECT_EQ(win::GetCurrentDirectoryA(), dir.path());
  EXPECT_FALSE(win::SetCurrentDirectoryA(""));
  win::SetCurrentDirectoryA(before);
}

// Case is ignored, also beyond ASCII, and ? takes one whole UTF-8 character rather than one byte.
// * may match nothing, as in ".jpg" and "", and the pattern must cover the whole name, so
// "a.jpg.txt" fails. "abcbc" against "a*bc" only matches if * can give back what it took at first.
TEST(Fs, WildcardMatching) {
  struct Case { const char* name; const char* pattern; bool want; };
  const Case cases[] = {
      {"a.jpg", "*.jpg", true},   {"a.JPG", "*.jpg", true},  {"a.jpg.txt", "*.jpg", false},
      {"IMG_1.Jpg", "*.jPG", true}, {"\xC3\x84.gif", "\xC3\xA4.GIF", true}, {"a.jpeg", "*.jpg", false},
      {"00000001.png", "*.png", true}, {".jpg", "*.jpg", true}, {"noext", "*.*", true},
      {"ab", "a?", true},         {"a", "a?", false},        {"abc", "a*c", true},
      {"abcbc", "a*bc", true},    {"\xE4\xB8\xAD.gif", "?.gif", true}, {"x", "*", true},
      {"", "*", true},            {"a.gif", "a.gif", true},  {"b.gif", "a.gif", false},
  };
  // Each failure prints its name and pattern, so the failing row can be told apart.
  for (const Case& c : cases) EXPECT_EQ(win::MatchesWildcard(c.name, c.pattern), c.want) << c.name << " ~ " << c.pattern;
}

TEST(Fs, FindFilesListsMatchingFilesOfOneFolder) {
  TempDir dir;
  writeFile(dir.file("b.jpg"), "1");
  writeFile(dir.file("a.jpg"), "1");
  writeFile(dir.file("c.JPG"), "1");
  writeFile(dir.file("d.png"), "1");
  mkdir(dir.file("sub.jpg").c_str(), 0755);
  const std::string p = dir.path() + "/";
  writeFile(dir.file(".e.jpg"), "1");  // hidden
  // The names come sorted by name rather than in the order they were written (b before a), with
  // the folder in front of each name. The folder sub.jpg and the hidden .e.jpg are left out even
  // though they match. MatchesWildcard accepts ".jpg", so leaving out hidden files is FindFiles'
  // own rule.
  EXPECT_EQ(win::FindFiles(p + "*.jpg"), (std::vector<std::string>{p + "a.jpg", p + "b.jpg", p + "c.JPG"}));
  EXPECT_EQ(win::FindFiles(p + "*.JPG"), win::FindFiles(p + "*.jpg"));
  EXPECT_TRUE(win::FindFiles(p + "?.png").empty());  // no mask of ours: a name no file has
  EXPECT_EQ(win::FindFiles(p + "d.png"), (std::vector<std::string>{p + "d.png"}));
  // A name without wildcards still lists nothing when it names a folder.
  EXPECT_TRUE(win::FindFiles(p + "sub.jpg").empty());
  // A folder path with nothing after the slash lists nothing, and so does a folder that does not
  // exist.
  EXPECT_TRUE(win::FindFiles(p).empty());
  EXPECT_TRUE(win::FindFiles(p + "missing/*.jpg").empty());
}

TEST(Fs, DeleteLeavesWriteProtectedFilesAndFolders) {
  TempDir dir;
  const std::string f = writeFile(dir.file("a.gif"), "x");
  const std::string ro = writeFile(dir.file("ro.gif"), "x");
  chmod(ro.c_str(), 0444);
  mkdir(dir.file("sub").c_str(), 0755);
  EXPECT_TRUE(win::DeleteFileA(f));
  EXPECT_FALSE(win::IsFile(f));
  EXPECT_FALSE(win::DeleteFileA(f));
  EXPECT_FALSE(win::DeleteFileA(ro));
  EXPECT_TRUE(win::IsFile(ro));
  EXPECT_FALSE(win::DeleteFileA(dir.file("sub")));
  EXPECT_TRUE(win::IsFolder(dir.file("sub")));
}

TEST(Fs, WholeFilesKeepTheirBytes) {
  TempDir dir;
  // The length is given because the literal holds a NUL, and without it the string would end after
  // "a". CR LF and 0xFF come back unchanged, so no text translation happens.
  const std::string bytes("a\0b\r\n\xFF", 6);
  ASSERT_TRUE(win::WriteWholeFile(dir.file("x.bin"), bytes));
  EXPECT_EQ(win::ReadWholeFile(dir.file("x.bin")), bytes);
  // The shorter second write must truncate the file, not overwrite only its start: six bytes
  // become "c".
  ASSERT_TRUE(win::WriteWholeFile(dir.file("x.bin"), "c"));
  EXPECT_EQ(win::ReadWholeFile(dir.file("x.bin")), "c");
  EXPECT_EQ(win::ReadWholeFile(dir.file("missing")), std::nullopt);
  // A folder reads as nullopt, just as a missing file does.
  EXPECT_EQ(win::ReadWholeFile(dir.path()), std::nullopt);
  // No missing parent folder is created for the file.
  EXPECT_FALSE(win::WriteWholeFile(dir.file("missing/x.txt"), "c"));
}

// A result written under a temporary name replaces its target whole and carries the mode a new
// file of the user's gets.
TEST(Fs, TemporaryResultReplacesItsTargetWithTheUsersMode) {
  TempDir dir;
  const std::string target = writeFile(dir.file("old.gif"), "old");
  const std::string tmp = win::GetTempFileNameA(dir.path(), ".fenwo-");
  ASSERT_FALSE(tmp.empty());
  // The search starts after the folder part, so only the generated name is checked for these
  // characters.
  EXPECT_EQ(tmp.find_first_of("*?[]:,", dir.path().size()), std::string::npos);
  writeFile(tmp, "new");
  const mode_t mask = umask(0);
  umask(mask);
  struct stat st{};
  ASSERT_EQ(stat(tmp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
  // Without the replace flag, an existing target is kept and the call returns 0.
  EXPECT_EQ(win::MoveFileExA(tmp, target, 0), 0);
  EXPECT_EQ(win::ReadWholeFile(target), "old");
  EXPECT_EQ(win::MoveFileExA(tmp, target, win::MOVEFILE_REPLACE_EXISTING), 1);
  EXPECT_EQ(win::ReadWholeFile(target), "new");
  // After the replacing move, the temporary name is gone, so this was a rename and not a copy.
  EXPECT_FALSE(win::IsFile(tmp));
}

// A picture is whole by its structure from its first byte to its last; a block, segment or chunk
// that claims more than the file holds is not whole (and is not read or allocated by its claim).
TEST(Fs, WholePictures) {
  using win::PictureState;
  using namespace testsupport::png;
  TempDir dir;
  const std::string gifHead("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF", 19);  // screen, 2-colour table
  const std::string gifImage(",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0", 15);      // descriptor, LZW data
  const std::string gifText("!\xFE\x03" "abc\0", 7);                                  // a comment extension
  const std::string sof("\xFF\xC0\0\x0B\x08\0\x01\0\x01\x01\x01\x11\0", 13), sos("\xFF\xDA\0\x08\x01\x01\0\0\x3F\0", 10);
  const std::string idat = Chunk("IDAT", Zlib(std::string(2, '\0'), Blocks::Fixed)), iend = Chunk("IEND", "");
  const std::string png = Signature() + Ihdr(1, 1, 8, 0, 0);
  // The last byte of a PNG chunk belongs to its CRC, so flipping its low bit breaks only the
  // checksum.
  std::string badCrc = idat;
  badCrc.back() ^= 1;
  // Each row pairs bytes with the expected state. Whole means the structure is complete and holds
  // an image. Empty means the structure is complete but has no image data. Broken covers
  // everything else: cut data, bytes after the end, chunks in the wrong order, bad checksums and
  // lengths larger than the file.
  const std::pair<std::string, PictureState> cases[] = {
      {gifHead + gifText + gifImage + ";", PictureState::Whole},
      {"GIF87a" + gifHead.substr(6) + gifImage + gifImage + ";", PictureState::Whole},
      {gifHead + gifText + ";", PictureState::Empty},
      {gifHead + gifImage, PictureState::Broken},                                    // no trailer
      {gifHead + gifImage.substr(0, 13) + ";", PictureState::Broken},               // sub-block cut
      {gifHead + gifImage + ";;", PictureState::Broken},
      {std::string("GIF89a\x01\0\x01\0\x87\0\0", 13) + gifImage + ";", PictureState::Broken},  // 768-byte table
      {gifHead + gifImage.substr(0, 10) + std::string("\0\x02\x44\x01\0;", 6), PictureState::Broken},  // code size 0
      // Stuffed FF 00, a restart marker and fill bytes in the scan; an APP segment holding FF D9.
      {"\xFF\xD8" + std::string("\xFF\xE1\0\x06\xFF\xD9\xFF\xD9", 8) + sof + sos +
           std::string("\x12\xFF\0\x34\xFF\xD0\x56\xFF\xFF\xD9", 10),
       PictureState::Whole},
      {"\xFF\xD8\xFF\xD9", PictureState::Empty},
      {"\xFF\xD8" + sos + "\x12\xFF\xD9", PictureState::Broken},                      // a scan before a frame
      {"\xFF\xD8" + sof + sos + "\x12\xFF", PictureState::Broken},
      {"\xFF\xD8" + std::string("\xFF\xE1\x7F\xFF", 4) + "\xFF\xD9", PictureState::Broken},  // longer than the file
      {png + idat + iend, PictureState::Whole},
      {png + Chunk("tEXt", "a\0b") + idat + idat + iend, PictureState::Whole},
      {png + iend, PictureState::Empty},
      {png + badCrc + iend, PictureState::Broken},
      {Signature() + idat + Ihdr(1, 1, 8, 0, 0) + iend, PictureState::Broken},
      {png + Be32(0x7FFFFFF0) + "IDAT" + "xxxx" + iend, PictureState::Broken},
      {png + idat + iend + iend, PictureState::Broken},
      {"GIF", PictureState::Broken},
      {"", PictureState::Broken},
      {"not a picture;", PictureState::Broken},
  };
  // n names both the file and the failure message, so a failing row can be found by its position
  // in cases.
  int n = 0;
  for (const auto& [bytes, state] : cases) {
    const std::string f = writeFile(dir.file(std::to_string(++n)), bytes);
    EXPECT_EQ(win::JudgePicture(f), state) << n;
    // IsWholePicture is true for Whole only, so an Empty picture counts as not whole.
    EXPECT_EQ(win::IsWholePicture(f), state == PictureState::Whole) << n;
  }
  EXPECT_FALSE(win::IsWholePicture(dir.file("missing")));
  // A folder is not a picture.
  EXPECT_FALSE(win::IsWholePicture(dir.path()));
}

// What a run wrote: new files and rewritten ones, also a rewrite that leaves the size and the
// write time as they were (a FAT file system through FUSE keeps no time of a rewrite).
TEST(Fs, WriteWatchSeesEveryWrite) {
  TempDir dir;
  const std::string kept = writeFile(dir.file("00000001.jpg"), "old one");
  const std::string same = writeFile(dir.file("00000002.jpg"), "old two");
  const std::string grown = writeFile(dir.file("00000003.JPG"), "old three");
  writeFile(dir.file("notes.txt"), "not a picture");
  struct stat before{};
  ASSERT_EQ(stat(same.c_str(), &before), 0);
  // The watch starts before the writes. Judged by the expected list, it matches names
  // case-insensitively (00000003.JPG) and only by its own pattern, so notes.txt is never listed.
  win::WriteWatch watch(dir.path() + "/*.jpg");
  writeFile(same, "new two");
  // times[0] is the access time and times[1] the modification time. "new two" has the same length
  // as "old two", so after this the file shows the same size and write time as before the rewrite.
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, same.c_str(), times, 0), 0);
  writeFile(grown, "a longer new three");
  const std::string made = writeFile(dir.file("00000004.jpg"), "new four");
  writeFile(dir.file("notes.txt"), "changed, not a picture");
  // The list is in name order. kept is missing from it because it was never written after the
  // watch started.
  EXPECT_EQ(watch.Written(), (std::vector<std::string>{same, grown, made}));
  EXPECT_EQ(testsupport::readFile(kept), "old one");
  // A folder that is not there yet: everything in it is new.
  win::WriteWatch later(dir.path() + "/output/*.jpg");
  // The folder is created only after the watch started.
  std::filesystem::create_directories(dir.file("output"));
  const std::string first = writeFile(dir.file("output/00000001.jpg"), "x");
  EXPECT_EQ(later.Written(), (std::vector<std::string>{first}));
}

// A disk is full when a small file no longer fits; the try leaves nothing behind.
TEST(Fs, DiskFullFlushAndWritableFolders) {
  TempDir dir;
  // IsDiskFull is asked for a folder that has room, and the folder must be empty afterwards.
  EXPECT_FALSE(win::IsDiskFull(dir.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // FlushFileBuffers takes a path. A folder or an existing file succeeds, and a missing path
  // fails.
  EXPECT_TRUE(win::FlushFileBuffers(dir.path()));
  EXPECT_TRUE(win::FlushFileBuffers(writeFile(dir.file("flushed"), "x")));
  EXPECT_FALSE(win::FlushFileBuffers(dir.file("missing")));
  EXPECT_TRUE(win::IsWritableFolder(dir.path()));
  EXPECT_FALSE(win::IsWritableFolder(dir.file("missing")));
  // A file path is not a writable folder, even though the file itself can be written.
  EXPECT_FALSE(win::IsWritableFolder(writeFile(dir.file("file"), "x")));
}

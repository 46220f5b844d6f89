/*
 * Implements the file helpers with POSIX calls: stat and lstat tell a path's kind, size and
 * identity, opendir and readdir list a folder for search, read and pread fetch bytes, and stdio
 * writes whole files. Every function takes the path as plain bytes and reports failure as "",
 * false, -1 or nullopt instead of raising. FindFiles relies on IsFileMask to decide between a
 * literal path and a mask, then lists the mask's folder and tests each name with MatchesWildcard.
 * FileReader holds one descriptor and the length seen at opening, and ReadAt reads by position so
 * it never moves a shared file offset.
 */
#include "platform/fs.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

std::string GetTempPathA() {
  const char* t = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to "/tmp", so dir is never empty when back() is read
  // below.
  std::string dir = t && *t ? t : "/tmp";
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string GetWindowsDirectoryA() { return {}; }
std::string GetSystemDirectoryA() { return {}; }

std::string GetShortPathNameA(const std::string& path) {
  struct stat st{};
  // stat follows links, so a dangling link gives "" as a missing file does.
  return !path.empty() && stat(path.c_str(), &st) == 0 ? path : std::string();
}

bool SetCurrentDirectoryA(const std::string& path) {
  return !path.empty() && chdir(path.c_str()) == 0;
}

std::string GetHomeFolder() {
  const char* home = std::getenv("HOME");
  std::string h = home && *home ? home : "/";
  if (h.back() != '/') h += '/';
  return h;
}

std::string GetCurrentDirectoryA() {
  std::string buf(4096, '\0');
  // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles (4096, 8192, …)
  // until the path fits; any other error gives "".
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  // c_str() stops at the first NUL, trimming the 4096-byte buffer to the path's own length.
  return buf.c_str();
}

bool MatchesWildcard(const std::string& name, const std::string& pattern) {
  // Without this case the loop below would demand a dot, and a name such as "README" would not
  // match.
  if (pattern == "*.*") return true;
  // Characters compared case-folded, one code point each; greedy match with one back-tracking
  // point per "*" (enough for * and ?).
  const std::u32string n = QString::fromStdString(name).toCaseFolded().toStdU32String();
  const std::u32string p = QString::fromStdString(pattern).toCaseFolded().toStdU32String();
  // starP is the pattern position of the last "*" seen and starN the name position where that
  // star's run currently ends; npos means no star yet, so a mismatch fails outright.
  size_t i = 0, j = 0, starP = std::u32string::npos, starN = 0;
  while (i < n.size()) {
    if (j < p.size() && p[j] == U'*') {
      starP = j++;
      starN = i;
    } else if (j < p.size() && (p[j] == U'?' || p[j] == n[i])) {
      ++i;
      ++j;
    } else if (starP != std::u32string::npos) {
      // Mismatch after a star: let the star swallow one more name character and retry the rest,
      // e.g. "ab.c" against "*.c" skips "a" and "b", then matches ".c".
      j = starP + 1;
      i = ++starN;
    } else {
      return false;
    }
  }
  while (j < p.size() && p[j] == U'*') ++j;
  return j == p.size();
}

bool IsFileMask(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat st{};
  // lstat does not follow links, so a real entry, even a dangling link, literally named "*.jpg"
  // makes the path literal rather than a mask.
  return last.size() > 2 && last.compare(0, 2, "*.") == 0 &&
         last.find_first_of("*?", 2) == std::string::npos && lstat(path.c_str(), &st) != 0;
}

bool IsFile(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<FileId> GetFileId(const std::string& path) {
  struct stat st{};
  if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

bool IsFolder(const std::string& path) {
  struct stat st{};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFileMask(const std::string& path, const std::string& ext) {
  const std::string last = "/*." + ext;
  return IsFileMask(path) && path.size() + 1 >= last.size() &&
         MatchesWildcard(("/" + path).substr(path.size() + 1 - last.size()), last);
}

std::vector<std::string> FindFiles(const std::string& pattern) {
  std::vector<std::string> found;
  if (!IsFileMask(pattern)) {
    if (IsFile(pattern)) found.push_back(pattern);
    return found;
  }
  const size_t slash = pattern.rfind('/');
  // The folder keeps its trailing "/", so folder + name is a ready path and mask is just the last
  // part.
  const std::string folder = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  const std::string mask = pattern.substr(folder.size());
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return found;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Names starting with "." are skipped, which also drops "." and "..".
    if (name[0] == '.' || !MatchesWildcard(name, mask)) continue;
    // IsFile follows links, so a link to a file is listed while folders are not.
    if (IsFile(folder + name)) found.push_back(folder + name);
  }
  closedir(d);
  // Every entry shares the same folder prefix, so this byte-wise sort orders by name, with case
  // mattering.
  std::sort(found.begin(), found.end());
  return found;
}

long long FileLen(const std::string& path) {
  struct stat st{};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<long long>(st.st_size);
}

bool DeleteFileA(const std::string& path) {
  struct stat st{};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Read-only: no write bit for its owner, or none for us.
  if ((st.st_mode & S_IWUSR) == 0 || access(path.c_str(), W_OK) != 0) return false;
  return unlink(path.c_str()) == 0;
}

int OpenFileForReading(const std::string& path) {
  // The IsFile check keeps a folder from being opened, as open with O_RDONLY would accept one.
  return IsFile(path) ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
}

std::optional<std::string> ReadWholeFile(const std::string& path, size_t most) {
  const int fd = OpenFileForReading(path);
  if (fd < 0) return std::nullopt;
  std::string data;
  char buf[65536];
  for (;;) {
    if (data.size() >= most) break;
    // Each read asks for no more than is left of the allowance, so with most = 100 the result
    // never passes 100 bytes.
    const ssize_t n = read(fd, buf, std::min(sizeof buf, most - data.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return data;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  if (path.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose runs even after a short fwrite so the stream is released, and its result counts because
  // it flushes the buffered bytes.
  return std::fclose(f) == 0 && ok;
}

FileReader::FileReader(const std::string& path) {
  if (!IsFile(path)) return;
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st{};
  // length_ stays 0 when fstat fails even though the descriptor is open.
  if (fd_ >= 0 && fstat(fd_, &st) == 0) length_ = static_cast<long long>(st.st_size);
}

FileReader::~FileReader() {
  if (fd_ >= 0) close(fd_);
}

size_t FileReader::ReadAt(long long offset, void* out, size_t n) {
  size_t done = 0;
  // A closed reader or a negative offset reads nothing and answers 0.
  while (fd_ >= 0 && offset >= 0 && done < n) {
    const ssize_t got = pread(fd_, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    // pread answers 0 at the end of the file, which ends the loop with a short count.
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

}  // namespace win

// Whether a picture file is whole, read by its own structure from its first byte to its last.
// A cut file that happens to end in a trailer's or end marker's value (about one cut GIF in
// 256 ends in 0x3B) is told from a whole one only this way. Every length the file claims is
// checked against what is there before it is skipped; nothing is allocated by it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/replace.h"

namespace win {
namespace {

// A file read front to back through one buffer, bounded by the size it had when opened.
class Reader {
 public:
  Reader(int fd, int64_t size) : fd_(fd), size_(size), buf_(kBuffer) {}

  bool AtEnd() const { return start_ + static_cast<int64_t>(pos_) == size_; }

  // The bytes at hand from here on (at least one); nullptr at the end or on a read error.
  const uint8_t* Peek(size_t& n) {
    if (pos_ == len_ && !Fill()) return nullptr;
    n = len_ - pos_;
    return buf_.data() + pos_;
  }
  void Advance(size_t n) { pos_ += n; }

  bool Byte(uint8_t& b) {
    size_t n = 0;
    const uint8_t* p = Peek(n);
    if (!p) return false;
    b = *p;
    ++pos_;
    return true;
  }
  bool Read(uint8_t* out, size_t n) {
    return Pass(n, [&](const uint8_t* p, size_t k) {
      std::memcpy(out, p, k);
      out += k;
    });
  }
  // Hands the next n bytes to f, span by span; false when the file ends first.
  template <class F>
  bool Pass(uint64_t n, F f) {
    if (n > Left()) return false;
    while (n > 0) {
      size_t k = 0;
      const uint8_t* p = Peek(k);
      if (!p) return false;
      k = static_cast<size_t>(std::min<uint64_t>(k, n));
      f(p, k);
      pos_ += k;
      n -= k;
    }
    return true;
  }
  // Goes past n bytes without reading those beyond the buffer.
  bool Skip(uint64_t n) {
    if (n > Left()) return false;
    if (n <= len_ - pos_) {
      pos_ += static_cast<size_t>(n);
    } else {
      start_ += static_cast<int64_t>(pos_ + n);
      pos_ = len_ = 0;
    }
    return true;
  }

 private:
  static constexpr size_t kBuffer = 1 << 16;
  uint64_t Left() const { return static_cast<uint64_t>(size_ - start_ - static_cast<int64_t>(pos_)); }
  bool Fill() {
    start_ += static_cast<int64_t>(pos_);
    pos_ = len_ = 0;
    if (start_ >= size_) return false;
    const size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(buf_.size()), size_ - start_));
    ssize_t got = 0;
    do got = pread(fd_, buf_.data(), want, start_);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    len_ = static_cast<size_t>(got);
    return true;
  }

  const int fd_;
  const int64_t size_;
  int64_t start_ = 0;  // the file offset of buf_[0]
  size_t pos_ = 0, len_ = 0;
  std::vector<uint8_t> buf_;
};

// A GIF: header and logical screen descriptor, the global colour table its flag announces, then
// extensions and images (each with its sub-blocks) up to the trailer.
PictureState JudgeGif(Reader& r) {
  uint8_t head[13];
  if (!r.Read(head, sizeof head)) return PictureState::Broken;
  const auto table = [&](uint8_t flags) { return (flags & 0x80) == 0 || r.Skip(3u << ((flags & 7) + 1)); };
  const auto subBlocks = [&] {
    for (uint8_t n = 0;;) {
      if (!r.Byte(n)) return false;
      if (n == 0) return true;
      if (!r.Skip(n)) return false;
    }
  };
  if (!table(head[10])) return PictureState::Broken;
  int images = 0;
  for (uint8_t block = 0;;) {
    if (!r.Byte(block)) return PictureState::Broken;
    if (block == 0x3B) break;
    if (block == 0x21) {
      uint8_t label = 0;
      if (!r.Byte(label) || !subBlocks()) return PictureState::Broken;
    } else if (block == 0x2C) {
      uint8_t descriptor[9], codeSize = 0;
      if (!r.Read(descriptor, sizeof descriptor) || !table(descriptor[8]) || !r.Byte(codeSize) || codeSize < 1 ||
          codeSize > 11 || !subBlocks())
        return PictureState::Broken;
      ++images;
    } else {
      return PictureState::Broken;
    }
  }
  if (!r.AtEnd()) return PictureState::Broken;
  return images > 0 ? PictureState::Whole : PictureState::Empty;
}

// Goes through a scan's entropy-coded data to the marker after it; code receives that marker.
// In the data a 0xFF is followed by a stuffed 0x00 or a restart marker; anything else ends it.
bool PassScan(Reader& r, uint8_t& code) {
  for (;;) {
    size_t n = 0;
    const uint8_t* p = r.Peek(n);
    if (!p) return false;
    const void* ff = std::memchr(p, 0xFF, n);
    if (!ff) {
      r.Advance(n);
      continue;
    }
    r.Advance(static_cast<size_t>(static_cast<const uint8_t*>(ff) - p) + 1);
    do
      if (!r.Byte(code)) return false;
    while (code == 0xFF);
    if (code != 0x00 && (code < 0xD0 || code > 0xD7)) return true;
  }
}

// A JPEG: SOI, segments by their lengths, each scan's data, EOI.
PictureState JudgeJpeg(Reader& r) {
  uint8_t b = 0, code = 0;
  if (!r.Byte(b) || b != 0xFF || !r.Byte(b) || b != 0xD8) return PictureState::Broken;
  bool frame = false, pending = false;
  int scans = 0;
  for (;;) {
    if (!pending) {
      if (!r.Byte(b) || b != 0xFF) return PictureState::Broken;
      do
        if (!r.Byte(code)) return PictureState::Broken;
      while (code == 0xFF);
    }
    pending = false;
    if (code == 0xD9) break;
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // markers without a segment
    if (code == 0x00 || code == 0xD8) return PictureState::Broken;
    uint8_t len[2];
    if (!r.Read(len, 2)) return PictureState::Broken;
    const unsigned length = (unsigned{len[0]} << 8) | len[1];
    if (length < 2 || !r.Skip(length - 2)) return PictureState::Broken;
    // Frame headers: SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) frame = true;
    if (code == 0xDA) {
      if (!frame || !PassScan(r, code)) return PictureState::Broken;
      ++scans;
      pending = true;
    }
  }
  if (!r.AtEnd()) return PictureState::Broken;
  return scans > 0 ? PictureState::Whole : PictureState::Empty;
}

// CRC-32 of PNG chunks (the zlib polynomial), eight bytes a step.
class Crc32 {
 public:
  Crc32() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t_[0][i] = c;
    }
    for (uint32_t i = 0; i < 256; ++i)
      for (size_t s = 1; s < 8; ++s) t_[s][i] = (t_[s - 1][i] >> 8) ^ t_[0][t_[s - 1][i] & 0xFF];
  }
  uint32_t Add(uint32_t crc, const uint8_t* p, size_t n) const {
    crc = ~crc;
    for (; n >= 8; p += 8, n -= 8) {
      const uint32_t a = crc ^ (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
      crc = t_[7][a & 0xFF] ^ t_[6][(a >> 8) & 0xFF] ^ t_[5][(a >> 16) & 0xFF] ^ t_[4][a >> 24] ^ t_[3][p[4]] ^
            t_[2][p[5]] ^ t_[1][p[6]] ^ t_[0][p[7]];
    }
    for (; n > 0; ++p, --n) crc = t_[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
  }

 private:
  std::array<std::array<uint32_t, 256>, 8> t_;
};

uint32_t BigEndian(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A PNG: the signature, IHDR first, chunks by their lengths with their CRCs right, IEND last.
PictureState JudgePng(Reader& r) {
  static const Crc32 crc32;
  uint8_t signature[8];
  if (!r.Read(signature, sizeof signature)) return PictureState::Broken;
  int idat = 0;
  for (bool first = true;; first = false) {
    uint8_t head[8], tail[4];
    if (!r.Read(head, sizeof head)) return PictureState::Broken;
    const uint32_t length = BigEndian(head);
    const uint8_t* type = head + 4;
    if (length > 0x7FFFFFFFu) return PictureState::Broken;
    for (int i = 0; i < 4; ++i)
      if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z'))) return PictureState::Broken;
    if (first != (std::memcmp(type, "IHDR", 4) == 0)) return PictureState::Broken;
    uint32_t crc = crc32.Add(0, type, 4);
    if (!r.Pass(length, [&](const uint8_t* p, size_t n) { crc = crc32.Add(crc, p, n); }) ||
        !r.Read(tail, sizeof tail) || BigEndian(tail) != crc)
      return PictureState::Broken;
    if (std::memcmp(type, "IDAT", 4) == 0) ++idat;
    if (std::memcmp(type, "IEND", 4) == 0) {
      if (length != 0 || !r.AtEnd()) return PictureState::Broken;
      return idat > 0 ? PictureState::Whole : PictureState::Empty;
    }
  }
}

}  // namespace

PictureState JudgePicture(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return PictureState::Broken;
  struct stat st{};
  PictureState state = PictureState::Broken;
  uint8_t head[8] = {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && pread(fd, head, 8, 0) >= 2) {
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Reader r(fd, st.st_size);
    if (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0) state = JudgeGif(r);
    else if (head[0] == 0xFF && head[1] == 0xD8) state = JudgeJpeg(r);
    else if (std::memcmp(head, png, 8) == 0) state = JudgePng(r);
  }
  close(fd);
  return state;
}

bool IsWholePicture(const std::string& path) { return JudgePicture(path) == PictureState::Whole; }

}  // namespace win

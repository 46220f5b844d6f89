#include "png/LoadPNG.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "platform/fs.h"
#include "png/CBitmap.h"
#include "runtime/Form.h"
#include "runtime/controls.h"
#include "runtime/msgbox.h"
#include "runtime/numbers.h"
#include "runtime/picture.h"
#include "runtime/screen.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void subscriptError() { throw vb::Error(9, "Subscript out of range"); }
[[noreturn]] void overflowError() { throw vb::Error(6, "Overflow"); }

int32_t SwapLong(const std::uint8_t* p) {
  return static_cast<int32_t>((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3]);
}
// A big-endian 16-bit value widened without sign.
int32_t IntToLong(const std::uint8_t* p) { return (p[0] << 8) | p[1]; }

// Text from the system's 8-bit code page (UTF-8 here): malformed sequences become U+FFFD.
std::string FromCodePage(const std::uint8_t* p, std::size_t n) {
  std::string s;
  s.reserve(n);
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t c = p[i];
    int extra = 0;
    std::uint32_t cp = 0, min = 0;
    if (c < 0x80) {
      s += static_cast<char>(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      s += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    for (; j < n && j <= i + static_cast<std::size_t>(extra) && (p[j] & 0xC0) == 0x80; ++j) cp = (cp << 6) | (p[j] & 0x3F);
    if (j != i + 1 + static_cast<std::size_t>(extra) || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      s += "\xEF\xBF\xBD";
      i = std::max(j, i + 1);
      continue;
    }
    s.append(reinterpret_cast<const char*>(p + i), j - i);
    i = j;
  }
  return s;
}

// Index just before the first 0 byte at or after start; the last index when there is none.
int64_t FindNul(const Bytes& data, int64_t start) {
  const int64_t last = static_cast<int64_t>(data.size()) - 1;
  for (int64_t i = std::max<int64_t>(start, 0); i <= last; ++i)
    if (data[static_cast<std::size_t>(i)] == 0) return i - 1;
  return last;
}

int64_t DibStride(int64_t width, int bits) { return (bits * width + 31) / 32 * 4; }

// The file, read as raw bytes; reading past its end gives zeros, as the runtime's Get does.
// Small reads are served from a buffer of what follows them.
class RawFile {
 public:
  explicit RawFile(const std::string& path) : file_(path) {
    if (!file_.IsOpen()) throw vb::Error(53, "File not found");
  }
  int64_t Length() const { return file_.Length(); }
  int64_t Position() const { return pos_; }  // 0-based
  void Seek(int64_t pos) { pos_ = pos; }
  void Get(std::uint8_t* out, std::size_t n) {
    std::size_t got = 0;
    if (n > 0 && pos_ < Length()) {
      if (n >= kBuffer) {
        got = file_.ReadAt(pos_, out, n);
      } else {
        if (pos_ < bufferAt_ || pos_ + static_cast<int64_t>(n) > bufferAt_ + static_cast<int64_t>(buffered_)) {
          bufferAt_ = pos_;
          buffered_ = file_.ReadAt(pos_, buffer_.get(), kBuffer);
        }
        got = std::min(n, static_cast<std::size_t>(bufferAt_ + static_cast<int64_t>(buffered_) - pos_));
        std::memcpy(out, buffer_.get() + (pos_ - bufferAt_), got);
      }
    }
    std::fill(out + got, out + n, 0);
    pos_ += static_cast<int64_t>(n);
  }

 private:
  static constexpr std::size_t kBuffer = 1 << 16;
  win::FileReader file_;
  std::unique_ptr<std::uint8_t[]> buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBuffer);
  int64_t pos_ = 0, bufferAt_ = 0;
  std::size_t buffered_ = 0;
};

// RFC 1951 tables, with the two extra distance codes of this inflater.
constexpr int LenBase[32] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                             35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int LenBits[32] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int DistBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,    33,
                              49,   65,   97,   129,  193,  257,   385,   513,   769,   1025,  1537,
                              2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr int DistBits[32] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6,
                              7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr int ClOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Huffman table entries: the code's length in bits (bits 0-4), the extra bits after it (5-9),
// the kind (10-11) and the value (16-31). A link to a second table is kind 0 with the root's
// bit count as its length; an entry of 0 is no code.
constexpr std::uint32_t kLink = 0, kLiteral = 1u << 10, kLength = 2u << 10, kEnd = 3u << 10, kKind = 3u << 10;
constexpr std::uint32_t Entry(std::uint32_t kind, int length, int extra, int value) {
  return kind | static_cast<std::uint32_t>(length) | static_cast<std::uint32_t>(extra) << 5 |
         static_cast<std::uint32_t>(value) << 16;
}
constexpr unsigned CodeBits(std::uint32_t e) { return e & 31; }
constexpr unsigned ExtraBits(std::uint32_t e) { return (e >> 5) & 31; }
constexpr std::uint32_t Value(std::uint32_t e) { return e >> 16; }
constexpr std::uint64_t Low(std::uint64_t bits, unsigned n) { return bits & ((std::uint64_t{1} << n) - 1); }

// The entry of the code at the start of `bits`; 0 when there is none.
std::uint32_t Lookup(const std::uint32_t* table, unsigned root, std::uint64_t bits) {
  std::uint32_t e = table[Low(bits, root)];
  if ((e & kKind) == kLink && e) e = table[Value(e) + Low(bits >> root, ExtraBits(e))];
  return e;
}

[[noreturn]] void invalidCode() { throw vb::Error(9, "Invalid code in compressed data"); }
[[noreturn]] void endsEarly() { throw vb::Error(9, "Compressed data ends too early"); }

std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, 8);
  } else {
    for (int i = 0; i < 8; ++i) w |= std::uint64_t{p[i]} << (8 * i);
  }
  return w;
}

}  // namespace

// The compressed stream, a piece at a time: the image data read from its chunks in the file as
// the inflater comes to it, or bytes in memory.
class LoadPNG::Input {
 public:
  Input(const std::uint8_t* data, std::size_t length) : data_(data), length_(length), held_(length) {}
  // The stream of the image data's chunks from byte `skip` on.
  Input(const std::string& fileName, const std::vector<std::pair<int64_t, int32_t>>& chunks, std::size_t skip,
        std::size_t length)
      : length_(length), chunks_(&chunks), file_(std::in_place, fileName), buffer_(kBuffer), skip_(skip) {
    data_ = buffer_.data();
    Skip(skip);
  }
  std::size_t Length() const { return length_; }
  // Byte i of the stream, and the end of the bytes after it in memory now: at least n of them
  // where the stream holds them. nullptr past the stream's end. Bytes before one asked for
  // earlier may be gone.
  const std::uint8_t* At(std::uint64_t i, std::size_t n, const std::uint8_t*& end) {
    if (i >= length_) return nullptr;
    if (chunks_ && (i < start_ || i + n > start_ + held_)) Fill(i);
    end = data_ + held_;
    return data_ + (i - start_);
  }

 private:
  static constexpr std::size_t kBuffer = std::size_t{1} << 20;
  // Keeps what is held from byte i on, and reads the chunks' bytes after it.
  void Fill(std::uint64_t i) {
    if (i < start_) {  // gone: read again from the start
      chunk_ = inChunk_ = 0;
      Skip(skip_);
      start_ = held_ = 0;
    }
    const std::uint64_t heldEnd = start_ + held_;
    if (i >= heldEnd) {
      Skip(static_cast<std::size_t>(i - heldEnd));
      held_ = 0;
    } else {
      held_ = static_cast<std::size_t>(heldEnd - i);
      std::memmove(buffer_.data(), buffer_.data() + (i - start_), held_);
    }
    start_ = i;
    while (held_ < kBuffer && chunk_ < chunks_->size()) {
      const auto& [offset, length] = (*chunks_)[chunk_];
      const std::size_t part = std::min(kBuffer - held_, static_cast<std::size_t>(length) - inChunk_);
      file_->Seek(offset + static_cast<int64_t>(inChunk_));
      file_->Get(buffer_.data() + held_, part);
      held_ += part;
      Advance(part);
    }
  }
  void Skip(std::size_t n) {
    while (n > 0 && chunk_ < chunks_->size()) {
      const std::size_t part = std::min(n, static_cast<std::size_t>((*chunks_)[chunk_].second) - inChunk_);
      Advance(part);
      n -= part;
    }
  }
  void Advance(std::size_t n) {
    inChunk_ += n;
    if (inChunk_ == static_cast<std::size_t>((*chunks_)[chunk_].second)) ++chunk_, inChunk_ = 0;
  }

  const std::uint8_t* data_ = nullptr;
  std::size_t length_;
  const std::vector<std::pair<int64_t, int32_t>>* chunks_ = nullptr;
  std::optional<RawFile> file_;
  Bytes buffer_;
  std::uint64_t start_ = 0;  // the stream byte at data_[0] (file input)
  std::size_t held_ = 0;     // bytes in the buffer
  std::size_t skip_ = 0;
  std::size_t chunk_ = 0, inChunk_ = 0;  // the next byte to read from the file
};

// Reads bits least significant first. Bits past the end of the input read as zeros when a
// code is looked up, and are a failure when asked for as a value. `high` remembers how far the
// look-ahead has reached, since a stored block starts behind the bytes it has taken in.
struct LoadPNG::BitReader {
  Input& input;
  std::size_t length = input.Length();
  std::uint64_t pos = 0;    // bits consumed
  std::uint64_t high = 0;   // furthest bit any look-ahead asked for

  std::uint8_t At(std::uint64_t i) {
    const std::uint8_t* end = nullptr;
    return *input.At(i, 1, end);
  }
  // The next 57 bits or more from pos.
  std::uint64_t Peek() {
    const std::uint8_t* end = nullptr;
    const std::uint8_t* p = input.At(pos >> 3, 8, end);
    std::uint64_t w = 0;
    if (p && end - p >= 8) {
      w = Load64(p);
    } else {
      // The last bytes of the input, zeros after them.
      for (int i = 0; p && p + i < end && i < 8; ++i) w |= std::uint64_t{p[i]} << (8 * i);
    }
    return w >> (pos & 7);
  }
  std::uint32_t GetBits(unsigned n) {
    if (pos + n > 8 * static_cast<std::uint64_t>(length)) endsEarly();
    const std::uint32_t v = static_cast<std::uint32_t>(Low(Peek(), n));
    pos += n;
    high = std::max(high, pos);
    return v;
  }
  void NeedBits(int n) { high = std::max(high, pos + static_cast<std::uint64_t>(n)); }
  // The entry of the next code, its bits consumed.
  std::uint32_t Decode(const HuffmanTable& t) {
    const std::uint32_t e = Lookup(t.entry.data(), static_cast<unsigned>(t.rootBits), Peek());
    if (!e) invalidCode();
    pos += CodeBits(e);
    return e;
  }
  bool PastEnd() const { return pos > 8 * static_cast<std::uint64_t>(length); }
};

// The inflater's output: the last 64 KiB (as far back as a distance reaches) and what came
// after them, handed on in order as the window moves along. The output stops at `cap` bytes.
class LoadPNG::Window {
 public:
  static constexpr std::size_t kReach = 65536, kSize = kReach + (std::size_t{1} << 18);
  // Room for one step of the fast loop: three literals or the longest match, and the words
  // its copy writes past its end.
  static constexpr std::size_t kFastRoom = 258 + 16;

  Window(Sink& sink, std::uint64_t cap) : sink_(sink), cap_(cap) {}
  std::uint64_t Total(const std::uint8_t* at) const { return base_ + static_cast<std::uint64_t>(at - buf_.get()); }
  std::uint64_t Total() const { return Total(out); }
  std::uint64_t Cap() const { return cap_; }
  // One byte; false when the output is full.
  bool Put(std::uint8_t b) {
    if (Total() >= cap_) return false;
    if (out == end_) Move();
    *out++ = b;
    return true;
  }
  // Bytes that fit (the caller has tested the cap).
  void Put(const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
      if (out == end_) Move();
      const std::size_t part = std::min(n, static_cast<std::size_t>(end_ - out));
      std::memcpy(out, p, part);
      out += part, p += part, n -= part;
    }
  }
  // A match of `length` bytes from `distance` back, cut at the cap; false when it was cut.
  bool Copy(std::size_t distance, std::size_t length) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, cap_ - std::min(cap_, Total())));
    for (std::size_t i = 0; i < n; ++i) {
      if (out == end_) Move();
      *out = out[-static_cast<std::ptrdiff_t>(distance)];
      ++out;
    }
    return n == length;
  }
  // The furthest `out` may stand for the fast loop to take a step; nullptr when only single
  // steps with their tests may go on (the output near its cap).
  std::uint8_t* FastLimit() {
    if (static_cast<std::size_t>(out - buf_.get()) + kFastRoom > kSize) Move();
    const std::uint64_t left = cap_ - std::min(cap_, Total());
    if (left < kFastRoom) return nullptr;
    const std::size_t at = static_cast<std::size_t>(out - buf_.get());
    return buf_.get() + std::min<std::uint64_t>(kSize - kFastRoom, at + (left - kFastRoom));
  }
  // Hands on the rest: all of it, or, when the output filled up, all but its last byte.
  void Finish(bool full) {
    const std::uint64_t last = full ? std::min(cap_ - 1, Total()) : Total();
    if (last > Total(handed_)) sink_.Take(handed_, static_cast<std::size_t>(last - Total(handed_)));
    handed_ = out;
  }

 private:
  void Move() {
    sink_.Take(handed_, static_cast<std::size_t>(out - handed_));
    const std::size_t have = static_cast<std::size_t>(out - buf_.get()), keep = std::min(have, kReach);
    std::memmove(buf_.get(), out - keep, keep);
    base_ += have - keep;
    out = handed_ = buf_.get() + keep;
  }
  Sink& sink_;
  const std::uint64_t cap_;
  std::unique_ptr<std::uint8_t[]> buf_ = std::make_unique_for_overwrite<std::uint8_t[]>(kSize);
  std::uint8_t* const end_ = buf_.get() + kSize;
  std::uint8_t* handed_ = buf_.get();
  std::uint64_t base_ = 0;  // bytes before buf_

 public:
  std::uint8_t* out = buf_.get();
};

int32_t LoadPNG::OpenPNG(const std::string& filename) {
  hasBKGD_ = false;
  haveTransparence_ = false;
  outBitCount_ = 0;
  idatChunks_.clear();
  idatLength_ = 0;
  fileName_ = filename;

  std::optional<RawFile> opened(std::in_place, filename);
  RawFile& file = *opened;
  std::uint8_t head[8];
  file.Get(head, 8);
  static constexpr std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (std::memcmp(head, signature, 8) != 0) {
    errorNumber_ = 1;
    return 0;
  }
  Bytes data;
  for (;;) {
    file.Get(head, 8);
    const int32_t length = SwapLong(head);
    const std::string type(reinterpret_cast<const char*>(head + 4), 4);
    const int64_t p = file.Position() + 1;
    if (p + length > INT32_MAX) overflowError();
    if (p + length > file.Length()) {
      errorNumber_ = 3;
      return 0;
    }
    if (length < 0) throw vb::Error(9, "Negative chunk length");
    const auto n = static_cast<std::size_t>(length);
    if (type == "IDAT") {
      // Joined to the image data: read from the file when it is inflated.
      idatChunks_.emplace_back(file.Position(), length);
      idatLength_ += length;
      file.Seek(file.Position() + length);
    } else {
      data.resize(n);
      file.Get(data.data(), n);
    }
    std::uint8_t crc[4];
    file.Get(crc, 4);

    if (type == "IHDR") {
      ReadIHDR(data);
    } else if (type == "PLTE") {
      paletteBytes_ = data;
    } else if (type == "IEND") {
      if (idatLength_ == 0) {
        errorNumber_ = 4;
        return 0;
      }
      opened.reset();
      try {
        DecodeImage();
      } catch (const std::bad_alloc&) {
        throw vb::Error(7, "Out of memory");
      } catch (const std::length_error&) {
        throw vb::Error(7, "Out of memory");
      }
      return 0;
    } else if (type == "bKGD") {
      bkgdBytes_ = data;
      ReadBKGD();
      hasBKGD_ = true;
    } else if (type == "gAMA") {
      if (data.size() < 4) subscriptError();
      gammaRaw_ = SwapLong(data.data());
    } else if (type == "tEXt") {
      text_ += FromCodePage(data.data(), data.size());
      text_ += '\0';
    } else if (type == "zTXt") {
      ReadZTXT(data);
    } else if (type == "tIME") {
      if (data.size() < 7) subscriptError();
      modiTime_ = vb::Format(static_cast<double>(data[3]), "00") + "." + vb::Format(static_cast<double>(data[2]), "00") + "." +
                  std::to_string(IntToLong(data.data())) + " " + vb::Format(static_cast<double>(data[4]), "00") + ":" +
                  vb::Format(static_cast<double>(data[5]), "00") + ":" + vb::Format(static_cast<double>(data[6]), "00");
    } else if (type == "tRNS") {
      trnsBytes_ = data;
      haveTransparence_ = true;
    }
  }
}

void LoadPNG::ReadIHDR(const Bytes& data) {
  if (data.size() < 13) subscriptError();
  width_ = SwapLong(data.data());
  height_ = SwapLong(data.data() + 4);
  bitDepth_ = data[8];
  colorType_ = data[9];
  compressionMethod_ = data[10];
  filterMethod_ = data[11];
  interlaceMethod_ = data[12];
}

void LoadPNG::ReadBKGD() {
  bkgdColor_ = 0;
  const Bytes& b = bkgdBytes_;
  switch (colorType_) {
    case 0:
    case 4: {
      int level = 0;
      if (b.size() == 2 && CBitmap::GreyLevel(bitDepth_, IntToLong(b.data()), level)) bkgdColor_ = level * 0x010101;
      break;
    }
    case 2:
    case 6: {
      if (b.size() != 6 || bitDepth_ < 1 || bitDepth_ > 30) break;
      const double top = std::ldexp(1.0, bitDepth_) - 1;
      int64_t rgb[3];
      for (int i = 0; i < 3; ++i) rgb[i] = static_cast<int64_t>(std::nearbyint(IntToLong(b.data() + 2 * i) / top * 255));
      const int64_t color = rgb[0] + 256 * rgb[1] + 65536 * rgb[2];
      if (color <= INT32_MAX) bkgdColor_ = static_cast<int32_t>(color);
      break;
    }
    case 3:
      if (b.size() == 1 && 3 * std::size_t{b[0]} + 2 < paletteBytes_.size()) {
        const std::uint8_t* e = paletteBytes_.data() + 3 * b[0];
        bkgdColor_ = e[0] + 256 * e[1] + 65536 * e[2];
      }
      break;
    default: break;
  }
}

void LoadPNG::ReadZTXT(const Bytes& data) {
  const int64_t keywordEnd = FindNul(data, 0);
  zText_ += FromCodePage(data.data(), static_cast<std::size_t>(keywordEnd + 1));
  zText_ += '\0';
  // Past the NUL, the method byte and the zlib header; at least one byte of data must follow.
  const int64_t start = keywordEnd + 5;
  if (start >= static_cast<int64_t>(data.size())) subscriptError();
  Bytes text(data.begin() + start, data.end());
  const int64_t estimate = (static_cast<int64_t>(text.size()) - 1) * 12;
  if (estimate > INT32_MAX) overflowError();
  int32_t expected = static_cast<int32_t>(estimate);
  int32_t result = 0;
  Inflate(text, expected, false, result);
  zText_ += FromCodePage(text.data(), text.size());
  zText_ += '\0';
}

// ---- Inflate ----

void LoadPNG::Inflate(Bytes& data, int32_t& expectedSize, bool deflate64, int32_t& result) {
  struct Collect final : Sink {
    Bytes bytes;
    void Take(const std::uint8_t* p, std::size_t n) override { bytes.insert(bytes.end(), p, p + n); }
  } out;
  Input in(data.data(), data.size());
  BitReader bits{in};
  if (InflateInto(bits, expectedSize, deflate64, result, out)) data = std::move(out.bytes);
}

// Inflates into sink; false after a tree failure (the message was shown; the sink has had
// part of the output).
bool LoadPNG::InflateInto(BitReader& bits, int32_t& expectedSize, bool deflate64, int32_t& result, Sink& sink) {
  const std::size_t inLength = bits.length;
  if (expectedSize > INT32_MAX - 100) overflowError();
  expectedSize += 100;
  if (expectedSize < 0) subscriptError();
  result = 0;
  // Output indices 0..expectedSize.
  Window out(sink, static_cast<std::uint64_t>(expectedSize) + 1);
  bool full = false;
  for (;;) {
    const std::uint32_t final = bits.GetBits(1);
    const std::uint32_t type = bits.GetBits(2);
    if (type == 3) {
      result = -1;
      break;
    }
    if (type == 0) {
      // Stored block. The reader has taken in whole bytes as far as its look-ahead reached;
      // those that hold no consumed bit are given back.
      std::uint64_t inPos = std::min<std::uint64_t>((bits.high + 7) / 8, inLength);
      if (inLength == 0 || inPos + 4 > inLength - 1) {
        result = -1;
        break;
      }
      int64_t count = static_cast<int64_t>(8 * inPos) - static_cast<int64_t>(bits.pos);
      while (count >= 8) --inPos, count -= 8;
      const std::uint32_t len = bits.At(inPos) | (bits.At(inPos + 1) << 8);
      const std::uint32_t nlen = bits.At(inPos + 2) | (bits.At(inPos + 3) << 8);
      inPos += 4;
      if (len != (~nlen & 0xFFFF)) result = -2;
      if (inPos + len > inLength || out.Total() + len > out.Cap()) {
        result = -1;
        break;
      }
      for (std::uint32_t done = 0; done < len;) {
        const std::uint8_t* end = nullptr;
        const std::uint8_t* from = bits.input.At(inPos + done, len - done, end);
        const std::uint32_t part = static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(len - done, end - from));
        out.Put(from, part);
        done += part;
      }
      inPos += len;
      bits.pos = bits.high = 8 * inPos;
    } else {
      if (type == 1) {
        BuildStaticTrees();
      } else if (BuildDynamicTrees(bits) != 0) {
        vb::MsgBox("Error in tree creation (Static)");
        return false;
      }
      if (!InflateBlock(bits, deflate64, out)) {
        full = true;
        break;
      }
    }
    if (final) break;
  }
  out.Finish(full);
  return true;
}

// The symbols of one block, to its end (true) or until the output is full (false).
bool LoadPNG::InflateBlock(BitReader& bits, bool deflate64, Window& out) {
  const HuffmanTable& lit = litTable_;
  const HuffmanTable& dist = distTable_;
  constexpr std::uint64_t none = ~std::uint64_t{0};
  std::uint64_t lastDistance = none;  // where the last distance code was looked up
  for (;;) {
    if (!deflate64 && FastSymbols(bits, out, lastDistance)) return true;
    // One symbol with every test: near the end of the input or of a block of it, near the cap.
    const std::uint64_t start = bits.pos;
    const std::uint32_t e = bits.Decode(lit);
    // The zeros after the input's end are no codes.
    if (bits.PastEnd()) endsEarly();
    if ((e & kKind) == kLiteral) {
      if (!out.Put(static_cast<std::uint8_t>(Value(e)))) return false;
      continue;
    }
    if ((e & kKind) == kEnd) {
      bits.high = std::max(bits.high, start + static_cast<std::uint64_t>(litMaxLen_));
      if (lastDistance != none) bits.high = std::max(bits.high, lastDistance + static_cast<std::uint64_t>(distMaxLen_));
      return true;
    }
    std::size_t length = 0, distance = 0;
    if (!deflate64) {
      // Length bits, distance code and distance bits all lie within one look-ahead
      // (at most 5 + 15 + 14 bits); a value read past the input's end is a failure.
      std::uint64_t w = bits.Peek();
      length = Value(e) + Low(w, ExtraBits(e));
      w >>= ExtraBits(e);
      bits.pos += ExtraBits(e);
      lastDistance = bits.pos;
      const std::uint32_t d = Lookup(dist.entry.data(), static_cast<unsigned>(dist.rootBits), w);
      if (!d) invalidCode();
      distance = Value(d) + Low(w >> CodeBits(d), ExtraBits(d));
      bits.pos += CodeBits(d) + ExtraBits(d);
      if (bits.PastEnd()) endsEarly();
      bits.high = std::max(bits.high, bits.pos);
    } else {
      length = Value(e) + bits.GetBits(ExtraBits(e));
      if (length == 258) length = bits.GetBits(16) + 3;
      lastDistance = bits.pos;
      const std::uint32_t d = bits.Decode(dist);
      distance = Value(d) + bits.GetBits(ExtraBits(d));
    }
    if (length == 0) continue;
    if (out.Total() >= out.Cap()) return false;
    if (distance > out.Total()) throw vb::Error(9, "Distance too far back in compressed data");
    if (!out.Copy(distance, length)) return false;
  }
}

// Decodes symbols while the input holds 16 more bytes in its block and the output has room
// for the longest step: a 64-bit bit buffer filled eight bytes at a time, each code looked up
// in one or two steps, up to three literals a fill, matches copied a word at a time. Answers
// true at the block's end, false where single steps with their tests take over; it leaves
// the positions and the look-ahead as those keep them.
bool LoadPNG::FastSymbols(BitReader& bits, Window& window, std::uint64_t& lastDistance) {
  std::uint8_t* limit = window.FastLimit();
  if (!limit) return false;
  const std::uint64_t firstByte = bits.pos >> 3;
  const std::uint8_t* dataEnd = nullptr;
  const std::uint8_t* const first = bits.input.At(firstByte, 64, dataEnd);
  if (!first || dataEnd - first < 16) return false;
  const std::uint8_t* const stop = dataEnd - 8;  // a fill reads 8 bytes

  const std::uint32_t* const lit = litTable_.entry.data();
  const std::uint32_t* const dist = distTable_.entry.data();
  const unsigned litRoot = static_cast<unsigned>(litTable_.rootBits), distRoot = static_cast<unsigned>(distTable_.rootBits);
  const std::uint64_t litMask = (std::uint64_t{1} << litRoot) - 1;
  const std::uint8_t* in = first;
  std::uint64_t buf = 0;
  unsigned have = 0;  // bits of buf that are the stream's next; the ones above them are too, or 0
  auto fill = [&] {
    buf |= Load64(in) << have;
    in += (63 - have) >> 3;
    have |= 56;
  };
  auto drop = [&](unsigned n) {
    buf >>= n;
    have -= n;
  };
  auto position = [&](const std::uint8_t* at, unsigned left) {
    return 8 * (firstByte + static_cast<std::uint64_t>(at - first)) - left;
  };
  fill();
  drop(static_cast<unsigned>(bits.pos & 7));

  std::uint8_t* out = window.out;
  const std::uint8_t* distIn = nullptr;  // where the last distance code was looked up
  unsigned distHave = 0;
  bool end = false;
  for (;;) {
    if (out > limit) {
      window.out = out;
      limit = window.FastLimit();
      out = window.out;
      if (!limit) break;
    }
    if (in > stop) break;
    fill();
    std::uint32_t e = lit[buf & litMask];
    if ((e & kKind) == kLink) {
      if (!e) invalidCode();
      e = lit[Value(e) + Low(buf >> litRoot, ExtraBits(e))];
      if (!e) invalidCode();
    }
    if ((e & kKind) == kLiteral) {
      drop(CodeBits(e));
      *out++ = static_cast<std::uint8_t>(Value(e));
      // Two more codes of at most 15 bits each are in the buffer.
      e = lit[buf & litMask];
      if ((e & kKind) != kLiteral) continue;
      drop(CodeBits(e));
      *out++ = static_cast<std::uint8_t>(Value(e));
      e = lit[buf & litMask];
      if ((e & kKind) != kLiteral) continue;
      drop(CodeBits(e));
      *out++ = static_cast<std::uint8_t>(Value(e));
      continue;
    }
    if ((e & kKind) == kEnd) {
      const std::uint64_t start = position(in, have);
      drop(CodeBits(e));
      bits.high = std::max(bits.high, start + static_cast<std::uint64_t>(litMaxLen_));
      end = true;
      break;
    }
    // A length (at most 15 + 5 bits), then its distance (at most 15 + 14): both in the buffer.
    const std::size_t length = Value(e) + Low(buf >> CodeBits(e), ExtraBits(e));
    drop(CodeBits(e) + ExtraBits(e));
    distIn = in;
    distHave = have;
    std::uint32_t d = dist[Low(buf, distRoot)];
    if ((d & kKind) == kLink) {
      if (!d) invalidCode();
      d = dist[Value(d) + Low(buf >> distRoot, ExtraBits(d))];
      if (!d) invalidCode();
    }
    const std::size_t distance = Value(d) + Low(buf >> CodeBits(d), ExtraBits(d));
    drop(CodeBits(d) + ExtraBits(d));
    if (length == 0) continue;
    if (distance > window.Total(out)) throw vb::Error(9, "Distance too far back in compressed data");
    std::uint8_t* const to = out + length;
    const std::uint8_t* from = out - distance;
    if (distance >= 16) {
      do {
        std::memcpy(out, from, 16);
        out += 16, from += 16;
      } while (out < to);
    } else if (distance >= 8) {
      do {
        std::memcpy(out, from, 8);
        out += 8, from += 8;
      } while (out < to);
    } else if (distance == 1) {
      std::memset(out, *from, length);
    } else {
      do *out++ = *from++;
      while (out < to);
    }
    out = to;
  }
  if (distIn) lastDistance = position(distIn, distHave);
  if (end && lastDistance != ~std::uint64_t{0})
    bits.high = std::max(bits.high, lastDistance + static_cast<std::uint64_t>(distMaxLen_));
  bits.pos = position(in, have);
  window.out = out;
  return end;
}

void LoadPNG::BuildStaticTrees() {
  if (!staticBuilt_) {
    int lengths[288];
    std::fill(lengths, lengths + 144, 8);
    std::fill(lengths + 144, lengths + 256, 9);
    std::fill(lengths + 256, lengths + 280, 7);
    std::fill(lengths + 280, lengths + 288, 8);
    CreateHuffmanTable(staticLitTable_, lengths, 288, litMaxLen_, litMinLen_, Alphabet::LiteralsAndLengths);
    std::fill(lengths, lengths + 32, 5);
    CreateHuffmanTable(staticDistTable_, lengths, 32, distMaxLen_, distMinLen_, Alphabet::Distances);
    staticBuilt_ = true;
  } else {
    litMinLen_ = 7;
    litMaxLen_ = 9;
    distMinLen_ = 5;
    distMaxLen_ = 5;
  }
  litTable_ = staticLitTable_;
  distTable_ = staticDistTable_;
}

int LoadPNG::BuildDynamicTrees(BitReader& bits) {
  const int hlit = static_cast<int>(bits.GetBits(5)) + 257;
  const int hdist = static_cast<int>(bits.GetBits(5)) + 1;
  const int hclen = static_cast<int>(bits.GetBits(4)) + 4;
  int clLengths[19] = {};
  for (int i = 0; i < hclen; ++i) clLengths[ClOrder[i]] = static_cast<int>(bits.GetBits(3));
  HuffmanTable clTable;
  int clMax = 0, clMin = 0;
  if (CreateHuffmanTable(clTable, clLengths, 19, clMax, clMin, Alphabet::CodeLengths) != 0) return -1;

  int lengths[288 + 32] = {};
  const int total = hlit + hdist;
  int n = 0;
  while (n < total) {
    bits.NeedBits(clMax);
    const int symbol = static_cast<int>(Value(bits.Decode(clTable)));
    if (symbol < 16) {
      lengths[n++] = symbol;
      continue;
    }
    int value = 0, repeat = 0;
    if (symbol == 16) {
      if (n == 0) return -5;
      value = lengths[n - 1];
      repeat = static_cast<int>(bits.GetBits(2)) + 3;
    } else if (symbol == 17) {
      repeat = static_cast<int>(bits.GetBits(3)) + 3;
    } else {
      repeat = static_cast<int>(bits.GetBits(7)) + 11;
    }
    if (n + repeat > total) return -6;
    std::fill(lengths + n, lengths + n + repeat, value);
    n += repeat;
  }
  if (CreateHuffmanTable(litTable_, lengths, hlit, litMaxLen_, litMinLen_, Alphabet::LiteralsAndLengths) != 0)
    return -1;
  return CreateHuffmanTable(distTable_, lengths + hlit, hdist, distMaxLen_, distMinLen_, Alphabet::Distances);
}

// Builds a lookup table from code lengths: 0 for a complete code, negative when
// over-subscribed, positive when incomplete. For distance codes, a set of no code or of a
// single one-bit code is accepted (as the format allows).
int LoadPNG::CreateHuffmanTable(HuffmanTable& table, const int* lengths, int count, int& maxLen, int& minLen,
                                Alphabet alphabet) {
  int counts[17] = {};
  int longest = 0;
  minLen = 16;
  for (int i = 0; i < count; ++i) {
    const int l = lengths[i];
    ++counts[l];
    maxLen = std::max(maxLen, l);
    longest = std::max(longest, l);
    if (l > 0) minLen = std::min(minLen, l);
  }
  int left = 1;
  for (int b = 1; b <= maxLen; ++b) {
    left = 2 * left - counts[b];
    if (left < 0) return left;
  }
  int next[17] = {};
  int code = 0;
  counts[0] = 0;
  for (int b = 1; b <= longest; ++b) {
    code = (code + counts[b - 1]) << 1;
    next[b] = code;
  }
  // What a symbol's code stands for.
  auto entryOf = [alphabet](int symbol, int length) {
    switch (alphabet) {
      case Alphabet::CodeLengths: return Entry(kLiteral, length, 0, symbol);
      case Alphabet::Distances: return Entry(kLength, length, DistBits[symbol], DistBase[symbol]);
      default:
        if (symbol < 256) return Entry(kLiteral, length, 0, symbol);
        if (symbol == 256) return Entry(kEnd, length, 0, 0);
        return Entry(kLength, length, LenBits[symbol - 257], LenBase[symbol - 257]);
    }
  };
  // Each code fills every entry whose low bits are its bits in stream order.
  const int root = std::min(longest, 10);
  const std::size_t rootSize = std::size_t{1} << root, rootMask = rootSize - 1;
  std::vector<std::uint32_t> reversed(static_cast<std::size_t>(count));
  std::vector<int> subBits(rootSize, 0);
  for (int n = 0; n < count; ++n) {
    const int l = lengths[n];
    if (l == 0) continue;
    std::uint32_t c = static_cast<std::uint32_t>(next[l]++), r = 0;
    for (int i = 0; i < l; ++i, c >>= 1) r = (r << 1) | (c & 1);
    reversed[static_cast<std::size_t>(n)] = r;
    if (l > root) subBits[r & rootMask] = std::max(subBits[r & rootMask], l - root);
  }
  table.rootBits = root;
  table.entry.assign(rootSize, 0);
  for (std::size_t i = 0; i < rootSize; ++i)
    if (subBits[i]) {
      table.entry[i] = Entry(kLink, root, subBits[i], static_cast<int>(table.entry.size()));
      table.entry.resize(table.entry.size() + (std::size_t{1} << subBits[i]), 0);
    }
  for (int n = 0; n < count; ++n) {
    const int l = lengths[n];
    if (l == 0) continue;
    const std::uint32_t r = reversed[static_cast<std::size_t>(n)];
    const std::uint32_t value = entryOf(n, l);
    if (l <= root) {
      for (std::size_t k = r; k < rootSize; k += std::size_t{1} << l) table.entry[k] = value;
    } else {
      const std::uint32_t link = table.entry[r & rootMask];
      const std::size_t start = Value(link), size = std::size_t{1} << ExtraBits(link);
      for (std::size_t k = r >> root; k < size; k += std::size_t{1} << (l - root)) table.entry[start + k] = value;
    }
  }
  if (left > 0 && alphabet == Alphabet::Distances && longest <= 1) return 0;
  return left;
}

// ---- Pixel pipeline ----

int LoadPNG::BitsPerPixel() const {
  const int s = outBitCount_ != 0 ? outBitCount_ : bitDepth_;
  switch (colorType_) {
    case 0:
    case 3: return s;
    case 2: return 3 * s;
    case 4: return 2 * s;
    case 6: return 4 * s;
    default: return 0;
  }
}

int LoadPNG::BytesPerPixel() const { return std::max(BitsPerPixel() / 8, 1); }

int64_t LoadPNG::RowBytes() const {
  const int64_t bits = int64_t{width_} * BitsPerPixel() + 7;
  if (bits > INT32_MAX) overflowError();
  return bits / 8 + 1;
}

namespace {

std::uint8_t PaethPredictor(int a, int b, int c) {
  // |p - a|, |p - b|, |p - c| for p = a + b - c.
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Reconstructs n bytes of one row from src into dst; prior is the reconstructed row above
// (zeros for a first row). Pixels of B bytes (the left neighbour is B bytes back); B = 0 for a
// count known only at run time (bpp).
template <std::size_t B>
void UnfilterRow(int filter, const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* prior, std::size_t n,
                 std::size_t bpp) {
  const std::size_t b = B ? B : bpp, head = std::min(b, n);
  switch (filter) {
    case 1:
      std::memcpy(dst, src, head);
      for (std::size_t i = b; i < n; ++i) dst[i] = static_cast<std::uint8_t>(src[i] + dst[i - b]);
      return;
    case 2:
      for (std::size_t i = 0; i < n; ++i) dst[i] = static_cast<std::uint8_t>(src[i] + prior[i]);
      return;
    case 3:
      for (std::size_t i = 0; i < head; ++i) dst[i] = static_cast<std::uint8_t>(src[i] + (prior[i] >> 1));
      for (std::size_t i = b; i < n; ++i) dst[i] = static_cast<std::uint8_t>(src[i] + ((dst[i - b] + prior[i]) >> 1));
      return;
    case 4:
      for (std::size_t i = 0; i < head; ++i) dst[i] = static_cast<std::uint8_t>(src[i] + prior[i]);
      for (std::size_t i = b; i < n; ++i)
        dst[i] = static_cast<std::uint8_t>(src[i] + PaethPredictor(dst[i - b], prior[i], prior[i - b]));
      return;
    default:  // 0, and unknown filters leave the row as it is
      std::memcpy(dst, src, n);
      return;
  }
}

void UnfilterAny(int filter, const std::uint8_t* src, std::uint8_t* dst, const std::uint8_t* prior, std::size_t n,
                 std::size_t bpp) {
  switch (bpp) {
    case 1: return UnfilterRow<1>(filter, src, dst, prior, n, bpp);
    case 2: return UnfilterRow<2>(filter, src, dst, prior, n, bpp);
    case 3: return UnfilterRow<3>(filter, src, dst, prior, n, bpp);
    case 4: return UnfilterRow<4>(filter, src, dst, prior, n, bpp);
    case 6: return UnfilterRow<6>(filter, src, dst, prior, n, bpp);
    case 8: return UnfilterRow<8>(filter, src, dst, prior, n, bpp);
    default: return UnfilterRow<0>(filter, src, dst, prior, n, bpp);
  }
}

// Rows of rowLength bytes, first row last.
void FlipRows(Bytes& data, std::size_t rowLength, std::size_t rows) {
  for (std::size_t a = 0, b = rows ? rows - 1 : 0; a < b; ++a, --b)
    std::swap_ranges(data.begin() + static_cast<std::ptrdiff_t>(a * rowLength),
                     data.begin() + static_cast<std::ptrdiff_t>((a + 1) * rowLength),
                     data.begin() + static_cast<std::ptrdiff_t>(b * rowLength));
}

// Adam7: first row, row step, first column, column step of each pass.
constexpr int Passes[7][4] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                              {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};

int64_t PassCount(int64_t size, int first, int step) { return size > first ? (size - first + step - 1) / step : 0; }

// Bytes of the zlib output of an interlaced picture.
int64_t Adam7Size(int64_t width, int64_t height, int bits) {
  int64_t total = 0;
  for (const auto& p : Passes) {
    const int64_t rowBytes = (PassCount(width, p[2], p[3]) * bits + 7) / 8;
    if (rowBytes > 0) total += PassCount(height, p[0], p[1]) * (rowBytes + 1);
  }
  return total;
}

// How the rows of each kind of picture are laid out in its bitmap.
enum class Layout {
  None,       // no bitmap
  Packed,     // 1, 4 or 8 bits a pixel as in the file, padded
  Unpack2,    // 2-bit samples, a byte each, padded
  Samples,    // interlaced samples of up to 8 bits, a byte each, padded
  Grey16,     // the high byte of each 16-bit grey sample, padded
  BGR,        // 24 bits, padded
  GreyAlpha,  // grey, grey, grey, alpha; rows bottom-up
  BGRA,       // rows bottom-up
};

// Pixel c of a scanline (From bytes each, from src) into column x0 + c * dx of a bitmap row.
template <std::size_t From, class Put>
void PutPixels(std::uint8_t* row, const std::uint8_t* src, std::size_t count, std::size_t x0, std::size_t dx, Put put) {
  for (std::size_t c = 0, x = x0; c < count; ++c, x += dx, src += From) put(row, x, src);
}

}  // namespace

// The picture's scanlines as the inflater gives them out, reconstructed from their filters
// (interlace method 0: the picture's rows; 1: the rows of the seven Adam7 passes), or taken as
// they come for any other method; each converted at once into its place in the bitmap.
class LoadPNG::Rows final : public Sink {
 public:
  struct Shape {
    Layout layout = Layout::None;
    int method = 0;            // interlace method
    int bits = 0;              // bits a pixel in the file
    std::size_t width = 0, height = 0, bpp = 1, sixteen = 0, stride = 0;
    bool topDown = true;
  };
  // `bitmap` (sized to the picture, or nullptr to count the rows only) receives the pixels.
  Rows(const Shape& s, std::uint8_t* bitmap) : s_(s), bitmap_(bitmap) {
    if (s.method == 1) {
      for (const auto& p : Passes) {
        const std::size_t cols = static_cast<std::size_t>(PassCount(static_cast<int64_t>(s.width), p[2], p[3]));
        const std::size_t bytes = (cols * static_cast<std::size_t>(s.bits) + 7) / 8;
        const std::size_t rows = static_cast<std::size_t>(PassCount(static_cast<int64_t>(s.height), p[0], p[1]));
        if (bytes > 0 && rows > 0)
          passes_.push_back({rows, bytes, static_cast<std::size_t>(p[0]), static_cast<std::size_t>(p[1]),
                             static_cast<std::size_t>(p[2]), static_cast<std::size_t>(p[3]), cols});
      }
    } else if (s.height > 0 && (s.method == 0 || s.layout != Layout::None)) {
      // Rows of no bytes, unfiltered, are there already.
      const std::size_t bytes = (s.width * static_cast<std::size_t>(s.bits) + 7) / 8;
      if (s.method == 0 || bytes > 0) passes_.push_back({s.height, bytes, 0, 1, 0, 1, s.width});
    }
    std::size_t widest = 0;
    for (const Pass& p : passes_) widest = std::max(widest, p.bytes);
    const std::size_t line = widest + (s.method <= 1 ? 1 : 0);
    for (Bytes* b : {&partial_, &current_, &prior_}) b->assign(line, 0);
  }
  bool Complete() const { return pass_ == passes_.size(); }

  void Take(const std::uint8_t* p, std::size_t n) override {
    while (n > 0 && !Complete()) {
      const std::size_t line = passes_[pass_].bytes + (s_.method <= 1 ? 1 : 0);
      if (filled_ == 0 && n >= line) {
        Line(p);
        p += line, n -= line;
        continue;
      }
      const std::size_t part = std::min(n, line - filled_);
      std::memcpy(partial_.data() + filled_, p, part);
      filled_ += part, p += part, n -= part;
      if (filled_ == line) {
        filled_ = 0;
        Line(partial_.data());
      }
    }
  }

 private:
  struct Pass {
    std::size_t rows, bytes, y0, dy, x0, dx, cols;
  };

  void Line(const std::uint8_t* src) {
    const Pass& p = passes_[pass_];
    if (bitmap_) {
      const std::uint8_t* pixels = src;
      if (s_.method <= 1) {
        UnfilterAny(src[0], src + 1, current_.data(), prior_.data(), p.bytes, s_.bpp);
        current_.swap(prior_);
        pixels = prior_.data();
      }
      const std::size_t y = p.y0 + row_ * p.dy;
      Put(bitmap_ + (s_.topDown ? y : s_.height - 1 - y) * s_.stride, pixels, p);
    }
    if (++row_ == p.rows) {
      row_ = 0;
      ++pass_;
      std::fill(prior_.begin(), prior_.end(), 0);
    }
  }

  void Put(std::uint8_t* out, const std::uint8_t* src, const Pass& p) const {
    const std::size_t n = p.cols, x0 = p.x0, dx = p.dx;
    const bool wide = s_.sixteen != 0;
    switch (s_.layout) {
      case Layout::Packed: std::memcpy(out, src, p.bytes); break;
      case Layout::Unpack2:
        for (std::size_t x = 0; x < n; ++x) out[x] = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        break;
      case Layout::Samples: {
        // Most significant bits first.
        const unsigned bits = static_cast<unsigned>(s_.bits), mask = (1u << bits) - 1;
        for (std::size_t c = 0, x = x0; c < n; ++c, x += dx) {
          const std::size_t bit = c * bits;
          out[x] = static_cast<std::uint8_t>((src[bit / 8] >> (8 - bits - bit % 8)) & mask);
        }
        break;
      }
      case Layout::Grey16: PutPixels<2>(out, src, n, x0, dx, [](std::uint8_t* d, std::size_t x, const std::uint8_t* s) { d[x] = s[0]; }); break;
      case Layout::BGR:
        if (wide)
          PutPixels<6>(out, src, n, x0, dx, [](std::uint8_t* d, std::size_t x, const std::uint8_t* s) {
            d += 3 * x;
            d[0] = s[4], d[1] = s[2], d[2] = s[0];
          });
        else
          PutPixels<3>(out, src, n, x0, dx, [](std::uint8_t* d, std::size_t x, const std::uint8_t* s) {
            d += 3 * x;
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
          });
        break;
      case Layout::GreyAlpha:
        if (wide)
          PutPixels<4>(out, src, n, x0, dx, [](std::uint8_t* d, std::size_t x, const std::uint8_t* s) {
            d += 4 * x;
            d[0] = d[1] = d[2] = s[0], d[3] = s[2];
          });
        else
          PutPixels<2>(out, src, n, x0, dx, [](std::uint8_t* d, std::size_t x, const std::uint8_t* s) {
            d += 4 * x;
            d[0] = d[1] = d[2] = s[0], d[3] = s[1];
          });
        break;
      case Layout::BGRA:
        if (wide)
          PutPixels<8>(out, src, n, x0, dx, [](std::uint8_t* d, std::size_t x, const std::uint8_t* s) {
            d += 4 * x;
            d[0] = s[4], d[1] = s[2], d[2] = s[0], d[3] = s[6];
          });
        else
          PutPixels<4>(out, src, n, x0, dx, [](std::uint8_t* d, std::size_t x, const std::uint8_t* s) {
            d += 4 * x;
            d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
          });
        break;
      case Layout::None: break;
    }
  }

  const Shape s_;
  std::uint8_t* const bitmap_;
  std::vector<Pass> passes_;
  std::size_t pass_ = 0, row_ = 0, filled_ = 0;  // where the next scanline goes; its bytes so far
  Bytes partial_, current_, prior_;  // a scanline cut between two deliveries; the row and the one above
};

// Every buffer the pipeline derives from the header must fit a Long: known from the header
// alone, so a picture too large for one ends before anything is inflated or allocated.
// Answers the size the image data inflates to.
int64_t LoadPNG::CheckPictureSize() const {
  auto fits = [](int64_t n) {
    if (n > INT32_MAX) overflowError();
  };
  if (width_ < 0 || height_ < 0) overflowError();
  const int64_t w = width_, h = height_;
  fits(w * h);
  const int64_t pixels = w * h;
  fits(pixels * BytesPerPixel());  // also the interlaced picture, a byte per sample below 8 bits
  const int64_t rowBytes = RowBytes();
  int64_t expected = h * rowBytes + (interlaceMethod_ == 1 ? h : 0);
  // The zlib output of an interlaced picture with samples below 8 bits can be longer than
  // that estimate; the estimate limits the output, so it must hold the whole picture.
  if (interlaceMethod_ == 1) expected = std::max(expected, Adam7Size(w, h, BitsPerPixel()));
  fits(expected + 100);
  // The widest rows a conversion makes: BGRA for alpha and transparency (blended rows are no
  // wider), B, G, R for RGB, a byte per pixel for grey and palette pictures.
  const int ct = colorType_;
  if (ct == 4 || ct == 6 || (haveTransparence_ && setTrans_ && (ct == 0 || ct == 2 || ct == 3))) fits(4 * pixels);
  if (ct == 2) fits(h * DibStride(w, 24));
  if (ct == 0 || ct == 3) fits(h * DibStride(w, 8));
  return expected;
}

void LoadPNG::DecodeImage() {
  haveAlpha_ = false;
  const int64_t expected = CheckPictureSize();
  const bool interlaced = interlaceMethod_ == 1;
  const int ct = colorType_, depth = bitDepth_;

  // The bitmap the picture becomes.
  Rows::Shape shape;
  int bits = 0;
  switch (ct) {
    case 0:
    case 3:
      if (depth == 16 && ct == 0)
        shape.layout = Layout::Grey16, bits = 8;
      else if (depth == 2 && !interlaced)
        shape.layout = Layout::Unpack2, bits = 8;
      else if ((depth == 1 || depth == 4 || depth == 8) && !interlaced)
        shape.layout = Layout::Packed, bits = depth;
      else if ((depth == 1 || depth == 2 || depth == 4 || depth == 8) && interlaced)
        shape.layout = Layout::Samples, bits = 8;
      break;
    case 2:
      if (depth == 8 || depth == 16) shape.layout = Layout::BGR, bits = 24;
      break;
    case 4:
    case 6:
      if (depth == 8 || depth == 16) shape.layout = ct == 4 ? Layout::GreyAlpha : Layout::BGRA, bits = 32;
      break;
    default: break;
  }
  const std::size_t w = static_cast<std::size_t>(width_), h = static_cast<std::size_t>(height_);
  shape.method = interlaceMethod_;
  shape.bits = BitsPerPixel();
  shape.width = w;
  shape.height = h;
  shape.bpp = static_cast<std::size_t>(BytesPerPixel());
  shape.sixteen = depth == 16;
  shape.stride = static_cast<std::size_t>(bits == 32 ? 4 * int64_t{width_} : DibStride(width_, bits));
  shape.topDown = bits != 32;
  // Method 0 always has its rows of filter bytes; method 1 its passes when a pixel has bits;
  // any other method the rows its conversion takes.
  const bool rowsNeeded = interlaceMethod_ == 0 || (interlaced ? shape.bits > 0 : shape.layout != Layout::None);
  const int64_t scanlines = interlaceMethod_ == 0 ? int64_t{height_} * RowBytes()
                            : interlaced          ? Adam7Size(width_, height_, shape.bits)
                                                  : int64_t{height_} * (RowBytes() - 1);

  // The bitmap is made only when the data can fill it: a stream gives at most 1032 bytes for
  // each of its bytes (a 258-byte match in two bits). It must fit what memory is left.
  const int64_t data = std::max(idatLength_ - 2, 0);
  const int64_t most = compressionMethod_ == 0 ? 1032 * (data + 1) : data;
  Bytes bitmap;
  if (shape.layout != Layout::None && scanlines <= most) {
    const int64_t bytes = static_cast<int64_t>(h * shape.stride);
    const bool blended = (bits == 32 && setAlpha_) || (haveTransparence_ && setTrans_ && (ct == 0 || ct == 2 || ct == 3));
    const int64_t extra = blended ? int64_t{width_} * height_ * 4 + height_ * DibStride(width_, 24) : 0;
    if (bytes + extra > vb::PixelBudget()) throw vb::Error(7, "Out of memory");
    bitmap.resize(static_cast<std::size_t>(bytes));
  }
  bool complete = false;
  auto rowsFrom = [&](auto feed) {
    Rows rows(shape, bitmap.empty() ? nullptr : bitmap.data());
    const bool fed = feed(rows);
    complete = rows.Complete();
    return fed;
  };
  // The zlib stream without its two header bytes, read from the file as it is taken.
  auto stream = [&] { return Input(fileName_, idatChunks_, 2, static_cast<std::size_t>(data)); };
  bool inflated = false;
  if (compressionMethod_ == 0) {
    inflated = rowsFrom([&](Rows& rows) {
      Input in = stream();
      BitReader reader{in};
      int32_t size = static_cast<int32_t>(expected), result = 0;
      return InflateInto(reader, size, false, result, rows);
    });
  }
  if (!inflated) {
    // Not inflated: the stream goes on as it is.
    rowsFrom([&](Rows& rows) {
      Input in = stream();
      const std::uint8_t* end = nullptr;
      for (std::uint64_t i = 0; const std::uint8_t* p = in.At(i, 1, end); i += static_cast<std::uint64_t>(end - p))
        rows.Take(p, static_cast<std::size_t>(end - p));
      return true;
    });
  }

  const bool alpha = (ct == 4 || ct == 6) && (depth == 8 || depth == 16);
  // Rows taken as they came are counted by the conversion, after it has set the flag.
  if (alpha && interlaceMethod_ > 1) haveAlpha_ = true;
  if (rowsNeeded && !complete) subscriptError();
  if (shape.layout == Layout::None) return;
  // (Rows that came whole had their bitmap: the data held enough for it.)
  if (bitmap.empty() && h * shape.stride > 0) subscriptError();
  haveAlpha_ = alpha;

  switch (shape.layout) {
    case Layout::Grey16: CBitmap::MakeGreyPalette(8, true); break;
    case Layout::Unpack2:
      if (ct == 0) CBitmap::MakeGreyPalette(2, true);
      break;
    case Layout::Packed:
      if (ct == 0 && depth != 1) CBitmap::MakeGreyPalette(depth, false);
      break;
    case Layout::Samples:
      if (ct == 0) CBitmap::MakeGreyPalette(depth, true);
      break;
    default: break;
  }
  bool topDown = shape.topDown;
  if (alpha && setAlpha_) {
    BlendOnBackground(bitmap, bgOriginX_, bgOriginY_);
    bits = 24;
  }
  if (haveTransparence_ && setTrans_ && (ct == 0 || ct == 2 || ct == 3)) {
    if (ct == 2)
      ApplyTrnsRGB(bitmap);
    else
      ApplyTrnsIndexed(bitmap, bits);
    FlipRows(bitmap, 4 * w, h);
    BlendOnBackground(bitmap, bgOriginX_, bgOriginY_);
    bits = 24;
    topDown = false;
  }
  outBitCount_ = bits;

  switch (bits) {
    case 1:
      if (ct == 3)
        CBitmap::SetMonoPaletteFromPLTE(paletteBytes_);
      else
        CBitmap::SetMonoPalette(1);
      CBitmap::CreateDIB1(bitmap, width_, height_, 1);
      break;
    case 4:
      if (ct == 3) CBitmap::SetPalette16FromPLTE(paletteBytes_);
      CBitmap::CreateDIB4(bitmap, width_, height_, 1);
      break;
    case 8:
      if (ct != 0 && ct != 4) CBitmap::SetPalette256FromPLTE(paletteBytes_);
      CBitmap::CreateDIB8(bitmap, width_, height_, 1);
      break;
    default: CBitmap::CreateDIB24or32(bitmap, width_, height_, topDown ? 1 : 0, bits == 24 ? 1 : 0); break;
  }
  Bytes().swap(bitmap);  // what a failed creation left
  CBitmap::DrawToPicBox(width_, height_, targetBox_, true, bgOriginX_, bgOriginY_, setToBG_);
}

void LoadPNG::ApplyTrnsIndexed(Bytes& data, int bits) {
  if (colorType_ == 0) {
    // One table entry per grey level: all opaque but the level of the key.
    if (trnsBytes_.size() < 2) subscriptError();
    paletteBytes_ = CBitmap::MakeGreyPalette(bitDepth_, true);
    // 16-bit samples were reduced to their high bytes: the key's high byte picks the level.
    const int key = bitDepth_ == 16 ? trnsBytes_[0] : trnsBytes_[1];
    trnsBytes_.assign(paletteBytes_.size() / 3, 255);
    if (static_cast<std::size_t>(key) < trnsBytes_.size()) trnsBytes_[static_cast<std::size_t>(key)] = 0;
  }
  const std::size_t h = static_cast<std::size_t>(height_), w = static_cast<std::size_t>(width_);
  const std::size_t stride = static_cast<std::size_t>(DibStride(width_, bits));
  if (data.size() < h * stride) subscriptError();
  Bytes out(4 * w * h);
  const int mask = (1 << bits) - 1;
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = data.data() + y * stride;
    std::uint8_t* dst = out.data() + 4 * w * y;
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t bit = x * static_cast<std::size_t>(bits);
      const std::size_t i = static_cast<std::size_t>((src[bit / 8] >> (8 - bits - static_cast<int>(bit % 8))) & mask);
      if (3 * i + 2 >= paletteBytes_.size()) subscriptError();
      dst[4 * x] = paletteBytes_[3 * i + 2];
      dst[4 * x + 1] = paletteBytes_[3 * i + 1];
      dst[4 * x + 2] = paletteBytes_[3 * i];
      dst[4 * x + 3] = i < trnsBytes_.size() ? trnsBytes_[i] : 255;
    }
  }
  data.swap(out);
}

void LoadPNG::ApplyTrnsRGB(Bytes& data) {
  if (trnsBytes_.size() < 6) subscriptError();
  // The key's low bytes for 8-bit samples; for 16-bit samples, reduced to their high bytes,
  // the key's high bytes.
  const int low = bitDepth_ == 16 ? 0 : 1;
  const std::uint8_t r = trnsBytes_[static_cast<std::size_t>(low)], g = trnsBytes_[static_cast<std::size_t>(2 + low)],
                     b = trnsBytes_[static_cast<std::size_t>(4 + low)];
  const std::size_t h = static_cast<std::size_t>(height_), w = static_cast<std::size_t>(width_);
  const std::size_t stride = static_cast<std::size_t>(DibStride(width_, 24));
  if (data.size() < h * stride) subscriptError();
  Bytes out(4 * w * h);
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t* src = data.data() + y * stride;
    std::uint8_t* dst = out.data() + 4 * w * y;
    for (std::size_t x = 0; x < w; ++x, src += 3, dst += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      dst[3] = src[0] == b && src[1] == g && src[2] == r ? 0 : 255;
    }
  }
  data.swap(out);
}

void LoadPNG::FillBackground(Bytes& background, int32_t color) {
  const std::uint8_t r = static_cast<std::uint8_t>(color & 255), g = static_cast<std::uint8_t>((color >> 8) & 255),
                     b = static_cast<std::uint8_t>((color >> 16) & 255);
  if (r == g && g == b) {
    std::fill(background.begin(), background.end(), r);
    return;
  }
  const std::size_t h = static_cast<std::size_t>(height_), w = static_cast<std::size_t>(width_);
  const std::size_t stride = static_cast<std::size_t>(DibStride(width_, 24));
  for (std::size_t y = 0; y < h; ++y) {
    std::uint8_t* p = background.data() + y * stride;
    for (std::size_t x = 0; x < w; ++x, p += 3) p[0] = b, p[1] = g, p[2] = r;
  }
}

// BGRA rows (bottom-up) over the background: 24-bit rows in the same order.
void LoadPNG::BlendOnBackground(Bytes& data, int32_t x, int32_t y) {
  const std::size_t h = static_cast<std::size_t>(height_), w = static_cast<std::size_t>(width_);
  const std::size_t stride = static_cast<std::size_t>(DibStride(width_, 24));
  Bytes background(h * stride);
  if (!bgPicture_) {
    FillBackground(background, ownBackColor_ != 0 ? ownBackColor_ : bkgdColor_);
  } else {
    // The part of the background picture under the image, as 24-bit rows bottom-up. A step
    // that fails is left undone.
    try {
      vb::PictureBox& pic = *bgPicture_;
      // Its size in twips: measured with its window's scale in twips for the moment.
      vb::Form* parent = pic.Parent();
      const int parentMode = parent ? parent->ScaleMode() : vb::vbTwips;
      if (parent) parent->ScaleMode(vb::vbTwips);
      const float needW = static_cast<float>(width_) * static_cast<float>(vb::Screen::TwipsPerPixelX());
      const float needH = static_cast<float>(height_) * static_cast<float>(vb::Screen::TwipsPerPixelY());
      if (pic.Width() < needW) pic.Width(needW + 100);
      if (pic.Height() < needH) pic.Height(needH + 100);
      if (parent) parent->ScaleMode(parentMode);
      const win::HDC src = pic.hDC();
      const win::HDC mem = win::CreateCompatibleDC(src);
      const win::HBITMAP copy = win::CreateCompatibleBitmap(src, width_, height_);
      const win::HGDIOBJ old = win::SelectObject(mem, copy);
      win::BitBlt(mem, 0, 0, width_, height_, src, x, y, win::SRCCOPY);
      win::BITMAPINFO info{};
      info.bmiHeader.biWidth = width_;
      info.bmiHeader.biHeight = height_;
      info.bmiHeader.biBitCount = 24;
      win::GetDIBits(mem, copy, 0, static_cast<unsigned>(height_), background.data(), &info, win::DIB_RGB_COLORS,
                     background.size());
      win::SelectObject(mem, old);
      win::DeleteDC(mem);
      win::DeleteObject(copy);
    } catch (const std::exception&) {
    }
  }
  for (std::size_t row = 0; row < h; ++row) {
    const std::uint8_t* f = data.data() + 4 * w * row;
    std::uint8_t* g = background.data() + stride * row;
    for (std::size_t i = 0; i < w; ++i, f += 4, g += 3) {
      const int a = f[3];
      if (a == 255) {
        g[0] = f[0], g[1] = f[1], g[2] = f[2];
      } else if (a != 0) {
        for (int k = 0; k < 3; ++k) g[k] = static_cast<std::uint8_t>((f[k] * a + g[k] * (255 - a) + 255) >> 8);
      }
    }
  }
  data.swap(background);
}

/*
 * Expands an SZDD stream piece by piece from a file descriptor and lets the caller read at any
 * position, although the decoder itself only runs forward. Probe checks the header and leaves the
 * descriptor at the first stream byte, where the constructor expects it. Read then compares the
 * caller's position with the decoder's, restarting or decoding ahead as needed, and Expand draws
 * its input through one buffer, refilled by NextByte.
 */
#include "lz/LzFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "runtime/lzexpand.h"

namespace rt {
namespace {

constexpr unsigned kRingSize = 4096;
constexpr unsigned kRingMask = kRingSize - 1;
constexpr unsigned kRingStart = kRingSize - 16;
constexpr size_t kInputBuffer = 64 * 1024;

}  // namespace

LzFile::Header LzFile::ParseHeader(const uint8_t* bytes, int count) {
  Header h;
  // A file too short for the magic counts as plain, while one that has the magic but ends inside
  // the header is damaged.
  if (count < 8 || std::memcmp(bytes, kMagic, 8) != 0) return h;
  if (count < kHeaderSize) {
    h.kind = Kind::kDamaged;
    return h;
  }
  if (bytes[8] != 'A') {
    h.kind = Kind::kUnknownMode;
    return h;
  }
  h.missingChar = bytes[9];
  h.length = static_cast<uint32_t>(bytes[10]) | static_cast<uint32_t>(bytes[11]) << 8 |
             static_cast<uint32_t>(bytes[12]) << 16 | static_cast<uint32_t>(bytes[13]) << 24;
  h.kind = h.length > 0x7FFFFFFFu ? Kind::kDamaged : Kind::kCompressed;
  return h;
}

LzFile::Header LzFile::Probe(int fd) {
  Header damaged;
  damaged.kind = Kind::kDamaged;
  if (lseek(fd, 0, SEEK_SET) != 0) return damaged;
  uint8_t head[kHeaderSize];
  int got = 0;
  while (got < kHeaderSize) {
    ssize_t r = read(fd, head + got, kHeaderSize - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return damaged;
    if (r == 0) break;
    got += static_cast<int>(r);
  }
  Header h = ParseHeader(head, got);
  if (h.kind != Kind::kCompressed && lseek(fd, 0, SEEK_SET) != 0) return damaged;
  return h;
}

// Takes over fd, which must already stand just after the header, since nothing here seeks.
LzFile::LzFile(int fd, const Header& header) : fd_(fd), length_(header.length), in_(kInputBuffer) {
  std::memset(ring_, ' ', sizeof ring_);
  ringPos_ = kRingStart;
  flags_ = 1;
}

LzFile::~LzFile() {
  if (fd_ >= 0) close(fd_);
}

bool LzFile::Rewind() {
  if (lseek(fd_, kHeaderSize, SEEK_SET) != kHeaderSize) return false;
  std::memset(ring_, ' ', sizeof ring_);
  ringPos_ = kRingStart;
  flags_ = 1;
  matchLeft_ = 0;
  decoded_ = 0;
  damaged_ = false;
  inputError_ = false;
  inPos_ = inEnd_ = 0;
  return true;
}

int LzFile::NextByte() {
  if (inPos_ == inEnd_) {
    if (inputError_) return -1;
    ssize_t r;
    do {
      r = read(fd_, in_.data(), in_.size());
    } while (r < 0 && errno == EINTR);
    if (r <= 0) {
      inputError_ = r < 0;
      return -1;
    }
    inPos_ = 0;
    inEnd_ = static_cast<size_t>(r);
  }
  return in_[inPos_++];
}

long LzFile::Expand(uint8_t* out, long count) {
  if (damaged_) return LZERROR_READ;
  long n = 0;
  while (n < count && decoded_ < length_) {
    int b;
    if (matchLeft_ > 0) {
      b = ring_[matchPos_];
      matchPos_ = (matchPos_ + 1) & kRingMask;
      --matchLeft_;
    } else {
      if (flags_ == 1) {
        int c = NextByte();
        if (c < 0) break;
        // The 0x100 sentinel sinks one bit per item: 0x1FF is 1 again after eight shifts, which
        // calls for the next flag byte.
        flags_ = static_cast<unsigned>(c) | 0x100u;
      }
      bool literal = flags_ & 1;
      flags_ >>= 1;
      if (literal) {
        b = NextByte();
        if (b < 0) break;
      } else {
        int b0 = NextByte();
        int b1 = b0 < 0 ? -1 : NextByte();
        if (b1 < 0) break;
        // For example, b0 = 0xF0 and b1 = 0xF2 give position 0xFF0 and length 5. Both are members,
        // so a match cut off by count resumes in the next call.
        matchPos_ = static_cast<unsigned>(b0) | (static_cast<unsigned>(b1) & 0xF0u) << 4;
        matchLeft_ = (static_cast<unsigned>(b1) & 0x0Fu) + 3;
        continue;
      }
    }
    ring_[ringPos_] = static_cast<uint8_t>(b);
    ringPos_ = (ringPos_ + 1) & kRingMask;
    out[n++] = static_cast<uint8_t>(b);
    ++decoded_;
  }
  if (n < count && decoded_ < length_) damaged_ = true;   // the input ran out early
  // Bytes decoded before the input ran out are still returned here; the next call gives the error.
  if (n == 0 && damaged_) return LZERROR_READ;
  return n;
}

long LzFile::Read(uint8_t* out, long count) {
  if (count <= 0 || wanted_ >= length_) return 0;
  // Going back means decoding again from the start, which also clears an earlier damaged state.
  if (wanted_ < decoded_ && !Rewind()) return LZERROR_READ;
  while (decoded_ < wanted_) {
    uint8_t skip[4096];
    long step = static_cast<long>(std::min<uint32_t>(sizeof skip, wanted_ - decoded_));
    long r = Expand(skip, step);
    if (r < 0) return r;
    if (r < step) return LZERROR_READ;
  }
  long avail = static_cast<long>(length_ - wanted_);
  long n = Expand(out, count < avail ? count : avail);
  if (n > 0) wanted_ += static_cast<uint32_t>(n);
  return n;
}

}  // namespace rt

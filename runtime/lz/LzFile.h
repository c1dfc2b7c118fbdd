// A compressed file opened for reading.
//
// On-disk format ("SZDD", written by the classic COMPRESS tool):
//
//   offset size  contents
//   0      8     magic 53 5A 44 44 88 F0 27 33 ("SZDD" and four fixed bytes)
//   8      1     compression mode: 'A' (0x41), the only one there is
//   9      1     the last character of the original name, which the packed
//                name replaced by '_' ("diskorax.exe" -> "diskorax.ex_"); 0 when
//                the packer did not record it
//   10     4     length of the expanded data, little-endian
//   14     ...   the compressed stream
//
// The stream is LZSS over a 4096-byte ring buffer that starts filled with
// spaces (0x20) and is first written at position 4096 - 16. It is a sequence
// of groups: one flag byte, then up to eight items, one per flag bit from the
// lowest up. A set bit is a literal byte, copied to the output and the ring. A
// clear bit is a two-byte match (b0, b1): ring position b0 | (b1 & 0xF0) << 4,
// length (b1 & 0x0F) + 3; its bytes are copied one at a time, each written to
// the ring before the next is read, so a match may overlap its own output.
//
// The declared length is the authority: expansion stops there and whatever
// bytes follow are ignored (some packers pad an empty file with one item). A
// stream that ends before the declared length is damaged: reading hands out
// the bytes that were really there, then stops with LZERROR_READ. Lengths of
// 2 GiB or more are refused, as the LONG results cannot carry them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt {

class LzFile {
 public:
  static constexpr int kHeaderSize = 14;
  static constexpr uint8_t kMagic[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};

  // What the first bytes of a file say.
  enum class Kind { kPlain, kCompressed, kDamaged, kUnknownMode };
  struct Header {
    Kind kind = Kind::kPlain;
    uint8_t missingChar = 0;
    uint32_t length = 0;
  };
  static Header ParseHeader(const uint8_t* bytes, int count);

  // Reads the header of the open descriptor `fd` (positioned anywhere) and
  // leaves it positioned after the header when compressed, at 0 otherwise.
  // Answers the header; kind kDamaged also when the descriptor cannot be read.
  static Header Probe(int fd);

  LzFile(int fd, const Header& header);
  ~LzFile();                                      // closes the descriptor
  LzFile(const LzFile&) = delete;
  LzFile& operator=(const LzFile&) = delete;

  uint32_t Length() const { return length_; }
  uint32_t Position() const { return wanted_; }
  void SetPosition(uint32_t pos) { wanted_ = pos; }   // caller keeps pos <= Length()

  // Up to `count` expanded bytes from Position(); answers the count (0 at the
  // end) or an LZERROR_* code.
  long Read(uint8_t* out, long count);

 private:
  bool Rewind();
  int NextByte();                                 // -1 at end of input or on error
  long Expand(uint8_t* out, long count);          // from decoded_ on, sequentially

  int fd_;
  uint32_t length_;
  uint32_t wanted_ = 0;       // the caller's position
  uint32_t decoded_ = 0;      // bytes the decoder has produced so far
  bool inputError_ = false;

  uint8_t ring_[4096];
  unsigned ringPos_ = 0;
  unsigned flags_ = 0;        // remaining flag bits, with a sentinel bit above them
  unsigned matchPos_ = 0;
  unsigned matchLeft_ = 0;
  bool damaged_ = false;

  std::vector<uint8_t> in_;
  size_t inPos_ = 0;
  size_t inEnd_ = 0;
};

}  // namespace rt

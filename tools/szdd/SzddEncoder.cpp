/*
 * Packs a buffer into an SZDD file with a greedy LZSS search that looks one step ahead. Pack walks
 * the input, asks Finder for the longest earlier match and passes literals or references to
 * GroupWriter, which packs them in groups of eight behind a flag byte. Each position must be
 * inserted into Finder once and in order, after its own search.
 */
#include "SzddEncoder.h"

#include <algorithm>
#include <cstring>

namespace szdd {
namespace {

constexpr unsigned kRingSize = 4096;
constexpr unsigned kRingStart = kRingSize - 16;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
// Sources stay well inside the ring, so no decoder can see a slot that was
// overwritten while the match is copied.
constexpr size_t kMaxDistance = kRingSize - kMaxMatch;
constexpr int kChainDepth = 256;
constexpr unsigned kHashBits = 15;

// Different triples can share a hash, so Longest still compares the bytes.
unsigned Hash(const uint8_t* p) {
  return ((p[0] << 10) ^ (p[1] << 5) ^ p[2]) & ((1u << kHashBits) - 1);
}

struct Match {
  size_t length = 0;
  size_t from = 0;
};

// head_ holds the newest position for each hash and prev_ links it to older ones, in slots reused
// every 4096 positions; -1 ends a chain.
class Finder {
 public:
  Finder(const uint8_t* data, size_t size)
      : data_(data), size_(size), head_(1u << kHashBits, -1), prev_(kRingSize, -1) {}

  // Registers position `i` (call once per position, in order).
  void Insert(size_t i) {
    if (i + kMinMatch > size_) return;
    unsigned h = Hash(data_ + i);
    prev_[i % kRingSize] = head_[h];
    head_[h] = static_cast<long>(i);
  }

  Match Longest(size_t i) const {
    Match best;
    if (i + kMinMatch > size_) return best;
    size_t limit = std::min(kMaxMatch, size_ - i);
    long j = head_[Hash(data_ + i)];
    for (int depth = 0; j >= 0 && depth < kChainDepth; ++depth) {
      size_t from = static_cast<size_t>(j);
      if (from >= i || i - from > kMaxDistance) break;
      // The source may run past i into the match itself, which is how a run of one byte is packed
      // at distance 1.
      size_t n = 0;
      while (n < limit && data_[from + n] == data_[i + n]) ++n;
      // Chains run from newest to oldest, so the strict comparison keeps the nearest of equal
      // matches.
      if (n > best.length) {
        best.length = n;
        best.from = from;
        if (n == limit) break;
      }
      long next = prev_[from % kRingSize];
      if (next >= j) break;   // the slot was reused by a newer position
      j = next;
    }
    if (best.length < kMinMatch) best.length = 0;
    return best;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  std::vector<long> head_;
  std::vector<long> prev_;
};

class GroupWriter {
 public:
  explicit GroupWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Literal(uint8_t b) {
    Begin();
    out_[flagAt_] |= static_cast<uint8_t>(1u << count_);
    out_.push_back(b);
    ++count_;
  }
  // Source offset 0 lies at ring position 4080 (0xFF0), so a match of 5 from there becomes F0 F2.
  // Its flag bit stays 0; a literal sets it.
  void Reference(size_t from, size_t length) {
    Begin();
    unsigned pos = static_cast<unsigned>((kRingStart + from) % kRingSize);
    out_.push_back(static_cast<uint8_t>(pos & 0xFF));
    out_.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (length - kMinMatch)));
    ++count_;
  }

 private:
  void Begin() {
    if (count_ == 8 || flagAt_ == SIZE_MAX) {
      flagAt_ = out_.size();
      out_.push_back(0);
      count_ = 0;
    }
  }
  std::vector<uint8_t>& out_;
  // An index, not a pointer, because out_ may reallocate as it grows. SIZE_MAX means no group is
  // open yet.
  size_t flagAt_ = SIZE_MAX;
  unsigned count_ = 0;
};

}  // namespace

// Six 'a' bytes give one literal and a match of 5 from offset 0: flag 01, then 61 F0 F2.
std::vector<uint8_t> Pack(const uint8_t* data, size_t size, uint8_t missingChar) {
  std::vector<uint8_t> out = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33, 'A', missingChar};
  uint32_t len = static_cast<uint32_t>(size);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(len >> (8 * i)));
  out.reserve(out.size() + size + size / 8 + 1);

  Finder finder(data, size);
  GroupWriter groups(out);
  size_t i = 0;
  while (i < size) {
    Match m = finder.Longest(i);
    if (m.length > 0 && m.length < kMaxMatch && i + 1 < size) {
      // One step of lazy matching: a literal now may buy a longer match next.
      finder.Insert(i);
      Match next = finder.Longest(i + 1);
      if (next.length > m.length) {
        groups.Literal(data[i]);
        ++i;
        m = next;
      } else {
        groups.Reference(m.from, m.length);
        // Starts at 1 because position i was inserted before the look ahead. The loop further down
        // starts at 0, since its position has not been inserted yet.
        for (size_t k = 1; k < m.length; ++k) finder.Insert(i + k);
        i += m.length;
        continue;
      }
    }
    if (m.length == 0) {
      groups.Literal(data[i]);
      finder.Insert(i);
      ++i;
      continue;
    }
    groups.Reference(m.from, m.length);
    for (size_t k = 0; k < m.length; ++k) finder.Insert(i + k);
    i += m.length;
  }
  return out;
}

}  // namespace szdd

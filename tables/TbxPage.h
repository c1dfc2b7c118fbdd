// Field access within a 1024-byte index page (layout at the top of TbxIndex.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Bytes.h"

namespace tables::tbx {

constexpr int kPageSize = 1024;
constexpr int kSlot = 32;
constexpr int kMaxEntries = 30;
constexpr int kStoredKey = 23;
constexpr int kMaxLevels = 8;

inline uint8_t* Slot(uint8_t* page, int i) { return page + kSlot * i; }
inline const uint8_t* Slot(const uint8_t* page, int i) { return page + kSlot * i; }
inline int Count(const uint8_t* page) { return Get16(page + 28); }
inline void SetCount(uint8_t* page, int n) { Put16(page + 28, static_cast<uint16_t>(n)); }
// Child j: 0 is the leftmost child, j >= 1 the child of entry j.
inline uint32_t Child(const uint8_t* page, int j) { return Get32(Slot(page, j) + 24); }
inline void SetChild(uint8_t* page, int j, uint32_t c) { Put32(Slot(page, j) + 24, c); }
inline uint32_t Rec(const uint8_t* page, int i) { return Get32(Slot(page, i) + 28); }
inline int KeyLength(const uint8_t* page, int i) { return Slot(page, i)[0]; }
inline std::string_view StoredKey(const uint8_t* page, int i) {
  const uint8_t* s = Slot(page, i);
  return std::string_view(reinterpret_cast<const char*>(s + 1), std::min<int>(s[0], kStoredKey));
}
inline bool IsLeaf(const uint8_t* page) { return Child(page, 0) == 0; }

inline void PutEntry(uint8_t* page, int i, std::string_view key, uint32_t rec, uint32_t child) {
  uint8_t* s = Slot(page, i);
  size_t n = std::min<size_t>(key.size(), kStoredKey);
  s[0] = static_cast<uint8_t>(n);
  std::memcpy(s + 1, key.data(), n);
  std::memset(s + 1 + n, 0, kStoredKey - n);
  Put32(s + 24, child);
  Put32(s + 28, rec);
}

// A search key as stored keys are compared with it: its first 23 characters as three
// big-endian words, zeros behind a shorter text, and its whole length.
struct ProbeKey {
  uint64_t word[3];
  size_t length;
};

inline uint64_t BigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// The mask that keeps a word's first n characters (all eight from n = 8 on).
inline constexpr auto kWordMask = [] {
  std::array<uint64_t, 32> keep{};
  for (int n = 1; n < 32; ++n) keep[n] = n >= 8 ? ~uint64_t(0) : ~uint64_t(0) << (64 - 8 * n);
  return keep;
}();

// The eight characters of a stored key from character `from` on, as one big-endian word
// with the bytes behind the key's length masked off (writers need not clear them).
inline uint64_t StoredWord(const uint8_t* slot, int length, int from) {
  return BigEndian64(slot + 1 + from) & kWordMask[std::clamp(length - from, 0, 8)];
}
// The same for the first eight, in the fewest steps (a search does it for every entry).
// The length byte of a checked page is at most 23.
inline uint64_t StoredFirstWord(const uint8_t* slot) { return BigEndian64(slot + 1) & kWordMask[slot[0] & 31]; }

inline ProbeKey MakeProbeKey(std::string_view key) {
  uint8_t text[24] = {};
  std::memcpy(text, key.data(), std::min<size_t>(key.size(), kStoredKey));
  return ProbeKey{{BigEndian64(text), BigEndian64(text + 8), BigEndian64(text + 16)}, key.size()};
}

// Entry i's stored key against the key, as CompareKeys (stored, key) orders them, a word of
// eight characters at a time. A shorter text compares as its masked zeros, where memcmp
// and the length tie-break put it; the lengths decide between equal words. tie: the stored
// key is 23 characters equal to the key's first 23 and the key is no shorter; the result is
// then 0 and only the record can tell.
inline int CompareStored(const uint8_t* page, int i, const ProbeKey& k, bool& tie) {
  const uint8_t* s = Slot(page, i);
  int length = std::min<int>(s[0], kStoredKey);
  uint64_t a0 = StoredWord(s, length, 0), a1 = StoredWord(s, length, 8), a2 = StoredWord(s, length, 16);
  auto order = [](uint64_t a, uint64_t b) { return int(a > b) - int(a < b); };
  int c0 = order(a0, k.word[0]), c1 = order(a1, k.word[1]), c2 = order(a2, k.word[2]);
  int c = c0 ? c0 : (c1 ? c1 : c2);
  size_t n = static_cast<size_t>(length);
  tie = c == 0 && n == kStoredKey && k.length >= kStoredKey;
  return c ? c : int(n > k.length) - int(n < k.length);
}

// Copies stored key and record number of one entry into another, keeping the child.
inline void CopyKeyAndRecord(uint8_t* to, const uint8_t* from) {
  std::memcpy(to, from, 24);
  std::memcpy(to + 28, from + 28, 4);
}

// Position 1..count of the entry with record number rec, 0 when it is not there.
inline int FindEntry(const uint8_t* page, uint32_t rec) {
  int n = Count(page);
  for (int i = 1; i <= n; ++i)
    if (Rec(page, i) == rec) return i;
  return 0;
}

// Slot 0..count whose child is the given page, -1 when none is.
inline int FindChild(const uint8_t* page, uint32_t child) {
  int n = Count(page);
  for (int j = 0; j <= n; ++j)
    if (Child(page, j) == child) return j;
  return -1;
}

}  // namespace tables::tbx

// Field access within a 1024-byte index page (layout at the top of TbxIndex.cpp).
#pragma once

#include <algorithm>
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

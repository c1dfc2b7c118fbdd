// Ternary raster operations, evaluated bit by bit (internal to runtime/gdi).
//
// The operation index is the high word's low byte of a raster operation code: a
// truth table in which bit (P * 4 + S * 2 + D) is the result for pattern bit P,
// source bit S and destination bit D. Every index is computed exactly from that
// table; the common ones take a direct path.
#pragma once

#include "runtime/surface.h"

namespace rt::gdi {

constexpr Pixel kColorMask = 0x00FFFFFFu;

inline uint8_t RopIndex(DWORD rop) { return static_cast<uint8_t>((rop >> 16) & 0xFF); }

// Does the result depend on the source, on the pattern, on the destination?
inline bool RopUsesSource(uint8_t r) { return ((r >> 2) & 0x33) != (r & 0x33); }
inline bool RopUsesPattern(uint8_t r) { return ((r >> 4) & 0x0F) != (r & 0x0F); }
inline bool RopUsesDest(uint8_t r) { return ((r >> 1) & 0x55) != (r & 0x55); }

inline Pixel Rop3(uint8_t r, Pixel p, Pixel s, Pixel d) {
  switch (r) {
    case 0x00: return 0;
    case 0xFF: return kColorMask;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0xAA: return d;
    case 0x55: return ~d & kColorMask;
    case 0x33: return ~s & kColorMask;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x5A: return p ^ d;
    case 0xC0: return p & s;
    case 0xA0: return p & d;
    case 0xFA: return p | d;
    case 0xA8: return d & (p | s);
    case 0xB8: return ((d ^ p) & s) ^ p;
    case 0xE2: return ((p ^ d) & s) ^ d;
    default: break;
  }
  Pixel out = 0;
  for (int i = 0; i < 8; ++i) {
    if (!((r >> i) & 1)) continue;
    Pixel m = ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    out |= m;
  }
  return out & kColorMask;
}

// A binary raster operation (R2_*) as a ternary index that ignores the source:
// bit (P * 2 + D) of (rop2 - 1) is the result.
inline uint8_t Rop3FromRop2(int rop2) {
  if (rop2 < 1 || rop2 > 16) rop2 = 13;   // R2_COPYPEN
  int t = rop2 - 1;
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if ((t >> (p * 2 + d)) & 1) r |= static_cast<uint8_t>(1 << i);
  }
  return r;
}

}  // namespace rt::gdi

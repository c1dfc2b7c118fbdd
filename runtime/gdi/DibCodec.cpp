// Parsing and decoding device-independent bitmaps; the layout is described in DibCodec.h.
//
// Every read is bounded by the bytes the caller can vouch for; a header that
// claims more than is there, an unknown format or an RLE stream that runs out
// gives false, never a read past the end.
#include "gdi/DibCodec.h"

#include <climits>
#include <cstring>

#include "gdi/Blitter.h"
#include "gdi/GdiObjects.h"

namespace rt::gdi {
namespace {

// Assembled byte by byte, so neither alignment nor host byte order matters. The top byte is
// widened first, because shifting a promoted int of 0x80 or more by 24 would reach the sign bit.
// The caller has already checked the length.
DWORD U32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }
WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

Pixel FromQuad(const RGBQUAD& q) { return (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue; }

// Value of a masked field scaled to 0..255.
int MaskChannel(DWORD v, DWORD mask) {
  // An empty mask has no lowest set bit for the loop below to find.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  DWORD m = mask >> shift;
  DWORD x = (v & mask) >> shift;
  // Adding m / 2 rounds to nearest: in a 5-bit field (m = 31), 16 gives (4080 + 15) / 31 = 132,
  // and 31 gives 255.
  return static_cast<int>((x * 255 + m / 2) / m);
}

Pixel PaletteColor(const DibInfo& info, int index) {
  // A colour table may hold fewer entries than the bit depth can address; such pixels come out as
  // 0, black.
  if (index < 0 || index >= static_cast<int>(info.palette.size())) return 0;
  return FromQuad(info.palette[index]);
}

int SurfaceRow(const DibInfo& info, int fileRow) { return info.topDown ? fileRow : info.height - 1 - fileRow; }

// Pixels the stream skips keep whatever `out` held before, and a false result can leave the image
// partly drawn.
bool DecodeRle(const DibInfo& info, const BYTE* p, size_t avail, Surface& out) {
  bool four = info.compression == BI_RLE4;
  size_t i = 0;
  int x = 0, row = 0;
  // x advances even when the pixel is clipped, so a run past the right edge is dropped instead of
  // wrapping to the next row.
  auto put = [&](int index) {
    if (x < info.width && row < info.height) out.Row(SurfaceRow(info, row))[x] = PaletteColor(info, index);
    ++x;
  };
  while (true) {
    if (i + 2 > avail) return row >= info.height;   // ran out before the end marker
    BYTE count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      // RLE4 alternates the two nibbles, high first: count 5 with value 0x12 gives 1, 2, 1, 2, 1.
      for (int k = 0; k < count; ++k) put(four ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    switch (value) {
      case 0: x = 0; ++row; break;                 // end of line
      case 1: return true;                         // end of bitmap
      case 2:                                      // delta
        if (i + 2 > avail) return false;
        x += p[i];
        row += p[i + 1];
        i += 2;
        break;
      default: {                                   // absolute run of `value` pixels
        size_t bytes = four ? (value + 1) / 2 : value;
        // Absolute runs are padded to 16 bits: 5 RLE4 pixels take 3 bytes and occupy 4. The pad
        // byte must be present too.
        size_t padded = (bytes + 1) & ~static_cast<size_t>(1);
        if (i + padded > avail) return false;
        for (int k = 0; k < value; ++k) {
          int index = four ? ((k & 1) ? (p[i + k / 2] & 0x0F) : (p[i + k / 2] >> 4)) : p[i + k];
          put(index);
        }
        i += padded;
        break;
      }
    }
    // An end of line or a delta may step past the last row, which finishes the image without an
    // end marker.
    if (row >= info.height) return true;
  }
}

}  // namespace

bool ParseDibHeader(const BYTE* p, size_t avail, bool palIndexes, DibInfo& info) {
  // `info` is filled in as checks pass, so its contents count only when the result is true.
  info = DibInfo{};
  if (!p || avail < 4) return false;
  DWORD size = U32(p);
  int entryBytes;
  // Stays 0 for the 12-byte header, which has no such field, so the full table of 2^bitCount
  // entries is assumed.
  DWORD clrUsed = 0;
  if (size == 12) {
    if (avail < 12) return false;
    info.width = U16(p + 4);
    info.height = U16(p + 6);
    info.bitCount = U16(p + 10);
    entryBytes = 3;
    if (info.width == 0 || info.height == 0) return false;   // as for the larger header
    if (info.bitCount != 1 && info.bitCount != 4 && info.bitCount != 8 && info.bitCount != 24) return false;
  } else if (size >= 40 && size <= 1024) {
    if (avail < size) return false;
    LONG w = static_cast<LONG>(U32(p + 4));
    LONG h = static_cast<LONG>(U32(p + 8));
    info.bitCount = U16(p + 14);
    info.compression = U32(p + 16);
    info.imageBytes = U32(p + 20);
    clrUsed = U32(p + 32);
    // INT32_MIN has no positive counterpart, so negating it below would overflow.
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    info.width = w;
    info.height = h < 0 ? -h : h;
    info.topDown = h < 0;
    entryBytes = 4;
  } else {
    return false;
  }
  if (palIndexes) entryBytes = 2;
  int bc = info.bitCount;
  switch (info.compression) {
    case BI_RGB:
      if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) return false;
      break;
    case BI_RLE8:
      if (bc != 8 || info.topDown) return false;
      break;
    case BI_RLE4:
      if (bc != 4 || info.topDown) return false;
      break;
    case BI_BITFIELDS:
      if (bc != 16 && bc != 32) return false;
      break;
    default:
      return false;
  }
  // The product is taken in 64 bits so that it cannot wrap before the comparison.
  if (info.width > kMaxBitmapSide || info.height > kMaxBitmapSide ||
      static_cast<long long>(info.width) * info.height > kMaxBitmapPixels)
    return false;

  size_t at = size;
  if (bc == 16) { info.masks[0] = 0x7C00; info.masks[1] = 0x03E0; info.masks[2] = 0x001F; }
  if (bc == 32) { info.masks[0] = 0xFF0000; info.masks[1] = 0x00FF00; info.masks[2] = 0x0000FF; }
  if (info.compression == BI_BITFIELDS) {
    // The masks sit at offset 40 either way. After a 40-byte header they are extra data and push
    // the colour table to 52; in a header of 52 bytes or more they are already inside `size`.
    const BYTE* m = p + 40;
    if (size == 40) {
      if (avail < 52) return false;
      at = 52;
    } else if (size < 52) {
      return false;
    }
    info.masks[0] = U32(m);
    info.masks[1] = U32(m + 4);
    info.masks[2] = U32(m + 8);
  }

  size_t entries;
  if (bc <= 8) {
    size_t full = static_cast<size_t>(1) << bc;
    if (clrUsed > 256) return false;
    entries = clrUsed ? clrUsed : full;
  } else {
    if (clrUsed > 4096) return false;
    entries = clrUsed;   // an optional table the bits do not use
  }
  // The limits on `size` and `clrUsed` keep this sum small, so it cannot overflow.
  if (avail != SIZE_MAX && at + entries * entryBytes > avail) return false;
  if (bc <= 8) {
    const BYTE* t = p + at;
    info.palette.resize(entries);
    for (size_t k = 0; k < entries; ++k) {
      if (palIndexes) {
        info.palette[k] = Default256Palette()[U16(t + 2 * k) & 0xFF];
      } else {
        info.palette[k] = {t[k * entryBytes], t[k * entryBytes + 1], t[k * entryBytes + 2], 0};
      }
    }
  }
  info.headerBytes = at + entries * entryBytes;
  return true;
}

bool DecodeDibRows(const DibInfo& info, const BYTE* bits, size_t avail, int firstRow, int rows, Surface& out) {
  if (!bits || out.width != info.width || out.height != info.height) return false;
  if (info.compression == BI_RLE8 || info.compression == BI_RLE4) {
    // A compressed stream can't be entered midway, so it must start at row 0; `rows` is ignored.
    if (firstRow != 0) return false;
    return DecodeRle(info, bits, avail, out);
  }
  if (firstRow < 0 || rows < 0) return false;
  if (firstRow >= info.height) return true;
  // Subtracting avoids the overflow that firstRow + rows could cause.
  if (rows > info.height - firstRow) rows = info.height - firstRow;
  size_t stride = info.Stride();
  // `bits` points at `firstRow`, not at the start of the image, so only `rows` strides are needed,
  // the last one including its padding.
  if (avail != SIZE_MAX && stride * rows > avail) return false;
  int bc = info.bitCount;
  for (int k = 0; k < rows; ++k) {
    const BYTE* r = bits + stride * k;
    Pixel* o = out.Row(SurfaceRow(info, firstRow + k));
    for (int x = 0; x < info.width; ++x) {
      switch (bc) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
        case 1: o[x] = PaletteColor(info, (r[x >> 3] >> (7 - (x & 7))) & 1); break;
        case 4: o[x] = PaletteColor(info, (x & 1) ? (r[x >> 1] & 0x0F) : (r[x >> 1] >> 4)); break;
        case 8: o[x] = PaletteColor(info, r[x]); break;
        case 24: o[x] = (r[3 * x + 2] << 16) | (r[3 * x + 1] << 8) | r[3 * x]; break;
        case 16:
        case 32: {
          DWORD v = bc == 16 ? U16(r + 2 * x) : U32(r + 4 * x);
          o[x] = (MaskChannel(v, info.masks[0]) << 16) | (MaskChannel(v, info.masks[1]) << 8) |
                 MaskChannel(v, info.masks[2]);
          break;
        }
      }
    }
  }
  return true;
}

// Smallest squared RGB distance wins, and the strict comparison gives ties to the lowest index. An
// empty palette also returns 0, so the caller must not take that as a valid entry.
int NearestIndex(const RGBQUAD* pal, int count, Pixel p) {
  int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  int best = 0;
  long bestDist = LONG_MAX;
  for (int i = 0; i < count; ++i) {
    long dr = r - pal[i].rgbRed, dg = g - pal[i].rgbGreen, db = b - pal[i].rgbBlue;
    long d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  return best;
}

}  // namespace rt::gdi

// CreateDIBitmap, SetDIBits, GetDIBits, StretchDIBits and SetDIBitsToDevice.
//
// These take the classic pointers without sizes, so they trust the caller for
// the length of the bits; loaders of outside data go through LoadPackedDib and
// LoadBmpFromMemory, which check every length.
#include <algorithm>
#include <climits>
#include <cstring>

#include "gdi/Blitter.h"
#include "gdi/DibCodec.h"
#include "gdi/GdiObjects.h"
#include "gdi/RasterOp.h"

using namespace rt::gdi;

namespace {

// Moves pixels between caller-supplied DIBs and bitmaps or device contexts. InfoOf parses the
// header, DecodeDibRows expands rows into a temporary surface of the DIB's full size, and the
// result is then copied into a bitmap by SetDIBits or drawn through Blit by StretchDIBits and
// SetDIBitsToDevice. GetDIBits goes the other way and packs a bitmap's pixels into the caller's
// buffer. Scan lines are numbered in file order, which starts at the bottom unless the DIB is
// top-down, while surfaces count from the top, so much of the arithmetic here converts between the
// two.
bool InfoOf(const BITMAPINFO* info, UINT usage, DibInfo& out) {
  if (!info) return false;
  return ParseDibHeader(reinterpret_cast<const BYTE*>(info), SIZE_MAX, usage == DIB_PAL_COLORS, out);
}

// Rows [first, first + n) of the file order as surface rows [top, bottom).
void SurfaceSpan(const DibInfo& info, int first, int n, int& top, int& bottom) {
  // For a height of 10, first 2 and n 3, a top-down DIB gives rows 2 to 4 and a bottom-up one rows
  // 5 to 7.
  if (info.topDown) {
    top = first;
    bottom = first + n;
  } else {
    top = info.height - first - n;
    bottom = info.height - first;
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, info.height);
}

}  // namespace

int SetDIBits(HDC, HBITMAP h, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  BitmapObject* bm = FindBitmap(h);
  DibInfo di;
  if (!bm || !bits || !InfoOf(info, usage, di)) return 0;
  // Tested before the subtraction below, which would wrap around in unsigned arithmetic.
  if (start >= static_cast<UINT>(di.height)) return 0;
  int n = static_cast<int>(std::min<UINT>(lines, di.height - start));
  rt::Surface decoded(di.width, di.height);
  if (!DecodeDibRows(di, static_cast<const BYTE*>(bits), SIZE_MAX, static_cast<int>(start), n, decoded)) return 0;
  int top, bottom;
  SurfaceSpan(di, static_cast<int>(start), n, top, bottom);
  // The DIB's rows line up with the bitmap's from the bottom (or the top when top-down).
  int shift = di.topDown ? 0 : bm->surface.height - di.height;
  for (int y = top; y < bottom; ++y) {
    // A bottom-up DIB of 80 rows in a bitmap of 100 has shift 20, so its last row, 79, lands on
    // 99. A taller DIB gives a negative shift, and the rows that fall outside are skipped.
    int ty = y + shift;
    if (ty < 0 || ty >= bm->surface.height) continue;
    rt::Pixel* out = bm->surface.Row(ty);
    const rt::Pixel* in = decoded.Row(y);
    int w = std::min(bm->surface.width, decoded.width);
    for (int x = 0; x < w; ++x) out[x] = bm->mono ? MonoPixel(rt::ColorFromPixel(in[x])) : in[x];
  }
  // Counts the scan lines taken from the DIB, including those that fell outside the bitmap.
  return n;
}

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (!header) return 0;
  DibInfo di;
  if (!ParseDibHeader(reinterpret_cast<const BYTE*>(header), SIZE_MAX, false, di)) return 0;
  DcObject* dc = FindDC(h);
  // The bitmap is monochrome only when the context is a memory context that holds a monochrome
  // bitmap; the bit count of the DIB plays no part.
  bool mono = dc && dc->dcKind == DcKind::Memory && dc->mono;
  HBITMAP hb = NewBitmap(di.width, di.height, mono);
  if (!hb) return 0;
  if ((init & CBM_INIT) && bits) {
    // Without a separate info, the header is read as one, so a colour table must directly follow
    // it.
    if (!SetDIBits(h, hb, 0, di.height, bits, info ? info : reinterpret_cast<const BITMAPINFO*>(header), usage)) {
      // On failure the new bitmap is deleted, as the caller never receives its handle.
      DeleteObject(hb);
      return 0;
    }
  }
  return hb;
}

int GetDIBits(HDC, HBITMAP h, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage) {
  BitmapObject* bm = FindBitmap(h);
  if (!bm || !info || info->bmiHeader.biSize < 40) return 0;
  BITMAPINFOHEADER& hd = info->bmiHeader;
  int w = bm->surface.width, ht = bm->surface.height;
  if (!bits && hd.biBitCount == 0) {
    // Only the format of the bitmap is asked for.
    hd.biWidth = w;
    hd.biHeight = ht;
    hd.biPlanes = 1;
    hd.biBitCount = bm->mono ? 1 : 32;
    hd.biCompression = BI_RGB;
    hd.biSizeImage = static_cast<DWORD>(((static_cast<size_t>(w) * hd.biBitCount + 31) / 32) * 4 * ht);
    hd.biClrUsed = 0;
    return ht;
  }
  int bc = hd.biBitCount;
  if (bc != 1 && bc != 4 && bc != 8 && bc != 24 && bc != 32) return 0;
  // The sign of the caller's height selects the row order, so it is read before the field is
  // overwritten.
  bool topDown = hd.biHeight < 0;
  hd.biWidth = w;
  hd.biHeight = topDown ? -ht : ht;
  hd.biPlanes = 1;
  hd.biCompression = BI_RGB;
  size_t stride = ((static_cast<size_t>(w) * bc + 31) / 32) * 4;
  hd.biSizeImage = static_cast<DWORD>(stride * ht);
  hd.biClrUsed = 0;
  // Colour tables: black and white, the 16 classic colours, or the 256 default ones.
  static const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const RGBQUAD* pal = bc == 1 ? bw : bc == 4 ? Vga16Palette() : Default256Palette();
  int palCount = bc <= 8 ? (1 << bc) : 0;
  // The caller must leave room for the full table: at 8 bits that is 256 entries, 1024 bytes.
  if (palCount && usage == DIB_RGB_COLORS) std::memcpy(info->bmiColors, pal, sizeof(RGBQUAD) * palCount);
  // Without a buffer the call ends here, with the header and any table filled in.
  if (!bits) return ht;
  if (start >= static_cast<UINT>(ht)) return 0;
  int n = static_cast<int>(std::min<UINT>(lines, ht - start));
  BYTE* out = static_cast<BYTE*>(bits);
  for (int k = 0; k < n; ++k) {
    int fileRow = static_cast<int>(start) + k;
    // In a bottom-up image of 10 rows, file row 0 is surface row 9.
    int y = topDown ? fileRow : ht - 1 - fileRow;
    const rt::Pixel* in = bm->surface.Row(y);
    BYTE* row = out + stride * k;
    // Clears the padding and the unused fourth byte of 32-bit pixels, and gives the ORed 1 and 4
    // bit pixels a zero start.
    std::memset(row, 0, stride);
    for (int x = 0; x < w; ++x) {
      rt::Pixel p = in[x] & 0xFFFFFF;
      switch (bc) {
        case 1: if (p == 0xFFFFFF || (!bm->mono && NearestIndex(pal, 2, p))) row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7)); break;
        case 4: row[x >> 1] |= static_cast<BYTE>(NearestIndex(pal, 16, p) << ((x & 1) ? 0 : 4)); break;
        case 8: row[x] = static_cast<BYTE>(NearestIndex(pal, 256, p)); break;
        case 24: row[3 * x] = p & 0xFF; row[3 * x + 1] = (p >> 8) & 0xFF; row[3 * x + 2] = (p >> 16) & 0xFF; break;
        case 32: row[4 * x] = p & 0xFF; row[4 * x + 1] = (p >> 8) & 0xFF; row[4 * x + 2] = (p >> 16) & 0xFF; break;
      }
    }
  }
  return n;
}

namespace {

// Decodes a whole DIB (or `lines` rows from `start`) to a colour surface.
bool DecodeAll(const BITMAPINFO* info, UINT usage, const void* bits, UINT start, UINT lines, DibInfo& di, rt::Surface& s) {
  if (!bits || !InfoOf(info, usage, di)) return false;
  s.Resize(di.width, di.height, 0);
  // A start at or past the height yields no rows instead of a wrapped count. UINT_MAX as lines
  // means all remaining rows.
  int n = static_cast<int>(std::min<UINT>(lines, di.height > static_cast<int>(start) ? di.height - start : 0));
  return DecodeDibRows(di, static_cast<const BYTE*>(bits), SIZE_MAX, static_cast<int>(start), n, s);
}

}  // namespace

int StretchDIBits(HDC h, int x, int y, int w, int ht, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  DcObject* dc = FindDC(h);
  DibInfo di;
  rt::Surface s;
  if (!dc || !DecodeAll(info, usage, bits, 0, UINT_MAX, di, s)) return 0;
  BlitSource src;
  src.surface = &s;
  // Source rows of a bottom-up DIB count from its bottom edge.
  src.x = xs;
  // With height 20, ys 10 and hs 4, a bottom-up source starts at surface row 6 and covers 6 to 9.
  src.y = di.topDown ? ys : di.height - ys - hs;
  src.w = ws;
  src.h = hs;
  if (hs < 0) src.y = di.topDown ? ys : di.height - ys;
  Blit(*dc, x, y, w, ht, &src, RopIndex(rop));
  // Reports the destination height whatever Blit returns.
  return std::abs(ht);
}

int SetDIBitsToDevice(HDC h, int x, int y, int w, int ht, int xs, int ys, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  DcObject* dc = FindDC(h);
  DibInfo di;
  if (!dc || !bits || !InfoOf(info, usage, di)) return 0;
  rt::Surface s(di.width, di.height, 0);
  if (start >= static_cast<UINT>(di.height)) return 0;
  int n = static_cast<int>(std::min<UINT>(lines, di.height - start));
  if (!DecodeDibRows(di, static_cast<const BYTE*>(bits), SIZE_MAX, static_cast<int>(start), n, s)) return 0;
  BlitSource src;
  src.surface = &s;
  src.x = xs;
  src.y = di.topDown ? ys : di.height - ys - ht;
  src.w = w;
  src.h = ht;
  // Only the rows that were given are copied.
  int top, bottom;
  SurfaceSpan(di, static_cast<int>(start), n, top, bottom);
  // Crops the source rectangle to the decoded rows, since the rest of the surface holds only its
  // zero fill.
  int y0 = std::max(src.y, top), y1 = std::min(src.y + ht, bottom);
  if (y1 <= y0) return n;
  src.h = y1 - y0;
  // Moves the target down by the rows cropped at the top. For a bottom-up DIB of height 20 with ys
  // 0, ht 10, start 0 and 4 lines, src.y is 10 and y0 is 16, so drawing starts at y + 6.
  int destY = y + (y0 - src.y);
  src.y = y0;
  // 0xCC is the ternary index of SRCCOPY, a plain copy.
  Blit(*dc, x, destY, w, src.h, &src, 0xCC);
  return n;
}

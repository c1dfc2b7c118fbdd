// Device-dependent bitmaps: creation, bits in the classic device format, and
// access to their surfaces.
//
// Device format: rows top first, each padded to 16 bits; monochrome bitmaps at
// 1 bit a pixel (1 = white), colour bitmaps at 32 bits a pixel (blue, green,
// red, unused), which is what GetObject reports for them.
#include <algorithm>
#include <cstring>

#include "gdi/Blitter.h"
#include "gdi/GdiObjects.h"

namespace rt::gdi {

// Pixels start at 0, which is black. Negative or oversized dimensions give a null handle.
HBITMAP NewBitmap(int w, int h, bool mono) {
  if (w < 0 || h < 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return 0;
  // Widened before multiplying so that the product cannot overflow an int and slip under the
  // limit.
  if (static_cast<long long>(w) * h > kMaxBitmapPixels) return 0;
  // An empty size yields a 1 by 1 monochrome bitmap whatever the caller asked for, so callers that
  // copy pixels afterwards have to test their own dimensions.
  if (w == 0 || h == 0) {
    w = h = 1;
    mono = true;
  }
  auto bm = std::make_unique<BitmapObject>();
  bm->surface.Resize(w, h, 0);
  bm->mono = mono;
  return Add(std::move(bm));
}

}  // namespace rt::gdi

using namespace rt::gdi;

namespace {

// Bytes per row, rounded up to whole 16-bit words: 17 pixels at 1 bit take 4 bytes, and 3 pixels
// at 24 bits take 10.
size_t DeviceStride(int w, int bpp) { return ((static_cast<size_t>(w) * bpp + 15) / 16) * 2; }

// Reads device-format bits of `bpp` bits a pixel into the surface.
void ReadBits(rt::Surface& s, bool mono, int bpp, const BYTE* bits, size_t stride) {
  for (int y = 0; y < s.height; ++y) {
    const BYTE* row = bits + stride * y;
    rt::Pixel* out = s.Row(y);
    for (int x = 0; x < s.width; ++x) {
      rt::Pixel p = 0;
      switch (bpp) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 with mask 0x20.
        case 1: p = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFu : 0u; break;
        case 4: {
          // Even pixels are in the high half of the byte, odd ones in the low half.
          int i = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
          const RGBQUAD& q = Vga16Palette()[i];
          p = (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
          break;
        }
        case 8: {
          const RGBQUAD& q = Vga16Palette()[row[x] & 0x0F];
          p = (q.rgbRed << 16) | (q.rgbGreen << 8) | q.rgbBlue;
          break;
        }
        case 16: {
          int v = row[2 * x] | (row[2 * x + 1] << 8);
          // Five bits each for red, green and blue, with the top bit ignored. Scaling by 255 / 31
          // maps 31 to 255 and 16 to 131.
          int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          p = ((r * 255 / 31) << 16) | ((g * 255 / 31) << 8) | (b * 255 / 31);
          break;
        }
        case 24: p = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x]; break;
        case 32: p = (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x]; break;
      }
      out[x] = mono ? MonoPixel(rt::ColorFromPixel(p)) : p;
    }
  }
}

}  // namespace

HBITMAP CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  UINT depth = planes * bpp;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return 0;
  bool mono = depth == 1;
  HBITMAP hb = NewBitmap(w, h, mono);
  BitmapObject* bm = FindBitmap(hb);
  if (bm && bits && w > 0 && h > 0) {
    ReadBits(bm->surface, bm->mono, static_cast<int>(depth), static_cast<const BYTE*>(bits), DeviceStride(w, depth));
  }
  return hb;
}

// bmWidthBytes is not consulted; rows are expected at the spacing DeviceStride computes.
HBITMAP CreateBitmapIndirect(const BITMAP* b) {
  if (!b) return 0;
  return CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits);
}

// A null context is accepted and gives a colour bitmap; a handle that is not null but unknown
// fails.
HBITMAP CreateCompatibleBitmap(HDC h, int w, int ht) {
  DcObject* dc = FindDC(h);
  if (h && !dc) return 0;
  // Compatible with a memory context means compatible with its bitmap: a fresh
  // memory context holds a monochrome one.
  bool mono = dc && dc->dcKind == DcKind::Memory && dc->mono;
  return NewBitmap(w, ht, mono);
}

HBITMAP CreateDiscardableBitmap(HDC h, int w, int ht) { return CreateCompatibleBitmap(h, w, ht); }

// Only whole rows are taken. For a colour bitmap 10 pixels wide a row is 40 bytes, so a size of
// 100 sets two rows and returns 80; the rows below keep their pixels.
LONG SetBitmapBits(HBITMAP h, DWORD size, const void* bits) {
  BitmapObject* bm = FindBitmap(h);
  if (!bm || !bits) return 0;
  int bpp = bm->mono ? 1 : 32;
  size_t stride = DeviceStride(bm->surface.width, bpp);
  int rows = static_cast<int>(std::min<size_t>(size / stride, bm->surface.height));
  // ReadBits fills the whole surface it is given, so a temporary one with just the supplied rows
  // keeps it from reading past the caller's data.
  rt::Surface part(bm->surface.width, rows);
  ReadBits(part, bm->mono, bpp, static_cast<const BYTE*>(bits), stride);
  for (int y = 0; y < rows; ++y) std::memcpy(bm->surface.Row(y), part.Row(y), sizeof(rt::Pixel) * part.width);
  return static_cast<LONG>(stride * rows);
}

LONG GetBitmapBits(HBITMAP h, LONG size, void* bits) {
  BitmapObject* bm = FindBitmap(h);
  // A negative size has to be refused here, as the cast to size_t below would make it huge.
  if (!bm || !bits || size <= 0) return 0;
  int bpp = bm->mono ? 1 : 32;
  size_t stride = DeviceStride(bm->surface.width, bpp);
  int rows = static_cast<int>(std::min<size_t>(static_cast<size_t>(size) / stride, bm->surface.height));
  BYTE* out = static_cast<BYTE*>(bits);
  for (int y = 0; y < rows; ++y) {
    BYTE* row = out + stride * y;
    // Needed because monochrome pixels are only ORed in; it also zeroes the padding and the unused
    // fourth byte of colour pixels.
    std::memset(row, 0, stride);
    const rt::Pixel* in = bm->surface.Row(y);
    for (int x = 0; x < bm->surface.width; ++x) {
      if (bm->mono) {
        if (in[x] & 0xFFFFFF) row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      } else {
        row[4 * x] = in[x] & 0xFF;
        row[4 * x + 1] = (in[x] >> 8) & 0xFF;
        row[4 * x + 2] = (in[x] >> 16) & 0xFF;
      }
    }
  }
  return static_cast<LONG>(stride * rows);
}

namespace rt {

// The pointer leads into the bitmap object, which keeps ownership: drawing through it changes the
// bitmap, and it must not outlive it.
Surface* BitmapSurface(HBITMAP h) {
  BitmapObject* bm = FindBitmap(h);
  return bm ? &bm->surface : nullptr;
}

// An unknown handle also answers false, so false alone does not prove a colour bitmap.
bool BitmapIsMonochrome(HBITMAP h) {
  BitmapObject* bm = FindBitmap(h);
  return bm && bm->mono;
}

HBITMAP CreateBitmapFromSurface(const Surface& s) {
  HBITMAP h = NewBitmap(s.width, s.height, false);
  BitmapObject* bm = FindBitmap(h);
  // An empty surface keeps the 1 by 1 monochrome bitmap from NewBitmap; copying it over would
  // leave a bitmap without pixels.
  if (bm && s.width > 0 && s.height > 0) {
    bm->surface = s;
    // Clears the top byte, so that stored pixels carry nothing but their colour.
    for (Pixel& p : bm->surface.pixels) p &= 0x00FFFFFF;
  }
  return h;
}

}  // namespace rt

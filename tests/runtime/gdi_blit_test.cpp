// BitBlt, StretchBlt and PatBlt: raster operations, colour conversions, stretching.
#include <gtest/gtest.h>

#include <functional>

#include "runtime/gdi.h"

namespace {

using rt::Pixel;
constexpr Pixel kMask = 0xFFFFFF;

// A memory context holding a colour bitmap filled from `pixels` (row-major).
struct MemBitmap {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  MemBitmap(int w, int h, const std::vector<Pixel>& pixels, bool mono = false) {
    dc = CreateCompatibleDC(0);
    bitmap = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(0, w, h);
    rt::Surface* s = rt::BitmapSurface(bitmap);
    if (!pixels.empty()) s->pixels = pixels;
    old = SelectObject(dc, bitmap);
  }
  ~MemBitmap() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  Pixel At(int x, int y) const { return rt::BitmapSurface(bitmap)->At(x, y); }
};

HBITMAP Pattern8x8(std::function<Pixel(int, int)> f) {
  HBITMAP b = CreateCompatibleBitmap(0, 8, 8);
  rt::Surface* s = rt::BitmapSurface(b);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) s->Row(y)[x] = f(x, y);
  return b;
}

struct NamedRop {
  const char* name;
  DWORD rop;
  std::function<Pixel(Pixel p, Pixel s, Pixel d)> expect;
};

TEST(RasterOps, NamedOperationsArePixelExact) {
  // 4 x 2 fixtures whose values mix set and clear bits in every channel.
  const std::vector<Pixel> src{0x000000, 0xFFFFFF, 0x12A5F0, 0xC0C0C0, 0x808080, 0x00FF00, 0x5A3C96, 0xFF0080};
  const std::vector<Pixel> dst{0xFFFFFF, 0x000000, 0x3366CC, 0x0F0F0F, 0xC0C0C0, 0xFF0000, 0xA5A5A5, 0x010203};
  // A pattern of two colours on alternate pixels, as the disabled-button brush.
  const Pixel patA = 0x000000, patB = 0xF0E1D2;
  auto pat = [&](int x, int y) { return ((x + y) & 1) ? patB : patA; };

  const NamedRop table[] = {
      {"SRCCOPY", SRCCOPY, [](Pixel, Pixel s, Pixel) { return s; }},
      {"SRCPAINT", SRCPAINT, [](Pixel, Pixel s, Pixel d) { return s | d; }},
      {"SRCAND", SRCAND, [](Pixel, Pixel s, Pixel d) { return s & d; }},
      {"SRCINVERT", SRCINVERT, [](Pixel, Pixel s, Pixel d) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](Pixel, Pixel s, Pixel d) { return s & ~d & kMask; }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](Pixel, Pixel s, Pixel) { return ~s & kMask; }},
      {"NOTSRCERASE", NOTSRCERASE, [](Pixel, Pixel s, Pixel d) { return ~(s | d) & kMask; }},
      {"MERGECOPY", MERGECOPY, [](Pixel p, Pixel s, Pixel) { return p & s; }},
      {"MERGEPAINT", MERGEPAINT, [](Pixel, Pixel s, Pixel d) { return (~s | d) & kMask; }},
      {"PATCOPY", PATCOPY, [](Pixel p, Pixel, Pixel) { return p; }},
      {"PATPAINT", PATPAINT, [](Pixel p, Pixel s, Pixel d) { return (p | ~s | d) & kMask; }},
      {"PATINVERT", PATINVERT, [](Pixel p, Pixel, Pixel d) { return p ^ d; }},
      {"DSTINVERT", DSTINVERT, [](Pixel, Pixel, Pixel d) { return ~d & kMask; }},
      {"BLACKNESS", BLACKNESS, [](Pixel, Pixel, Pixel) { return Pixel{0}; }},
      {"WHITENESS", WHITENESS, [](Pixel, Pixel, Pixel) { return kMask; }},
      {"0x00A803A9", 0x00A803A9, [](Pixel p, Pixel s, Pixel d) { return d & (p | s); }},
  };
  HBITMAP patBitmap = Pattern8x8(pat);
  HBRUSH brush = CreatePatternBrush(patBitmap);
  for (const NamedRop& r : table) {
    MemBitmap s(4, 2, src), d(4, 2, dst);
    HGDIOBJ oldBrush = SelectObject(d.dc, brush);
    ASSERT_TRUE(BitBlt(d.dc, 0, 0, 4, 2, s.dc, 0, 0, r.rop)) << r.name;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(d.At(x, y), r.expect(pat(x, y), src[y * 4 + x], dst[y * 4 + x])) << r.name << " at " << x << "," << y;
    SelectObject(d.dc, oldBrush);
  }
  DeleteObject(brush);
  DeleteObject(patBitmap);
}

TEST(RasterOps, EveryIndexFollowsItsTruthTable) {
  // With P = 0xF0, S = 0xCC and D = 0xAA in every byte, bit i of each byte sees
  // the combination (P, S, D) = i, so the result byte is the operation index.
  HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
  for (int index = 0; index < 256; ++index) {
    MemBitmap s(1, 1, {0xCCCCCC}), d(1, 1, {0xAAAAAA});
    HGDIOBJ old = SelectObject(d.dc, brush);
    BitBlt(d.dc, 0, 0, 1, 1, s.dc, 0, 0, static_cast<DWORD>(index) << 16);
    ASSERT_EQ(d.At(0, 0), static_cast<Pixel>(index) * 0x010101u) << "index " << index;
    SelectObject(d.dc, old);
  }
  DeleteObject(brush);
}

TEST(RasterOps, PatBltRefusesOperationsWithASource) {
  MemBitmap d(2, 1, {0x123456, 0x654321});
  EXPECT_FALSE(PatBlt(d.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_TRUE(PatBlt(d.dc, 0, 0, 1, 1, DSTINVERT));
  EXPECT_EQ(d.At(0, 0), 0xEDCBA9u);
  EXPECT_EQ(d.At(1, 0), 0x654321u);
  // A source operation without a source context fails and changes nothing.
  EXPECT_FALSE(BitBlt(d.dc, 0, 0, 2, 1, 0, 0, 0, SRCCOPY));
  EXPECT_EQ(d.At(1, 0), 0x654321u);
}

TEST(RasterOps, DisabledLookShowsTheImageOnEveryOtherPixel) {
  // Grey fill, a monochrome checker brush and 0x00A803A9: grey where the brush is
  // white, the image darkened by grey where it is black.
  const std::vector<Pixel> image{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  MemBitmap s(4, 1, image), d(4, 1, {});
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  HGDIOBJ old = SelectObject(d.dc, grey);
  PatBlt(d.dc, 0, 0, 4, 1, PATCOPY);
  const BYTE checker[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, checker);
  ASSERT_TRUE(rt::BitmapIsMonochrome(bits));
  HBRUSH pat = CreatePatternBrush(bits);
  SelectObject(d.dc, pat);
  BitBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, 0x00A803A9);
  // Row 0 of the checker is 1010...: white at even x.
  EXPECT_EQ(d.At(0, 0), 0xC0C0C0u);
  EXPECT_EQ(d.At(1, 0), 0x00C000u);
  EXPECT_EQ(d.At(2, 0), 0xC0C0C0u);
  EXPECT_EQ(d.At(3, 0), 0xC0C0C0u);   // white image & grey
  SelectObject(d.dc, old);
  DeleteObject(pat);
  DeleteObject(bits);
  DeleteObject(grey);
}

TEST(RasterOps, MonochromeAndColourConversions) {
  // Monochrome to colour: 0 bits take the text colour, 1 bits the background colour.
  MemBitmap mono(2, 1, {0x000000, 0xFFFFFF}, true);
  MemBitmap colour(2, 1, {0x111111, 0x222222});
  SetTextColor(colour.dc, RGB(255, 0, 0));
  SetBkColor(colour.dc, RGB(0, 0, 255));
  BitBlt(colour.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(colour.At(0, 0), 0xFF0000u);
  EXPECT_EQ(colour.At(1, 0), 0x0000FFu);
  // Colour to monochrome: the source's background colour becomes white, the rest black.
  MemBitmap src(3, 1, {0x00FF00, 0x123456, 0x00FF00});
  SetBkColor(src.dc, RGB(0, 255, 0));
  MemBitmap mask(3, 1, {0xFFFFFF, 0x000000, 0x000000}, true);
  BitBlt(mask.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(mask.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(mask.At(1, 0), 0x000000u);
  EXPECT_EQ(mask.At(2, 0), 0xFFFFFFu);
  // Solid colours drawn on a monochrome bitmap take the nearer of black and white.
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  RECT r{0, 0, 1, 1};
  FillRect(mask.dc, &r, yellow);
  EXPECT_EQ(mask.At(0, 0), 0xFFFFFFu);
  DeleteObject(yellow);
}

TEST(StretchBlt, EnlargesMirrorsAndShrinks) {
  MemBitmap s(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  MemBitmap d(4, 4, {});
  ASSERT_TRUE(StretchBlt(d.dc, 0, 0, 4, 4, s.dc, 0, 0, 2, 2, SRCCOPY));
  EXPECT_EQ(d.At(0, 0), 0xFF0000u);
  EXPECT_EQ(d.At(1, 1), 0xFF0000u);
  EXPECT_EQ(d.At(2, 0), 0x00FF00u);
  EXPECT_EQ(d.At(3, 3), 0xFFFFFFu);
  // A negative source width mirrors left to right.
  StretchBlt(d.dc, 0, 0, 2, 2, s.dc, 2, 0, -2, 2, SRCCOPY);
  EXPECT_EQ(d.At(0, 0), 0x00FF00u);
  EXPECT_EQ(d.At(1, 0), 0xFF0000u);
  EXPECT_EQ(d.At(0, 1), 0xFFFFFFu);

  // Shrinking a one-pixel black line 4:1: BLACKONWHITE keeps it, COLORONCOLOR may not.
  std::vector<Pixel> lines(8 * 1, 0xFFFFFF);
  lines[1] = 0x000000;
  MemBitmap l(8, 1, lines), out(2, 1, {});
  EXPECT_EQ(GetStretchBltMode(out.dc), BLACKONWHITE);
  StretchBlt(out.dc, 0, 0, 2, 1, l.dc, 0, 0, 8, 1, SRCCOPY);
  EXPECT_EQ(out.At(0, 0), 0x000000u);
  EXPECT_EQ(out.At(1, 0), 0xFFFFFFu);
  SetStretchBltMode(out.dc, COLORONCOLOR);
  StretchBlt(out.dc, 0, 0, 2, 1, l.dc, 0, 0, 8, 1, SRCCOPY);
  EXPECT_EQ(out.At(0, 0), 0xFFFFFFu);   // pixel 1 is under no centre
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapAndClipping) {
  std::vector<Pixel> row{1, 2, 3, 4, 5, 6};
  MemBitmap m(6, 1, row);
  BitBlt(m.dc, 1, 0, 5, 1, m.dc, 0, 0, SRCCOPY);   // scroll right by one
  for (int x = 1; x < 6; ++x) EXPECT_EQ(m.At(x, 0), static_cast<Pixel>(x)) << x;
  BitBlt(m.dc, 0, 0, 5, 1, m.dc, 1, 0, SRCCOPY);   // and back
  for (int x = 0; x < 5; ++x) EXPECT_EQ(m.At(x, 0), static_cast<Pixel>(x + 1)) << x;

  // Clip and viewport origin apply to the destination only.
  MemBitmap s(4, 4, std::vector<Pixel>(16, 0xABCDEF)), d(8, 8, std::vector<Pixel>(64, 0));
  IntersectClipRect(d.dc, 2, 2, 4, 4);
  SetViewportOrg(d.dc, 1, 1);
  BitBlt(d.dc, 0, 0, 4, 4, s.dc, 0, 0, SRCCOPY);
  int painted = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (d.At(x, y)) {
        ++painted;
        EXPECT_TRUE(x >= 2 && x < 4 && y >= 2 && y < 4) << x << "," << y;
      }
  EXPECT_EQ(painted, 4);
  // A source rectangle partly outside its bitmap copies only what exists.
  MemBitmap t(3, 1, {7, 7, 7});
  BitBlt(t.dc, 0, 0, 3, 1, m.dc, 4, 0, SRCCOPY);
  EXPECT_EQ(t.At(0, 0), 5u);
  EXPECT_EQ(t.At(1, 0), 5u);
  EXPECT_EQ(t.At(2, 0), 7u);
}

}  // namespace

// BitBlt and StretchBlt: every ternary raster operation over source, pattern and
// destination, with the classic monochrome/colour conversions.
//
// Stretching maps each destination pixel to the source pixel under its centre.
// When it shrinks, BLACKONWHITE and WHITEONBLACK (the classic default and its
// opposite) combine all source pixels that fall on one destination pixel with
// AND and OR, so thin black (or white) lines survive; COLORONCOLOR and HALFTONE
// take the one pixel.
#include "gdi/Blitter.h"

#include <algorithm>
#include <cstring>

#include "gdi/Painter.h"
#include "gdi/RasterOp.h"

namespace rt::gdi {

const RGBQUAD* Vga16Palette() {
  static const RGBQUAD vga[16] = {
      {0, 0, 0, 0},       {0, 0, 0x80, 0},    {0, 0x80, 0, 0},    {0, 0x80, 0x80, 0},
      {0x80, 0, 0, 0},    {0x80, 0, 0x80, 0}, {0x80, 0x80, 0, 0}, {0xC0, 0xC0, 0xC0, 0},
      {0x80, 0x80, 0x80, 0}, {0, 0, 0xFF, 0}, {0, 0xFF, 0, 0},    {0, 0xFF, 0xFF, 0},
      {0xFF, 0, 0, 0},    {0xFF, 0, 0xFF, 0}, {0xFF, 0xFF, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};
  return vga;
}

const RGBQUAD* Default256Palette() {
  static RGBQUAD table[256];
  static bool made = false;
  if (!made) {
    made = true;
    std::memcpy(table, Vga16Palette(), sizeof(RGBQUAD) * 16);
    int i = 16;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          table[i++] = {static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0};
    for (int k = 0; k < 24; ++k) {
      BYTE v = static_cast<BYTE>(8 + k * 10);
      table[i++] = {v, v, v, 0};
    }
  }
  return table;
}

namespace {

struct Axis {
  int destStart = 0, count = 0;   // destination pixels (surface), ascending
  std::vector<int> first, last;   // source range [first, last) per destination pixel
};

// Maps `dn` destination pixels starting at d (extent may be negative) onto the
// source extent s..s+sn.
void MapAxis(int d, int dn, int s, int sn, bool combine, Axis& a) {
  bool flip = (dn < 0) != (sn < 0);
  int dl = dn < 0 ? d + dn : d, dc = std::abs(dn);
  int sl = sn < 0 ? s + sn : s, sc = std::abs(sn);
  a.destStart = dl;
  a.count = dc;
  a.first.resize(dc);
  a.last.resize(dc);
  for (int i = 0; i < dc; ++i) {
    int j0, j1;
    if (combine && sc > dc) {
      j0 = static_cast<int>(static_cast<long long>(i) * sc / dc);
      j1 = static_cast<int>(static_cast<long long>(i + 1) * sc / dc);
    } else {
      j0 = static_cast<int>((2LL * i + 1) * sc / (2LL * dc));
      j1 = j0 + 1;
    }
    if (flip) {
      int t = sc - j1;
      j1 = sc - j0;
      j0 = t;
    }
    a.first[i] = sl + j0;
    a.last[i] = sl + j1;
  }
}

}  // namespace

bool Blit(DcObject& d, int x, int y, int w, int h, const BlitSource* src, uint8_t rop) {
  if (!d.surface) return true;
  bool useSrc = RopUsesSource(rop);
  bool usePat = RopUsesPattern(rop);
  if (useSrc && (!src || !src->surface)) return false;
  if (w == 0 || h == 0) return true;

  Ink pattern;
  if (usePat) {
    pattern = BrushInk(d, d.state.brush, rop);
    if (pattern.none) return true;   // the null brush paints nothing
  }

  int dx = SurfaceX(d, x), dy = SurfaceY(d, y);
  if (!useSrc) {
    RECT r{std::min(dx, dx + w), std::min(dy, dy + h), std::max(dx, dx + w), std::max(dy, dy + h)};
    Ink ink = usePat ? pattern : SolidInk(0, rop);
    FillSurfaceRect(d, r, ink);
    return true;
  }

  const Surface& ss = *src->surface;
  // Monochrome sources on colour devices take the destination's text colour for
  // 0 and background colour for 1; colour sources on monochrome devices become 1
  // where they equal the source's background colour.
  bool monoToColor = src->mono && !d.mono;
  bool colorToMono = !src->mono && d.mono;
  Pixel fg = PixelFromColor(d.state.textColor), bg = PixelFromColor(d.state.bkColor);
  auto convert = [&](Pixel p) -> Pixel {
    p &= kColorMask;
    if (monoToColor) return p ? bg : fg;
    if (colorToMono) return p == (src->bk & kColorMask) ? 0xFFFFFFu : 0u;
    return p;
  };

  bool stretch = std::abs(src->w) != std::abs(w) || std::abs(src->h) != std::abs(h) ||
                 (src->w < 0) != (w < 0) || (src->h < 0) != (h < 0);
  bool combine = stretch && (d.state.stretchMode == BLACKONWHITE || d.state.stretchMode == WHITEONBLACK);
  bool andCombine = d.state.stretchMode == BLACKONWHITE;

  Axis ax, ay;
  MapAxis(dx, w, src->x, src->w, combine, ax);
  MapAxis(dy, h, src->y, src->h, combine, ay);

  // Copying within one surface: read from a snapshot of the source rectangle.
  const Surface* from = &ss;
  int offX = 0, offY = 0;
  Surface snapshot;
  if (&ss == d.surface) {
    int sl = std::max(0, std::min(src->x, src->x + src->w));
    int st = std::max(0, std::min(src->y, src->y + src->h));
    int sr = std::min(ss.width, std::max(src->x, src->x + src->w));
    int sb = std::min(ss.height, std::max(src->y, src->y + src->h));
    if (sr <= sl || sb <= st) return true;
    snapshot.Resize(sr - sl, sb - st);
    for (int yy = st; yy < sb; ++yy) std::memcpy(snapshot.Row(yy - st), ss.Row(yy) + sl, sizeof(Pixel) * (sr - sl));
    from = &snapshot;
    offX = sl;
    offY = st;
  }

  bool plainCopy = rop == 0xCC && !monoToColor && !colorToMono && !stretch;
  for (const RECT& c : ClipRects(d)) {
    int x0 = std::max(static_cast<int>(c.left), ax.destStart), x1 = std::min(static_cast<int>(c.right), ax.destStart + ax.count);
    int y0 = std::max(static_cast<int>(c.top), ay.destStart), y1 = std::min(static_cast<int>(c.bottom), ay.destStart + ay.count);
    for (int yy = y0; yy < y1; ++yy) {
      int iy = yy - ay.destStart;
      int sy0 = ay.first[iy] - offY, sy1 = ay.last[iy] - offY;
      if (sy0 < 0 || sy1 > from->height) continue;   // outside the source: left alone
      Pixel* row = d.surface->Row(yy);
      if (plainCopy) {
        // Same size, no conversion: the source row is contiguous.
        int sxStart = ax.first[x0 - ax.destStart] - offX;
        int a = x0, b = x1;
        if (sxStart < 0) { a += -sxStart; sxStart = 0; }
        if (sxStart + (b - a) > from->width) b = a + (from->width - sxStart);
        if (a < b) std::memcpy(row + a, from->Row(sy0) + sxStart, sizeof(Pixel) * (b - a));
        continue;
      }
      for (int xx = x0; xx < x1; ++xx) {
        int ix = xx - ax.destStart;
        int sx0 = ax.first[ix] - offX, sx1 = ax.last[ix] - offX;
        if (sx0 < 0 || sx1 > from->width) continue;
        Pixel s;
        if (sx1 - sx0 == 1 && sy1 - sy0 == 1) {
          s = from->Row(sy0)[sx0];
        } else {
          s = andCombine ? kColorMask : 0;
          for (int v = sy0; v < sy1; ++v) {
            const Pixel* sr = from->Row(v);
            for (int u = sx0; u < sx1; ++u) s = andCombine ? (s & sr[u]) : (s | sr[u]);
          }
        }
        s = convert(s);
        Pixel p = usePat ? pattern.At(xx, yy) : 0;
        row[xx] = Rop3(rop, p, s, row[xx]);
      }
    }
  }
  return true;
}

}  // namespace rt::gdi

using namespace rt::gdi;

namespace {

bool SourceOf(HDC h, int x, int y, int w, int ht, BlitSource& out) {
  DcObject* s = FindDC(h);
  if (!s) return false;
  out.surface = s->surface;
  out.mono = s->mono;
  out.bk = s->mono ? MonoPixel(s->state.bkColor) : rt::PixelFromColor(s->state.bkColor);
  out.x = SurfaceX(*s, x);
  out.y = SurfaceY(*s, y);
  out.w = w;
  out.h = ht;
  return true;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  DcObject* d = FindDC(dest);
  if (!d) return FALSE;
  uint8_t r = RopIndex(rop);
  // Negative extents mean nothing here; they only mirror in StretchBlt.
  if (w < 0) { x += w; xs += w; w = -w; }
  if (h < 0) { y += h; ys += h; h = -h; }
  BlitSource s;
  bool haveSrc = RopUsesSource(r) && SourceOf(src, xs, ys, w, h, s);
  if (RopUsesSource(r) && !haveSrc) return FALSE;
  return Blit(*d, x, y, w, h, haveSrc ? &s : nullptr, r) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  DcObject* d = FindDC(dest);
  if (!d) return FALSE;
  uint8_t r = RopIndex(rop);
  BlitSource s;
  bool haveSrc = RopUsesSource(r) && SourceOf(src, xs, ys, ws, hs, s);
  if (RopUsesSource(r) && (!haveSrc || ws == 0 || hs == 0)) return FALSE;
  return Blit(*d, x, y, w, h, haveSrc ? &s : nullptr, r) ? TRUE : FALSE;
}

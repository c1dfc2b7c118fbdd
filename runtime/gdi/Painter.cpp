// Span and rectangle painting with inks.
#include "gdi/Painter.h"

#include <algorithm>

// System colour brushes belong to the window layer; until it is linked in,
// such a brush paints nothing.
HBRUSH GetSysColorBrush(int index) __attribute__((weak));

namespace rt::gdi {

// The colour is used as a device pixel; unlike BrushInk, nothing here reduces it to black or white
// for a monochrome context.
Ink SolidInk(Pixel color, uint8_t rop) {
  Ink ink;
  ink.color = color & kColorMask;
  ink.rop = rop;
  return ink;
}

Ink BrushInk(DcObject& dc, HBRUSH h, uint8_t rop) {
  Ink ink;
  ink.rop = rop;
  // These small values lie below kFirstHandle, so they cannot clash with table handles: 5 asks for
  // index 4. When the function is not linked in, 0 finds no brush and the ink becomes none.
  if (h >= 1 && h <= 31) h = GetSysColorBrush ? GetSysColorBrush(h - 1) : 0;
  BrushObject* b = FindBrush(h);
  if (!b || b->style == BS_NULL) {
    ink.none = true;
    return ink;
  }
  if (b->style == BS_SOLID) {
    ink.color = DevicePixel(dc, b->color);
    return ink;
  }
  ink.solid = false;
  // The pattern is anchored to the context's origin plus its brush origin, not to the shape, so
  // adjoining fills line up.
  ink.patternX = dc.origin.x + dc.state.brushOrg.x;
  ink.patternY = dc.origin.y + dc.state.brushOrg.y;
  if (b->patternMono) {
    // 0 bits take the foreground (the hatch colour, or the context's text
    // colour for a monochrome bitmap), 1 bits the context's background colour.
    Pixel fg = DevicePixel(dc, b->style == BS_HATCHED ? b->color : dc.state.textColor);
    Pixel bg = DevicePixel(dc, dc.state.bkColor);
    for (int i = 0; i < 64; ++i) ink.pattern[i] = b->pattern[i] ? bg : fg;
  } else {
    for (int i = 0; i < 64; ++i)
      ink.pattern[i] = dc.mono ? MonoPixel(ColorFromPixel(b->pattern[i])) : b->pattern[i];
  }
  return ink;
}

namespace {

// Expects x0 and x1 already clipped to the row. Solid ink gets shortcuts for copy (0xF0) and leave
// alone (0xAA); the source operand is passed as 0 because an ink has none.
void PaintRow(Pixel* row, int y, int x0, int x1, const Ink& ink) {
  if (ink.solid) {
    switch (ink.rop) {
      case 0xF0: std::fill(row + x0, row + x1, ink.color); return;
      case 0xAA: return;
      default:
        for (int x = x0; x < x1; ++x) row[x] = Rop3(ink.rop, ink.color, 0, row[x]);
        return;
    }
  }
  for (int x = x0; x < x1; ++x) row[x] = Rop3(ink.rop, ink.At(x, y), 0, row[x]);
}

}  // namespace

// Paints the half-open range x0 to x1, so x1 itself is left out.
void FillSpan(DcObject& dc, int y, int x0, int x1, const Ink& ink) {
  if (ink.none || x1 <= x0 || !dc.surface) return;
  const auto& clip = ClipRects(dc);
  if (y < dc.clipBounds.top || y >= dc.clipBounds.bottom) return;
  Pixel* row = dc.surface->Row(y);
  for (const RECT& c : clip) {
    // Stopping here depends on the clip rectangles being sorted by top; those that end above y are
    // merely skipped.
    if (c.top > y) break;
    if (y >= c.bottom) continue;
    int a = std::max(x0, c.left), b = std::min(x1, c.right);
    if (a < b) PaintRow(row, y, a, b, ink);
  }
}

// The rectangle must be ordered: with right < left or bottom < top it paints nothing.
void FillSurfaceRect(DcObject& dc, RECT r, const Ink& ink) {
  if (ink.none || !dc.surface) return;
  for (const RECT& c : ClipRects(dc)) {
    int l = std::max(r.left, c.left), t = std::max(r.top, c.top);
    int rr = std::min(r.right, c.right), b = std::min(r.bottom, c.bottom);
    for (int y = t; y < b; ++y) {
      if (l < rr) PaintRow(dc.surface->Row(y), y, l, rr, ink);
    }
  }
}

void PlotPixel(DcObject& dc, int x, int y, const Ink& ink) { FillSpan(dc, y, x, x + 1, ink); }

}  // namespace rt::gdi

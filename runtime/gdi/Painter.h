// Painting spans and rectangles of a context with an ink (internal to runtime/gdi).
//
// Every fill and every pen stroke ends here: an ink is a solid colour or an
// 8 x 8 pattern in device pixels, combined with the destination by a ternary
// raster operation that ignores the source. Coordinates are surface pixels; the
// context's clip is applied here and nowhere else.
#pragma once

#include <array>

#include "gdi/GdiObjects.h"
#include "gdi/RasterOp.h"

namespace rt::gdi {

struct Ink {
  bool none = false;             // a null brush or pen: nothing is painted
  bool solid = true;
  Pixel color = 0;
  std::array<Pixel, 64> pattern{};
  int patternX = 0;              // surface position of pattern pixel (0, 0)
  int patternY = 0;
  uint8_t rop = 0xF0;            // PATCOPY

  Pixel At(int x, int y) const {
    return solid ? color : pattern[((y - patternY) & 7) * 8 + ((x - patternX) & 7)];
  }
};

// The brush as the context paints it; `brush` 1..31 is a system colour index + 1.
Ink BrushInk(DcObject& dc, HBRUSH brush, uint8_t rop);
Ink SolidInk(Pixel color, uint8_t rop);

void FillSpan(DcObject& dc, int y, int x0, int x1, const Ink& ink);
void FillSurfaceRect(DcObject& dc, RECT r, const Ink& ink);
void PlotPixel(DcObject& dc, int x, int y, const Ink& ink);

}  // namespace rt::gdi

// The copy core behind BitBlt, StretchBlt, StretchDIBits and DrawIcon (internal).
#pragma once

#include "gdi/GdiObjects.h"

namespace rt::gdi {

// A source rectangle in surface pixels; negative extents mirror.
struct BlitSource {
  const Surface* surface = nullptr;
  bool mono = false;     // holds 0/1 pixels: colour destinations map them by text and background colour
  Pixel bk = 0xFFFFFF;   // for colour-to-monochrome copies: this colour becomes 1
  int x = 0, y = 0, w = 0, h = 0;
};

// Copies to the logical rectangle (x, y, w, h) of `dest` with ternary raster
// operation index `rop`; `src` may be null when the operation has no source.
bool Blit(DcObject& dest, int x, int y, int w, int h, const BlitSource* src, uint8_t rop);

// The classic 16 colours (VGA order) and a 256-entry table of them, a colour cube and greys.
const RGBQUAD* Vga16Palette();
const RGBQUAD* Default256Palette();

}  // namespace rt::gdi

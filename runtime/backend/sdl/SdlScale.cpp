/*
 * Picks the window scale from two text settings and a dpi value, and enlarges pixel blocks by a
 * given scale; neither function keeps state.
 */
#include "backend/sdl/SdlScale.h"

#include <algorithm>
#include <cstdlib>

namespace rt::sdl {

namespace {

int WholeScale(const char* text) {
  if (!text || !*text) return 0;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // Trailing characters void the whole value, so "2x" or "1.5" passes the choice on to the next
  // source.
  if (*end != '\0' || v < 1 || v > kMaxScale) return 0;
  return static_cast<int>(v);
}

}  // namespace

int ChooseScale(const char* diskoraScale, const char* gdkScale, int xftDpi) {
  if (int s = WholeScale(diskoraScale)) return s;
  if (int s = WholeScale(gdkScale)) return s;
  // Division rounds down: 240 dpi gives 2.
  if (xftDpi >= 192) return xftDpi / 96 > kMaxScale ? kMaxScale : xftDpi / 96;
  return 1;
}

std::vector<Pixel> ScaledUp(const Pixel* src, int pitch, int w, int h, int scale) {
  std::vector<Pixel> out;
  if (w <= 0 || h <= 0 || scale < 1) return out;
  const size_t outW = static_cast<size_t>(w) * scale;
  out.resize(outW * static_cast<size_t>(h) * scale);
  for (int y = 0; y < h; ++y) {
    Pixel* row = out.data() + static_cast<size_t>(y) * scale * outW;
    const Pixel* s = src + static_cast<size_t>(y) * pitch;
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < scale; ++k) row[static_cast<size_t>(x) * scale + k] = s[x];
    // Only a block's first row is built pixel by pixel; the rest are copies of it.
    for (int k = 1; k < scale; ++k) std::copy(row, row + outW, row + static_cast<size_t>(k) * outW);
  }
  return out;
}

}  // namespace rt::sdl

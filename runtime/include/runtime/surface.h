// Pixel surfaces and regions: the meeting point of the window manager and the
// graphics layer.
//
// Every top-level window owns one Surface the size of its whole window rectangle;
// its children draw into the same surface through device contexts whose origin
// and clip region the window manager computes. The backends show surfaces (the
// headless screen composes them, SDL uploads them to a texture).
//
// Pixels are 32-bit 0x00RRGGBB (the alpha byte is unused and kept 0).
#pragma once

#include <vector>

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

namespace rt {

using Pixel = uint32_t;

constexpr Pixel PixelFromColor(COLORREF c) {
  return (static_cast<Pixel>(GetRValue(c)) << 16) | (static_cast<Pixel>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF ColorFromPixel(Pixel p) {
  return RGB(static_cast<BYTE>((p >> 16) & 0xFF), static_cast<BYTE>((p >> 8) & 0xFF), static_cast<BYTE>(p & 0xFF));
}

struct Surface {
  int width = 0;
  int height = 0;
  std::vector<Pixel> pixels;   // row-major, top row first

  Surface() = default;
  Surface(int w, int h, Pixel fill = 0) { Resize(w, h, fill); }
  void Resize(int w, int h, Pixel fill = 0) {
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    pixels.assign(static_cast<size_t>(width) * height, fill);
  }
  Pixel* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
  const Pixel* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
  Pixel At(int x, int y) const { return (x >= 0 && y >= 0 && x < width && y < height) ? Row(y)[x] : 0; }
};

// A set of pixels described by non-overlapping rectangles (right and bottom
// exclusive). Empty rectangles are never stored.
class Region {
 public:
  Region() = default;
  explicit Region(const RECT& r);

  bool Empty() const { return rects_.empty(); }
  RECT Bounds() const;                          // {0,0,0,0} when empty
  bool Contains(int x, int y) const;
  bool Intersects(const RECT& r) const;
  const std::vector<RECT>& Rects() const { return rects_; }

  void Clear() { rects_.clear(); }
  void Union(const RECT& r);
  void Union(const Region& other);
  void Subtract(const RECT& r);
  void Subtract(const Region& other);
  void Intersect(const RECT& r);
  void Intersect(const Region& other);
  void Offset(int dx, int dy);
  bool operator==(const Region& other) const;   // same pixel set

 private:
  std::vector<RECT> rects_;
};

// A device context that draws into `surface`, mapping logical (0,0) to `origin`
// in surface pixels and drawing only inside `clip` (surface coordinates). The
// window manager creates these for GetDC, GetWindowDC and BeginPaint; `owner` is
// the window the context belongs to (0 for none), answered by WindowFromDC.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& clip, HWND owner);
void SetSurfaceDCClip(HDC dc, POINT origin, const Region& clip);
void DeleteSurfaceDC(HDC dc);

// Region handles (CreateRectRgn and friends) resolve to Region objects.
Region* RegionFromHandle(HRGN rgn);

}  // namespace rt

RT_API_END

/*
 * Draws lines, frames, filled shapes and relief edges through GDI on the canvas's device context.
 * The relief methods are built from HLine and VLine, which in turn go through Fill; the frame,
 * polygon and ellipses call GDI directly with objects made for that call. Line ends are inclusive,
 * whereas rectangles exclude their right and bottom edges.
 */
#include "Canvas.h"

#include <utility>

namespace art {

namespace {

// Solid brushes and pens live for one call only; nothing here is cached.
struct Brush {
  explicit Brush(COLORREF c) : handle(CreateSolidBrush(c)) {}
  // GDI cannot delete an object still selected into a context, so users must select the old brush
  // back before this runs.
  ~Brush() { DeleteObject(handle); }
  HBRUSH handle;
};

}  // namespace

void Canvas::HLine(int x0, int x1, int y, COLORREF c) {
  // Ends may come in either order; the + 1 below turns the inclusive end into an exclusive one.
  if (x1 < x0) std::swap(x0, x1);
  Fill(x0, y, x1 + 1, y + 1, c);
}

void Canvas::VLine(int x, int y0, int y1, COLORREF c) {
  if (y1 < y0) std::swap(y0, y1);
  Fill(x, y0, x + 1, y1 + 1, c);
}

void Canvas::Frame(int left, int top, int right, int bottom, COLORREF c) {
  Brush brush(c);
  RECT r{left, top, right, bottom};
  FrameRect(dc(), &r, brush.handle);
}

void Canvas::Polygon(const std::vector<POINT>& points, COLORREF fill) {
  Brush brush(fill);
  HGDIOBJ oldBrush = SelectObject(dc(), brush.handle);
  HGDIOBJ oldPen = SelectObject(dc(), GetStockObject(NULL_PEN));
  // Winding mode also fills areas where the outline overlaps itself.
  SetPolyFillMode(dc(), WINDING);
  ::Polygon(dc(), points.data(), static_cast<int>(points.size()));
  SelectObject(dc(), oldPen);
  SelectObject(dc(), oldBrush);
}

void Canvas::Ellipse(int left, int top, int right, int bottom, COLORREF fill) {
  // With the null pen the classic ellipse loses a pixel right and below.
  Brush brush(fill);
  HGDIOBJ oldBrush = SelectObject(dc(), brush.handle);
  HGDIOBJ oldPen = SelectObject(dc(), GetStockObject(NULL_PEN));
  ::Ellipse(dc(), left, top, right + 1, bottom + 1);
  SelectObject(dc(), oldPen);
  SelectObject(dc(), oldBrush);
}

void Canvas::EllipseOutlined(int left, int top, int right, int bottom, COLORREF fill, COLORREF outline) {
  Brush brush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, outline);
  HGDIOBJ oldBrush = SelectObject(dc(), brush.handle);
  HGDIOBJ oldPen = SelectObject(dc(), pen);
  ::Ellipse(dc(), left, top, right, bottom);
  SelectObject(dc(), oldPen);
  SelectObject(dc(), oldBrush);
  // Only after the old pen is back; the brush follows when its wrapper leaves scope.
  DeleteObject(pen);
}

// Works inward ring by ring. The dark lines run full length, so they own the top right and bottom
// left corners.
void Canvas::Bevel(int left, int top, int right, int bottom, COLORREF light, COLORREF dark, int width) {
  for (int i = 0; i < width; ++i) {
    int l = left + i, t = top + i, r = right - 1 - i, b = bottom - 1 - i;
    HLine(l, r - 1, t, light);
    VLine(l, t, b - 1, light);
    HLine(l, r, b, dark);
    VLine(r, t, b, dark);
  }
}

void Canvas::Sunken(int left, int top, int right, int bottom) {
  // Grey goes in as the light colour, which puts the darker tones above and left.
  Bevel(left, top, right, bottom, kGrey, kWhite);
  Bevel(left + 1, top + 1, right - 1, bottom - 1, kBlack, kSilver);
}

void Canvas::EtchedH(int x0, int x1, int y) {
  HLine(x0, x1, y, kGrey);
  HLine(x0 + 1, x1 + 1, y + 1, kWhite);
}

void Canvas::EtchedV(int x, int y0, int y1) {
  VLine(x, y0, y1, kGrey);
  VLine(x + 1, y0 + 1, y1 + 1, kWhite);
}

}  // namespace art

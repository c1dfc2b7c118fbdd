// Rectangles, lines, polygons and ellipses.
//
// Shapes follow the classic pixel rules: a rectangle (l, t, r, b) covers
// columns l..r-1 and rows t..b-1 including its one-pixel outline; with the null
// pen the filled area shrinks by one pixel on the right and at the bottom; a
// line does not draw its end point. Polygon interiors are sampled at integer
// points, left and top edges in, right and bottom edges out.
#include <algorithm>
#include <cmath>

#include "gdi/Blitter.h"
#include "gdi/Painter.h"

using namespace rt::gdi;

namespace {

// Corners go through Ordered while still logical, then each edge is mapped on its own. The result
// is in surface pixels and must not go through SurfaceX or SurfaceY again.
RECT SurfaceRect(const DcObject& dc, const RECT& r) {
  RECT q = Ordered(r.left, r.top, r.right, r.bottom);
  return {SurfaceX(dc, q.left), SurfaceY(dc, q.top), SurfaceX(dc, q.right), SurfaceY(dc, q.bottom)};
}

// The DC's pen resolved once per drawing call into ready inks. A default-built value has `none`
// set, so an early return from CurrentPen already means "draw no outline".
struct PenInfo {
  bool none = true;
  int width = 1;
  UINT style = PS_SOLID;
  Ink ink;
  Ink gapInk;          // dashes on an opaque background fill their gaps
};

// A handle that finds no pen and a PS_NULL pen give the same result, `none`. DrawBox relies on
// that flag to choose its smaller, outline-free fill.
PenInfo CurrentPen(DcObject& dc) {
  PenInfo p;
  PenObject* pen = FindPen(dc.state.pen);
  if (!pen || pen->pen.lopnStyle == PS_NULL) return p;
  p.none = false;
  p.style = pen->pen.lopnStyle;
  // A pen width of 0 becomes one pixel, so the outline arithmetic in DrawBox can count on w >= 1.
  p.width = std::max(1, pen->pen.lopnWidth.x);
  uint8_t rop = Rop3FromRop2(dc.state.rop2);
  p.ink = SolidInk(DevicePixel(dc, pen->pen.lopnColor), rop);
  p.gapInk = SolidInk(DevicePixel(dc, dc.state.bkColor), rop);
  // With a transparent background the gap ink is flagged as none, while the dash loop still steps
  // through the gaps to keep the pattern's phase.
  p.gapInk.none = dc.state.bkMode != OPAQUE;
  // Wide pens are always solid, as on the classic system.
  if (p.width > 1 && p.style != PS_INSIDEFRAME) p.style = PS_SOLID;
  return p;
}

// Uses the same mix mode as CurrentPen, so interior and outline combine with the destination in
// the same way.
Ink CurrentBrush(DcObject& dc) { return BrushInk(dc, dc.state.brush, Rop3FromRop2(dc.state.rop2)); }

// Dash patterns in pixels: on, off, on, off...
const std::vector<int>& DashPattern(UINT style) {
  // Each list has an even number of entries. StrokeLine tells dash from gap by the parity of the
  // index, and an odd length would swap the two after wrapping round.
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashdot{9, 6, 3, 6}, dashdotdot{9, 3, 3, 3, 3, 3};
  static const std::vector<int> solid{};
  switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashdot;
    case PS_DASHDOTDOT: return dashdotdot;
    // An empty list is the signal for "no dashes". PS_SOLID and PS_INSIDEFRAME both end here.
    default: return solid;
  }
}

// Works row by row: the chord of the circle at the middle of the row gives the span. For w = 4 the
// four rows are 2, 4, 4 and 2 pixels wide, covering cy-2 to cy+1.
void StampDisc(DcObject& dc, int cx, int cy, int w, const Ink& ink) {
  // A disc of diameter w over the pixel (cx, cy): centred on the pixel for odd
  // widths, on its top-left corner for even ones.
  double r = w / 2.0;
  double ccx = (w % 2) ? cx + 0.5 : cx;
  double ccy = (w % 2) ? cy + 0.5 : cy;
  int top = cy - w / 2;
  for (int y = top; y < top + w; ++y) {
    double dy = y + 0.5 - ccy;
    double q = r * r - dy * dy;
    if (q < 0) continue;
    double half = std::sqrt(q);
    // A pixel belongs to the disc when its centre, column + 0.5, lies within the chord. Both x0
    // and x1 are inclusive here, hence the + 1 when they become a half-open span.
    int x0 = static_cast<int>(std::ceil(ccx - half - 0.5));
    int x1 = static_cast<int>(std::floor(ccx + half - 0.5));
    FillSpan(dc, y, x0, x1 + 1, ink);
  }
}

// A line in surface coordinates, without its end point (wide pens: with round ends).
void StrokeLine(DcObject& dc, int x0, int y0, int x1, int y1, const PenInfo& pen) {
  if (pen.none) return;
  if (pen.width > 1) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx - dy, x = x0, y = y0;
    // The disc is stamped before the end test, so the last point gets one too. That gives the
    // round cap, and makes wide lines cover their end point, unlike thin ones.
    while (true) {
      StampDisc(dc, x, y, pen.width, pen.ink);
      if (x == x1 && y == y1) break;
      int e2 = 2 * err;
      if (e2 > -dy) { err -= dy; x += sx; }
      if (e2 < dx) { err += dx; y += sy; }
    }
    return;
  }
  const std::vector<int>& dashes = DashPattern(pen.style);
  if (dashes.empty()) {
    // Right-to-left lines need a shifted span to keep the start and drop the end: from 5 to 2 the
    // span is [3, 6), painting 3, 4 and 5. Equal ends paint nothing.
    if (y0 == y1) {
      if (x0 < x1) FillSpan(dc, y0, x0, x1, pen.ink);
      else if (x1 < x0) FillSpan(dc, y0, x1 + 1, x0 + 1, pen.ink);
      return;
    }
    if (x0 == x1) {
      int step = y0 < y1 ? 1 : -1;
      for (int y = y0; y != y1; y += step) PlotPixel(dc, x0, y, pen.ink);
      return;
    }
  }
  int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // Integer error stepping: x moves when 2*err > -dy, y when 2*err < dx, and both may move in one
  // step. From (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0) and (2,1); the loop
  // stops on reaching (3,1).
  int err = dx - dy, x = x0, y = y0;
  // The dash state is local, so the pattern starts afresh with a full dash on each call, including
  // at each corner of a polygon or polyline.
  size_t dashIndex = 0;
  int dashLeft = dashes.empty() ? 0 : dashes[0];
  while (x != x1 || y != y1) {
    bool on = dashes.empty() || dashIndex % 2 == 0;
    PlotPixel(dc, x, y, on ? pen.ink : pen.gapInk);
    // dashLeft counts the pixels remaining in the current run. PS_DASH plots 18 pen pixels, then 6
    // gap pixels, then wraps to index 0.
    if (!dashes.empty() && --dashLeft == 0) {
      dashIndex = (dashIndex + 1) % dashes.size();
      dashLeft = dashes[dashIndex];
    }
    int e2 = 2 * err;
    if (e2 > -dy) { err -= dy; x += sx; }
    if (e2 < dx) { err += dx; y += sy; }
  }
}

// Row extent [x0, x1) of a box with elliptic corners (ew x eh) at row y; false
// when the row misses it.
bool RoundBoxRow(const RECT& b, int ew, int eh, int y, int& x0, int& x1) {
  // ew and eh are full diameters of the corner ellipses, not radii. Clamping them to the box keeps
  // the left and right arcs from crossing; at full size they join into an ellipse.
  if (y < b.top || y >= b.bottom || b.right <= b.left) return false;
  ew = std::min(ew, static_cast<int>(b.right - b.left));
  eh = std::min(eh, static_cast<int>(b.bottom - b.top));
  double py = y + 0.5;
  double ey0;
  // Rows are tested at their middle. Those in the top or bottom eh/2 follow an arc, and the rows
  // between them span the whole width.
  if (eh > 0 && py < b.top + eh / 2.0) ey0 = b.top;
  else if (eh > 0 && py > b.bottom - eh / 2.0) ey0 = b.bottom - eh;
  else { x0 = b.left; x1 = b.right; return true; }
  if (ew <= 0) { x0 = b.left; x1 = b.right; return true; }
  double a = ew / 2.0, c = eh / 2.0;
  double dy = (py - (ey0 + c)) / c;
  double q = 1.0 - dy * dy;
  if (q < 0) return false;
  double half = a * std::sqrt(q);
  // The left and right arcs have separate centres with a straight stretch between them. For a 10 x
  // 10 box with ew = eh = 10 both centres are 5; row 0 has half = 2.18, giving x0 = 3 and x1 = 7.
  double leftCentre = b.left + a, rightCentre = b.right - a;
  x0 = static_cast<int>(std::ceil(leftCentre - half - 0.5));
  x1 = static_cast<int>(std::floor(rightCentre + half - 0.5)) + 1;
  return x1 > x0;
}

// Fills a (rounded) box with the brush and outlines it with the pen.
void DrawBox(DcObject& dc, RECT box, int ew, int eh) {
  // Rectangle, RoundRect and Ellipse all end here and differ just in corner size. The box must
  // already be in surface pixels.
  PenInfo pen = CurrentPen(dc);
  Ink brush = CurrentBrush(dc);
  if (pen.none) {
    // Without an outline the last column and row are left out, so the fill covers the box less one
    // pixel at the right and bottom.
    RECT inner{box.left, box.top, box.right - 1, box.bottom - 1};
    for (int y = inner.top; y < inner.bottom; ++y) {
      int x0, x1;
      if (RoundBoxRow(inner, ew, eh, y, x0, x1)) FillSpan(dc, y, x0, x1, brush);
    }
    return;
  }
  int w = pen.width;
  RECT outer = box;
  if (pen.style != PS_INSIDEFRAME) {
    // Centres the outline on the box's edge pixels. With w = 3, left 10 and right 20, outer runs
    // from 9 to 21: the left stroke covers 9..11 around column 10, the right one 18..20 around
    // column 19. PS_INSIDEFRAME skips this and keeps the stroke inside the box.
    outer = {box.left - w / 2, box.top - w / 2, box.right - 1 - w / 2 + w, box.bottom - 1 - w / 2 + w};
  }
  RECT inner{outer.left + w, outer.top + w, outer.right - w, outer.bottom - w};
  // The inner ellipse loses the pen width on both sides, which keeps the outline about equally
  // thick round the corners. Zero means square inner corners.
  int iew = std::max(0, ew - 2 * w), ieh = std::max(0, eh - 2 * w);
  // Dashes are honoured for square corners alone; a rounded box with a dashed pen gets a solid
  // outline from the row fills.
  bool dashed = !DashPattern(pen.style).empty() && ew == 0 && eh == 0;
  for (int y = outer.top; y < outer.bottom; ++y) {
    int o0, o1, i0, i1;
    if (!RoundBoxRow(outer, ew, eh, y, o0, o1)) continue;
    bool hasInner = inner.right > inner.left && inner.bottom > inner.top && RoundBoxRow(inner, iew, ieh, y, i0, i1);
    // A row above, below or outside the inner box is all outline. A box too small for its pen
    // width therefore ends up entirely in the pen ink.
    if (!hasInner) {
      if (!dashed) FillSpan(dc, y, o0, o1, pen.ink);
      continue;
    }
    FillSpan(dc, y, i0, i1, brush);
    if (!dashed) {
      // Pen and brush spans meet at i0 and i1 without overlapping. That matters for mix modes that
      // depend on the destination, where painting a pixel twice gives a different result.
      FillSpan(dc, y, o0, i0, pen.ink);
      FillSpan(dc, y, i1, o1, pen.ink);
    }
  }
  if (dashed) {
    int l = outer.left, t = outer.top, r = outer.right - 1, b = outer.bottom - 1;
    // The sides run head to tail, each leaving its end pixel to the next. On a box more than one
    // pixel wide and high, no corner is plotted twice.
    StrokeLine(dc, l, t, r, t, pen);
    StrokeLine(dc, r, t, r, b, pen);
    StrokeLine(dc, r, b, l, b, pen);
    StrokeLine(dc, l, b, l, t, pen);
  }
}

// Stored with y0 < y1 whatever the drawing direction; `dir` keeps that direction, +1 for down and
// -1 for up, for the winding count.
struct Edge { double x0, y0, x1, y1; int dir; };

// Scan-line fill over the edges of all polygons together, so one outline can cut a hole in
// another. `pts` holds the polygons back to back and `counts` gives their lengths.
void FillPolygons(DcObject& dc, const POINT* pts, const int* counts, int polygons, const Ink& brush) {
  if (brush.none) return;
  std::vector<Edge> edges;
  int minY = INT32_MAX, maxY = INT32_MIN;
  const POINT* p = pts;
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      POINT a = p[i], b = p[(i + 1) % n];
      double ax = SurfaceX(dc, a.x), ay = SurfaceY(dc, a.y);
      double bx = SurfaceX(dc, b.x), by = SurfaceY(dc, b.y);
      // Horizontal edges add no crossing, and the slope division further down would have a zero
      // divisor for them.
      if (ay == by) continue;
      if (ay < by) edges.push_back({ax, ay, bx, by, 1});
      else edges.push_back({bx, by, ax, ay, -1});
      minY = std::min(minY, static_cast<int>(std::min(ay, by)));
      maxY = std::max(maxY, static_cast<int>(std::max(ay, by)));
    }
    p += n;
  }
  if (edges.empty() || !dc.surface) return;
  // The returned list is not used here; the call is made for its effect on the DC and has to stay
  // ahead of the clipBounds reads.
  ClipRects(dc);
  minY = std::max(minY, static_cast<int>(dc.clipBounds.top));
  maxY = std::min(maxY, static_cast<int>(dc.clipBounds.bottom));
  bool winding = dc.state.polyFillMode == WINDING;
  std::vector<std::pair<double, int>> xs;
  for (int y = minY; y < maxY; ++y) {
    xs.clear();
    for (const Edge& e : edges) {
      // The edge's lower end is excluded, so a vertex shared by two edges running on downwards
      // counts once. Counting it twice would flip inside and outside for the rest of the row.
      if (y < e.y0 || y >= e.y1) continue;
      double x = e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
      xs.push_back({x, e.dir});
    }
    std::sort(xs.begin(), xs.end());
    int count = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      // For two nested squares drawn in the same direction the winding count goes 1, 2, 1, 0 and
      // the centre is filled. In alternate mode the count goes 1, 2, 3, 4 and the even value
      // leaves a hole.
      count += winding ? xs[i].second : 1;
      bool inside = winding ? count != 0 : (count & 1);
      if (!inside) continue;
      // Rounding both crossings up gives the left-in, right-out rule: crossings at 2.5 and 5.0
      // fill columns 3 and 4, and a neighbour starting at 5.0 takes column 5.
      int a = static_cast<int>(std::ceil(xs[i].first));
      int b = static_cast<int>(std::ceil(xs[i + 1].first));
      FillSpan(dc, y, a, b, brush);
    }
  }
}

// The modulo joins the last point back to the first. With thin pens each edge leaves its end point
// to the edge that starts there.
void StrokeClosed(DcObject& dc, const POINT* pts, int n, const PenInfo& pen) {
  for (int i = 0; i < n; ++i) {
    POINT a = pts[i], b = pts[(i + 1) % n];
    StrokeLine(dc, SurfaceX(dc, a.x), SurfaceY(dc, a.y), SurfaceX(dc, b.x), SurfaceY(dc, b.y), pen);
  }
}

}  // namespace

// ---------------------------------------------------------------------------

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
  DcObject* dc = FindDC(h);
  if (!dc || !rect) return FALSE;
  // An empty or reversed rectangle counts as success without drawing. The test must come before
  // SurfaceRect, which puts the corners through Ordered.
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  // 0xF0 is the PATCOPY operation: the brush replaces the destination, and the DC's mix mode,
  // which Rectangle obeys, plays no part.
  FillSurfaceRect(*dc, SurfaceRect(*dc, *rect), BrushInk(*dc, brush, 0xF0));
  return TRUE;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
  DcObject* dc = FindDC(h);
  if (!dc || !rect) return FALSE;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  RECT r = SurfaceRect(*dc, *rect);
  Ink ink = BrushInk(*dc, brush, 0xF0);
  FillSurfaceRect(*dc, {r.left, r.top, r.right, r.top + 1}, ink);
  // The size tests keep a one-pixel-high or one-pixel-wide rectangle from having the same line
  // painted as both of its sides.
  if (r.bottom - r.top > 1) FillSurfaceRect(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, ink);
  FillSurfaceRect(*dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, ink);
  if (r.right - r.left > 1) FillSurfaceRect(*dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, ink);
  return TRUE;
}

void InvertRect(HDC h, const RECT* rect) {
  DcObject* dc = FindDC(h);
  if (!dc || !rect) return;
  // 0x55 is DSTINVERT, which does not look at the ink colour, so the 0 is just a filler. Calling
  // it twice restores the pixels.
  FillSurfaceRect(*dc, SurfaceRect(*dc, *rect), SolidInk(0, 0x55));
}

void DrawFocusRect(HDC h, const RECT* rect) {
  DcObject* dc = FindDC(h);
  if (!dc || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return;
  RECT r = SurfaceRect(*dc, *rect);
  // Every other pixel of the outline inverted, so a second call removes it.
  Ink ink;
  ink.solid = false;
  ink.rop = 0x5A;   // PATINVERT
  // The pattern is tied to the DC's origin rather than to the rectangle, so a repeated call hits
  // the same pixels.
  ink.patternX = dc->origin.x;
  ink.patternY = dc->origin.y;
  // An 8 x 8 checkerboard: XOR with white flips a pixel and XOR with 0 leaves it unchanged.
  for (int i = 0; i < 64; ++i) ink.pattern[i] = ((i / 8 + i % 8) % 2 == 0) ? 0xFFFFFFu : 0u;
  FillSurfaceRect(*dc, {r.left, r.top, r.right, r.top + 1}, ink);
  if (r.bottom - r.top > 1) FillSurfaceRect(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, ink);
  // The vertical sides leave out the corner rows. Under XOR a corner drawn twice would cancel
  // itself.
  FillSurfaceRect(*dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, ink);
  if (r.right - r.left > 1) FillSurfaceRect(*dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, ink);
}

BOOL PatBlt(HDC h, int x, int y, int w, int ht, DWORD rop) {
  DcObject* dc = FindDC(h);
  uint8_t r = RopIndex(rop);
  // There is no source bitmap to pass on, so operations that read one are refused before Blit
  // receives its null source.
  if (!dc || RopUsesSource(r)) return FALSE;
  return Blit(*dc, x, y, w, ht, nullptr, r) ? TRUE : FALSE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
  DcObject* dc = FindDC(h);
  if (!dc || !dc->surface) return CLR_INVALID;
  int sx = SurfaceX(*dc, x), sy = SurfaceY(*dc, y);
  // The visibility test takes logical coordinates and must come before the write below, which goes
  // straight to the surface row without clipping.
  if (!PtVisible(h, x, y)) return CLR_INVALID;
  rt::Pixel p = DevicePixel(*dc, color);
  dc->surface->Row(sy)[sx] = p;
  // Answers the colour as stored, which can differ from the requested one after conversion to the
  // device's pixel.
  return rt::ColorFromPixel(p);
}

COLORREF GetPixel(HDC h, int x, int y) {
  DcObject* dc = FindDC(h);
  if (!dc || !dc->surface || !PtVisible(h, x, y)) return CLR_INVALID;
  return rt::ColorFromPixel(dc->surface->At(SurfaceX(*dc, x), SurfaceY(*dc, y)));
}

BOOL MoveToEx(HDC h, int x, int y, POINT* prev) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  // The old position has to be copied out before it is overwritten. It is kept in logical
  // coordinates and mapped when a line is drawn.
  if (prev) *prev = dc->state.position;
  dc->state.position = {x, y};
  return TRUE;
}

DWORD MoveTo(HDC h, int x, int y) {
  POINT prev{0, 0};
  MoveToEx(h, x, y, &prev);
  // x goes in the low word and y in the high word, each cut to 16 bits. If the DC is not found,
  // prev is still (0, 0) and the answer is 0.
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(prev.x), static_cast<WORD>(prev.y)));
}

BOOL GetCurrentPositionEx(HDC h, POINT* p) {
  DcObject* dc = FindDC(h);
  if (!dc || !p) return FALSE;
  *p = dc->state.position;
  return TRUE;
}

DWORD GetCurrentPosition(HDC h) {
  POINT p{0, 0};
  GetCurrentPositionEx(h, &p);
  return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

BOOL LineTo(HDC h, int x, int y) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  POINT from = dc->state.position;
  StrokeLine(*dc, SurfaceX(*dc, from.x), SurfaceY(*dc, from.y), SurfaceX(*dc, x), SurfaceY(*dc, y), CurrentPen(*dc));
  // The position moves on even when the pen draws nothing, so a chain of LineTo calls stays
  // connected.
  dc->state.position = {x, y};
  return TRUE;
}

// Neither reads nor moves the current position. With a thin pen the last point of the chain stays
// unpainted, as no segment starts there.
BOOL Polyline(HDC h, const POINT* pts, int n) {
  DcObject* dc = FindDC(h);
  if (!dc || !pts || n < 2) return FALSE;
  PenInfo pen = CurrentPen(*dc);
  for (int i = 0; i + 1 < n; ++i) {
    StrokeLine(*dc, SurfaceX(*dc, pts[i].x), SurfaceY(*dc, pts[i].y), SurfaceX(*dc, pts[i + 1].x),
               SurfaceY(*dc, pts[i + 1].y), pen);
  }
  return TRUE;
}

BOOL PolyPolygon(HDC h, const POINT* pts, const int* counts, int polygons) {
  DcObject* dc = FindDC(h);
  if (!dc || !pts || !counts || polygons <= 0) return FALSE;
  // All counts are checked before anything is painted, so a bad one cannot leave a half-drawn
  // figure.
  for (int k = 0; k < polygons; ++k)
    if (counts[k] < 2) return FALSE;
  // The fill comes first so that the outline lies on top of it; the interior reaches under the
  // left and top edges.
  FillPolygons(*dc, pts, counts, polygons, CurrentBrush(*dc));
  PenInfo pen = CurrentPen(*dc);
  const POINT* p = pts;
  for (int k = 0; k < polygons; ++k) {
    StrokeClosed(*dc, p, counts[k], pen);
    p += counts[k];
  }
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int n) { return PolyPolygon(h, pts, &n, 1); }

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  DrawBox(*dc, SurfaceRect(*dc, {l, t, r, b}), 0, 0);
  return TRUE;
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int ew, int eh) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  // Negative corner sizes are treated as 0, which gives square corners.
  DrawBox(*dc, SurfaceRect(*dc, {l, t, r, b}), std::max(0, ew), std::max(0, eh));
  return TRUE;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  RECT q = SurfaceRect(*dc, {l, t, r, b});
  // Corner ellipses as large as the box turn it into an ellipse. The size is taken after mapping,
  // when the edges have been through Ordered.
  DrawBox(*dc, q, q.right - q.left, q.bottom - q.top);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Regions (logical coordinates)

namespace {

void PaintRegion(DcObject& dc, const rt::Region& rgn, const Ink& ink) {
  // The place where logical (0, 0) lands serves as one offset for all rectangles. This works as
  // long as the mapping is a plain shift without scaling.
  int dx = SurfaceX(dc, 0), dy = SurfaceY(dc, 0);
  for (const RECT& r : rgn.Rects()) FillSurfaceRect(dc, {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, ink);
}

}  // namespace

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
  DcObject* dc = FindDC(h);
  rt::Region* r = rt::RegionFromHandle(rgn);
  if (!dc || !r) return FALSE;
  PaintRegion(*dc, *r, BrushInk(*dc, brush, 0xF0));
  return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  return FillRgn(h, rgn, dc->state.brush);
}

BOOL InvertRgn(HDC h, HRGN rgn) {
  DcObject* dc = FindDC(h);
  rt::Region* r = rt::RegionFromHandle(rgn);
  if (!dc || !r) return FALSE;
  PaintRegion(*dc, *r, SolidInk(0, 0x55));
  return TRUE;
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int w, int ht) {
  DcObject* dc = FindDC(h);
  rt::Region* r = rt::RegionFromHandle(rgn);
  if (!dc || !r || w <= 0 || ht <= 0) return FALSE;
  // The frame is what erosion by w x ht removes from the region.
  rt::Region inner = *r;
  // A pixel stays in `inner` if the pixels w to the left and right and ht above and below are in
  // the region too. For columns 0..9 and w = 2 the shifted copies leave 2..7, so the frame is two
  // columns on each side. The work is done on copies, so the caller's region is unchanged.
  for (POINT d : {POINT{w, 0}, POINT{-w, 0}, POINT{0, ht}, POINT{0, -ht}}) {
    rt::Region moved = *r;
    moved.Offset(d.x, d.y);
    inner.Intersect(moved);
  }
  rt::Region frame = *r;
  frame.Subtract(inner);
  PaintRegion(*dc, frame, BrushInk(*dc, brush, 0xF0));
  return TRUE;
}

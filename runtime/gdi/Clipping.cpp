// Region handles and the clip region of a device context.
#include <algorithm>
#include <climits>

#include "gdi/GdiObjects.h"

namespace rt {
// Implements region handles and the clip region a device context keeps in its state. The region
// functions look up objects by handle, change them in place and report how complex the result is.
// The clip functions edit state.clip, which is held in device coordinates relative to the context
// origin, then call InvalidateClip, and EffectiveComplexity makes ClipRects rebuild the visible
// rectangles in surface coordinates. Queries such as GetClipBox, PtVisible and RectVisible read
// that rebuilt list, so a change to the clip that skips InvalidateClip would leave them with old
// rectangles.
void RegionXor(Region& dest, const Region& a, const Region& b);

Region* RegionFromHandle(HRGN h) {
  gdi::RegionObject* r = gdi::FindRegion(h);
  return r ? &r->region : nullptr;
}
}  // namespace rt

using namespace rt::gdi;

namespace {

int Complexity(const rt::Region& r) {
  if (r.Empty()) return NULLREGION;
  return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// "Everything" for a context without a clip region.
constexpr RECT kAll{-32768, -32768, 32767, 32767};

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) {
  auto obj = std::make_unique<RegionObject>();
  obj->region = rt::Region(Ordered(l, t, r, b));
  return Add(std::move(obj));
}

HRGN CreateRectRgnIndirect(const RECT* r) {
  if (!r) return 0;
  return CreateRectRgn(r->left, r->top, r->right, r->bottom);
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  RegionObject* obj = FindRegion(h);
  if (!obj) return FALSE;
  obj->region = rt::Region(Ordered(l, t, r, b));
  return TRUE;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
  RegionObject* d = FindRegion(dest);
  RegionObject* ra = FindRegion(a);
  if (!d || !ra) return ERROR;
  // Copying ignores b, so an invalid second handle is accepted in this mode only.
  if (mode == RGN_COPY) {
    d->region = ra->region;
    return Complexity(d->region);
  }
  RegionObject* rb = FindRegion(b);
  if (!rb) return ERROR;
  // Works on a copy because dest may be the same handle as a or b. It also leaves dest unchanged
  // when the mode is unknown.
  rt::Region result = ra->region;
  switch (mode) {
    case RGN_AND: result.Intersect(rb->region); break;
    case RGN_OR: result.Union(rb->region); break;
    case RGN_DIFF: result.Subtract(rb->region); break;
    case RGN_XOR: rt::RegionXor(result, ra->region, rb->region); break;
    default: return ERROR;
  }
  d->region = std::move(result);
  return Complexity(d->region);
}

int OffsetRgn(HRGN h, int dx, int dy) {
  RegionObject* obj = FindRegion(h);
  if (!obj) return ERROR;
  obj->region.Offset(dx, dy);
  return Complexity(obj->region);
}

int GetRgnBox(HRGN h, RECT* rect) {
  RegionObject* obj = FindRegion(h);
  if (!obj || !rect) return ERROR;
  *rect = obj->region.Bounds();
  return Complexity(obj->region);
}

BOOL PtInRegion(HRGN h, int x, int y) {
  RegionObject* obj = FindRegion(h);
  return obj && obj->region.Contains(x, y);
}

BOOL RectInRegion(HRGN h, const RECT* r) {
  RegionObject* obj = FindRegion(h);
  return obj && r && obj->region.Intersects(Ordered(r->left, r->top, r->right, r->bottom));
}

BOOL EqualRgn(HRGN a, HRGN b) {
  RegionObject* ra = FindRegion(a);
  RegionObject* rb = FindRegion(b);
  if (!ra || !rb) return ERROR;
  return ra->region == rb->region;
}

// ---------------------------------------------------------------------------
// Clip regions of contexts

namespace {

// The logical rectangle in device coordinates (relative to the context origin).
RECT DeviceRect(const DcObject& dc, int l, int t, int r, int b) {
  RECT q = Ordered(l, t, r, b);
  // The context origin is left out because ClipRects adds it later. With viewport x 100 and window
  // x 10, logical 20 becomes 110.
  int dx = dc.state.viewportOrg.x - dc.state.windowOrg.x;
  int dy = dc.state.viewportOrg.y - dc.state.windowOrg.y;
  return {q.left + dx, q.top + dy, q.right + dx, q.bottom + dy};
}

// Describes what is really visible, after the surface edges and the base clip. A one-rectangle
// region lying off the surface therefore gives NULLREGION.
int EffectiveComplexity(DcObject& dc) {
  const auto& rects = ClipRects(dc);
  if (rects.empty()) return NULLREGION;
  return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

int SelectClipRgn(HDC h, HRGN rgn) {
  DcObject* dc = FindDC(h);
  if (!dc) return ERROR;
  // A null region removes the clip, while a bad handle below fails and keeps the old one. The
  // region is taken as device coordinates, with no shift by the viewport or window origin.
  if (!rgn) {
    dc->state.hasClip = false;
    dc->state.clip.Clear();
  } else {
    RegionObject* obj = FindRegion(rgn);
    if (!obj) return ERROR;
    dc->state.hasClip = true;
    dc->state.clip = obj->region;   // a copy: the caller may delete its region
  }
  InvalidateClip(*dc);
  return EffectiveComplexity(*dc);
}

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  DcObject* dc = FindDC(h);
  if (!dc) return ERROR;
  RECT q = DeviceRect(*dc, l, t, r, b);
  // No clip means everything is visible, so the intersection is the rectangle itself.
  if (!dc->state.hasClip) {
    dc->state.hasClip = true;
    dc->state.clip = rt::Region(q);
  } else {
    dc->state.clip.Intersect(q);
  }
  InvalidateClip(*dc);
  return EffectiveComplexity(*dc);
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  DcObject* dc = FindDC(h);
  if (!dc) return ERROR;
  RECT q = DeviceRect(*dc, l, t, r, b);
  if (!dc->state.hasClip) {
    dc->state.hasClip = true;
    // Subtraction needs an area to cut from; ClipRects later limits it to the surface.
    dc->state.clip = rt::Region(kAll);
  }
  dc->state.clip.Subtract(q);
  InvalidateClip(*dc);
  return EffectiveComplexity(*dc);
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  DcObject* dc = FindDC(h);
  if (!dc) return ERROR;
  if (dc->state.hasClip) {
    dc->state.clip.Offset(dx, dy);
    InvalidateClip(*dc);
  }
  return EffectiveComplexity(*dc);
}

int GetClipBox(HDC h, RECT* rect) {
  DcObject* dc = FindDC(h);
  if (!dc || !rect) return ERROR;
  // Must come before clipBounds is read, since this call refreshes it.
  int type = EffectiveComplexity(*dc);
  RECT b = dc->clipBounds;
  // Undoes the logical to surface shift: with origin 50, viewport 0 and window 10, dx is 40 and
  // surface x 60 returns as 20.
  int dx = dc->origin.x + dc->state.viewportOrg.x - dc->state.windowOrg.x;
  int dy = dc->origin.y + dc->state.viewportOrg.y - dc->state.windowOrg.y;
  if (type == NULLREGION) {
    *rect = {0, 0, 0, 0};
  } else {
    *rect = {b.left - dx, b.top - dy, b.right - dx, b.bottom - dy};
  }
  return type;
}

BOOL PtVisible(HDC h, int x, int y) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  int sx = SurfaceX(*dc, x), sy = SurfaceY(*dc, y);
  for (const RECT& r : ClipRects(*dc)) {
    // Right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10.
    if (sx >= r.left && sx < r.right && sy >= r.top && sy < r.bottom) return TRUE;
  }
  return FALSE;
}

BOOL RectVisible(HDC h, const RECT* rect) {
  DcObject* dc = FindDC(h);
  if (!dc || !rect) return FALSE;
  RECT q = Ordered(rect->left, rect->top, rect->right, rect->bottom);
  q = {SurfaceX(*dc, q.left), SurfaceY(*dc, q.top), SurfaceX(*dc, q.right), SurfaceY(*dc, q.bottom)};
  for (const RECT& r : ClipRects(*dc)) {
    // Strict comparisons, so rectangles that merely share an edge, such as 0 to 10 and 10 to 20,
    // do not overlap.
    if (r.left < q.right && q.left < r.right && r.top < q.bottom && q.top < r.bottom) return TRUE;
  }
  return FALSE;
}

// Device contexts: surface, memory and information contexts, their drawing
// state, SaveDC/RestoreDC, coordinates and device capabilities.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "gdi/GdiObjects.h"

namespace rt {
namespace {

// Creates device contexts and manages their state: selected objects, attributes, origins, the save
// stack and the cached clip. NewDC builds each of the three kinds; memory contexts draw into their
// selected bitmap, surface contexts into a surface passed in, and information contexts have no
// surface. Each DcState, current or saved, holds its own reference to its pen, brush, font and
// bitmap, so code that copies or drops a state must retain or release to match. Changes that
// affect visibility mark the clip dirty, and ClipRects rebuilds it on the next request. The screen
// size is shared by the whole process and feeds GetDeviceCaps.
SIZE g_screen{1024, 768};

}  // namespace

void SetScreenSize(int width, int height) {
  // Sizes are kept at 1 or more: a width of 0 or -5 is stored as 1.
  g_screen.cx = width > 0 ? width : 1;
  g_screen.cy = height > 0 ? height : 1;
}

SIZE ScreenSize() { return g_screen; }

}  // namespace rt

namespace rt::gdi {
namespace {

void RetainState(const DcState& s) {
  Retain(s.pen);
  Retain(s.brush);
  Retain(s.font);
  Retain(s.bitmap);
}

void ReleaseState(const DcState& s) {
  Release(s.pen);
  Release(s.brush);
  Release(s.font);
  Release(s.bitmap);
}

HDC NewDC(DcKind kind, Surface* surface, HWND owner) {
  auto dc = std::make_unique<DcObject>();
  dc->dcKind = kind;
  dc->surface = surface;
  dc->owner = owner;
  dc->state.pen = GetStockObject(BLACK_PEN);
  dc->state.brush = GetStockObject(WHITE_BRUSH);
  dc->state.font = GetStockObject(SYSTEM_FONT);
  // Only memory contexts get a bitmap; for the other kinds the field keeps its initial value.
  if (kind == DcKind::Memory) dc->state.bitmap = DefaultBitmap();
  RetainState(dc->state);
  DcObject* raw = dc.get();
  HDC h = Add(std::move(dc));
  if (!h) return 0;
  // Gives the new context its surface and mono flag, which NewDC received as null for this kind.
  if (kind == DcKind::Memory) SelectBitmapSurface(*raw, raw->state.bitmap);
  return h;
}

void FreeDC(HDC h) {
  DcObject* dc = FindDC(h);
  if (!dc) return;
  // The states are copied out first, because the context must not be read once Free has run. Saved
  // states hold references too, so each of them is released as well.
  DcState current = dc->state;
  std::vector<DcState> saved = std::move(dc->saved);
  Free(h);
  ReleaseState(current);
  for (const DcState& s : saved) ReleaseState(s);
}

}  // namespace

// Points the context at the bitmap's pixels without touching reference counts, which remain the
// caller's job. A handle that finds no bitmap leaves a null surface, and ClipRects then returns an
// empty list.
void SelectBitmapSurface(DcObject& dc, HBITMAP bitmap) {
  BitmapObject* bm = FindBitmap(bitmap);
  dc.surface = bm ? &bm->surface : nullptr;
  dc.mono = bm ? bm->mono : false;
  InvalidateClip(dc);
}

void InvalidateClip(DcObject& dc) { dc.clipDirty = true; }

const std::vector<RECT>& ClipRects(DcObject& dc) {
  // The cache also compares the surface size, so a surface resized without a call to
  // InvalidateClip still gets fresh rectangles.
  if (!dc.clipDirty && (!dc.surface || (dc.surface->width == dc.clipSurface.cx &&
                                         dc.surface->height == dc.clipSurface.cy)))
    return dc.clipRects;
  dc.clipDirty = false;
  dc.clipRects.clear();
  dc.clipBounds = {0, 0, 0, 0};
  if (!dc.surface) return dc.clipRects;
  dc.clipSurface = SIZE{dc.surface->width, dc.surface->height};
  Region r(RECT{0, 0, dc.surface->width, dc.surface->height});
  if (!dc.baseClipAll) r.Intersect(dc.baseClip);
  if (dc.state.hasClip) {
    // The base clip is already in surface coordinates, but the user clip is relative to the
    // context origin. A copy is shifted so that the stored clip does not drift with each rebuild.
    Region user = dc.state.clip;
    user.Offset(dc.origin.x, dc.origin.y);
    r.Intersect(user);
  }
  dc.clipRects = r.Rects();
  dc.clipBounds = r.Bounds();
  return dc.clipRects;
}

}  // namespace rt::gdi

using namespace rt::gdi;

namespace rt {

HDC CreateSurfaceDC(Surface* surface, POINT origin, const Region& clip, HWND owner) {
  HDC h = NewDC(DcKind::Surface, surface, owner);
  if (DcObject* dc = FindDC(h)) {
    dc->origin = origin;
    dc->baseClip = clip;
    // From here ClipRects applies the given clip, even an empty one, which hides everything.
    dc->baseClipAll = false;
  }
  return h;
}

void SetSurfaceDCClip(HDC h, POINT origin, const Region& clip) {
  DcObject* dc = FindDC(h);
  // Only surface contexts have an origin and base clip set from outside. The user clip in the
  // state is kept and moves with the new origin.
  if (!dc || dc->dcKind != DcKind::Surface) return;
  dc->origin = origin;
  dc->baseClip = clip;
  InvalidateClip(*dc);
}

void DeleteSurfaceDC(HDC h) {
  DcObject* dc = FindDC(h);
  if (!dc || dc->dcKind != DcKind::Surface) return;
  FreeDC(h);
}

Surface* DCSurface(HDC h) {
  DcObject* dc = FindDC(h);
  return dc ? dc->surface : nullptr;
}

}  // namespace rt

HWND WindowFromDC(HDC h) {
  DcObject* dc = FindDC(h);
  return dc ? dc->owner : 0;
}

// The context passed in is not consulted; every memory context starts out the same.
HDC CreateCompatibleDC(HDC) { return NewDC(DcKind::Memory, nullptr, 0); }

HDC CreateDC(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
  // Only the display exists; its context measures text and answers device
  // capabilities. Drawing on the screen goes through the window layer's GetDC(0).
  if (!driver) return 0;
  std::string d(driver);
  // The driver name matches in any letter case. The cast to unsigned char is needed because
  // toupper is undefined for negative values other than EOF.
  for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (d != "DISPLAY") return 0;
  return NewDC(DcKind::Info, nullptr, 0);
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* init) {
  return CreateDC(driver, device, output, init);
}

BOOL DeleteDC(HDC h) {
  DcObject* dc = FindDC(h);
  // Surface contexts are refused here and go through DeleteSurfaceDC, which in turn refuses the
  // other kinds.
  if (!dc || dc->dcKind == DcKind::Surface) return FALSE;
  FreeDC(h);
  return TRUE;
}

int SaveDC(HDC h) {
  DcObject* dc = FindDC(h);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  // The saved copy and the current state now both name the same objects, so each needs its own
  // reference.
  RetainState(dc->state);
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC h, int level) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  int depth = static_cast<int>(dc->saved.size());
  // Negative levels count back from the newest save. With three saves, -1 becomes 3 and -3 becomes
  // 1, while -4 becomes 0 and is refused below.
  if (level < 0) level = depth + 1 + level;
  if (level < 1 || level > depth) return FALSE;
  DcState old = dc->state;
  dc->state = dc->saved[level - 1];    // its references move to the current state
  // States saved after the restored one are discarded, so their references go. The restored entry
  // itself is not released, since its references now belong to dc->state.
  for (int i = depth - 1; i >= level; --i) ReleaseState(dc->saved[i]);
  dc->saved.resize(level - 1);
  if (dc->dcKind == DcKind::Memory) {
    if (BitmapObject* bm = FindBitmap(dc->state.bitmap)) bm->selectedInto = h;
    SelectBitmapSurface(*dc, dc->state.bitmap);
  }
  // Comes after the surface switch, so the context no longer points into the old bitmap when its
  // reference is dropped.
  ReleaseState(old);
  InvalidateClip(*dc);
  return TRUE;
}

int GetDeviceCaps(HDC h, int index) {
  // A null handle is allowed and gets the same answers as a valid one.
  if (h && !FindDC(h)) return 0;
  SIZE s = rt::ScreenSize();
  switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 dpi: 25.4 / 96 equals 254 / 960, so 1024 pixels give 270 after rounding
    // down.
    case HORZSIZE: return s.cx * 254 / 960;
    case VERTSIZE: return s.cy * 254 / 960;
    case HORZRES: return s.cx;
    case VERTRES: return s.cy;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    case NUMCOLORS: return -1;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    case RASTERCAPS: return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of the two values above: the square root of 36² + 36² is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return 96;
    case LOGPIXELSY: return 96;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
  }
}

// Returns the previous object, or 0 on failure, and moves the context's reference from the old
// object to the new one. A region is the exception: its shape is copied into the clip and the
// result is a complexity code, not a handle.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  DcObject* dc = FindDC(h);
  Object* o = FindLive(obj);
  if (!dc || !o) return 0;
  HGDIOBJ* slot = nullptr;
  switch (o->kind) {
    case Kind::Pen: slot = &dc->state.pen; break;
    case Kind::Brush: slot = &dc->state.brush; break;
    case Kind::Font: slot = &dc->state.font; break;
    case Kind::Region: return static_cast<HGDIOBJ>(SelectClipRgn(h, obj));
    case Kind::Bitmap: {
      if (dc->dcKind != DcKind::Memory) return 0;
      auto* bm = static_cast<BitmapObject*>(o);
      // A bitmap lives in one memory context at a time.
      if (bm->selectedInto && bm->selectedInto != h) return 0;
      HBITMAP prev = dc->state.bitmap;
      if (prev == obj) return prev;
      // The new bitmap is retained and the surface switched before the old one is released, so the
      // context never points at a bitmap it holds no reference to.
      Retain(obj);
      // Stock bitmaps are not tied to a context, so several contexts can hold the same one.
      if (!bm->stock) bm->selectedInto = h;
      dc->state.bitmap = obj;
      SelectBitmapSurface(*dc, obj);
      Release(prev);
      // The previous bitmap may still be held by a saved state of this context.
      if (BitmapObject* pb = FindBitmap(prev); pb && pb->selections > 0 && !pb->stock) pb->selectedInto = h;
      return prev;
    }
    default: return 0;
  }
  HGDIOBJ prev = *slot;
  // Selecting the current object again changes no counts.
  if (prev == obj) return prev;
  Retain(obj);
  *slot = obj;
  Release(prev);
  return prev;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
  DcObject* dc = FindDC(h);
  if (!dc) return 0;
  switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->state.bitmap;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Attributes

#define DC_ATTRIBUTE(Set, Get, Type, field, check)  \
  Type Set(HDC h, Type value) {                     \
    DcObject* dc = FindDC(h);                       \
    if (!dc || !(check)) return 0;                  \
    Type prev = dc->state.field;                    \
    dc->state.field = value;                        \
    return prev;                                    \
  }                                                 \
  Type Get(HDC h) {                                 \
    DcObject* dc = FindDC(h);                       \
    return dc ? dc->state.field : 0;                \
  }

// Each line here defines a setter and its getter. A value that fails the check leaves the state as
// it was and returns 0, the same result as for a bad handle.
DC_ATTRIBUTE(SetBkMode, GetBkMode, int, bkMode, value == TRANSPARENT || value == OPAQUE)
DC_ATTRIBUTE(SetROP2, GetROP2, int, rop2, value >= R2_BLACK && value <= R2_WHITE)
DC_ATTRIBUTE(SetStretchBltMode, GetStretchBltMode, int, stretchMode, value >= BLACKONWHITE && value <= HALFTONE)
DC_ATTRIBUTE(SetPolyFillMode, GetPolyFillMode, int, polyFillMode, value == ALTERNATE || value == WINDING)
DC_ATTRIBUTE(SetMapMode, GetMapMode, int, mapMode, value >= 1 && value <= 8)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, true)
DC_ATTRIBUTE(SetTextCharacterExtra, GetTextCharacterExtra, int, charExtra, true)
#undef DC_ATTRIBUTE

COLORREF SetTextColor(HDC h, COLORREF c) {
  DcObject* dc = FindDC(h);
  // Failure is CLR_INVALID because 0 is a real colour, black.
  if (!dc) return CLR_INVALID;
  COLORREF prev = dc->state.textColor;
  // Keeps the three colour bytes and drops the top one: 0x02123456 is stored as 0x123456.
  dc->state.textColor = c & 0x00FFFFFF;
  return prev;
}

COLORREF GetTextColor(HDC h) {
  DcObject* dc = FindDC(h);
  return dc ? dc->state.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC h, COLORREF c) {
  DcObject* dc = FindDC(h);
  if (!dc) return CLR_INVALID;
  COLORREF prev = dc->state.bkColor;
  dc->state.bkColor = c & 0x00FFFFFF;
  return prev;
}

COLORREF GetBkColor(HDC h) {
  DcObject* dc = FindDC(h);
  return dc ? dc->state.bkColor : CLR_INVALID;
}

// ---------------------------------------------------------------------------
// Coordinates

namespace {

// Keeps the low 16 bits of each coordinate, x in the low word: (-1, 2) becomes 0x0002FFFF. The Ex
// functions return the full values.
DWORD Pack(POINT p) { return static_cast<DWORD>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))); }

// The member pointer picks which origin of the state to change, so the setters share one body. The
// old value is written before the new one is stored.
BOOL SetPoint(HDC h, POINT DcState::*field, int x, int y, POINT* prev, bool clipMoves) {
  DcObject* dc = FindDC(h);
  if (!dc) return FALSE;
  if (prev) *prev = dc->state.*field;
  dc->state.*field = {x, y};
  if (clipMoves) InvalidateClip(*dc);
  return TRUE;
}

BOOL GetPoint(HDC h, POINT DcState::*field, POINT* out) {
  DcObject* dc = FindDC(h);
  if (!dc || !out) return FALSE;
  *out = dc->state.*field;
  return TRUE;
}

}  // namespace

// The clip is stored in device coordinates, so moving the viewport or window origin does not
// require a rebuild.
BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* prev) { return SetPoint(h, &DcState::viewportOrg, x, y, prev, false); }
BOOL GetViewportOrgEx(HDC h, POINT* p) { return GetPoint(h, &DcState::viewportOrg, p); }
BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* prev) { return SetPoint(h, &DcState::windowOrg, x, y, prev, false); }
BOOL GetWindowOrgEx(HDC h, POINT* p) { return GetPoint(h, &DcState::windowOrg, p); }

DWORD SetViewportOrg(HDC h, int x, int y) {
  POINT prev{0, 0};
  SetViewportOrgEx(h, x, y, &prev);
  return Pack(prev);
}

DWORD GetViewportOrg(HDC h) {
  POINT p{0, 0};
  GetViewportOrgEx(h, &p);
  return Pack(p);
}

DWORD OffsetViewportOrg(HDC h, int dx, int dy) {
  POINT p{0, 0};
  if (!GetViewportOrgEx(h, &p)) return 0;
  // Returns the origin from before the move, as SetViewportOrg does.
  return SetViewportOrg(h, p.x + dx, p.y + dy);
}

DWORD SetWindowOrg(HDC h, int x, int y) {
  POINT prev{0, 0};
  SetWindowOrgEx(h, x, y, &prev);
  return Pack(prev);
}

DWORD GetWindowOrg(HDC h) {
  POINT p{0, 0};
  GetWindowOrgEx(h, &p);
  return Pack(p);
}

DWORD SetBrushOrg(HDC h, int x, int y) {
  POINT prev{0, 0};
  SetPoint(h, &DcState::brushOrg, x, y, &prev, false);
  return Pack(prev);
}

DWORD GetBrushOrg(HDC h) {
  POINT p{0, 0};
  GetPoint(h, &DcState::brushOrg, &p);
  return Pack(p);
}

BOOL DPtoLP(HDC h, POINT* pts, int n) {
  DcObject* dc = FindDC(h);
  // A null array is accepted when n is zero or less, and the call then succeeds without work.
  if (!dc || (!pts && n > 0)) return FALSE;
  for (int i = 0; i < n; ++i) {
    // Conversion is a pure shift by the two origins; the map mode is not consulted. With window x
    // 10 and viewport x 100, device 105 becomes logical 15, and LPtoDP turns 15 back into 105.
    pts[i].x += dc->state.windowOrg.x - dc->state.viewportOrg.x;
    pts[i].y += dc->state.windowOrg.y - dc->state.viewportOrg.y;
  }
  return TRUE;
}

BOOL LPtoDP(HDC h, POINT* pts, int n) {
  DcObject* dc = FindDC(h);
  if (!dc || (!pts && n > 0)) return FALSE;
  for (int i = 0; i < n; ++i) {
    pts[i].x += dc->state.viewportOrg.x - dc->state.windowOrg.x;
    pts[i].y += dc->state.viewportOrg.y - dc->state.windowOrg.y;
  }
  return TRUE;
}

// The GDI object table and the objects it holds (internal to runtime/gdi).
//
// Handles are kFirstHandle + slot. Freed slots go to the back of a queue that
// is only drawn on once every slot has been used, so a stale handle is not
// handed out again for a long while. An object selected into a
// context (counted in `selections`, saved states included) is only marked by
// DeleteObject and freed when its last selection ends.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/gdi.h"
#include "runtime/surface.h"

namespace rt::gdi {

constexpr HANDLE kFirstHandle = 0x4000;
constexpr HANDLE kLastHandle = 0xBFFF;

enum class Kind : uint8_t { Pen, Brush, Font, Bitmap, Region, Palette, DC, Icon };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  Kind kind;
  bool stock = false;
  bool deletePending = false;
  int selections = 0;
};

struct PenObject : Object {
  PenObject() : Object(Kind::Pen) {}
  LOGPEN pen{};
};

struct BrushObject : Object {
  BrushObject() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  HBITMAP patternSource = 0;             // the bitmap it was made from (for GetObject)
  std::array<Pixel, 64> pattern{};       // 8 x 8, for BS_PATTERN and BS_HATCHED
  bool patternMono = false;              // pattern holds 0/1 bits to colour at use
};

class FontInstance;

struct FontObject : Object {
  FontObject() : Object(Kind::Font) {}
  LOGFONT font{};
  FontInstance* realized = nullptr;   // resolved on first use
};

struct BitmapObject : Object {
  BitmapObject() : Object(Kind::Bitmap) {}
  Surface surface;
  bool mono = false;
  HDC selectedInto = 0;
};

struct RegionObject : Object {
  RegionObject() : Object(Kind::Region) {}
  Region region;
};

struct IconObject : Object {
  IconObject() : Object(Kind::Icon) {}
  Surface color;
  Surface mask;      // white where the destination shows through
};

// Drawing state that SaveDC keeps and RestoreDC brings back.
struct DcState {
  HPEN pen = 0;
  HBRUSH brush = 0;
  HFONT font = 0;
  HBITMAP bitmap = 0;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  int mapMode = MM_TEXT;
  int charExtra = 0;
  POINT viewportOrg{0, 0};
  POINT windowOrg{0, 0};
  POINT brushOrg{0, 0};
  POINT position{0, 0};
  bool hasClip = false;
  Region clip;          // device coordinates, relative to the context's origin
};

enum class DcKind : uint8_t { Surface, Memory, Info };

struct DcObject : Object {
  DcObject() : Object(Kind::DC) {}
  DcKind dcKind = DcKind::Memory;
  Surface* surface = nullptr;    // null: draws nothing (information context, no bitmap)
  bool mono = false;             // the surface holds a monochrome bitmap
  POINT origin{0, 0};            // surface position of device (0, 0)
  Region baseClip;               // surface coordinates (window layer's visible region)
  bool baseClipAll = true;       // memory contexts: the whole bitmap
  HWND owner = 0;
  DcState state;
  std::vector<DcState> saved;

  // Cached effective clip in surface coordinates, and the surface size it was
  // clamped to: a window surface can shrink under a context still held.
  bool clipDirty = true;
  std::vector<RECT> clipRects;
  RECT clipBounds{0, 0, 0, 0};
  SIZE clipSurface{0, 0};
};

// Table access.
HANDLE Add(std::unique_ptr<Object> obj);
Object* Find(HANDLE h);
template <class T>
T* FindAs(HANDLE h, Kind k) {
  Object* o = Find(h);
  return (o && o->kind == k) ? static_cast<T*>(o) : nullptr;
}
inline PenObject* FindPen(HANDLE h) { return FindAs<PenObject>(h, Kind::Pen); }
inline BrushObject* FindBrush(HANDLE h) { return FindAs<BrushObject>(h, Kind::Brush); }
inline FontObject* FindFont(HANDLE h) { return FindAs<FontObject>(h, Kind::Font); }
inline BitmapObject* FindBitmap(HANDLE h) { return FindAs<BitmapObject>(h, Kind::Bitmap); }
inline RegionObject* FindRegion(HANDLE h) { return FindAs<RegionObject>(h, Kind::Region); }
inline IconObject* FindIcon(HANDLE h) { return FindAs<IconObject>(h, Kind::Icon); }
inline DcObject* FindDC(HANDLE h) { return FindAs<DcObject>(h, Kind::DC); }
// An object the program may still use: present and not deleted.
inline Object* FindLive(HANDLE h) {
  Object* o = Find(h);
  return (o && !o->deletePending) ? o : nullptr;
}
void Free(HANDLE h);                     // removes the object now
int GdiCount();

// Selection bookkeeping (deferred deletion).
void Retain(HANDLE h);
void Release(HANDLE h);

// The 1 x 1 monochrome bitmap every new memory context starts with.
HBITMAP DefaultBitmap();
void EnsureStock();

// Colours on a context's device: monochrome devices take the nearer of black and white.
Pixel DevicePixel(const DcObject& dc, COLORREF c);
inline Pixel MonoPixel(COLORREF c) {
  int luma = (GetRValue(c) * 77 + GetGValue(c) * 151 + GetBValue(c) * 28) >> 8;
  return luma >= 128 ? 0xFFFFFFu : 0u;
}

// Effective clip of a context, in surface coordinates, clamped to the surface.
const std::vector<RECT>& ClipRects(DcObject& dc);
void InvalidateClip(DcObject& dc);

// Rectangles with right < left are taken in order, as the classic functions do.
inline RECT Ordered(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return {l, t, r, b};
}

// Logical point to surface point.
inline int SurfaceX(const DcObject& dc, int x) {
  return x - dc.state.windowOrg.x + dc.state.viewportOrg.x + dc.origin.x;
}
inline int SurfaceY(const DcObject& dc, int y) {
  return y - dc.state.windowOrg.y + dc.state.viewportOrg.y + dc.origin.y;
}

void SelectBitmapSurface(DcObject& dc, HBITMAP bitmap);

// A new bitmap filled with black; 0 when the size is out of range. Sizes of 0
// give the classic 1 x 1 monochrome bitmap.
HBITMAP NewBitmap(int width, int height, bool mono);
constexpr int kMaxBitmapSide = 32767;
constexpr long long kMaxBitmapPixels = 1LL << 26;

}  // namespace rt::gdi

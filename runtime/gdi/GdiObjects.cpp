// The GDI object table, stock objects, pens and brushes, GetObject and DeleteObject.
#include "gdi/GdiObjects.h"

#include <cstring>
#include <deque>

namespace rt::gdi {
namespace {

// Stock objects occupy the first slots, one for each GetStockObject index, then
// the default bitmap of memory contexts.
constexpr int kStockCount = 18;
// The default bitmap takes slot 18, just past stock indices 0 to 17, so its handle is 0x4012 and
// GetStockObject cannot reach it.
constexpr int kDefaultBitmapSlot = kStockCount;
constexpr int kFirstFreeSlot = kStockCount + 1;

struct Table {
  // A slot's position is its handle, so entries are emptied in place and never erased or shifted.
  // Null marks a freed slot, or stock index 9, which has no object.
  std::vector<std::unique_ptr<Object>> slots;
  std::deque<int> freeSlots;
  int live = 0;      // non-stock objects
  bool stockMade = false;
};

Table& T() {
  static Table t;
  return t;
}

std::unique_ptr<Object> StockPen(UINT style, COLORREF c) {
  auto p = std::make_unique<PenObject>();
  p->pen = {style, {1, 0}, c};
  return p;
}

std::unique_ptr<Object> StockBrush(UINT style, COLORREF c) {
  auto b = std::make_unique<BrushObject>();
  b->style = style;
  b->color = c;
  return b;
}

std::unique_ptr<Object> StockFont(int height, int weight, BYTE pitchFamily, const char* face) {
  auto f = std::make_unique<FontObject>();
  f->font.lfHeight = height;
  f->font.lfWeight = weight;
  f->font.lfCharSet = ANSI_CHARSET;
  f->font.lfPitchAndFamily = pitchFamily;
  // The font is value-initialized, so copying at most LF_FACESIZE - 1 characters leaves the last
  // byte as the terminator.
  std::strncpy(f->font.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

}  // namespace

// Runs its body once. Add, Find and the stock getters call it first, so no separate setup is
// needed, and the low slots are reserved before Add can hand one to a program's object.
void EnsureStock() {
  Table& t = T();
  if (t.stockMade) return;
  t.stockMade = true;
  t.slots.resize(kFirstFreeSlot);
  t.slots[WHITE_BRUSH] = StockBrush(BS_SOLID, RGB(255, 255, 255));
  t.slots[LTGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(192, 192, 192));
  t.slots[GRAY_BRUSH] = StockBrush(BS_SOLID, RGB(128, 128, 128));
  t.slots[DKGRAY_BRUSH] = StockBrush(BS_SOLID, RGB(64, 64, 64));
  t.slots[BLACK_BRUSH] = StockBrush(BS_SOLID, RGB(0, 0, 0));
  t.slots[NULL_BRUSH] = StockBrush(BS_NULL, 0);
  t.slots[WHITE_PEN] = StockPen(PS_SOLID, RGB(255, 255, 255));
  t.slots[BLACK_PEN] = StockPen(PS_SOLID, RGB(0, 0, 0));
  t.slots[NULL_PEN] = StockPen(PS_NULL, 0);
  // The classic system font is a bold sans with a 16-pixel cell; the variable
  // font is the 8-point dialog face.
  t.slots[OEM_FIXED_FONT] = StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
  t.slots[ANSI_FIXED_FONT] = StockFont(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
  t.slots[ANSI_VAR_FONT] = StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  t.slots[SYSTEM_FONT] = StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
  t.slots[DEVICE_DEFAULT_FONT] = StockFont(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
  t.slots[DEFAULT_PALETTE] = std::make_unique<Object>(Kind::Palette);
  t.slots[SYSTEM_FIXED_FONT] = StockFont(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
  t.slots[DEFAULT_GUI_FONT] = StockFont(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  auto bm = std::make_unique<BitmapObject>();
  bm->surface.Resize(1, 1, 0);
  bm->mono = true;
  t.slots[kDefaultBitmapSlot] = std::move(bm);
  // The flag makes Free skip these objects. They are placed without Add, so they never enter the
  // live count.
  for (auto& s : t.slots) {
    if (s) s->stock = true;
  }
}

HANDLE Add(std::unique_ptr<Object> obj) {
  EnsureStock();
  Table& t = T();
  // Every handle is used once before a freed one comes back, the longest freed
  // first, so that a handle kept after DeleteObject or ReleaseDC names nothing
  // for as long as possible instead of the next picture or context.
  int slot;
  // Growth continues while the size is at most 0x7FFF, so the last new slot is 32767 and its
  // handle is exactly kLastHandle, 0xBFFF.
  if (t.slots.size() <= static_cast<size_t>(kLastHandle - kFirstHandle)) {
    slot = static_cast<int>(t.slots.size());
    t.slots.emplace_back();
  } else if (!t.freeSlots.empty()) {
    slot = t.freeSlots.front();
    t.freeSlots.pop_front();
  } else {
    // The object passed in is destroyed on return, since this function owns it.
    return 0;   // table full
  }
  t.slots[slot] = std::move(obj);
  ++t.live;
  return static_cast<HANDLE>(kFirstHandle + slot);
}

// Null for handles out of range or freed. An object marked deletePending is still found, because
// Release needs it; callers acting for the program use FindLive instead. The pointer survives
// growth of the table but not Free.
Object* Find(HANDLE h) {
  if (h < kFirstHandle || h > kLastHandle) return nullptr;
  EnsureStock();
  Table& t = T();
  size_t slot = h - kFirstHandle;
  return slot < t.slots.size() ? t.slots[slot].get() : nullptr;
}

// Does not look at the selection count, so callers must check it. Unknown and stock handles are
// ignored, and a repeated call finds an empty slot, so a slot is not queued twice.
void Free(HANDLE h) {
  Object* o = Find(h);
  if (!o || o->stock) return;
  Table& t = T();
  int slot = h - kFirstHandle;
  t.slots[slot].reset();
  t.freeSlots.push_back(slot);
  --t.live;
}

void Retain(HANDLE h) {
  if (Object* o = Find(h)) ++o->selections;
}

// Undoes one Retain and completes a deferred deletion. A pen selected twice and then deleted has
// selections 2 and deletePending set: the first Release leaves 1 and returns, the second reaches 0
// and frees it.
void Release(HANDLE h) {
  Object* o = Find(h);
  if (!o) return;
  if (o->selections > 0) --o->selections;
  if (o->selections > 0) return;
  // This has to precede Free, after which the object no longer exists.
  if (o->kind == Kind::Bitmap) static_cast<BitmapObject*>(o)->selectedInto = 0;
  if (o->deletePending) Free(h);
}

HBITMAP DefaultBitmap() {
  EnsureStock();
  return static_cast<HBITMAP>(kFirstHandle + kDefaultBitmapSlot);
}

Pixel DevicePixel(const DcObject& dc, COLORREF c) {
  return dc.mono ? MonoPixel(c) : PixelFromColor(c);
}

// Objects waiting for their last selection to end still count, because only Free lowers the
// number.
int GdiCount() { return T().live; }

}  // namespace rt::gdi

using namespace rt::gdi;

HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= kStockCount || index == 9) return 0;
  EnsureStock();
  return static_cast<HGDIOBJ>(kFirstHandle + index);
}

// A second call on an object already marked returns FALSE, since FindLive hides it. Contexts and
// icons are refused; icons go through DestroyIcon. Stock objects report success but stay.
BOOL DeleteObject(HGDIOBJ h) {
  Object* o = FindLive(h);
  if (!o || o->kind == Kind::DC || o->kind == Kind::Icon) return FALSE;
  if (o->stock) return TRUE;
  if (o->selections > 0) {
    o->deletePending = true;
    return TRUE;
  }
  Free(h);
  return TRUE;
}

int GetObject(HGDIOBJ h, int size, LPVOID out) {
  Object* o = FindLive(h);
  if (!o || size < 0) return 0;
  // With no buffer the result is the full structure size, so a caller can ask how much to
  // allocate. A short buffer gets only the leading bytes, and the count returned is what was
  // written.
  auto copy = [&](const void* src, int n) {
    if (!out) return n;
    int m = size < n ? size : n;
    std::memcpy(out, src, static_cast<size_t>(m));
    return m;
  };
  switch (o->kind) {
    case Kind::Pen: {
      auto* p = static_cast<PenObject*>(o);
      return copy(&p->pen, sizeof(LOGPEN));
    }
    case Kind::Brush: {
      auto* b = static_cast<BrushObject*>(o);
      // The last field carries the source bitmap's handle for a pattern brush and the hatch index
      // otherwise, matching how CreateBrushIndirect reads it.
      LOGBRUSH lb{b->style, b->color, b->style == BS_PATTERN ? static_cast<intptr_t>(b->patternSource) : b->hatch};
      return copy(&lb, sizeof(LOGBRUSH));
    }
    case Kind::Font: {
      auto* f = static_cast<FontObject*>(o);
      return copy(&f->font, sizeof(LOGFONT));
    }
    case Kind::Bitmap: {
      auto* b = static_cast<BitmapObject*>(o);
      BITMAP bm{};
      bm.bmWidth = b->surface.width;
      bm.bmHeight = b->surface.height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = b->mono ? 1 : 32;
      // Rows are rounded up to whole 16-bit words. A monochrome width of 17 gives (17 + 15) / 16 =
      // 2 words, 4 bytes; a 32-bit width of 3 gives 111 / 16 = 6 words, 12 bytes.
      bm.bmWidthBytes = ((b->surface.width * bm.bmBitsPixel + 15) / 16) * 2;
      return copy(&bm, sizeof(BITMAP));
    }
    case Kind::Palette: {
      // The palette object stores no entries, so the count reported is a constant.
      WORD entries = 20;
      return copy(&entries, sizeof(WORD));
    }
    default:
      return 0;
  }
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // An unknown style falls back to a solid pen instead of failing. Below, a negative width becomes
  // 0 and the colour's high byte is dropped.
  if (style < 0 || style > static_cast<int>(PS_INSIDEFRAME)) style = PS_SOLID;
  auto p = std::make_unique<PenObject>();
  p->pen = {static_cast<UINT>(style), {width < 0 ? 0 : width, 0}, color & 0x00FFFFFF};
  return Add(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return 0;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_unique<BrushObject>();
  b->style = BS_SOLID;
  b->color = color & 0x00FFFFFF;
  return Add(std::move(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
  auto b = std::make_unique<BrushObject>();
  b->style = BS_HATCHED;
  b->color = color & 0x00FFFFFF;
  b->hatch = hatch;
  // Hatch pixels are 0 (painted in the brush colour), the rest 1 (background).
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      // Each line is one pixel thick and repeats every 8 pixels. HS_CROSS, for example, sets row 7
      // and column 7 of the cell, 15 pixels in all.
      switch (hatch) {
        case HS_HORIZONTAL: on = y == 7; break;
        case HS_VERTICAL: on = x == 7; break;
        case HS_FDIAGONAL: on = x == y; break;
        case HS_BDIAGONAL: on = x == 7 - y; break;
        case HS_CROSS: on = x == 7 || y == 7; break;
        case HS_DIAGCROSS: on = x == y || x == 7 - y; break;
      }
      b->pattern[y * 8 + x] = on ? 0u : 0xFFFFFFu;
    }
  }
  // The colours are chosen when BrushInk runs, so one brush follows the background colour of
  // whichever context uses it.
  b->patternMono = true;
  return Add(std::move(b));
}

// Takes a snapshot of the pixels: later drawing into the bitmap, or deleting it, does not change
// the brush. The handle is kept only for GetObject to report. Empty bitmaps are refused because
// their sizes serve as divisors below.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  BitmapObject* bm = FindBitmap(bitmap);
  if (!bm || bm->deletePending || bm->surface.width <= 0 || bm->surface.height <= 0) return 0;
  auto b = std::make_unique<BrushObject>();
  b->style = BS_PATTERN;
  b->patternSource = bitmap;
  b->patternMono = bm->mono;
  // Only the top-left 8 x 8 pixels count; a smaller bitmap repeats.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      b->pattern[y * 8 + x] = bm->surface.At(x % bm->surface.width, y % bm->surface.height) & 0x00FFFFFF;
  return Add(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return 0;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // This hands out the shared stock brush, whereas the other styles create a new object.
    // DeleteObject accepts either.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush(static_cast<HBITMAP>(lb->lbHatch));
    default: return 0;
  }
}

// Only tests that the handle names an object, including one marked for deletion; nothing is
// changed.
BOOL UnrealizeObject(HGDIOBJ h) { return Find(h) ? TRUE : FALSE; }

namespace rt {

// An object marked for deletion reports 0, like a missing one. Icons also give 0, and information
// contexts share OBJ_DC with surface contexts.
int GdiObjectType(HGDIOBJ h) {
  Object* o = FindLive(h);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::Palette: return OBJ_PAL;
    case Kind::DC: return static_cast<DcObject*>(o)->dcKind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    case Kind::Icon: return 0;
  }
  return 0;
}

int GdiObjectCount() { return gdi::GdiCount(); }

}  // namespace rt

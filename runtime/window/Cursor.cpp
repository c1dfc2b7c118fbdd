// Cursors and beeps.
//
// The standard cursors have fixed handles 0xF000 + n, outside the ranges of
// window and graphics handles; cursors of a program come from the resource
// loader (rt::SetCursorLoader) and are icon handles of the graphics layer.
#include <map>

#include "runtime/gdi.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

constexpr WORD kStandardIds[] = {OCR_NORMAL, OCR_IBEAM, OCR_WAIT, OCR_CROSS, OCR_UP, OCR_SIZE, OCR_ICON,
                                 OCR_SIZENWSE, OCR_SIZENESW, OCR_SIZEWE, OCR_SIZENS};
constexpr HCURSOR kStandardBase = 0xF000;
constexpr int kStandardCount = sizeof(kStandardIds) / sizeof(kStandardIds[0]);

HCURSOR g_cursor = 0;
int g_showCount = 0;
int g_beeps = 0;
// Built on first use: the resource module installs its loader while the
// runtime is being loaded, before this file's globals may exist.
CursorLoader& Loader() {
  static CursorLoader loader;
  return loader;
}
std::map<HCURSOR, POINT> g_hotspots;

int StandardIdOf(HCURSOR c) {
  if (c < kStandardBase || c >= kStandardBase + kStandardCount) return 0;
  return kStandardIds[c - kStandardBase];
}

}  // namespace

HCURSOR StandardCursor(int ocrId) {
  for (int i = 0; i < kStandardCount; ++i)
    if (kStandardIds[i] == ocrId) return static_cast<HCURSOR>(kStandardBase + i);
  return 0;
}

void ApplyCursor(HCURSOR c) {
  CursorShape shape;
  if (g_showCount < 0 || c == 0) {
    shape.hidden = true;
  } else if (int id = StandardIdOf(c)) {
    shape.standardId = id;
  } else {
    shape.image = IconColorSurface(c);
    shape.mask = IconMaskSurface(c);
    if (!shape.image) shape.standardId = OCR_NORMAL;
    if (shape.image) {
      auto it = g_hotspots.find(c);
      shape.hotspot = it != g_hotspots.end() ? it->second : POINT{shape.image->width / 2, shape.image->height / 2};
    }
  }
  Display().SetCursorShape(shape);
}

}  // namespace rt::wm

namespace rt {

void SetCursorLoader(CursorLoader loader) { wm::Loader() = std::move(loader); }
void SetCursorHotspot(HCURSOR cursor, POINT hotspot) { wm::g_hotspots[cursor] = hotspot; }
int BeepCount() { return wm::g_beeps; }

}  // namespace rt

using namespace rt;
using namespace rt::wm;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (instance && Loader())
    if (HCURSOR c = Loader()(instance, name)) return c;
  if (IS_INTRESOURCE(name)) return StandardCursor(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
  return 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  if (cursor == g_cursor) return old;
  g_cursor = cursor;
  ApplyCursor(cursor);
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

int ShowCursor(BOOL show) {
  g_showCount += show ? 1 : -1;
  ApplyCursor(g_cursor);
  return g_showCount;
}

BOOL DestroyCursor(HCURSOR cursor) {
  if (StandardIdOf(cursor)) return TRUE;   // shared; never destroyed
  g_hotspots.erase(cursor);
  if (g_cursor == cursor) SetCursor(StandardCursor(OCR_NORMAL));
  return DestroyIcon(cursor);
}

void MessageBeep(UINT type) {
  ++g_beeps;
  Display().Beep(type);
}

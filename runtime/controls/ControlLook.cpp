/*
 * Supplies the frame, background brush and font that controls share: the border is answered from
 * the non-client messages, and the brush is asked of the parent before the 3D look supplies one.
 */
#include "controls/ControlLook.h"

#include <algorithm>

#include "gdi/StylePainter.h"
#include "runtime/ctl3d.h"
#include "runtime/gdi.h"
#include "runtime/window.h"

namespace rt::ctl {

bool SunkenBorderMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!(GetWindowStyle(hwnd) & WS_BORDER)) return false;
  if (msg == WM_NCCALCSIZE) {
    auto* r = reinterpret_cast<RECT*>(lParam);
    if (r) {
      r->left += 2;
      r->top += 2;
      // The max keeps a tiny window from turning inside out: 3 pixels wide gives left 2, right 2,
      // not 1.
      r->right = std::max(r->left, r->right - 2);
      r->bottom = std::max(r->top, r->bottom - 2);
    }
    *result = 0;
    return true;
  }
  if (msg == WM_NCPAINT) {
    HDC dc = GetWindowDC(hwnd);
    if (dc) {
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // A window DC starts at the window's own corner, so just the size is passed.
      gdi::StylePainter::SunkenField(dc, RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top});
      ReleaseDC(hwnd, dc);
    }
    *result = 0;
    return true;
  }
  return false;
}

HBRUSH ControlBrush(HWND control, HDC dc, UINT type) {
  HWND parent = GetParent(control);
  HBRUSH b = 0;
  if (parent) b = static_cast<HBRUSH>(SendMessage(parent, WM_CTLCOLOR, dc, MAKELPARAM(control, static_cast<WORD>(type))));
  if (!b) b = Ctl3dCtlColor(dc, MAKELONG(control, static_cast<WORD>(type)));
  return b;
}

HFONT ControlFont(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

}  // namespace rt::ctl

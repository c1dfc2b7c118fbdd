// The "Static" control: text (left, centred, right, word-wrapped or on one
// line), icons, and filled or framed rectangles.
//
// A static paints only in its WM_PAINT and WM_ERASEBKGND, and only when the
// messages reach this procedure: a program that replaces the procedure (the
// self-painting displays of style SS_SIMPLE) owns every pixel of the window.
// The mouse passes through statics, except through that style.
#include <algorithm>
#include <cstdlib>

#include "controls/ControlLook.h"
#include "controls/ControlState.h"
#include "controls/StandardControls.h"
#include "runtime/controls.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/resource.h"
#include "runtime/window.h"

namespace rt::ctl {
namespace {

struct StaticState {
  HFONT font = 0;
  HICON icon = 0;
};

StateMap<StaticState>& States() {
  static StateMap<StaticState> m;
  return m;
}

DWORD TypeOf(HWND hwnd) { return GetWindowStyle(hwnd) & SS_TYPEMASK; }

bool IsShape(DWORD t) { return t >= SS_BLACKRECT && t <= SS_WHITEFRAME; }

HICON LoadIconFor(HINSTANCE instance, LPCSTR name) {
  if (!name || !*name) return 0;
  HICON icon = instance ? LoadIcon(instance, name) : 0;
  // A standard icon by number ("#32513") when the module has none of that name.
  if (!icon && name[0] == '#') icon = LoadIcon(0, MAKEINTRESOURCE(std::atoi(name + 1)));
  return icon;
}

void SizeToIcon(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PaintStatic(HWND hwnd, HDC dc, const StaticState& s) {
  DWORD style = GetWindowStyle(hwnd);
  DWORD type = style & SS_TYPEMASK;
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (IsShape(type)) {
    int color = COLOR_WINDOWFRAME;
    if (type == SS_GRAYRECT || type == SS_GRAYFRAME) color = COLOR_BTNSHADOW;
    if (type == SS_WHITERECT || type == SS_WHITEFRAME) color = COLOR_BTNHIGHLIGHT;
    if (type <= SS_WHITERECT) {
      StylePainter::FillSys(dc, rc, color);
    } else {
      StylePainter::FrameSys(dc, rc, color);
    }
    return;
  }
  HBRUSH brush = ControlBrush(hwnd, dc, CTLCOLOR_STATIC);
  if (type == SS_USERITEM) return;
  if (type == SS_ICON) {
    FillRect(dc, &rc, brush);
    if (s.icon) DrawIcon(dc, 0, 0, s.icon);
    return;
  }
  FillRect(dc, &rc, brush);
  char text[1024];
  int len = GetWindowText(hwnd, text, sizeof text);
  if (len <= 0) return;
  Selection selectedFont(dc, ControlFont(s.font));
  UINT format = DT_EXPANDTABS;
  switch (type) {
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: format |= DT_LEFT; break;
    default: format |= DT_LEFT | DT_WORDBREAK; break;
  }
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  StylePainter::Text(dc, text, len, &rc, format, !IsWindowEnabled(hwnd));
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  StaticState& s = States().Of(hwnd);
  DWORD type = TypeOf(hwnd);
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (type == SS_ICON && cs) {
        // The window text names the icon; the window keeps no text of it.
        LPCSTR name = cs->lpszName;
        if (name && !IS_INTRESOURCE(name)) s.icon = LoadIconFor(cs->hInstance, name);
        else if (name) s.icon = LoadIcon(cs->hInstance, name);
        return TRUE;
      }
      return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE:
      if (type == SS_ICON) SizeToIcon(hwnd);
      return 0;
    case WM_NCHITTEST:
      // A static is a label: the mouse goes through it to the window below
      // (a click on a message's text is a click on its dialog). The
      // self-painting style is a display of its own and keeps its clicks.
      if (type != SS_SIMPLE) return HTTRANSPARENT;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_ERASEBKGND:
      return 1;   // WM_PAINT covers the whole window
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) PaintStatic(hwnd, dc, s);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT: {
      if (type == SS_ICON) {
        LPCSTR name = reinterpret_cast<LPCSTR>(lParam);
        s.icon = LoadIconFor(GetWindowInstance(hwnd), name);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      s.font = static_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return s.font;
    case STM_SETICON: {
      HICON old = s.icon;
      s.icon = static_cast<HICON>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case STM_GETICON:
      return s.icon;
    case WM_NCDESTROY:
      States().Erase(hwnd);
      return DefWindowProc(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterStaticClass() { RegisterGlobalClass("Static", StaticProc, 0, IDC_ARROW); }

}  // namespace rt::ctl

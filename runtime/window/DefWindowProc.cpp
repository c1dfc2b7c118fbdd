// The default window procedure: what a window does with a message it does not
// handle itself.
#include <algorithm>
#include <cstring>

#include "runtime/gdi.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

// Gives window messages their default effect. DefWindowProc looks up the window and passes the
// message on, mostly to one small handler; a message without a case yields 0. Clicks on the title
// bar and system keys do not act on the window directly but send WM_SYSCOMMAND through
// SendSysCommand, so the window's own procedure sees the command before OnSysCommand carries it
// out. Closing goes on through WM_CLOSE to DestroyWindow, and menus go to the handler set with
// SetSystemMenuHandler.
SystemMenuHandler g_systemMenu;

// System keys pressed in a child act on its top-level window; w itself stands in if none is found.
Window* RootOf(Window* w) {
  Window* t = TopLevelOf(w);
  return t ? t : w;
}

void SetText(Window* w, LPCSTR text) {
  w->text = text ? text : "";
  if (w->nativeId) Display().SetNativeTitle(w->nativeId, w->text);
  // Through WM_NCPAINT, so that a window that paints its own frame is asked.
  if ((w->style & WS_CAPTION) == WS_CAPTION && !(w->style & WS_MINIMIZE) && IsVisibleAll(w))
    SendMessage(w->handle, WM_NCPAINT, 1, 0);
}

LRESULT SetCursorDefault(Window* w, WPARAM wParam, LPARAM lParam) {
  // A parent may decide for its children.
  if (!IsTopLevel(w) && w->parent && w->parent != Desktop()) {
    if (SendMessage(w->parent->handle, WM_SETCURSOR, wParam, lParam)) return TRUE;
  }
  // The low word is signed because some hit codes are negative: 0xFFFE must read as -2, which is
  // HTERROR.
  int hit = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
  UINT mouseMsg = HIWORD(static_cast<uintptr_t>(lParam));
  if (hit == HTERROR) {
    if (mouseMsg == WM_LBUTTONDOWN || mouseMsg == WM_RBUTTONDOWN || mouseMsg == WM_MBUTTONDOWN) MessageBeep(0);
    return FALSE;
  }
  if (hit == HTCLIENT) {
    if (w->cls && w->cls->cursor) {
      SetCursor(w->cls->cursor);
      return TRUE;
    }
    return FALSE;
  }
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: SetCursor(StandardCursor(OCR_SIZEWE)); break;
    case HTTOP:
    case HTBOTTOM: SetCursor(StandardCursor(OCR_SIZENS)); break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: SetCursor(StandardCursor(OCR_SIZENWSE)); break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: SetCursor(StandardCursor(OCR_SIZENESW)); break;
    default: SetCursor(StandardCursor(OCR_NORMAL)); break;
  }
  return FALSE;
}

void OpenSystemMenu(Window* w, WPARAM cmd, LPARAM lParam) {
  if (g_systemMenu) g_systemMenu(w->handle, cmd, lParam);
}

void EraseBackground(Window* w, HDC dc) {
  HBRUSH b = w->cls ? w->cls->background : 0;
  // FillRect wants client coordinates, so the rectangle is moved to the origin: a client area from
  // 10,20 to 110,70 is filled as 0,0 to 100,50.
  RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  FillRect(dc, &r, b);
}

bool HasParentWindow(Window* w) { return !IsTopLevel(w) && w->parent && w->parent != Desktop(); }

// ---- Creation and the frame ----

LRESULT OnNcCreate(Window* w, LPARAM lParam) {
  auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
  // A name may be a resource number in place of a pointer; it must not be read as text, and the
  // window then keeps the text it had.
  if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) w->text = cs->lpszName;
  if (w->nativeId) Display().SetNativeTitle(w->nativeId, w->text);
  return TRUE;
}

LRESULT OnNcCalcSize(Window* w, LPARAM lParam) {
  auto* r = reinterpret_cast<RECT*>(lParam);
  // lParam brings the window rectangle in and takes the client rectangle out; for a minimized
  // window no frame is taken off.
  if (r) *r = (w->style & WS_MINIMIZE) ? *r : ClientFromWindowRect(*r, w->style, w->exStyle);
  return 0;
}

LRESULT OnNcActivate(HWND hwnd, Window* w, WPARAM wParam) {
  // Stored before WM_NCPAINT goes out, so that the frame is drawn in the new state.
  w->ncActive = wParam != 0;
  if (IsVisibleAll(w) && !(w->style & WS_MINIMIZE)) SendMessage(hwnd, WM_NCPAINT, 1, 0);
  return TRUE;
}

LRESULT OnActivate(HWND hwnd, Window* w, WPARAM wParam) {
  if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
  return 0;
}

// ---- Mouse ----

// A child hands the wheel to its parent; the top level lets it go.
LRESULT OnMouseWheel(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (HasParentWindow(w)) return SendMessage(w->parent->handle, msg, wParam, lParam);
  return 0;
}

LRESULT OnMouseActivate(Window* w, WPARAM wParam, LPARAM lParam) {
  if (HasParentWindow(w)) {
    // The parent may itself end up here, so the question climbs until one gives a nonzero answer;
    // at the top MA_ACTIVATE is the result.
    LRESULT r = SendMessage(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam);
    if (r) return r;
  }
  return MA_ACTIVATE;
}

LRESULT OnCancelMode(HWND hwnd) {
  if (GetCapture() == hwnd) ReleaseCapture();
  return 0;
}

LRESULT OnNcLeftDown(Window* w, WPARAM wParam, LPARAM lParam) {
  switch (static_cast<LRESULT>(wParam)) {
    // The low four bits tell where the command came from: SC_MOVE (0xF010) with HTCAPTION (2) is
    // 0xF012, and OnSysCommand takes the two apart again.
    case HTCAPTION: SendSysCommand(w, SC_MOVE | HTCAPTION, lParam); break;
    case HTSYSMENU:
      if (w->style & WS_SYSMENU) SendSysCommand(w, SC_MOUSEMENU | HTSYSMENU, lParam);
      break;
    case HTMINBUTTON: SendSysCommand(w, SC_MINIMIZE, lParam); break;
    case HTMAXBUTTON: SendSysCommand(w, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam); break;
    default: break;
  }
  return 0;
}

// The order counts: a minimized window with a maximize box is restored by a double click on its
// caption, not maximized, because WS_MINIMIZE is tested first.
LRESULT OnNcLeftDoubleClick(Window* w, WPARAM wParam, LPARAM lParam) {
  if (static_cast<LRESULT>(wParam) == HTSYSMENU && (w->style & WS_SYSMENU)) {
    SendSysCommand(w, SC_CLOSE, lParam);
  } else if (static_cast<LRESULT>(wParam) == HTCAPTION && (w->style & WS_MINIMIZE)) {
    SendSysCommand(w, SC_RESTORE, lParam);
  } else if (static_cast<LRESULT>(wParam) == HTCAPTION && (w->style & WS_MAXIMIZEBOX)) {
    SendSysCommand(w, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
  }
  return 0;
}

// ---- Text ----

LRESULT OnGetText(Window* w, WPARAM wParam, LPARAM lParam) {
  auto* buf = reinterpret_cast<char*>(lParam);
  if (!buf || wParam == 0) return 0;
  // wParam counts the terminator too, and 0 was turned away above because 0 - 1 would wrap.
  // "Hello" into 4 bytes gives "Hel" and returns 3.
  size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
  std::memcpy(buf, w->text.data(), n);
  buf[n] = 0;
  return static_cast<LRESULT>(n);
}

// ---- Painting ----

// A minimized window shows its class's icon. The window is looked up again
// after BeginPaint, which may have sent WM_ERASEBKGND to a procedure that
// destroyed it.
LRESULT OnPaint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  Window* w = nullptr;
  if (dc && (w = Get(hwnd)) && (w->style & WS_MINIMIZE) && w->cls && w->cls->icon) DrawIcon(dc, 2, 2, w->cls->icon);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnEraseBackground(Window* w, WPARAM wParam) {
  // 0 tells the sender that the background is still to be erased.
  if (!w->cls || !w->cls->background) return 0;
  EraseBackground(w, static_cast<HDC>(wParam));
  return 1;
}

LRESULT OnCtlColor(WPARAM wParam, LPARAM lParam) {
  HDC dc = static_cast<HDC>(wParam);
  UINT type = HIWORD(static_cast<uintptr_t>(lParam));
  if (type == CTLCOLOR_SCROLLBAR) {
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    return GetSysColorBrush(COLOR_SCROLLBAR);
  }
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  return GetSysColorBrush(COLOR_WINDOW);
}

// ---- Place and size ----

// WM_MOVE and WM_SIZE follow from the change; the window is looked up again
// after WM_MOVE, whose handler may have destroyed it.
LRESULT OnWindowPosChanged(HWND hwnd, Window* w, LPARAM lParam) {
  auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
  if (!wp) return 0;
  // Coordinates travel as 16-bit words: a left edge of -5 goes out as 0xFFFB and is -5 again when
  // read as signed.
  if (!(wp->flags & SWP_NOMOVE))
    SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top)));
  if (!(wp->flags & SWP_NOSIZE) && (w = Get(hwnd))) {
    // Minimized is tested first, so a window with both style bits reports SIZE_MINIMIZED.
    WPARAM type = (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessage(hwnd, WM_SIZE, type,
                MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                           static_cast<WORD>(w->client.bottom - w->client.top)));
  }
  return 0;
}

// ---- Keyboard and system commands ----

LRESULT OnSysKeyDown(Window* w, WPARAM wParam, LPARAM lParam) {
  // The command goes to the top level, so Alt+F4 pressed in a child asks the whole window to
  // close.
  if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) SendSysCommand(RootOf(w), SC_CLOSE, 0);
  return 0;
}

// Alt pressed and released alone (or F10) opens the menu.
LRESULT OnSysKeyUp(Window* w, WPARAM wParam) {
  // F10 needs no further check; for Alt, AltPressedAlone keeps the release after a combination
  // such as Alt+F4 from opening the menu.
  if ((wParam == VK_MENU && AltPressedAlone()) || wParam == VK_F10) SendSysCommand(RootOf(w), SC_KEYMENU, 0);
  return 0;
}

LRESULT OnSysChar(Window* w, WPARAM wParam, LPARAM lParam) {
  // Restoring comes first, or Alt+Return on a minimized window would open the menu. Otherwise the
  // character goes along in lParam: Alt+F sends SC_KEYMENU with 'f'.
  if (wParam == VK_RETURN && (w->style & WS_MINIMIZE)) {
    SendSysCommand(RootOf(w), SC_RESTORE, 0);
  } else if (lParam & KF_ALTDOWN_BIT) {
    SendSysCommand(RootOf(w), SC_KEYMENU, static_cast<LPARAM>(wParam));
  }
  return 0;
}

LRESULT OnSysCommand(HWND hwnd, Window* w, WPARAM wParam, LPARAM lParam) {
  switch (wParam & 0xFFF0) {
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_CLOSE:
      // WM_CLOSE is sent in place of a direct destroy, so a program can ask about unsaved work and
      // refuse.
      if (!(w->cls && (w->cls->style & CS_NOCLOSE))) SendMessage(hwnd, WM_CLOSE, 0, 0);
      break;
    // True for a move that began on the caption; a plain SC_MOVE has low bits 0 and gives false.
    case SC_MOVE: BeginMoveDrag(w, (wParam & 0x000F) == HTCAPTION); break;
    case SC_KEYMENU:
    case SC_MOUSEMENU: OpenSystemMenu(w, wParam, lParam); break;
    default: break;
  }
  return 0;
}

}  // namespace

void SendSysCommand(Window* w, WPARAM cmd, LPARAM lParam) { SendMessage(w->handle, WM_SYSCOMMAND, cmd, lParam); }

}  // namespace rt::wm

namespace rt {

// Replaces the earlier handler; with an empty one OpenSystemMenu does nothing.
void SetSystemMenuHandler(SystemMenuHandler handler) { wm::g_systemMenu = std::move(handler); }

}  // namespace rt

using namespace rt;
using namespace rt::wm;

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_NCCREATE: return OnNcCreate(w, lParam);
    case WM_NCCALCSIZE: return OnNcCalcSize(w, lParam);
    // The macros read signed values, as screen coordinates left of or above the main screen are
    // negative.
    case WM_NCHITTEST: return NcHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: NcPaint(w); return 0;
    case WM_NCACTIVATE: return OnNcActivate(hwnd, w, wParam);
    case WM_ACTIVATE: return OnActivate(hwnd, w, wParam);
    case WM_MOUSEWHEEL: return OnMouseWheel(w, msg, wParam, lParam);
    case WM_MOUSEACTIVATE: return OnMouseActivate(w, wParam, lParam);
    case WM_SETCURSOR: return SetCursorDefault(w, wParam, lParam);
    case WM_SETTEXT: SetText(w, reinterpret_cast<LPCSTR>(lParam)); return TRUE;
    case WM_GETTEXT: return OnGetText(w, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_PAINT:
    case WM_PAINTICON: return OnPaint(hwnd);
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: return OnEraseBackground(w, wParam);
    case WM_CTLCOLOR: return OnCtlColor(wParam, lParam);
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    // TRUE agrees to the opening of an icon and to the end of the session.
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION: return TRUE;
    case WM_CANCELMODE: return OnCancelMode(hwnd);
    case WM_WINDOWPOSCHANGED: return OnWindowPosChanged(hwnd, w, lParam);
    case WM_NCLBUTTONDOWN: return OnNcLeftDown(w, wParam, lParam);
    case WM_NCLBUTTONDBLCLK: return OnNcLeftDoubleClick(w, wParam, lParam);
    case WM_SYSKEYDOWN: return OnSysKeyDown(w, wParam, lParam);
    case WM_SYSKEYUP: return OnSysKeyUp(w, wParam);
    case WM_SYSCHAR: return OnSysChar(w, wParam, lParam);
    case WM_SYSCOMMAND: return OnSysCommand(hwnd, w, wParam, lParam);
    default: return 0;
  }
}

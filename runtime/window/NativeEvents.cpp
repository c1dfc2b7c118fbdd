// What a backend reports about its native windows, turned into the runtime's
// own terms: the user closed, moved, minimized or uncovered a window.
#include "window/WindowManager.h"

namespace rt {

using namespace wm;

void NativeCloseRequested(HWND hwnd) {
  // As the system menu's Close: the program may still refuse in WM_CLOSE.
  if (GetLive(hwnd)) PostMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void NativeWindowMoved(HWND hwnd, POINT topLeft) {
  Window* w = GetLive(hwnd);
  if (!w || !IsTopLevel(w) || (w->rect.left == topLeft.x && w->rect.top == topLeft.y)) return;
  SetWindowPosInternal(w, 0, topLeft.x, topLeft.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeWindowMinimized(HWND hwnd, bool minimized) {
  Window* w = GetLive(hwnd);
  if (!w || !IsTopLevel(w)) return;
  if (minimized != ((w->style & WS_MINIMIZE) != 0))
    SendMessage(hwnd, WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
}

void NativeWindowResized(HWND hwnd, SIZE client) {
  Window* w = GetLive(hwnd);
  if (!w || !IsTopLevel(w) || (w->style & WS_MINIMIZE) || client.cx <= 0 || client.cy <= 0) return;
  LONG cw = w->client.right - w->client.left, ch = w->client.bottom - w->client.top;
  if (cw == client.cx && ch == client.cy) return;
  LONG cx = w->rect.right - w->rect.left - cw + client.cx, cy = w->rect.bottom - w->rect.top - ch + client.cy;
  SetWindowPosInternal(w, 0, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// To the window under the pointer, as people expect of a wheel, found as a
// click there would find it (through a group box to the list inside); a window
// that does not scroll passes it to its parent (DefWindowProc).
void NativeWheel(POINT pt, int delta) {
  HWND target = PointerTargetAt(pt);
  if (!target || !IsWindowEnabled(target)) target = GetFocus();
  if (!target) return;
  WORD keys = static_cast<WORD>((GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0));
  PostMessage(target, WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELONG(keys, static_cast<WORD>(static_cast<int16_t>(delta)))),
              MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
}

void NativeWindowExposed(HWND hwnd) {
  Window* w = GetLive(hwnd);
  if (!w || !IsTopLevel(w) || !w->surface) return;
  MarkDirty(w, RECT{0, 0, w->surface->width, w->surface->height});
}

}  // namespace rt

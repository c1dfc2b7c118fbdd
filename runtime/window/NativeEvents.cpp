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

void NativeWindowExposed(HWND hwnd) {
  Window* w = GetLive(hwnd);
  if (!w || !IsTopLevel(w) || !w->surface) return;
  MarkDirty(w, RECT{0, 0, w->surface->width, w->surface->height});
}

}  // namespace rt

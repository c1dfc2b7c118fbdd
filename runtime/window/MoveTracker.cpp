// Moving a window with the mouse or the keyboard (SC_MOVE).
//
// The classic system runs a modal loop here. We keep the move as a state of the
// window manager instead: while it lasts, mouse and key input are taken by the
// tracker before they become messages, and the window follows the pointer. So a
// drag never blocks the caller, and a test can press, move and release at will.
// The window moves as the pointer moves (a full-window drag).
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

struct MoveState {
  bool active = false;
  bool mouse = false;
  HWND hwnd = 0;
  POINT start{};     // pointer when the move began
  RECT startRect{};  // window rectangle then, parent client coordinates
  HWND savedCapture = 0;
} g_move;

void MoveTo(int dx, int dy) {
  Window* w = GetLive(g_move.hwnd);
  if (!w) {
    CancelMoveDrag();
    return;
  }
  SetWindowPosInternal(w, 0, g_move.startRect.left + dx, g_move.startRect.top + dy, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void End() {
  HWND h = g_move.hwnd;
  g_move.active = false;
  if (CaptureWindow() == h) SetCaptureInternal(0);
}

}  // namespace

void BeginMoveDrag(Window* w, bool fromMouse) {
  if (!w || g_move.active) return;
  // A move started by the mouse needs the left button still down.
  if (fromMouse && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) return;
  g_move = MoveState{};
  g_move.active = true;
  g_move.mouse = fromMouse;
  g_move.hwnd = w->handle;
  GetCursorPos(&g_move.start);
  g_move.startRect = w->rect;
  SetCaptureInternal(w->handle);
}

bool MoveDragActive() { return g_move.active; }

bool MoveDragMouse(MouseAction action, MouseButton button, POINT pt) {
  if (!g_move.active) return false;
  if (action == MouseAction::Move) {
    if (g_move.mouse) MoveTo(pt.x - g_move.start.x, pt.y - g_move.start.y);
    return true;
  }
  if (action == MouseAction::Up && (button == MouseButton::Left || !g_move.mouse)) {
    if (g_move.mouse) MoveTo(pt.x - g_move.start.x, pt.y - g_move.start.y);
    End();
    return true;
  }
  if (action == MouseAction::Down && !g_move.mouse) {
    End();   // a click ends a keyboard move where the window is
    return true;
  }
  return true;
}

bool MoveDragKey(UINT vk, bool down) {
  if (!g_move.active) return false;
  if (!down) return true;
  Window* w = GetLive(g_move.hwnd);
  if (!w) {
    CancelMoveDrag();
    return false;
  }
  constexpr int kStep = 8;
  int dx = w->rect.left - g_move.startRect.left, dy = w->rect.top - g_move.startRect.top;
  switch (vk) {
    case VK_LEFT: MoveTo(dx - kStep, dy); break;
    case VK_RIGHT: MoveTo(dx + kStep, dy); break;
    case VK_UP: MoveTo(dx, dy - kStep); break;
    case VK_DOWN: MoveTo(dx, dy + kStep); break;
    case VK_RETURN: End(); break;
    case VK_ESCAPE: MoveTo(0, 0); End(); break;
    default: break;
  }
  return true;
}

void CancelMoveDrag() {
  if (!g_move.active) return;
  End();
}

}  // namespace rt::wm

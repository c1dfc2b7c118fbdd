// Focus, activation and mouse capture.
//
// Activation changes in the classic order: the old active window gets
// WM_NCACTIVATE(FALSE) and WM_ACTIVATE(WA_INACTIVE); when the application as a
// whole gains or loses the user, every top-level window gets WM_ACTIVATEAPP;
// then the new window gets WM_NCACTIVATE(TRUE) and WM_ACTIVATE. WM_ACTIVATE
// carries the other window in the low word of lParam and the minimized flag in
// the high word. Focus changes send WM_KILLFOCUS to the old window and
// WM_SETFOCUS to the new one, each with the other window in wParam.
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

HWND g_focus = 0;
HWND g_active = 0;
HWND g_capture = 0;
HWND g_lastActiveBeforeAppLeft = 0;
bool g_appActive = false;

void SendActivateApp(bool active) {
  std::vector<HWND> tops;
  for (Window* t : TopLevelWindows()) tops.push_back(t->handle);
  for (HWND h : tops)
    if (GetLive(h)) SendMessage(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

void SetFocusInternal(HWND hwnd) {
  HWND old = g_focus;
  if (old == hwnd) return;
  g_focus = hwnd;
  if (old && Get(old)) {
    SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (g_focus != hwnd) return;   // the handler moved the focus itself
  }
  if (hwnd && GetLive(hwnd)) SendMessage(hwnd, WM_SETFOCUS, old, 0);
}

Window* BestCandidate(Window* leaving) {
  // The owner first (a dialog gives the activation back to its owner), then the
  // topmost other visible, enabled top-level window.
  if (leaving && leaving->owner) {
    Window* o = GetLive(leaving->owner);
    if (o && IsVisibleAll(o) && !(o->style & WS_DISABLED)) return o;
  }
  for (Window* t : TopLevelWindows()) {
    if (t == leaving || t->destroying) continue;
    if (IsVisibleAll(t) && !(t->style & WS_DISABLED)) return t;
  }
  return nullptr;
}

}  // namespace

void SetActiveInternal(Window* w, bool byClick) {
  if (w && w->destroying) return;
  HWND hwnd = w ? w->handle : 0;
  if (hwnd == g_active) return;
  HWND old = g_active;
  if (w) {
    // The newly active window comes to the top (owned windows stay above it).
    SetWindowPosInternal(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!GetLive(hwnd)) return;
  }
  g_active = hwnd;
  if (old && GetLive(old)) {
    SendMessage(old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(hwnd, IsIconic(old) ? 1 : 0));
  }
  if (g_active != hwnd) return;   // a handler activated something else
  if (hwnd && !g_appActive) {
    g_appActive = true;
    SendActivateApp(true);
  } else if (!hwnd && g_appActive) {
    g_appActive = false;
    SendActivateApp(false);
  }
  if (hwnd && GetLive(hwnd)) {
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, byClick ? WA_CLICKACTIVE : WA_ACTIVE, MAKELPARAM(old, IsIconic(hwnd) ? 1 : 0));
  }
  if (g_active != hwnd) return;
  // The focus must end up inside the active window (or nowhere).
  Window* f = Get(g_focus);
  Window* a = Get(hwnd);
  if (!a) {
    SetFocusInternal(0);
  } else if (!f || (f != a && !IsDescendant(a, f))) {
    SetFocusInternal((a->style & WS_MINIMIZE) ? 0 : hwnd);
  }
}

void ActivateOtherThan(Window* w) {
  if (!w || g_active != w->handle) return;
  SetActiveInternal(BestCandidate(w), false);
}

void FocusLeaving(Window* w) {
  Window* f = Get(g_focus);
  if (!f || (f != w && !IsDescendant(w, f))) return;
  // A child gives the focus to its parent; a top-level window to nobody.
  Window* p = IsTopLevel(w) ? nullptr : w->parent;
  SetFocusInternal(p && !p->destroying ? p->handle : 0);
}

void ForgetFocusAndCapture(Window* w) {
  if (g_focus == w->handle) g_focus = 0;
  if (g_active == w->handle) g_active = 0;
  if (g_capture == w->handle) g_capture = 0;
  if (g_lastActiveBeforeAppLeft == w->handle) g_lastActiveBeforeAppLeft = 0;
}

HWND CaptureWindow() { return g_capture; }
void SetCaptureInternal(HWND hwnd) { g_capture = hwnd; }

}  // namespace rt::wm

namespace rt {

void SetApplicationActive(bool active) {
  using namespace wm;
  if (active == g_appActive) return;
  if (!active) {
    g_lastActiveBeforeAppLeft = g_active;
    if (MoveDragActive()) CancelMoveDrag();
    if (g_active) {
      SetActiveInternal(nullptr, false);
    } else {
      g_appActive = false;
      SendActivateApp(false);
    }
    return;
  }
  Window* w = GetLive(g_lastActiveBeforeAppLeft);
  if (!w || !IsVisibleAll(w)) w = BestCandidate(nullptr);
  if (w) {
    SetActiveInternal(w, false);
  } else {
    g_appActive = true;
    SendActivateApp(true);
  }
}

}  // namespace rt

using namespace rt;
using namespace rt::wm;

HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  if (hwnd && !GetLive(hwnd)) return old;
  g_capture = hwnd;
  return old;
}

void ReleaseCapture() {
  if (MoveDragActive()) CancelMoveDrag();
  g_capture = 0;
}

HWND GetCapture() { return g_capture; }

HWND SetFocus(HWND hwnd) {
  HWND old = g_focus;
  if (hwnd == 0) {
    SetFocusInternal(0);
    return old;
  }
  Window* w = GetLive(hwnd);
  if (!w || w->destroying) return 0;
  // Neither a disabled nor a minimized window (or one inside them) takes the focus.
  for (Window* p = w; p && p != Desktop(); p = p->parent)
    if (p->style & (WS_DISABLED | WS_MINIMIZE)) return 0;
  if (hwnd == g_focus) return old;
  Window* top = TopLevelOf(w);
  if (top && top->handle != g_active) {
    SetActiveInternal(top, false);
    if (g_active != top->handle || !GetLive(hwnd)) return 0;
    if (g_focus == hwnd) return old;
  }
  old = g_focus;
  SetFocusInternal(hwnd);
  return old;
}

HWND GetFocus() { return g_focus; }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = g_active;
  Window* w = GetLive(hwnd);
  if (!w) return 0;
  w = TopLevelOf(w);
  SetActiveInternal(w, false);
  return old;
}

HWND GetActiveWindow() { return g_active; }

HWND GetLastActivePopup(HWND hwnd) {
  // The active window if it is owned by hwnd, else the topmost visible enabled
  // pop-up owned by it, else hwnd itself.
  Window* a = GetLive(g_active);
  if (a && a->owner == hwnd) return a->handle;
  for (Window* t : TopLevelWindows())
    if (t->owner == hwnd && IsVisibleAll(t) && !(t->style & WS_DISABLED)) return t->handle;
  return hwnd;
}

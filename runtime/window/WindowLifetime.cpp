// Creating and destroying windows.
//
// CreateWindow sends, in order: WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE (an answer
// of -1 destroys the window again and CreateWindow answers 0), WM_SIZE and
// WM_MOVE, WM_PARENTNOTIFY to the parents of a child, and then shows the window
// if it was created WS_VISIBLE. New children go to the bottom of their siblings,
// so creation order is tab order; new top-level windows go to the top.
//
// DestroyWindow hides the window, destroys the pop-ups it owns, then sends
// WM_DESTROY to the window and its children, parents first, and WM_NCDESTROY to
// them, children first; the handles die last.
#include <algorithm>
#include <functional>

#include "gdi/GdiObjects.h"
#include "runtime/clock.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

int g_cascade = 0;

void SendDestroyTree(Window* w) {
  HWND h = w->handle;
  SendMessage(h, WM_DESTROY, 0, 0);
  w = Get(h);
  if (!w) return;
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Window* c = Get(k)) SendDestroyTree(c);
}

void FreeTree(Window* w) {
  HWND h = w->handle;
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (HWND k : kids)
    if (Window* c = Get(k)) FreeTree(c);
  SendMessage(h, WM_NCDESTROY, 0, 0);
  w = Get(h);
  if (!w) return;
  KillTimersFor(h);
  PurgeMessagesFor(h);
  ForgetDCsOf(w);
  NoteWindowGone(w);
  ForgetFocusAndCapture(w);
  if (w->nativeId) Display().DestroyNativeWindow(w->nativeId);
  if (w->parent) {
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
  }
  if (w->cls) --w->cls->windows;
  FreeHandle(h);
}

}  // namespace
}  // namespace rt::wm

using namespace rt;
using namespace rt::wm;

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  NoteWindowThread();
  EnsureSystemClasses();
  Window* desk = Desktop();
  WindowClass* cls = FindClass(className, instance);
  if (!cls) return 0;
  Window* p = nullptr;
  HWND owner = 0;
  if (style & WS_CHILD) {
    p = GetLive(parent);
    if (!p) return 0;   // a child needs a parent
  } else {
    p = desk;
    if (parent) {
      Window* o = GetLive(parent);
      if (!o) return 0;
      owner = TopLevelOf(o) ? TopLevelOf(o)->handle : 0;
    }
  }
  bool top = p == desk;
  if (top && !(style & WS_POPUP)) style |= WS_CAPTION | WS_CLIPSIBLINGS;   // an overlapped window
  if (exStyle & WS_EX_DLGMODALFRAME) style |= WS_DLGFRAME;

  // Default placement for overlapped windows: cascaded, three quarters of the screen.
  SIZE screen = Display().ScreenSize();
  if (top && !(style & WS_POPUP)) {
    if (x == CW_USEDEFAULT) {
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
      x = y = (g_cascade++ % 8) * step;
    }
    if (width == CW_USEDEFAULT) {
      width = screen.cx * 3 / 4;
      height = screen.cy * 3 / 4;
    }
  }
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) width = height = 0;
  width = std::max(width, 0);
  height = std::max(height, 0);
  // A window is no larger than a bitmap may be: a top-level one gets a surface
  // of its size at once, and a size from a template or a caller's arithmetic
  // must fail the creation, not the allocation.
  if (width > gdi::kMaxBitmapSide || height > gdi::kMaxBitmapSide) return 0;
  if (top && static_cast<long long>(width) * height > gdi::kMaxBitmapPixels) return 0;

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->cls = cls;
  w->proc = cls->proc;
  w->style = style & ~WS_VISIBLE;
  w->exStyle = exStyle;
  w->parent = p;
  w->owner = owner;
  w->rect = RECT{x, y, x + width, y + height};
  w->instance = instance;
  if (style & WS_CHILD) w->id = static_cast<WORD>(menuOrId);
  else w->menu = menuOrId;
  w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
  w->client = ClientFromWindowRect(w->rect, w->style, w->exStyle);
  if (top) w->surface = std::make_unique<Surface>(width, height, 0);
  HWND h = AllocateHandle(std::move(owned));
  if (!h) return 0;
  ++cls->windows;
  if (top) p->children.insert(p->children.begin(), w);
  else p->children.push_back(w);
  if (top) {
    // Above other top-level windows, below WS_EX_TOPMOST ones unless it is one.
    SetWindowPosInternal(w, (exStyle & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    CreateNativeWindow(w);
    RestackNative();
  }

  CREATESTRUCT cs{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                  className, exStyle};
  w->created = true;
  if (!SendMessage(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (GetLive(h)) DestroyWindow(h);
    return 0;
  }
  if (!(w = GetLive(h))) return 0;
  RecomputeClient(w);
  if (!(w = GetLive(h))) return 0;
  if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    if (GetLive(h)) DestroyWindow(h);
    return 0;
  }
  if (!(w = GetLive(h))) return 0;
  SendMessage(h, WM_SIZE, SIZE_RESTORED,
              MAKELPARAM(static_cast<WORD>(w->client.right - w->client.left),
                         static_cast<WORD>(w->client.bottom - w->client.top)));
  if (!(w = GetLive(h))) return 0;
  SendMessage(h, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(w->client.left), static_cast<WORD>(w->client.top)));
  if (!(w = GetLive(h))) return 0;
  if (!top && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
    // Each parent up the chain hears of the new child.
    for (Window* c = w; c && !IsTopLevel(c) && !(c->exStyle & WS_EX_NOPARENTNOTIFY); c = c->parent) {
      HWND ph = c->parent->handle;
      SendMessage(ph, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(h, w->id));
      if (!(w = GetLive(h)) || !GetLive(ph)) break;
    }
    if (!(w = GetLive(h))) return 0;
  }
  if (style & WS_VISIBLE) {
    if (style & WS_MINIMIZE) ShowWindow(h, SW_SHOWMINIMIZED);
    else if (style & WS_MAXIMIZE) ShowWindow(h, SW_SHOWMAXIMIZED);
    else ShowWindow(h, top ? SW_SHOW : SW_SHOWNA);
  } else if (style & WS_MINIMIZE) {
    w->style &= ~WS_MINIMIZE;
    ShowWindow(h, SW_SHOWMINNOACTIVE);
    if ((w = GetLive(h))) ShowWindow(h, SW_HIDE);
  }
  return GetLive(h) ? h : 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = GetLive(hwnd);
  if (!w || w->destroying || w == Desktop()) return FALSE;
  ScreenshotBeforeDestroy(w);
  // Hide first, so the parent repaints and the activation moves on.
  if (w->style & WS_VISIBLE) {
    SetWindowPosInternal(w, 0, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(w = GetLive(hwnd))) return TRUE;
  } else {
    FocusLeaving(w);
    if (IsTopLevel(w)) ActivateOtherThan(w);
    if (!(w = GetLive(hwnd))) return TRUE;
  }
  if (IsTopLevel(w)) {
    std::vector<HWND> owned;
    for (Window* t : TopLevelWindows())
      if (t->owner == hwnd) owned.push_back(t->handle);
    for (HWND o : owned) DestroyWindow(o);
    if (!(w = GetLive(hwnd))) return TRUE;
  } else if (!(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
    for (Window* c = w; c && !IsTopLevel(c) && !(c->exStyle & WS_EX_NOPARENTNOTIFY); c = c->parent) {
      HWND ph = c->parent->handle;
      SendMessage(ph, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(hwnd, w->id));
      if (!(w = GetLive(hwnd)) || !GetLive(ph)) break;
    }
    if (!(w = GetLive(hwnd))) return TRUE;
  }
  if (HWND cap = GetCapture(); cap && (cap == hwnd || IsDescendant(w, Get(cap)))) ReleaseCapture();
  // From here on the window and its children are being destroyed: they still
  // answer messages (and IsWindow) until WM_NCDESTROY, but a second
  // DestroyWindow, activation and focus pass them by.
  std::function<void(Window*)> mark = [&](Window* x) {
    x->destroying = true;
    for (Window* c : x->children) mark(c);
  };
  mark(w);
  SendDestroyTree(w);
  if ((w = Get(hwnd))) FreeTree(w);
  return TRUE;
}

// Relations between windows and finding them: parents, owners, siblings, ids,
// class and title lookup, the window at a point, enumeration.
#include <strings.h>

#include <algorithm>

#include "window/WindowManager.h"

using namespace rt;
using namespace rt::wm;

BOOL IsWindow(HWND hwnd) { return GetLive(hwnd) ? TRUE : FALSE; }

// The desktop is excluded, so a top-level window is not reported as a child of it.
BOOL IsChild(HWND parent, HWND hwnd) { return IsDescendant(Get(parent), Get(hwnd)) && Get(parent) != Desktop(); }

HWND GetParent(HWND hwnd) {
  Window* w = Get(hwnd);
  if (!w || w == Desktop()) return 0;
  // For a top-level window the answer is its owner, which may be 0, and not the desktop.
  if (IsTopLevel(w)) return w->owner;
  return w->parent->handle;
}

HWND SetParent(HWND child, HWND newParent) {
  Window* w = GetLive(child);
  Window* p = newParent ? GetLive(newParent) : Desktop();
  // Refusing a parent that lies below w keeps the tree free of cycles, on which the walks up the
  // parent chain depend to end.
  if (!w || !p || w == p || IsDescendant(w, p) || w == Desktop()) return 0;
  Window* old = w->parent;
  HWND oldHandle = IsTopLevel(w) ? 0 : old->handle;
  // Moving in or out of the desktop changes whether the window owns a surface;
  // only child-to-child moves are supported, which is what dialogs and controls need.
  if (IsTopLevel(w) != (p == Desktop())) return 0;
  bool visible = IsVisibleAll(w);
  // Hiding happens under the old parent, which repaints the area, and showing happens under the
  // new one. The relinking has to stay between the two.
  if (visible) ShowWindow(child, SW_HIDE);
  auto& kids = old->children;
  kids.erase(std::remove(kids.begin(), kids.end(), w), kids.end());
  w->parent = p;
  // The window becomes the topmost child and keeps its rect, now read relative to the new parent.
  p->children.insert(p->children.begin(), w);
  if (visible) ShowWindow(child, SW_SHOWNA);
  return oldHandle;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // Owner and first child are answered before the parent is needed, so GW_CHILD also works for the
  // desktop.
  if (relation == GW_OWNER) return IsTopLevel(w) ? w->owner : 0;
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front()->handle;
  if (!w->parent) return 0;
  auto& sibs = w->parent->children;
  auto it = std::find(sibs.begin(), sibs.end(), w);
  if (it == sibs.end()) return 0;
  switch (relation) {
    case GW_HWNDFIRST: return sibs.front()->handle;
    case GW_HWNDLAST: return sibs.back()->handle;
    // The list runs from the topmost down, so the next window is the one beneath.
    case GW_HWNDNEXT: return (it + 1 == sibs.end()) ? 0 : (*(it + 1))->handle;
    case GW_HWNDPREV: return (it == sibs.begin()) ? 0 : (*(it - 1))->handle;
    default: return 0;
  }
}

HWND GetTopWindow(HWND hwnd) {
  Window* w = hwnd ? Get(hwnd) : Desktop();
  return (w && !w->children.empty()) ? w->children.front()->handle : 0;
}

HWND GetNextWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }

HWND GetDesktopWindow() { return Desktop()->handle; }

// Searches direct children only and returns the topmost match. Ids are compared as 16 bits, so
// 65537 finds the control with id 1.
HWND GetDlgItem(HWND dialog, int id) {
  Window* d = GetLive(dialog);
  if (!d) return 0;
  for (Window* c : d->children)
    if (!c->destroying && c->id == static_cast<WORD>(id)) return c->handle;
  return 0;
}

int GetDlgCtrlID(HWND hwnd) {
  Window* w = Get(hwnd);
  return w ? w->id : 0;
}

// Returns the topmost match. A null class or title matches anything, and windows being destroyed
// are passed over.
HWND FindWindow(LPCSTR className, LPCSTR windowName) {
  for (Window* t : TopLevelWindows()) {
    if (t->destroying) continue;
    if (className) {
      if (!t->cls) continue;
      // The class may be given as an atom packed into the pointer, which must not be read as a
      // string.
      if (IS_INTRESOURCE(className)) {
        if (t->cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))) continue;
      } else if (strcasecmp(t->cls->name.c_str(), className) != 0) {
        continue;
      }
    }
    if (windowName && strcasecmp(t->text.c_str(), windowName) != 0) continue;
    return t->handle;
  }
  return 0;
}

// Descends one level at a time, taking the topmost window at the point on each. It returns the
// deepest window reached, or 0 over the bare desktop.
HWND WindowFromPoint(POINT pt) {
  Window* level = Desktop();
  Window* found = nullptr;
  for (;;) {
    Window* hit = nullptr;
    for (Window* c : level->children) {
      if (!(c->style & WS_VISIBLE) || c->destroying) continue;
      // A disabled child is skipped, so the point falls to a sibling beneath it or to the parent.
      // Disabled top-level windows are still found.
      if (level != Desktop() && (c->style & WS_DISABLED)) continue;
      RECT r = WindowScreenRect(c);
      if (PtInRect(&r, pt)) {
        hit = c;
        break;
      }
    }
    if (!hit) break;
    found = hit;
    RECT cr = ClientScreenRect(hit);
    // A point on the frame belongs to the window itself, so its children are not searched.
    if ((hit->style & WS_MINIMIZE) || !PtInRect(&cr, pt)) break;
    level = hit;
  }
  return found ? found->handle : 0;
}

// pt is in the parent's client coordinates. Unlike WindowFromPoint, this looks at direct children
// only and includes hidden and disabled ones. Outside the client area it returns 0, and where no
// child lies, the parent.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
  Window* p = GetLive(parent);
  if (!p) return 0;
  RECT cr{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (p != Desktop() && !PtInRect(&cr, pt)) return 0;
  POINT o = ClientScreenOrigin(p);
  POINT s{pt.x + o.x, pt.y + o.y};
  for (Window* c : p->children) {
    if (c->destroying) continue;
    RECT r = WindowScreenRect(c);
    if (PtInRect(&r, s)) return c->handle;
  }
  return parent;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  // Handles are collected first because proc may create or destroy windows. Those destroyed
  // meanwhile are skipped, and new ones are not visited.
  std::vector<HWND> tops;
  for (Window* t : TopLevelWindows()) tops.push_back(t->handle);
  for (HWND h : tops)
    if (GetLive(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  Window* p = GetLive(parent);
  if (!p || !proc) return FALSE;
  std::vector<HWND> all;
  // Gathers the whole subtree before the first call, each window ahead of its own children.
  std::function<void(Window*)> collect = [&](Window* w) {
    for (Window* c : w->children) {
      all.push_back(c->handle);
      collect(c);
    }
  };
  collect(p);
  for (HWND h : all)
    if (GetLive(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

HINSTANCE GetWindowInstance(HWND hwnd) {
  Window* w = Get(hwnd);
  return w ? w->instance : 0;
}

// Position, size, z-order and show state of windows.
//
// Every change goes through SetWindowPosInternal, which sends
// WM_WINDOWPOSCHANGING before and WM_WINDOWPOSCHANGED after it (DefWindowProc
// turns the latter into WM_MOVE and WM_SIZE), and repaints what the change
// uncovered. A top-level window keeps its own surface, so moving it needs no
// repaint at all; moving a child repaints the child and the part of the parent
// it left.
#include <algorithm>

#include "gdi/GdiObjects.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

// The square side given to a minimized window; Minimize sizes the window to it and IconSlot spaces
// the slots by it.
constexpr int kIconSize = 36;   // a 32 x 32 icon with a 2-pixel margin

// True when any border or caption surrounds the client area. SetWindowPosInternal then repaints
// the whole window on a resize, since the border along the moved edge has to be drawn in a new
// place.
bool HasFrame(const Window* w) {
  FrameMetrics f = FrameFor(w->style, w->exStyle);
  return f.frameX || f.frameY || f.caption;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Places w among its siblings. Owned top-level windows stay above their owner and
// WS_EX_TOPMOST windows above the others.
void ZInsert(Window* w, HWND after) {
  Window* p = w->parent;
  if (!p) return;
  auto& kids = p->children;
  // w is taken out first, so the positions worked out below count only its siblings. With [A, w,
  // B] and after = B, the list becomes [A, B], B stands at 1, w goes in at 2 and the result is [A,
  // B, w].
  kids.erase(std::remove(kids.begin(), kids.end(), w), kids.end());
  bool top = IsTopLevel(w);
  if (top && after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
  if (top && after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
  size_t pos;
  // Counts the topmost windows at the front of the list. For a child window it gives 0, because
  // only top-level windows are split into two bands.
  auto firstNonTopmost = [&]() {
    size_t i = 0;
    while (top && i < kids.size() && (kids[i]->exStyle & WS_EX_TOPMOST)) ++i;
    return i;
  };
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    // The style bit was settled just above, so HWND_NOTOPMOST lands here without it. A topmost
    // window goes to the very front; another goes right behind the topmost run, at 2 in [T1, T2,
    // A].
    pos = (top && (w->exStyle & WS_EX_TOPMOST)) ? 0 : firstNonTopmost();
  } else if (after == HWND_BOTTOM) {
    pos = kids.size();
  } else {
    auto it = std::find_if(kids.begin(), kids.end(), [after](Window* c) { return c->handle == after; });
    pos = it == kids.end() ? 0 : static_cast<size_t>(it - kids.begin()) + 1;
  }
  kids.insert(kids.begin() + static_cast<long>(pos), w);
  if (!top) return;
  // Bring the windows w owns (and theirs) above it, keeping their order.
  std::vector<Window*> owned;
  for (Window* c : kids) {
    // The owner chain is short; the bound guards against a cycle made through GWW_HWNDPARENT.
    int depth = 0;
    // Climbs from c through its owners until one is owned by w. If w owns D and D owns E, E is
    // found in the second round through D. Walking the list front to back keeps the found windows
    // in their order.
    for (Window* o = c; o && o->owner && depth < 32; o = Get(o->owner), ++depth)
      if (o->owner == w->handle && c != w) {
        owned.push_back(c);
        break;
      }
  }
  if (owned.empty()) return;
  for (Window* o : owned) kids.erase(std::remove(kids.begin(), kids.end(), o), kids.end());
  // The place of w is looked up only after the erasures, which shift the elements and invalidate
  // earlier iterators.
  auto wi = std::find(kids.begin(), kids.end(), w);
  kids.insert(wi, owned.begin(), owned.end());
}

// Makes the surface as large as the window and keeps the pixels common to both sizes, aligned at
// the top left. From 100 x 80 to 120 x 60, 60 rows of 100 pixels are copied and the 20 new columns
// stay 0.
void ResizeSurface(Window* w) {
  if (!w->surface) return;
  int nw = std::max(0, Width(w->rect)), nh = std::max(0, Height(w->rect));
  Surface& s = *w->surface;
  if (s.width == nw && s.height == nh) return;
  Surface n(nw, nh, 0);
  int cw = std::min(nw, s.width), ch = std::min(nh, s.height);
  for (int y = 0; y < ch; ++y) std::copy(s.Row(y), s.Row(y) + cw, n.Row(y));
  // The new pixels move into the existing Surface object, so w->surface keeps its address, but row
  // pointers taken earlier are stale. SetWindowPosInternal therefore calls RefreshOpenDCs next.
  s = std::move(n);
}

// Finds the leftmost free place in a row along the bottom of the parent's client area, or of the
// desktop for a top-level window. With a spacing of 75 the slots start at 19, 94 and 169, as (75 -
// 36) / 2 is 19.
POINT IconSlot(Window* w) {
  RECT area = IsTopLevel(w) ? Desktop()->rect : RECT{0, 0, Width(w->parent->client), Height(w->parent->client)};
  int spacing = GetSystemMetrics(SM_CXICONSPACING);
  int y = area.bottom - kIconSize - 24;
  for (int k = 0;; ++k) {
    int x = area.left + k * spacing + (spacing - kIconSize) / 2;
    bool used = false;
    for (Window* s : w->parent->children)
      if (s != w && (s->style & WS_MINIMIZE) && s->rect.left == x && s->rect.top == y) used = true;
    // A slot counts as taken only while a minimized sibling stands exactly on it. Past the right
    // edge the slot is returned even if taken, which also ends the loop.
    if (!used || x + kIconSize > area.right) return POINT{x, y};
  }
}

void Minimize(Window* w) {
  if (w->style & WS_MINIMIZE) return;
  // A maximized window saved its normal rectangle when it was maximized; saving again would
  // replace that with the maximized one.
  if (!(w->style & WS_MAXIMIZE)) {
    w->restoreRect = w->rect;
    w->hasRestore = true;
  }
  FocusLeaving(w);
  if (HWND cap = CaptureWindow(); cap && (cap == w->handle || IsDescendant(w, Get(cap)))) ReleaseCapture();
  // The style changes before the move because RecomputeClient reads WS_MINIMIZE to make the whole
  // icon rectangle client area. Clearing WS_MAXIMIZE means that a later Restore leads to the
  // normal size.
  w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
  POINT p = IconSlot(w);
  SetWindowPosInternal(w, 0, p.x, p.y, kIconSize, kIconSize, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (Window* x = GetLive(w->handle); x && x->nativeId) Display().ShowNativeWindow(x->nativeId, (x->style & WS_VISIBLE) != 0, true);
}

void Restore(Window* w) {
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
  w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
  // A window that never had a normal rectangle saved, such as one created minimized, keeps its
  // present one. SWP_FRAMECHANGED below still has the client area worked out again for the new
  // style.
  RECT r = w->hasRestore ? w->restoreRect : w->rect;
  SetWindowPosInternal(w, 0, r.left, r.top, Width(r), Height(r), SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (Window* x = GetLive(w->handle); x && x->nativeId) Display().ShowNativeWindow(x->nativeId, (x->style & WS_VISIBLE) != 0, false);
}

void Maximize(Window* w) {
  if (w->style & WS_MAXIMIZE) return;
  // While minimized, w->rect is only the icon slot, so the rectangle saved by Minimize must stay.
  if (!(w->style & WS_MINIMIZE)) {
    w->restoreRect = w->rect;
    w->hasRestore = true;
  }
  w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
  RECT area = IsTopLevel(w) ? Desktop()->rect : RECT{0, 0, Width(w->parent->client), Height(w->parent->client)};
  FrameMetrics f = FrameFor(w->style, w->exStyle);
  // The window is made larger than the area by its frame, so the borders fall outside it. With a
  // 4-pixel frame, a 640 x 480 area at 0,0 gives a window from -4,-4 to 644,484.
  InflateRect(&area, f.frameX, f.frameY);
  SetWindowPosInternal(w, 0, area.left, area.top, Width(area), Height(area), SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (Window* x = GetLive(w->handle); x && x->nativeId) Display().ShowNativeWindow(x->nativeId, (x->style & WS_VISIBLE) != 0, false);
}

// A window counts as visible only if it and each window above it have WS_VISIBLE; one hidden
// ancestor is enough for false.
bool VisibleFlags(const Window* w) {
  for (; w; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return true;
}

}  // namespace

// Derives w->client from w->rect, so the rectangle must be set first. A created window decides
// through WM_NCCALCSIZE; before that the frame is worked out from the styles. The message can
// destroy the window, so callers look it up again afterwards.
void RecomputeClient(Window* w) {
  RECT r = w->rect;
  if (w->style & WS_MINIMIZE) {
    w->client = r;
    return;
  }
  if (w->created) {
    HWND h = w->handle;
    SendMessage(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&r));
    if (!Get(h)) return;
  } else {
    r = ClientFromWindowRect(r, w->style, w->exStyle);
  }
  // The client area lies inside the window and is never negative.
  r.left = std::clamp(r.left, w->rect.left, w->rect.right);
  // The right edge is held against the left edge already corrected, which keeps the width from
  // going below 0. For a window from 0 to 50 and an answer of 60 to 40, both edges become 50.
  r.right = std::clamp(r.right, r.left, w->rect.right);
  r.top = std::clamp(r.top, w->rect.top, w->rect.bottom);
  r.bottom = std::clamp(r.bottom, r.top, w->rect.bottom);
  w->client = r;
}

// Hands the display a snapshot of the window, so rect, client, styles and text must be final
// before the call. A nativeId of 0 is treated elsewhere as having no native window.
void CreateNativeWindow(Window* w) {
  NativeWindowInfo info;
  info.hwnd = w->handle;
  info.windowRect = w->rect;
  info.clientRect = w->client;
  info.style = w->style;
  info.exStyle = w->exStyle;
  info.title = w->text;
  w->nativeId = Display().CreateNativeWindow(info, w->surface.get());
}

// Passes on the order of TopLevelWindows, leaving out windows that have no native window yet.
void RestackNative() {
  std::vector<int> ids;
  for (Window* t : TopLevelWindows())
    if (t->nativeId) ids.push_back(t->nativeId);
  Display().RestackNativeWindows(ids);
}

// Works in fixed order: ask the window, change the rectangle, reorder, show or hide, activate,
// report. x and y are in the parent's client coordinates for a child. Handlers run by the messages
// may destroy the window, so h is kept and w is fetched again with GetLive before it is used
// further.
void SetWindowPosInternal(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags) {
  HWND h = w->handle;
  if (w == Desktop()) return;
  WINDOWPOS wp{h, after, x, y, std::max(cx, 0), std::max(cy, 0), flags};
  if (w->created) {
    SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    w = GetLive(h);
    if (!w) return;
  }
  // The handler may have edited wp, so flags, position and size are read back from it and not from
  // the parameters.
  flags = wp.flags;
  RECT old = w->rect;
  RECT nr = old;
  if (!(flags & SWP_NOMOVE)) {
    nr.left = wp.x;
    nr.top = wp.y;
    // The old size is carried along here; the size step below then counts from the new left and
    // top, so it must come second.
    nr.right = nr.left + Width(old);
    nr.bottom = nr.top + Height(old);
  }
  if (!(flags & SWP_NOSIZE)) {
    // No larger than a window may be made (CreateWindowEx): a top-level
    // window's surface follows its size.
    int cx = std::clamp(wp.cx, 0, gdi::kMaxBitmapSide), cy = std::clamp(wp.cy, 0, gdi::kMaxBitmapSide);
    // The product is taken in 64 bits because two large sides can overflow an int. The width is
    // kept and the height gives way: under a limit of 1,000,000 pixels, 2000 x 800 would become
    // 2000 x 500.
    if (IsTopLevel(w) && cx > 0 && static_cast<long long>(cx) * cy > gdi::kMaxBitmapPixels)
      cy = static_cast<int>(gdi::kMaxBitmapPixels / cx);
    nr.right = nr.left + cx;
    nr.bottom = nr.top + cy;
  }
  bool moved = nr.left != old.left || nr.top != old.top;
  bool sized = Width(nr) != Width(old) || Height(nr) != Height(old);
  bool top = IsTopLevel(w);
  bool redraw = !(flags & SWP_NOREDRAW);
  // Taken before the rectangle changes, to tell later whether the client area shifted inside the
  // window.
  RECT oldClientInWindow = ClientInWindowCoords(w);

  if (moved || sized || (flags & SWP_FRAMECHANGED)) {
    bool visible = IsVisibleAll(w);
    if (!top && visible && redraw && (moved || sized)) {
      // The parent repaints the part of it the window leaves.
      Window* p = w->parent;
      // The offset from the parent's client area to its window corner, since the region is in
      // window coordinates. With an offset of 4,23 a child at 10,10 lies at 14,33.
      POINT po{p->client.left - p->rect.left, p->client.top - p->rect.top};
      Region left(RECT{old.left + po.x, old.top + po.y, old.right + po.x, old.bottom + po.y});
      // Only what the new place does not cover remains. A child spanning 10 to 60 that moves to 20
      // to 70 leaves a strip from 10 to 20.
      left.Subtract(RECT{nr.left + po.x, nr.top + po.y, nr.right + po.x, nr.bottom + po.y});
      if (!left.Empty()) InvalidateWindowArea(p, left, true, false, true);
    }
    w->rect = nr;
    RecomputeClient(w);
    w = GetLive(h);
    if (!w) return;
    // The surface is resized before the open DCs are refreshed and before the native window
    // receives it, so both see the new pixels.
    if (top) ResizeSurface(w);
    RefreshOpenDCs();
    if (top && w->nativeId) Display().MoveNativeWindow(w->nativeId, w->rect, w->surface.get());
    if (visible && redraw) {
      RECT nc = ClientInWindowCoords(w);
      bool clientShift = nc.left != oldClientInWindow.left || nc.top != oldClientInWindow.top;
      bool cls = w->cls && (((w->cls->style & CS_HREDRAW) && Width(nr) != Width(old)) ||
                            ((w->cls->style & CS_VREDRAW) && Height(nr) != Height(old)));
      // In these cases the old pixels no longer fit: the child has moved over its parent, the
      // frame or client origin changed, or the class asks for a full redraw. Otherwise only the
      // newly gained area is painted.
      if ((!top && moved) || (flags & SWP_FRAMECHANGED) || clientShift || cls || (sized && HasFrame(w))) {
        InvalidateAll(w, true);
      } else if (sized) {
        // Growing from 100 x 80 to 120 x 90 leaves an L of 20 columns and 10 rows. A window that
        // only shrinks leaves nothing to paint.
        Region fresh(RECT{0, 0, Width(nr), Height(nr)});
        fresh.Subtract(RECT{0, 0, Width(old), Height(old)});
        if (!fresh.Empty()) InvalidateWindowArea(w, fresh, true, true, true);
      }
    }
  }

  if (!(flags & SWP_NOZORDER)) {
    Window* p = w->parent;
    // The old order is kept for comparison, so a call that leaves the order as it was causes no
    // restacking or repainting.
    std::vector<Window*> before = p->children;
    ZInsert(w, after);
    if (p->children != before) {
      RefreshOpenDCs();
      if (top) {
        RestackNative();
      } else if (IsVisibleAll(w) && redraw) {
        // Overlapping siblings exchange what shows; repaint the overlap.
        for (Window* s : p->children) {
          if (s == w || !(s->style & WS_VISIBLE)) continue;
          RECT i;
          if (IntersectRect(&i, &s->rect, &w->rect)) {
            InvalidateAll(w, true);
            InvalidateAll(s, true);
          }
        }
      }
    }
  }

  // Shown without activation here, because SWP_NOACTIVATE is weighed separately below.
  if (flags & SWP_SHOWWINDOW) ShowInternal(w, true, false);
  if (flags & SWP_HIDEWINDOW) ShowInternal(w, false, false);
  w = GetLive(h);
  if (!w) return;
  if (top && !(flags & SWP_NOACTIVATE) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED))
    SetActiveInternal(w, false);
  w = GetLive(h);
  if (!w || !w->created) return;
  // Reports the rectangle the window really has, after limits and handler changes. The two flags
  // added next tell the receiver which part stayed the same.
  WINDOWPOS done{h, after, w->rect.left, w->rect.top, Width(w->rect), Height(w->rect), flags};
  if (!moved) done.flags |= SWP_NOMOVE;
  if (!sized) done.flags |= SWP_NOSIZE;
  // A call that changed neither place nor size and asked for no reordering, showing, hiding or
  // frame change sends no report.
  if (moved || sized || !(flags & SWP_NOZORDER) || (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)))
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
}

void ShowInternal(Window* w, bool show, bool activate) {
  HWND h = w->handle;
  bool was = (w->style & WS_VISIBLE) != 0;
  bool top = IsTopLevel(w);
  // Without a change of state there is no message and no repaint; a request to show can still
  // activate a top-level window.
  if (show == was) {
    if (show && activate && top) SetActiveInternal(w, false);
    return;
  }
  if (w->created) {
    // Sent while WS_VISIBLE still has its old value; the bit changes only if the window survives
    // the message.
    SendMessage(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    w = GetLive(h);
    if (!w) return;
  }
  if (show) {
    w->style |= WS_VISIBLE;
    RefreshOpenDCs();
    if (top && w->nativeId) Display().ShowNativeWindow(w->nativeId, true, (w->style & WS_MINIMIZE) != 0);
    InvalidateAll(w, true);
    if (activate && top && !(w->style & WS_DISABLED)) SetActiveInternal(w, false);
    return;
  }
  w->style &= ~WS_VISIBLE;
  RefreshOpenDCs();
  if (top) {
    if (w->nativeId) Display().ShowNativeWindow(w->nativeId, false, (w->style & WS_MINIMIZE) != 0);
  } else if (IsVisibleAll(w->parent)) {
    Window* p = w->parent;
    // The window's own bit is already off, so visibility was asked of the parent. The parent
    // repaints the whole rectangle, moved into its window coordinates.
    POINT po{p->client.left - p->rect.left, p->client.top - p->rect.top};
    InvalidateWindowArea(p, Region(RECT{w->rect.left + po.x, w->rect.top + po.y, w->rect.right + po.x, w->rect.bottom + po.y}),
                         true, false, true);
  }
  // A hidden window must not keep the mouse, whether it or a descendant holds it; the focus is
  // dealt with next.
  if (HWND cap = CaptureWindow(); cap && (cap == h || IsDescendant(w, Get(cap)))) ReleaseCapture();
  FocusLeaving(w);
  if (Window* x = GetLive(h); x && top) ActivateOtherThan(x);
}

}  // namespace rt::wm

using namespace rt;
using namespace rt::wm;

// Returns whether the window was visible before the call, not whether the call succeeded.
// Minimize, Restore and Maximize send messages, so the window is looked up again before it is
// shown.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Window* w = GetLive(hwnd);
  if (!w || w == Desktop()) return FALSE;
  BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool top = IsTopLevel(w);
  switch (cmd) {
    case SW_HIDE:
      ShowInternal(w, false, false);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      Restore(w);
      if ((w = GetLive(hwnd))) ShowInternal(w, true, true);
      break;
    case SW_SHOWNOACTIVATE:
      Restore(w);
      if ((w = GetLive(hwnd))) ShowInternal(w, true, false);
      break;
    case SW_SHOW:
      ShowInternal(w, true, true);
      break;
    case SW_SHOWNA:
      ShowInternal(w, true, false);
      break;
    case SW_SHOWMINIMIZED:
      Minimize(w);
      if ((w = GetLive(hwnd))) ShowInternal(w, true, true);
      break;
    case SW_MINIMIZE:
      Minimize(w);
      if ((w = GetLive(hwnd))) {
        ShowInternal(w, true, false);
        // Minimizing hands the activation on to another window.
        if (top && (w = GetLive(hwnd))) ActivateOtherThan(w);
      }
      break;
    case SW_SHOWMINNOACTIVE:
      Minimize(w);
      if ((w = GetLive(hwnd))) ShowInternal(w, true, false);
      break;
    case SW_SHOWMAXIMIZED:
      Maximize(w);
      if ((w = GetLive(hwnd))) ShowInternal(w, true, true);
      break;
    default:
      return was;
  }
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = GetLive(hwnd);
  return w && VisibleFlags(w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = GetLive(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Window* w = GetLive(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL OpenIcon(HWND hwnd) {
  if (!IsIconic(hwnd)) return FALSE;
  ShowWindow(hwnd, SW_SHOWNORMAL);
  return TRUE;
}

void CloseWindow(HWND hwnd) { ShowWindow(hwnd, SW_MINIMIZE); }

// Returns whether the window was disabled before, not success. WM_ENABLE is sent only on a real
// change.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Window* w = GetLive(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  // True when the wish matches the state: enabling an enabled window compares true with true.
  if ((enable != 0) == !wasDisabled) return wasDisabled;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
    // A disabled window keeps neither the focus nor the mouse.
    HWND f = GetFocus();
    if (f == hwnd || IsDescendant(w, Get(f))) SetFocus(0);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  // SetFocus and ReleaseCapture can run handlers that destroy the window, hence the new lookup.
  if (GetLive(hwnd)) SendMessage(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  Window* w = GetLive(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  Window* w = GetLive(hwnd);
  if (!w) return;
  SetWindowPosInternal(w, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = GetLive(hwnd);
  if (!w || w == Desktop()) return FALSE;
  SetWindowPosInternal(w, insertAfter, x, y, cx, cy, flags);
  return TRUE;
}

void BringWindowToTop(HWND hwnd) {
  Window* w = GetLive(hwnd);
  if (!w) return;
  // The zeros are ignored because of the two flags. SWP_NOACTIVATE is absent, so a visible,
  // enabled top-level window also becomes active.
  SetWindowPosInternal(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void GetWindowRect(HWND hwnd, RECT* r) {
  Window* w = Get(hwnd);
  if (!r) return;
  *r = w ? WindowScreenRect(w) : RECT{0, 0, 0, 0};
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
  Window* w = GetLive(hwnd);
  if (!w || !p) return FALSE;
  RECT now = WindowScreenRect(w);
  p->flags = 0;
  p->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  // -1,-1 also when the desktop keeps the minimized window's icon itself.
  bool ownIcon = !w->nativeId || Display().ShowsRuntimeIcon(w->nativeId);
  p->ptMinPosition = (w->style & WS_MINIMIZE) && ownIcon ? POINT{now.left, now.top} : POINT{-1, -1};
  p->ptMaxPosition = (w->style & WS_MAXIMIZE) ? POINT{now.left, now.top} : POINT{-1, -1};
  p->rcNormalPosition = now;
  if ((w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && w->hasRestore) {
    // The restore rectangle is in the parent's coordinates, as the window's own.
    POINT shift{now.left - w->rect.left, now.top - w->rect.top};
    p->rcNormalPosition = w->restoreRect;
    OffsetRect(&p->rcNormalPosition, shift.x, shift.y);
  }
  return TRUE;
}

void GetClientRect(HWND hwnd, RECT* r) {
  Window* w = Get(hwnd);
  if (!r) return;
  *r = w ? RECT{0, 0, Width(w->client), Height(w->client)} : RECT{0, 0, 0, 0};
}

// Turns a wanted client rectangle into the window rectangle around it. With a frame of 4 and a
// caption of 19, 0,0,200,100 becomes -4,-23,204,104; a menu adds one row on top.
void AdjustWindowRectEx(RECT* r, DWORD style, BOOL menu, DWORD exStyle) {
  if (!r) return;
  FrameMetrics f = FrameFor(style, exStyle);
  r->left -= f.frameX;
  r->right += f.frameX;
  r->top -= f.frameY + f.caption;
  r->bottom += f.frameY;
  if (menu) r->top -= GetSystemMetrics(SM_CYMENU);
}

void AdjustWindowRect(RECT* r, DWORD style, BOOL menu) { AdjustWindowRectEx(r, style, menu, 0); }

void ClientToScreen(HWND hwnd, POINT* pt) {
  Window* w = Get(hwnd);
  if (!w || !pt) return;
  POINT o = ClientScreenOrigin(w);
  pt->x += o.x;
  pt->y += o.y;
}

void ScreenToClient(HWND hwnd, POINT* pt) {
  Window* w = Get(hwnd);
  if (!w || !pt) return;
  POINT o = ClientScreenOrigin(w);
  pt->x -= o.x;
  pt->y -= o.y;
}

// Goes from one client area through the screen to the other; a null or unknown handle stands for
// the screen itself. With origins 100,50 and 30,20 the point 5,5 becomes 75,35.
void MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count) {
  if (!pts) return;
  POINT a = from ? (Get(from) ? ClientScreenOrigin(Get(from)) : POINT{0, 0}) : POINT{0, 0};
  POINT b = to ? (Get(to) ? ClientScreenOrigin(Get(to)) : POINT{0, 0}) : POINT{0, 0};
  for (UINT i = 0; i < count; ++i) {
    pts[i].x += a.x - b.x;
    pts[i].y += a.y - b.y;
  }
}

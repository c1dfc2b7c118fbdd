// The paint model: update regions, WM_PAINT, device contexts for windows,
// scrolling, and handing finished pixels to the backend.
//
// Invalidating a window adds to its update region. Unless the window has
// WS_CLIPCHILDREN, the part that covers a child is invalidated in the child too,
// and so on down: the parent's painting is not clipped by its children, so they
// must paint again over it. WM_PAINT goes to a parent before its children, and
// among siblings from the bottom of the z-order up, so the later paint lands on
// top. BeginPaint sends WM_NCPAINT if the frame is due, validates the window and
// then sends WM_ERASEBKGND if the invalidation asked for erasing.
//
// A device context for a window draws into its top-level window's surface, with
// its origin at the window's client (or window) corner and clipped to what of the
// window can show: inside every parent's client area, without the siblings above
// it that have WS_CLIPSIBLINGS, without its own children with WS_CLIPCHILDREN.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

#include "runtime/clock.h"
#include "runtime/gdi.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

// What a window's context was made for, so that it can follow the window when
// it moves, changes size or shows and hides while a program still holds it.
struct DcRecord {
  HWND hwnd;
  bool paint;
  bool client;                 // client area, else the whole window
  bool limited = false;        // BeginPaint: also clipped to the update region
  Region limit;                // window coordinates
};

// Holds an entry for each context from MakeDC until ReleaseDC or ForgetDCsOf drops it.
// RefreshOpenDCs walks it to keep held contexts in step with their windows.
std::map<HDC, DcRecord>& Dcs() {
  static std::map<HDC, DcRecord> dcs;
  return dcs;
}

// A child window draws into the surface of its top-level window, so its coordinates must be
// shifted by the offsets below before pixels are touched.
Surface* SurfaceOf(Window* w) {
  if (w == Desktop()) return w->surface.get();
  Window* top = TopLevelOf(w);
  return top ? top->surface.get() : nullptr;
}

POINT SurfaceOffsetOfWindow(const Window* w) {
  RECT r = WindowRectInSurface(w);
  return POINT{r.left, r.top};
}

POINT SurfaceOffsetOfClient(const Window* w) {
  RECT r = ClientRectInSurface(w);
  return POINT{r.left, r.top};
}

// Takes and returns window coordinates; what it cuts off is the frame's share of the region.
Region ClientPart(const Window* w, const Region& windowCoords) {
  Region r = windowCoords;
  r.Intersect(ClientInWindowCoords(w));
  return r;
}

// Depth first, with a parent ahead of its children. The children list runs from top to bottom in
// z-order, so walking it backwards finds the lowest sibling first. A hidden window hides its whole
// subtree from the search; a minimized one can be painted itself, but its children cannot.
Window* SearchPaint(Window* w) {
  if (!(w->style & WS_VISIBLE)) return nullptr;
  if (PaintPending(w)) return w;
  if (w->style & WS_MINIMIZE) return nullptr;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
    if (Window* f = SearchPaint(*it)) return f;
  return nullptr;
}

// Origin and clip (surface coordinates) of a context for w as the windows lie now.
void PlaceDC(Window* w, const Surface& s, bool client, const Region* limitWindowCoords, POINT* origin,
             Region* clip) {
  if (w == Desktop()) {
    *origin = POINT{0, 0};
    *clip = Region(RECT{0, 0, s.width, s.height});
    return;
  }
  *clip = VisibleRegion(w, client, true);
  *origin = client ? SurfaceOffsetOfClient(w) : SurfaceOffsetOfWindow(w);
  // The limit is stored in window coordinates and shifted only here, so it stays right when the
  // window moves. With the window at (100, 50), a limit of (5, 5)-(20, 20) becomes (105, 55)-(120,
  // 70).
  if (limitWindowCoords) {
    Region lim = *limitWindowCoords;
    POINT wo = SurfaceOffsetOfWindow(w);
    lim.Offset(wo.x, wo.y);
    clip->Intersect(lim);
  }
}

HDC MakeDC(Window* w, bool client, const Region* limitWindowCoords, bool paint) {
  Surface* s = SurfaceOf(w);
  if (!s) return 0;
  Region clip;
  POINT origin{0, 0};
  PlaceDC(w, *s, client, limitWindowCoords, &origin, &clip);
  HDC dc = CreateSurfaceDC(s, origin, clip, w == Desktop() ? 0 : w->handle);
  if (!dc) return 0;
  DcRecord rec{w->handle, paint, client};
  // A null limit means no limit, while an empty region is a real one that lets nothing be drawn.
  // BeginPaint relies on this when there is nothing to update.
  if (limitWindowCoords) {
    rec.limited = true;
    rec.limit = *limitWindowCoords;
  }
  Dcs()[dc] = std::move(rec);
  // The whole clip is marked now, before anything is drawn, so the next FlushPresents covers
  // whatever the program paints through this context.
  if (w != Desktop()) MarkDirty(TopLevelOf(w), clip.Bounds());
  return dc;
}

void SanitizeInto(std::string& out, const std::string& in) {
  for (char c : in) {
    // isalnum is undefined for negative values, which a plain char above 127 can have. Other
    // characters, slashes included, become underscores, so the name stays one path component:
    // "My.Wnd/1" gives "My_Wnd_1".
    unsigned char u = static_cast<unsigned char>(c);
    out += (isalnum(u) || c == '-' || c == '_') ? c : '_';
  }
}

// An unset and an empty variable both give an empty string, which the callers take as screenshots
// being off.
std::string ScreenshotDir() {
  const char* d = std::getenv("DISKORA_SCREENSHOT_DIR");
  return (d && *d) ? std::string(d) : std::string();
}

// Set by FlushPresents and cleared when shots are written, so an idle program does not write the
// same pictures again.
bool g_presentedSinceShot = false;
std::chrono::steady_clock::time_point g_lastShot{};

void WriteWindowShot(const std::string& dir, Window* t) {
  if (!t->surface || t->surface->width == 0 || t->surface->height == 0) return;
  std::string name;
  SanitizeInto(name, t->cls ? t->cls->name : std::string("window"));
  char hex[8];
  // The handle keeps windows of one class apart: class "Main" with handle 0x1A gives
  // Main-001A.png.
  std::snprintf(hex, sizeof hex, "%04X", t->handle);
  WritePng(*t->surface, dir + "/" + name + "-" + hex + ".png");
}

}  // namespace

// WM_PAINT can be due with an empty update region, when just the frame or an internal paint is
// owed.
bool PaintPending(const Window* w) { return !w->update.Empty() || w->ncPaint || w->internalPaint; }

namespace {
// Counts BeginPaint calls and validations. The value from before a WM_PAINT goes to
// AfterPaintDispatch, which takes an unchanged count as a procedure that did nothing about its
// update.
int g_paintProgress = 0;
}

int PaintProgress() { return g_paintProgress; }

// A window procedure that answers WM_PAINT without BeginPaint (or any
// validation) would get WM_PAINT for ever and the loop would never rest; what it
// left is taken as painted.
void AfterPaintDispatch(HWND hwnd, int before) {
  if (g_paintProgress != before) return;
  // Looked up again by handle, because the procedure may have destroyed the window.
  Window* w = Get(hwnd);
  if (!w) return;
  w->update.Clear();
  w->erase = false;
  w->ncPaint = false;
  w->internalPaint = false;
}

// The result is in surface coordinates, and empty if the window or a parent is hidden or there is
// no surface.
Region VisibleRegion(const Window* w, bool clientOnly, bool clipChildren) {
  if (!w || !IsVisibleAll(w)) return Region();
  const Window* top = TopLevelOf(const_cast<Window*>(w));
  if (!top || !top->surface) return Region();
  Region rg(clientOnly ? ClientRectInSurface(w) : WindowRectInSurface(w));
  rg.Intersect(RECT{0, 0, top->surface->width, top->surface->height});
  // Climbs from w to its top-level window, cutting at each level. For a top-level window the body
  // does not run, so other top-level windows take nothing away from it.
  for (const Window* c = w; c != top; c = c->parent) {
    const Window* p = c->parent;
    rg.Intersect(ClientRectInSurface(p));
    if (c->style & WS_CLIPSIBLINGS) {
      for (const Window* s : p->children) {
        // Siblings listed before c lie above it, so the walk stops at c: with children A, B, C,
        // only A can cover B.
        if (s == c) break;
        if (s->style & WS_VISIBLE) rg.Subtract(WindowRectInSurface(s));
      }
    }
  }
  if (clipChildren && (w->style & WS_CLIPCHILDREN) && !(w->style & WS_MINIMIZE)) {
    for (const Window* c : w->children)
      if (c->style & WS_VISIBLE) rg.Subtract(WindowRectInSurface(c));
  }
  return rg;
}

// The area is in window coordinates. Without frame it is cut to the client area, so the frame is
// not repainted. Nothing is recorded for a window that is not visible.
void InvalidateWindowArea(Window* w, const Region& area, bool erase, bool frame, bool children) {
  if (!w || w == Desktop() || !IsVisibleAll(w)) return;
  Region a = area;
  a.Intersect(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
  RECT client = ClientInWindowCoords(w);
  if (!frame) a.Intersect(client);
  if (a.Empty()) return;
  // Whatever lies outside the client area belongs to the frame and makes WM_NCPAINT due.
  Region nc = a;
  nc.Subtract(client);
  if (!nc.Empty()) w->ncPaint = true;
  w->update.Union(a);
  // The flag is only switched on here, so an earlier request to erase survives a later
  // invalidation without one.
  if (erase) w->erase = true;
  if (!children || (w->style & WS_CLIPCHILDREN) || (w->style & WS_MINIMIZE)) return;
  Region inClient = ClientPart(w, a);
  if (inClient.Empty()) return;
  for (Window* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    // Child window coordinates: offset by the child's corner in our window coordinates.
    Region ca = inClient;
    // With our client corner at (4, 23) and the child at (10, 10) in it, the child's corner is
    // (14, 33) in our window, so our point (20, 40) becomes (6, 7) in the child.
    ca.Offset(-(client.left + c->rect.left), -(client.top + c->rect.top));
    InvalidateWindowArea(c, ca, erase, true, true);
  }
}

void InvalidateAll(Window* w, bool erase) {
  if (!w || w == Desktop()) return;
  // The last argument is false because the loop below visits the children itself. That way it also
  // reaches the children of a WS_CLIPCHILDREN window, which InvalidateWindowArea would skip.
  InvalidateWindowArea(w, Region(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top}), erase,
                       true, false);
  if (w->style & WS_MINIMIZE) return;
  for (Window* c : w->children)
    if (c->style & WS_VISIBLE) InvalidateAll(c, erase);
}

bool TakePaintMessage(HWND filter, MSG* out) {
  Window* found = nullptr;
  if (filter) {
    Window* f = Get(filter);
    // SearchPaint looks from f downward, so hidden parents must be ruled out here.
    if (f && IsVisibleAll(f)) found = SearchPaint(f);
  } else {
    for (Window* t : TopLevelWindows())
      if ((found = SearchPaint(t))) break;
  }
  // Taking the message clears nothing: the window stays due until it is validated, and would be
  // found again.
  if (!found) return false;
  POINT pt;
  GetCursorPos(&pt);
  *out = MSG{found->handle, WM_PAINT, 0, 0, rt::Now(), pt};
  return true;
}

void MarkDirty(Window* top, const RECT& r) {
  if (!top || IsRectEmpty(&r)) return;
  // A single bounding box is kept: (0, 0)-(10, 10) and (90, 90)-(100, 100) together present the
  // full (0, 0)-(100, 100).
  UnionRect(&top->dirty, &top->dirty, &r);
}

void FlushPresents() {
  for (Window* t : TopLevelWindows()) {
    if (IsRectEmpty(&t->dirty) || !t->surface) continue;
    RECT d;
    RECT all{0, 0, t->surface->width, t->surface->height};
    // Marks are not checked against the surface when they are made, so they are cut to its present
    // size before the backend reads pixels.
    IntersectRect(&d, &t->dirty, &all);
    t->dirty = RECT{0, 0, 0, 0};
    if (IsRectEmpty(&d) || !t->nativeId) continue;
    if (t->style & WS_MINIMIZE) Display().SetNativeIcon(t->nativeId, *t->surface);
    else Display().Present(t->nativeId, *t->surface, d);
    g_presentedSinceShot = true;
  }
}

// The stored limit is used again, so a BeginPaint context stays within its update region after the
// window has moved.
void RefreshOpenDCs() {
  for (auto& [dc, rec] : Dcs()) {
    Window* w = Get(rec.hwnd);
    Surface* s = w ? SurfaceOf(w) : nullptr;
    if (!s || w == Desktop()) continue;
    Region clip;
    POINT origin{0, 0};
    PlaceDC(w, *s, rec.client, rec.limited ? &rec.limit : nullptr, &origin, &clip);
    SetSurfaceDCClip(dc, origin, clip);
    MarkDirty(TopLevelOf(w), clip.Bounds());   // as MakeDC: what it draws there is shown
  }
}

// Drops every context still held for the window, so no record outlives it and RefreshOpenDCs does
// not meet its handle again. erase returns the next entry, which keeps the walk valid.
void ForgetDCsOf(Window* w) {
  auto& dcs = Dcs();
  for (auto it = dcs.begin(); it != dcs.end();) {
    if (it->second.hwnd == w->handle) {
      DeleteSurfaceDC(it->first);
      it = dcs.erase(it);
    } else {
      ++it;
    }
  }
}

void WriteRequestedScreenshots(bool force) {
  if (!g_presentedSinceShot && !force) return;
  std::string dir = ScreenshotDir();
  if (dir.empty()) return;
  auto now = std::chrono::steady_clock::now();
  // At most one set per 250 ms unless forced. Returning here leaves g_presentedSinceShot set, so a
  // later call still writes the newer picture.
  if (!force && now - g_lastShot < std::chrono::milliseconds(250)) return;
  g_lastShot = now;
  g_presentedSinceShot = false;
  for (Window* t : TopLevelWindows())
    if ((t->style & WS_VISIBLE) && !t->destroying) WriteWindowShot(dir, t);
  Surface screen;
  if (Display().CaptureScreen(screen)) WritePng(screen, dir + "/screen.png");
}

void ScreenshotBeforeDestroy(Window* w) {
  if (!IsTopLevel(w) || !(w->style & WS_VISIBLE)) return;
  std::string dir = ScreenshotDir();
  if (dir.empty()) return;
  // Presents what is still waiting, so the screen capture shows the window's last drawing. Neither
  // the time limit nor the presented flag is consulted here.
  FlushPresents();
  WriteWindowShot(dir, w);
  Surface screen;
  if (Display().CaptureScreen(screen)) WritePng(screen, dir + "/screen.png");
}

}  // namespace rt::wm

using namespace rt;
using namespace rt::wm;

namespace {

// Client coordinates in, window coordinates out, cut to the client area. A null rectangle stands
// for all of it.
Region ClientRegionToWindow(const Window* w, const RECT* r) {
  RECT c = ClientInWindowCoords(w);
  if (!r) return Region(c);
  RECT x = *r;
  OffsetRect(&x, c.left, c.top);
  Region g(x);
  g.Intersect(c);
  return g;
}

}  // namespace

void InvalidateRect(HWND hwnd, const RECT* r, BOOL erase) {
  // No window means all of them: every top-level window with its frame and visible children.
  if (hwnd == 0) {
    for (Window* t : TopLevelWindows()) InvalidateAll(t, erase != 0);
    return;
  }
  Window* w = GetLive(hwnd);
  if (!w) return;
  InvalidateWindowArea(w, ClientRegionToWindow(w, r), erase != 0, false, true);
}

void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window* w = GetLive(hwnd);
  if (!w) return;
  rt::Region* src = rgn ? rt::RegionFromHandle(rgn) : nullptr;
  if (!src) {
    InvalidateRect(hwnd, nullptr, erase);
    return;
  }
  RECT c = ClientInWindowCoords(w);
  // Works on a copy, so the program's own region keeps its coordinates.
  Region g = *src;
  g.Offset(c.left, c.top);
  g.Intersect(c);
  InvalidateWindowArea(w, g, erase != 0, false, true);
}

void ValidateRect(HWND hwnd, const RECT* r) {
  Window* w = GetLive(hwnd);
  if (!w) return;
  if (!r) {
    // The whole window: a frame still owed is painted now rather than lost.
    if (w->ncPaint) {
      // Cleared before sending, so a handler that validates again does not send WM_NCPAINT a
      // second time.
      w->ncPaint = false;
      SendMessage(hwnd, WM_NCPAINT, 1, 0);
      // The handler may have destroyed the window, so the pointer is fetched again before use.
      if (!(w = GetLive(hwnd))) return;
    }
    w->update.Clear();
    w->erase = false;
    w->internalPaint = false;
    ++g_paintProgress;
    return;
  }
  ++g_paintProgress;
  w->update.Subtract(ClientRegionToWindow(w, r));
  // What is left may be frame area only; with no client part remaining there is no background to
  // erase.
  if (ClientPart(w, w->update).Empty()) w->erase = false;
}

void ValidateRgn(HWND hwnd, HRGN rgn) {
  Window* w = GetLive(hwnd);
  if (!w) return;
  rt::Region* src = rgn ? rt::RegionFromHandle(rgn) : nullptr;
  if (!src) {
    ValidateRect(hwnd, nullptr);
    return;
  }
  RECT c = ClientInWindowCoords(w);
  Region g = *src;
  g.Offset(c.left, c.top);
  ++g_paintProgress;
  w->update.Subtract(g);
  if (ClientPart(w, w->update).Empty()) w->erase = false;
}

// Sends WM_PAINT directly instead of waiting for the message loop, first to the window and then to
// its children from the bottom up.
void UpdateWindow(HWND hwnd) {
  Window* w = GetLive(hwnd);
  if (!w || !IsVisibleAll(w)) return;
  if (PaintPending(w)) {
    SendMessage(hwnd, WM_PAINT, 0, 0);
    if (!(w = GetLive(hwnd))) return;
  }
  if (w->style & WS_MINIMIZE) return;
  // Handles are collected because painting one child may destroy or reorder others, which would
  // break a walk over the list itself.
  std::vector<HWND> kids;
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) kids.push_back((*it)->handle);
  for (HWND k : kids) UpdateWindow(k);
}

BOOL GetUpdateRect(HWND hwnd, RECT* r, BOOL erase) {
  Window* w = GetLive(hwnd);
  if (!w) return FALSE;
  Region c = ClientPart(w, w->update);
  RECT b = c.Bounds();
  RECT ci = ClientInWindowCoords(w);
  if (!c.Empty()) OffsetRect(&b, -ci.left, -ci.top);
  if (r) *r = c.Empty() ? RECT{0, 0, 0, 0} : b;
  // Erases on request but leaves the update region as it is, so WM_PAINT stays due. The flag is
  // cleared first, so BeginPaint does not erase a second time.
  if (erase && w->erase && !c.Empty()) {
    w->erase = false;
    Region lim = c;
    HDC dc = MakeDC(w, true, &lim, false);
    if (dc) {
      SendMessage(hwnd, WM_ERASEBKGND, dc, 0);
      ReleaseDC(hwnd, dc);
    }
  }
  return c.Empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  Window* w = GetLive(hwnd);
  rt::Region* dst = rgn ? rt::RegionFromHandle(rgn) : nullptr;
  if (!w || !dst) return ERROR;
  Region c = ClientPart(w, w->update);
  RECT ci = ClientInWindowCoords(w);
  c.Offset(-ci.left, -ci.top);
  *dst = c;
  // Called just for its erasing. The region was copied out before, so what the WM_ERASEBKGND
  // handler does cannot change the answer.
  GetUpdateRect(hwnd, nullptr, erase);
  if (c.Empty()) return NULLREGION;
  return c.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Window* w = GetLive(hwnd);
  if (!w || !ps) return 0;
  *ps = PAINTSTRUCT{};
  ++g_paintProgress;
  if (w->ncPaint) {
    w->ncPaint = false;
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
    if (!(w = GetLive(hwnd))) return 0;
  }
  // Read after WM_NCPAINT, whose handler may have changed the region.
  Region upd = ClientPart(w, w->update);
  // Emptied before the erase message and the program's painting, so anything invalidated during
  // them stays pending for another WM_PAINT.
  w->update.Clear();
  w->internalPaint = false;
  bool erase = w->erase;
  w->erase = false;
  HDC dc = MakeDC(w, true, &upd, true);
  if (!dc) return 0;
  RECT ci = ClientInWindowCoords(w);
  RECT b = upd.Bounds();
  if (!upd.Empty()) OffsetRect(&b, -ci.left, -ci.top);
  ps->hdc = dc;
  ps->rcPaint = upd.Empty() ? RECT{0, 0, 0, 0} : b;
  ps->fErase = FALSE;
  if (erase && !upd.Empty()) {
    LRESULT r = SendMessage(hwnd, WM_ERASEBKGND, dc, 0);
    // A zero answer means the background was not erased, and fErase passes that on to the program.
    ps->fErase = r ? FALSE : TRUE;
  }
  return dc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
}

HDC GetDC(HWND hwnd) {
  NoteWindowThread();
  Window* w = hwnd ? GetLive(hwnd) : Desktop();
  if (!w) return 0;
  return MakeDC(w, true, nullptr, false);
}

HDC GetWindowDC(HWND hwnd) {
  Window* w = hwnd ? GetLive(hwnd) : Desktop();
  if (!w) return 0;
  return MakeDC(w, false, nullptr, false);
}

// Finds the context by its own handle; hwnd plays no part. A context unknown here or already
// released gives 0. EndPaint comes through here too.
int ReleaseDC(HWND hwnd, HDC dc) {
  auto& dcs = Dcs();
  auto it = dcs.find(dc);
  if (it == dcs.end()) return 0;
  DeleteSurfaceDC(dc);
  dcs.erase(it);
  return 1;
}

void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect) {
  Window* w = GetLive(hwnd);
  if (!w || !IsVisibleAll(w) || (dx == 0 && dy == 0)) return;
  Surface* s = SurfaceOf(w);
  if (!s) return;
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT area = client;
  if (scrollRect) IntersectRect(&area, &area, scrollRect);
  if (clipRect) IntersectRect(&area, &area, clipRect);
  if (IsRectEmpty(&area)) return;

  // What can be copied: the visible part of the area (client coordinates).
  POINT co = SurfaceOffsetOfClient(w);
  Region vis = VisibleRegion(w, true, true);
  vis.Offset(-co.x, -co.y);
  vis.Intersect(area);
  // Keeps the pixels whose source and target are both visible. In a client area 100 high, dy = -10
  // moves rows 0..100 to -10..90, leaving 0..90 to be copied and 90..100 uncovered.
  Region dst = vis;
  dst.Offset(dx, dy);
  dst.Intersect(vis);

  // Copy through a snapshot of the area, so overlapping source and target are safe.
  RECT ab = area;
  int aw = ab.right - ab.left, ah = ab.bottom - ab.top;
  std::vector<Pixel> snap(static_cast<size_t>(aw) * ah);
  for (int y = 0; y < ah; ++y)
    for (int x = 0; x < aw; ++x) snap[static_cast<size_t>(y) * aw + x] = s->At(co.x + ab.left + x, co.y + ab.top + y);
  for (const RECT& r : dst.Rects()) {
    for (int y = r.top; y < r.bottom; ++y) {
      // Steps back from the target to its source row in the snapshot; the tests keep both inside
      // their buffers.
      int sy = y - dy - ab.top, ty = co.y + y;
      if (sy < 0 || sy >= ah || ty < 0 || ty >= s->height) continue;
      for (int x = r.left; x < r.right; ++x) {
        int sx = x - dx - ab.left, tx = co.x + x;
        if (sx < 0 || sx >= aw || tx < 0 || tx >= s->width) continue;
        s->Row(ty)[tx] = snap[static_cast<size_t>(sy) * aw + sx];
      }
    }
  }
  MarkDirty(TopLevelOf(w), RECT{co.x + area.left, co.y + area.top, co.x + area.right, co.y + area.bottom});

  // The pending update inside the area moves with the pixels.
  RECT ci = ClientInWindowCoords(w);
  Region upd = w->update;
  upd.Offset(-ci.left, -ci.top);
  // Only the part inside the area moves; frame and other pending parts stay. With dy = -10,
  // pending rows 50..60 become 40..50, and what leaves the area is dropped.
  Region inside = upd;
  inside.Intersect(area);
  if (!inside.Empty()) {
    upd.Subtract(area);
    inside.Offset(dx, dy);
    inside.Intersect(area);
    upd.Union(inside);
    upd.Offset(ci.left, ci.top);
    w->update = upd;
  }

  if (!scrollRect) {
    // Children scroll along; with WS_CLIPCHILDREN their pixels did not, so they repaint.
    bool repaintKids = (w->style & WS_CLIPCHILDREN) != 0;
    // Moving a child may run program code that changes the list, so handles are kept and looked up
    // one by one.
    std::vector<HWND> kids;
    for (Window* c : w->children) kids.push_back(c->handle);
    for (HWND k : kids) {
      Window* c = GetLive(k);
      if (!c) continue;
      // SWP_NOREDRAW because the children's pixels were either moved by the copy above or are
      // repainted just below.
      SetWindowPosInternal(c, 0, c->rect.left + dx, c->rect.top + dy, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
      if (repaintKids && (c = GetLive(k))) InvalidateAll(c, true);
    }
    if (!(w = GetLive(hwnd))) return;
  }
  Region uncovered(area);
  // Includes the strip left behind and any spot whose source was hidden, since no valid pixels
  // could be copied there. Both are erased and repainted.
  uncovered.Subtract(dst);
  uncovered.Offset(ci.left, ci.top);
  InvalidateWindowArea(w, uncovered, true, false, true);
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

BOOL RedrawWindow(HWND hwnd, const RECT* r, HRGN rgn, UINT flags) {
  Window* w = hwnd ? GetLive(hwnd) : Desktop();
  if (!w) return FALSE;
  if (w == Desktop()) {
    // The whole screen: every top-level window.
    std::vector<HWND> tops;
    for (Window* t : TopLevelWindows()) tops.push_back(t->handle);
    // The rectangle and region are not passed on: each window is redrawn whole, with its frame.
    // Handles are used because a redraw can run program code.
    for (HWND h : tops) RedrawWindow(h, nullptr, 0, flags | RDW_FRAME);
    return TRUE;
  }
  RECT ci = ClientInWindowCoords(w);
  Region area;
  // A region wins over a rectangle; with neither, the whole window is taken, and the frame is cut
  // off again below unless RDW_FRAME asks for it.
  if (rt::Region* src = rgn ? rt::RegionFromHandle(rgn) : nullptr) {
    area = *src;
    area.Offset(ci.left, ci.top);
  } else if (r) {
    RECT x = *r;
    OffsetRect(&x, ci.left, ci.top);
    area = Region(x);
  } else {
    area = Region(RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
  }
  bool frame = (flags & RDW_FRAME) && !(flags & RDW_NOFRAME);
  if (!frame) area.Intersect(ci);
  // Children follow unless told otherwise; by default as invalidation does.
  bool kids = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  std::function<void(Window*, const Region&)> apply = [&](Window* x, const Region& a) {
    if (flags & RDW_INVALIDATE) {
      // Children are left to the recursion below, which follows the RDW flags instead of each
      // window's WS_CLIPCHILDREN. The frame may be passed as true because the area was already cut
      // where no frame is wanted.
      InvalidateWindowArea(x, a, (flags & RDW_ERASE) && !(flags & RDW_NOERASE), true, false);
      if (flags & RDW_INTERNALPAINT) x->internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
      x->update.Subtract(a);
      if (ClientPart(x, x->update).Empty()) x->erase = false;
      if (!(flags & RDW_NOFRAME) && (flags & RDW_FRAME)) x->ncPaint = false;
      if (flags & RDW_NOINTERNALPAINT) x->internalPaint = false;
      ++g_paintProgress;
    }
    if (!kids || (x->style & WS_MINIMIZE)) return;
    RECT xc = ClientInWindowCoords(x);
    for (Window* c : x->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      Region ca = a;
      ca.Intersect(xc);
      // Shifts from this window's coordinates to the child's, as InvalidateWindowArea does;
      // children outside the area are skipped.
      ca.Offset(-(xc.left + c->rect.left), -(xc.top + c->rect.top));
      if (!ca.Empty()) apply(c, ca);
    }
  };
  apply(w, area);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    // UpdateWindow also paints the children that are due; without kids just this window gets its
    // WM_PAINT.
    if (kids) UpdateWindow(hwnd);
    else if ((w = GetLive(hwnd)) && PaintPending(w)) SendMessage(hwnd, WM_PAINT, 0, 0);
  }
  return TRUE;
}

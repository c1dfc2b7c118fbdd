// The window table: 16-bit window handles and the window tree.
//
// Handles run from 0x0020 to 0x3FFF (the graphics layer issues 0x4000-0xBFFF) and
// are handed out round-robin, so a stale handle is unlikely to name a new window
// soon after its own window was destroyed.
#include <array>
#include <atomic>

#include "window/WindowManager.h"

namespace rt::wm {
namespace {

constexpr HWND kFirstHandle = 0x0020;
constexpr HWND kLastHandle = 0x3FFF;

std::array<std::unique_ptr<Window>, kLastHandle + 1>& Table() {
  // Built on first use. The table owns the windows; the raw pointers elsewhere, in parent and
  // children, do not keep them alive.
  static std::array<std::unique_ptr<Window>, kLastHandle + 1> table;
  return table;
}
// Kept apart from the table so that IsLiveHandle can answer on another thread without touching the
// pointers.
std::array<std::atomic<bool>, kLastHandle + 1> g_live{};
HWND g_next = kFirstHandle;
Window* g_desktop = nullptr;

}  // namespace

// Tries each handle at most once, starting after the last one issued. When all are taken it
// returns 0, and the window passed in is destroyed with the parameter.
HWND AllocateHandle(std::unique_ptr<Window> w) {
  auto& table = Table();
  for (int tries = 0; tries <= kLastHandle - kFirstHandle; ++tries) {
    HWND h = g_next;
    g_next = (g_next == kLastHandle) ? kFirstHandle : static_cast<HWND>(g_next + 1);
    if (!table[h]) {
      // Must come before the move, after which w is empty.
      w->handle = h;
      table[h] = std::move(w);
      g_live[h] = true;
      return h;
    }
  }
  return 0;
}

// Clears the live flag before deleting the window, so other threads stop seeing the handle first.
// It does not unlink the window from its parent's children; that is up to the caller.
void FreeHandle(HWND h) {
  if (h < kFirstHandle || h > kLastHandle) return;
  g_live[h] = false;
  Table()[h].reset();
}

Window* Get(HWND h) {
  if (h < kFirstHandle || h > kLastHandle) return nullptr;
  return Table()[h].get();
}

Window* GetLive(HWND h) { return Get(h); }

bool IsLiveHandle(HWND h) { return h >= kFirstHandle && h <= kLastHandle && g_live[h]; }

Window* Desktop() {
  if (!g_desktop) {
    auto w = std::make_unique<Window>();
    Window* raw = w.get();
    SIZE s = Display().ScreenSize();
    raw->style = WS_VISIBLE | WS_CLIPCHILDREN;
    raw->rect = RECT{0, 0, s.cx, s.cy};
    raw->client = raw->rect;
    raw->text = "";
    raw->surface = std::make_unique<Surface>(s.cx, s.cy, 0);
    // Set before the remaining steps, so a call to Desktop() made during them returns this window
    // instead of building a second one.
    g_desktop = raw;
    AllocateHandle(std::move(w));
    EnsureSystemClasses();
    raw->cls = FindClass("#32769", 0);
    if (raw->cls) raw->proc = raw->cls->proc;
  }
  return g_desktop;
}

std::vector<Window*> TopLevelWindows() { return Desktop()->children; }

// The test of g_desktop matters before the desktop exists: a window without a parent would
// otherwise compare equal to the null pointer.
bool IsTopLevel(const Window* w) { return w && w->parent == g_desktop && g_desktop; }

Window* TopLevelOf(Window* w) {
  // The desktop belongs to no top-level window, so the surface conversions below leave its
  // rectangle unshifted.
  if (!w || w == g_desktop) return nullptr;
  while (w->parent && w->parent != g_desktop) w = w->parent;
  return w;
}

// A window does not count as its own descendant; callers that mean both compare the handles as
// well.
bool IsDescendant(const Window* ancestor, const Window* w) {
  if (!ancestor || !w) return false;
  for (const Window* p = w->parent; p; p = p->parent)
    if (p == ancestor) return true;
  return false;
}

bool IsVisibleAll(const Window* w) {
  for (; w; w = w->parent) {
    if (!(w->style & WS_VISIBLE)) return false;
    // Children of a minimized window are not shown.
    if (w->parent && (w->parent->style & WS_MINIMIZE)) return false;
  }
  return true;
}

POINT ClientScreenOrigin(const Window* w) {
  POINT p{0, 0};
  // Each client offset is relative to the parent's client area, so they add up. A top-level client
  // at 104,120 holding a child client at 10,10 gives 114,130.
  for (; w && w != g_desktop; w = w->parent) {
    p.x += w->client.left;
    p.y += w->client.top;
  }
  return p;
}

POINT WindowScreenOrigin(const Window* w) {
  if (!w || w == g_desktop) return POINT{0, 0};
  // rect is relative to the parent's client area, so the sum starts at the parent and w's own
  // client offset stays out.
  POINT p = ClientScreenOrigin(w->parent == g_desktop ? nullptr : w->parent);
  return POINT{p.x + w->rect.left, p.y + w->rect.top};
}

RECT WindowScreenRect(const Window* w) {
  if (!w) return RECT{0, 0, 0, 0};
  if (w == g_desktop) return w->rect;
  POINT o = WindowScreenOrigin(w);
  return RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

RECT ClientScreenRect(const Window* w) {
  if (!w) return RECT{0, 0, 0, 0};
  if (w == g_desktop) return w->client;
  POINT o = ClientScreenOrigin(w);
  return RECT{o.x, o.y, o.x + (w->client.right - w->client.left),
              o.y + (w->client.bottom - w->client.top)};
}

RECT WindowRectInSurface(const Window* w) {
  const Window* top = TopLevelOf(const_cast<Window*>(w));
  RECT r = WindowScreenRect(w);
  // The rectangle of a top-level window is in screen coordinates, so subtracting its corner yields
  // surface coordinates.
  if (top) OffsetRect(&r, -top->rect.left, -top->rect.top);
  return r;
}

RECT ClientRectInSurface(const Window* w) {
  const Window* top = TopLevelOf(const_cast<Window*>(w));
  RECT r = ClientScreenRect(w);
  if (top) OffsetRect(&r, -top->rect.left, -top->rect.top);
  return r;
}

RECT ClientInWindowCoords(const Window* w) {
  return RECT{w->client.left - w->rect.left, w->client.top - w->rect.top,
              w->client.right - w->rect.left, w->client.bottom - w->rect.top};
}

void ForEachDescendant(Window* w, const std::function<void(Window*)>& fn) {
  // By handle: the callback may create or destroy windows.
  std::vector<HWND> kids;
  for (Window* c : w->children) kids.push_back(c->handle);
  for (HWND h : kids) {
    if (Window* c = GetLive(h)) fn(c);
    // Looked up again because fn may have destroyed it. Its children are listed only now, so those
    // that fn created are visited too.
    if (Window* c = GetLive(h)) ForEachDescendant(c, fn);
  }
}

}  // namespace rt::wm

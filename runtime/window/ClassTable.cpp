// The class table: window classes by name or atom.
//
// A class is found first among those the calling instance registered, then
// among global classes (CS_GLOBALCLASS) and the system's own. Names compare
// without regard to case. Class atoms come from 0xC000 upwards, as string atoms do.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "runtime/controls.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

// Keeps the window classes in one list that RegisterClass fills, UnregisterClass shrinks and Find
// searches. The list owns its entries through unique_ptr, so a WindowClass pointer stays valid
// while the list grows and until its class is erased. The desktop class is added by
// EnsureSystemClasses, which RegisterClass calls early; the standard controls join on FindClass's
// first miss. The class word and long functions reach a class through one of its windows, and a
// change made there holds for the whole class.
std::vector<std::unique_ptr<WindowClass>>& Classes() {
  static std::vector<std::unique_ptr<WindowClass>> classes;
  return classes;
}
ATOM g_nextAtom = 0xC000;

bool SameName(const WindowClass& c, LPCSTR name) {
  // A name may be an atom packed into the pointer value; it must be compared as a number, since
  // there is no string to read.
  if (IS_INTRESOURCE(name)) return c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
  return strcasecmp(c.name.c_str(), name) == 0;
}

// The first pass skips global classes, so that an instance's own class hides a global one of the
// same name. With anyInstance the second pass also takes classes that other instances registered
// privately.
WindowClass* Find(LPCSTR name, HINSTANCE instance, bool anyInstance) {
  if (!name) return nullptr;
  // Own classes first, then global and system ones.
  for (auto& c : Classes())
    if (SameName(*c, name) && !(c->style & CS_GLOBALCLASS) && c->instance == instance) return c.get();
  for (auto& c : Classes())
    if (SameName(*c, name) && ((c->style & CS_GLOBALCLASS) || c->instance == 0 || anyInstance))
      return c.get();
  return nullptr;
}

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

WindowClass* FindClass(LPCSTR name, HINSTANCE instance) {
  WindowClass* c = Find(name, instance, true);
  // The standard controls are there from the start, as programs expect; they
  // register themselves on the first look-up that needs them.
  static bool standardControls = false;
  if (!c && !standardControls) {
    // Set before the call, so a look-up made while the controls register cannot start the
    // registration again.
    standardControls = true;
    RegisterStandardControls();
    c = Find(name, instance, true);
  }
  return c;
}

void EnsureSystemClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  auto desk = std::make_unique<WindowClass>();
  desk->atom = 32769;
  desk->name = "#32769";
  desk->style = CS_GLOBALCLASS;
  desk->proc = DesktopProc;
  // A class background may be a system colour index plus one; the one keeps colour 0 apart from
  // "no brush".
  desk->background = static_cast<HBRUSH>(COLOR_BACKGROUND + 1);
  Classes().push_back(std::move(desk));
}

}  // namespace rt::wm

using namespace rt;
using namespace rt::wm;

ATOM RegisterClass(const WNDCLASS* wc) {
  NoteWindowThread();
  EnsureSystemClasses();
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
      !*wc->lpszClassName || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 4096 ||
      wc->cbWndExtra > 4096)
    return 0;
  // A second registration under the same name by the same instance (or of a
  // global class) fails, as on the classic system.
  for (auto& c : Classes()) {
    if (strcasecmp(c->name.c_str(), wc->lpszClassName) != 0) continue;
    // Two instances may each have a private class of one name, and a private one may stand beside
    // another instance's global one; two global ones clash.
    if (c->instance == wc->hInstance || ((c->style & CS_GLOBALCLASS) && (wc->style & CS_GLOBALCLASS)))
      return 0;
  }
  auto c = std::make_unique<WindowClass>();
  c->atom = g_nextAtom++;
  c->name = wc->lpszClassName;
  c->style = wc->style;
  c->proc = wc->lpfnWndProc;
  c->clsExtra = wc->cbClsExtra;
  c->wndExtra = wc->cbWndExtra;
  c->instance = wc->hInstance;
  c->icon = wc->hIcon;
  c->cursor = wc->hCursor;
  c->background = wc->hbrBackground;
  // A menu given by number is kept as text: id 5 becomes "#5".
  if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
  else if (wc->lpszMenuName) c->menuName = "#" + std::to_string(reinterpret_cast<uintptr_t>(wc->lpszMenuName));
  c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  // Read now, because c is null after the move.
  ATOM atom = c->atom;
  Classes().push_back(std::move(c));
  return atom;
}

BOOL UnregisterClass(LPCSTR name, HINSTANCE instance) {
  auto& all = Classes();
  for (auto it = all.begin(); it != all.end(); ++it) {
    WindowClass& c = **it;
    if (!SameName(c, name) || c.instance != instance || c.instance == 0) continue;
    // Erasing would free the WindowClass that those windows still point to through cls.
    if (c.windows > 0) return FALSE;   // windows of the class still exist
    all.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR name, WNDCLASS* wc) {
  WindowClass* c = Find(name, instance, false);
  if (!c || !wc) return FALSE;
  wc->style = c->style;
  wc->lpfnWndProc = c->proc;
  wc->cbClsExtra = c->clsExtra;
  wc->cbWndExtra = c->wndExtra;
  wc->hInstance = c->instance;
  wc->hIcon = c->icon;
  wc->hCursor = c->cursor;
  wc->hbrBackground = c->background;
  // This and the class name point into the class's own strings, so they hold until the class is
  // unregistered.
  wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
  wc->lpszClassName = c->name.c_str();
  return TRUE;
}

int GetClassName(HWND hwnd, LPSTR buffer, int size) {
  Window* w = Get(hwnd);
  if (!w || !w->cls || !buffer || size <= 0) return 0;
  // One byte is kept for the terminator: "Button" into size 4 gives "But" and returns 3.
  int n = static_cast<int>(std::min<size_t>(w->cls->name.size(), static_cast<size_t>(size - 1)));
  std::memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
  buffer[n] = 0;
  return n;
}

WORD GetClassWord(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w || !w->cls) return 0;
  WindowClass* c = w->cls;
  switch (index) {
    case GCW_HBRBACKGROUND: return c->background;
    case GCW_HCURSOR: return c->cursor;
    case GCW_HICON: return c->icon;
    case GCW_HMODULE: return c->instance;
    case GCW_CBWNDEXTRA: return static_cast<WORD>(c->wndExtra);
    case GCW_CBCLSEXTRA: return static_cast<WORD>(c->clsExtra);
    case GCW_STYLE: return static_cast<WORD>(c->style);
    case GCW_ATOM: return c->atom;
    default: break;
  }
  WORD v = 0;
  // Indexes from 0 up are byte offsets into the extra bytes, and the whole word must fit: with 4
  // bytes, offset 2 is read and offset 3 gives 0.
  if (index >= 0 && static_cast<size_t>(index) + 2 <= c->extra.size()) std::memcpy(&v, c->extra.data() + index, 2);
  return v;
}

WORD SetClassWord(HWND hwnd, int index, WORD value) {
  Window* w = Get(hwnd);
  if (!w || !w->cls) return 0;
  WindowClass* c = w->cls;
  // Read before the write, since the old value is the result. The atom and the two sizes have no
  // case below, so they stay as they are.
  WORD old = GetClassWord(hwnd, index);
  switch (index) {
    case GCW_HBRBACKGROUND: c->background = value; return old;
    case GCW_HCURSOR: c->cursor = value; return old;
    case GCW_HICON: c->icon = value; return old;
    case GCW_STYLE: c->style = value; return old;
    case GCW_HMODULE: c->instance = value; return old;
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 2 <= c->extra.size()) std::memcpy(c->extra.data() + index, &value, 2);
  return old;
}

LONG GetClassLong(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w || !w->cls) return 0;
  // A procedure travels as an id from WndProcId, not as an address; SetClassLong turns it back
  // with WndProcFromId.
  if (index == GCL_WNDPROC) return rt::WndProcId(w->cls->proc);
  if (index < 0) return GetClassWord(hwnd, index);
  LONG v = 0;
  if (static_cast<size_t>(index) + 4 <= w->cls->extra.size()) std::memcpy(&v, w->cls->extra.data() + index, 4);
  return v;
}

LONG SetClassLong(HWND hwnd, int index, LONG value) {
  Window* w = Get(hwnd);
  if (!w || !w->cls) return 0;
  LONG old = GetClassLong(hwnd, index);
  if (index == GCL_WNDPROC) {
    // An id that yields no procedure leaves the class as it was.
    if (WNDPROC p = rt::WndProcFromId(value)) w->cls->proc = p;
    return old;
  }
  if (index < 0) return SetClassWord(hwnd, index, static_cast<WORD>(value));
  if (static_cast<size_t>(index) + 4 <= w->cls->extra.size()) std::memcpy(w->cls->extra.data() + index, &value, 4);
  return old;
}

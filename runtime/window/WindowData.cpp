// Window data: extra bytes, styles, ids, text, properties and the procedure.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "window/WindowManager.h"

using namespace rt;
using namespace rt::wm;

namespace {

// Reads and writes what is stored with a window, finding the Window by its handle on each call and
// answering 0, null or FALSE when there is none. The word and long accessors first try the named
// indexes, then treat the index as a byte offset into the extra bytes. Text is not touched here
// but goes through messages to the window's procedure. Properties are a list searched by a
// normalised key: names are lower-cased, and an integer name such as 5 becomes "#5", the same key
// as the string "#5".
std::string PropKey(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string k = name ? name : "";
  for (char& c : k) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return k;
}

}  // namespace

WORD GetWindowWord(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWW_ID: return w->id;
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return GetParent(hwnd);
    default: break;
  }
  WORD v = 0;
  // The whole word must fit: with 4 extra bytes, offset 2 is the last that reads, and offset 3
  // leaves v at 0. memcpy allows odd offsets.
  if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) std::memcpy(&v, w->extra.data() + index, 2);
  return v;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  // Read before anything is changed, since each path below returns the previous value.
  WORD old = GetWindowWord(hwnd, index);
  switch (index) {
    case GWW_ID: w->id = value; return old;
    case GWW_HINSTANCE: w->instance = value; return old;
    case GWW_HWNDPARENT:
      // Only a top-level window's owner can be changed this way; for a child the value is ignored
      // and the current parent is still returned.
      if (IsTopLevel(w)) w->owner = value;
      return old;
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) std::memcpy(w->extra.data() + index, &value, 2);
  return old;
}

LONG GetWindowLong(HWND hwnd, int index) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    // The procedure travels as a numeric id, which SetWindowLong turns back with WndProcFromId.
    case GWL_WNDPROC: return rt::WndProcId(w->proc);
    case GWL_USERDATA: return w->userData;
    case GWW_ID:
    case GWW_HINSTANCE:
    case GWW_HWNDPARENT: return GetWindowWord(hwnd, index);
    default: break;
  }
  LONG v = 0;
  // Four bytes must fit, so with 8 extra bytes offset 4 is the last that reads.
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) std::memcpy(&v, w->extra.data() + index, 4);
  return v;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value) {
  Window* w = Get(hwnd);
  if (!w) return 0;
  LONG old = GetWindowLong(hwnd, index);
  switch (index) {
    case GWL_STYLE:
      // As on the classic system the bits change without showing or hiding.
      w->style = static_cast<DWORD>(value);
      return old;
    case GWL_EXSTYLE: w->exStyle = static_cast<DWORD>(value); return old;
    case GWL_WNDPROC:
      // An id that yields no procedure leaves the current one in place.
      if (WNDPROC p = rt::WndProcFromId(value)) w->proc = p;
      return old;
    case GWL_USERDATA: w->userData = value; return old;
    case GWW_ID:
    case GWW_HINSTANCE:
    // The cast keeps only the low 16 bits: 0x12345 is stored as 0x2345.
    case GWW_HWNDPARENT: return SetWindowWord(hwnd, index, static_cast<WORD>(value));
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) std::memcpy(w->extra.data() + index, &value, 4);
  return old;
}

WNDPROC GetWindowProc(HWND hwnd) {
  Window* w = Get(hwnd);
  return w ? w->proc : nullptr;
}

WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc) {
  Window* w = Get(hwnd);
  // A null procedure is refused, so w->proc is not cleared here. A null answer means nothing
  // changed.
  if (!w || !proc) return nullptr;
  WNDPROC old = w->proc;
  w->proc = proc;
  return old;
}

DWORD GetWindowStyle(HWND hwnd) {
  Window* w = Get(hwnd);
  return w ? w->style : 0;
}

void SetWindowText(HWND hwnd, LPCSTR text) {
  if (!GetLive(hwnd)) return;
  // Null text is sent as an empty string, so the procedure gets a valid pointer.
  SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Terminated up front, so the caller has an empty string even if the window is gone.
  buffer[0] = 0;
  if (!GetLive(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!GetLive(hwnd)) return 0;
  return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data) {
  Window* w = GetLive(hwnd);
  if (!w || !name) return FALSE;
  std::string key = PropKey(name);
  // An existing key has its data replaced, so "Title" and "TITLE" share one entry.
  for (auto& p : w->props)
    if (p.first == key) {
      p.second = data;
      return TRUE;
    }
  w->props.emplace_back(key, data);
  return TRUE;
}

HANDLE GetProp(HWND hwnd, LPCSTR name) {
  Window* w = Get(hwnd);
  if (!w || !name) return 0;
  std::string key = PropKey(name);
  for (auto& p : w->props)
    if (p.first == key) return p.second;
  return 0;
}

HANDLE RemoveProp(HWND hwnd, LPCSTR name) {
  Window* w = Get(hwnd);
  if (!w || !name) return 0;
  std::string key = PropKey(name);
  for (auto it = w->props.begin(); it != w->props.end(); ++it)
    if (it->first == key) {
      // Saved before erase invalidates the iterator. Only the entry is removed; the data handle
      // goes back to the caller, not freed.
      HANDLE h = it->second;
      w->props.erase(it);
      return h;
    }
  return 0;
}

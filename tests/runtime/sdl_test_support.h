// Shared by the SDL backend tests: a window class that logs what it receives and
// paints itself in a colour of its own, and loops on the real clock.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "backend/sdl/SdlBackend.h"
#include "runtime/windows.h"

namespace sdltest {

// One message as Proc received it. A pointer carried in lParam may be dead by the time a test
// reads the entry, so only plain values should be taken from it.
struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A static inside an inline function gives all including sources the same log. It grows until a
// test clears it, so tests clear it just before the input they want to count.
inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}
inline std::map<HWND, COLORREF>& Colors() {
  static std::map<HWND, COLORREF> c;
  return c;
}
// A window entered here gives this answer for every point; HTCAPTION makes its whole area
// draggable. Windows without an entry get the default answer.
inline std::map<HWND, LRESULT>& HitTests() {
  static std::map<HWND, LRESULT> h;
  return h;
}

inline LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Logged before handling, so messages sent while CreateWindow is still running are kept too.
  Log().push_back(Logged{hwnd, msg, wParam, lParam});
  switch (msg) {
    case WM_NCHITTEST:
      if (auto it = HitTests().find(hwnd); it != HitTests().end()) return it->second;
      break;
    case WM_ERASEBKGND:
      // Claims the background as erased, since WM_PAINT fills the whole client area anyway.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // The count comes first because operator[] alone would add an entry for an unknown window.
      // Such a window is painted black.
      COLORREF c = Colors().count(hwnd) ? Colors()[hwnd] : RGB(0, 0, 0);
      HBRUSH b = CreateSolidBrush(c);
      FillRect(dc, &r, b);
      DeleteObject(b);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The flag is set only on success, so a failed registration is tried again by the next window.
inline void RegisterTestClass() {
  static bool done = false;
  if (done) return;
  WNDCLASS wc{};
  // With this style the second press of a double click arrives as WM_LBUTTONDBLCLK, not as another
  // WM_LBUTTONDOWN.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = Proc;
  wc.hInstance = 1;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = "SdlTest";
  done = RegisterClass(&wc) != 0;
}

// Reads and dispatches until the queue stays empty for a moment.
inline void Pump(int quietMs = 20) {
  auto quietSince = std::chrono::steady_clock::now();
  // Bounds the loop for windows that never fall quiet; messages and idle naps both count as turns.
  for (int guard = 0; guard < 100000; ++guard) {
    MSG m;
    if (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
      quietSince = std::chrono::steady_clock::now();
      continue;
    }
    if (std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(quietMs)) return;
    SDL_Delay(1);
  }
}

// Pumps until `done` holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessage(&m);
    }
    if (done()) return true;
    SDL_Delay(2);
  }
  // A last look, so that a state reached during the final nap still counts.
  return done();
}

// A zero hwnd matches every window. The result is a copy in order of arrival, unaffected by later
// pumping.
inline std::vector<Logged> Messages(HWND hwnd, UINT msg) {
  std::vector<Logged> out;
  for (const Logged& l : Log())
    if ((hwnd == 0 || l.hwnd == hwnd) && l.msg == msg) out.push_back(l);
  return out;
}

inline HWND MakeWindow(DWORD style, int x, int y, int w, int h, COLORREF color, HWND owner = 0,
                       const char* title = "Probe") {
  RegisterTestClass();
  HWND hwnd = CreateWindow("SdlTest", title, style, x, y, w, h, owner, 0, 1, nullptr);
  // Entered only after creation, so a paint during CreateWindow would still be black.
  if (hwnd) Colors()[hwnd] = color;
  return hwnd;
}

// The native framebuffer's pixel at a point of the native window.
inline COLORREF NativePixel(SDL_Window* win, int x, int y) {
  SDL_Surface* fb = SDL_GetWindowSurface(win);
  // RGB leaves the top byte zero, so this value equals no real colour and a comparison with one
  // fails.
  if (!fb || x < 0 || y < 0 || x >= fb->w || y >= fb->h) return 0xFFFFFFFF;
  Uint32 p = 0;
  const Uint8* row = static_cast<const Uint8*>(fb->pixels) + static_cast<size_t>(y) * fb->pitch;
  // Copies just the pixel's own bytes, which needs no alignment and does not read past the last
  // pixel.
  std::memcpy(&p, row + static_cast<size_t>(x) * fb->format->BytesPerPixel, fb->format->BytesPerPixel);
  Uint8 r, g, b;
  SDL_GetRGB(p, fb->format, &r, &g, &b);
  return RGB(r, g, b);
}

}  // namespace sdltest

// Shared fixture for window manager tests: a window class that records every
// message it receives and lets a test replace the handling of any message.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "runtime/backend.h"
#include "runtime/testing.h"
#include "runtime/windows.h"

namespace wmtest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

inline std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

// Handlers by (window, message); window 0 applies to every window.
inline std::map<std::pair<HWND, UINT>, Handler>& Handlers() {
  static std::map<std::pair<HWND, UINT>, Handler> h;
  return h;
}

// The colour a window paints its client area with (none: it does not paint).
inline std::map<HWND, COLORREF>& PaintColor() {
  static std::map<HWND, COLORREF> c;
  return c;
}

inline void FillClient(HWND hwnd, HDC dc, COLORREF color) {
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

inline LRESULT CALLBACK RecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Log().push_back(Logged{hwnd, msg, wParam, lParam});
  auto& h = Handlers();
  auto it = h.find({hwnd, msg});
  if (it == h.end()) it = h.find({0, msg});
  if (it != h.end()) return it->second(hwnd, msg, wParam, lParam);
  if (msg == WM_PAINT) {
    auto c = PaintColor().find(hwnd);
    if (c != PaintColor().end()) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      FillClient(hwnd, dc, c->second);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline void RegisterRecorder(const char* name, UINT style, HBRUSH background) {
  WNDCLASS wc{};
  wc.style = style;
  wc.lpfnWndProc = RecorderProc;
  wc.cbWndExtra = 8;
  wc.cbClsExtra = 4;
  wc.hInstance = 1;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClass(&wc);   // a second registration fails harmlessly
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::testing::Reset();
    RegisterRecorder("Rec", 0, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    RegisterRecorder("RecDbl", CS_DBLCLKS, static_cast<HBRUSH>(COLOR_WINDOW + 1));
    RegisterRecorder("RecBare", 0, 0);
    Clear();
  }
  void TearDown() override {
    rt::testing::Reset();
    Clear();
  }
  static void Clear() {
    Log().clear();
    Handlers().clear();
    PaintColor().clear();
  }

  static HWND Popup(int x, int y, int w, int h, DWORD extra = WS_VISIBLE, const char* cls = "Rec") {
    return CreateWindow(cls, "popup", WS_POPUP | extra, x, y, w, h, 0, 0, 1, nullptr);
  }
  static HWND Child(HWND parent, int id, int x, int y, int w, int h, DWORD extra = WS_VISIBLE,
                    const char* cls = "Rec") {
    return CreateWindow(cls, "child", WS_CHILD | extra, x, y, w, h, parent, static_cast<HMENU>(id), 1, nullptr);
  }

  // The messages logged, in order, optionally only for one window and only
  // those in `only`.
  static std::vector<UINT> Messages(HWND hwnd = 0, std::vector<UINT> only = {}) {
    std::vector<UINT> out;
    for (const Logged& l : Log()) {
      if (hwnd && l.hwnd != hwnd) continue;
      if (!only.empty() && std::find(only.begin(), only.end(), l.msg) == only.end()) continue;
      out.push_back(l.msg);
    }
    return out;
  }
  static std::vector<Logged> Entries(UINT msg) {
    std::vector<Logged> out;
    for (const Logged& l : Log())
      if (l.msg == msg) out.push_back(l);
    return out;
  }
};

}  // namespace wmtest

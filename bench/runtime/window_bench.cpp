// Window manager benchmarks on the headless backend.
#include <benchmark/benchmark.h>

#include "runtime/testing.h"
#include "runtime/windows.h"

namespace {

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

void RegisterOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  rt::testing::Init();
  WNDCLASS wc{};
  wc.lpfnWndProc = PanelProc;
  wc.hInstance = 1;
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "BenchPanel";
  RegisterClass(&wc);
}

// The front panel's background picture copied into the window (GetDC, BitBlt, ReleaseDC).
void BM_BlitPanelBitmapToWindow(benchmark::State& state) {
  RegisterOnce();
  HWND w = CreateWindow("BenchPanel", "", WS_POPUP | WS_VISIBLE, 10, 10, 430, 200, 0, 0, 1, nullptr);
  rt::testing::PumpUntilIdle();
  HDC screen = GetDC(w);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 430, 180);
  HGDIOBJ old = SelectObject(mem, bmp);
  PatBlt(mem, 0, 0, 430, 180, WHITENESS);
  ReleaseDC(w, screen);
  for (auto _ : state) {
    HDC dc = GetDC(w);
    BitBlt(dc, 0, 20, 430, 180, mem, 0, 0, SRCCOPY);
    ReleaseDC(w, dc);
    rt::testing::PumpUntilIdle();   // hands the pixels to the backend
  }
  state.SetItemsProcessed(state.iterations() * 430 * 180);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  DestroyWindow(w);
}
BENCHMARK(BM_BlitPanelBitmapToWindow);

// Invalidate a panel with 40 child controls and let the loop repaint it all:
// erase and paint of the parent, then each child in turn.
void BM_FullRepaintWith40Children(benchmark::State& state) {
  RegisterOnce();
  HWND w = CreateWindow("BenchPanel", "", WS_POPUP | WS_VISIBLE, 10, 10, 430, 200, 0, 0, 1, nullptr);
  for (int i = 0; i < 40; ++i)
    CreateWindow("BenchPanel", "", WS_CHILD | WS_VISIBLE, 5 + (i % 10) * 42, 20 + (i / 10) * 40, 35, 19, w,
                 static_cast<HMENU>(200 + i), 1, nullptr);
  rt::testing::PumpUntilIdle();
  for (auto _ : state) {
    InvalidateRect(w, nullptr, TRUE);
    rt::testing::PumpUntilIdle();
  }
  DestroyWindow(w);
}
BENCHMARK(BM_FullRepaintWith40Children);

// A captioned dialog-like window of standard controls repainted whole, frames
// included: caption boxes, push, check and radio buttons, a group box, an
// edit, a list box with its scroll bar, a combo box and static frames.
void BM_RepaintStandardControls(benchmark::State& state) {
  RegisterOnce();
  rt::RegisterStandardControls();
  HWND w = CreateWindow("BenchPanel", "Bench", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                        10, 10, 430, 260, 0, 0, 1, nullptr);
  auto child = [&](const char* cls, const char* text, DWORD style, int x, int y, int cx, int cy) {
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, w, 0, 1, nullptr);
  };
  child("Button", "OK", BS_DEFPUSHBUTTON, 10, 10, 70, 24);
  child("Button", "Abbrechen", BS_PUSHBUTTON, 90, 10, 70, 24);
  child("Button", "Gruppe", BS_GROUPBOX, 170, 5, 240, 80);
  child("Button", "Wiederholen", BS_AUTOCHECKBOX, 180, 25, 100, 16);
  child("Button", "Zufall", BS_AUTORADIOBUTTON, 180, 45, 100, 16);
  child("Edit", "Diskora", WS_BORDER, 10, 45, 150, 22);
  HWND list = child("ListBox", "", WS_BORDER | WS_VSCROLL, 10, 95, 150, 120);
  for (int i = 0; i < 30; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Titel einer CD"));
  HWND combo = child("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL, 170, 95, 150, 120);
  for (int i = 0; i < 10; ++i) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Interpret"));
  SendMessage(combo, CB_SETCURSEL, 3, 0);
  child("Static", "", SS_BLACKFRAME, 170, 130, 100, 40);
  child("Static", "", SS_GRAYFRAME, 280, 130, 100, 40);
  rt::testing::PumpUntilIdle();
  for (auto _ : state) {
    RedrawWindow(w, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    rt::testing::PumpUntilIdle();
  }
  DestroyWindow(w);
}
BENCHMARK(BM_RepaintStandardControls);

}  // namespace

BENCHMARK_MAIN();

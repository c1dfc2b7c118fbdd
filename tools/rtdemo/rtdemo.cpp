// rtdemo: a window that draws a 5 x 5 grid of cells and lights the one you
// click; a lamp blinks twice a second. On the headless backend it clicks two
// cells itself, writes the window to rtdemo.png (in DISKORA_SCREENSHOT_DIR, or
// the current directory) and ends after a moment; with a real display it runs
// until it is closed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/backend.h"
#include "runtime/windows.h"

namespace {

// Cells repeat every kCell + kGap = 36 pixels, so the grid spans x 12 to 186 and y 40 to 214, left
// of the lamp at x 220.
constexpr int kCell = 30;
constexpr int kGap = 6;
constexpr int kLeft = 12;
constexpr int kTop = 40;
constexpr UINT kBlinkTimer = 1;
constexpr UINT kEndTimer = 2;

bool g_lit[25] = {};
bool g_lamp = false;
int g_clicks = 0;

// Cells count from 0, row by row. Cell 6 is column 1, row 1: its left edge is 12 + 36 = 48 and its
// top 40 + 36 = 76.
RECT CellRect(int i) {
  int x = kLeft + (i % 5) * (kCell + kGap), y = kTop + (i / 5) * (kCell + kGap);
  return RECT{x, y, x + kCell, y + kCell};
}

// Asks CellRect for each cell, so hit testing cannot drift from the drawing. PtInRect leaves out
// the right and bottom edges; a point in a gap or outside the grid gives -1.
int CellAt(int x, int y) {
  for (int i = 0; i < 25; ++i) {
    RECT r = CellRect(i);
    if (PtInRect(&r, POINT{x, y})) return i;
  }
  return -1;
}

void DrawCell(HDC dc, int i) {
  RECT r = CellRect(i);
  // This brush is created per call and must be deleted again, while the stock brush for the frame
  // is shared and is not.
  HBRUSH b = CreateSolidBrush(g_lit[i] ? RGB(0, 255, 255) : RGB(0, 64, 64));
  FillRect(dc, &r, b);
  DeleteObject(b);
  FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  char num[12];
  std::snprintf(num, sizeof num, "%d", i + 1);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, g_lit[i] ? RGB(0, 0, 0) : RGB(0, 255, 255));
  DrawText(dc, num, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void DrawLamp(HDC dc) {
  HBRUSH b = CreateSolidBrush(g_lamp ? RGB(255, 0, 0) : RGB(64, 0, 0));
  HGDIOBJ old = SelectObject(dc, b);
  // The old brush goes back first, since a brush must not be deleted while it is selected into a
  // DC.
  Ellipse(dc, 220, 60, 250, 90);
  SelectObject(dc, old);
  DeleteObject(b);
}

void Paint(HWND hwnd, HDC dc) {
  RECT all;
  GetClientRect(hwnd, &all);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 255, 255));
  RECT head{kLeft, 8, all.right - 8, 32};
  char text[64];
  std::snprintf(text, sizeof text, "Klicken Sie auf ein Feld \xBB %d", g_clicks);
  DrawText(dc, text, -1, &head, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  for (int i = 0; i < 25; ++i) DrawCell(dc, i);
  DrawLamp(dc);
}

std::string PicturePath() {
  const char* dir = std::getenv("DISKORA_SCREENSHOT_DIR");
  std::string d = (dir && *dir) ? dir : ".";
  return d + "/rtdemo.png";
}

LRESULT CALLBACK DemoProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      SetTimer(hwnd, kBlinkTimer, 500, nullptr);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint also validates the update region; without it WM_PAINT would keep coming.
      HDC dc = BeginPaint(hwnd, &ps);
      Paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      int i = CellAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      if (i < 0) {
        MessageBeep(MB_ICONEXCLAMATION);
        return 0;
      }
      g_lit[i] = !g_lit[i];
      ++g_clicks;
      // Drawn at once through GetDC; the headline waits for the next paint.
      HDC dc = GetDC(hwnd);
      DrawCell(dc, i);
      ReleaseDC(hwnd, dc);
      // Ends at y 36, above the grid, so the repaint is clipped to the headline and leaves the
      // cells alone.
      RECT head{0, 0, 300, kTop - 4};
      InvalidateRect(hwnd, &head, TRUE);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kBlinkTimer) {
        g_lamp = !g_lamp;
        HDC dc = GetDC(hwnd);
        DrawLamp(dc);
        ReleaseDC(hwnd, dc);
      } else if (wParam == kEndTimer) {
        // Timers repeat, so this one is stopped before the picture is taken.
        KillTimer(hwnd, kEndTimer);
        // Forces the lamp on, so the picture does not depend on the blink phase.
        g_lamp = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        // Paints now instead of when the queue is empty, so the capture below sees the final
        // state.
        UpdateWindow(hwnd);
        HDC dc = GetWindowDC(hwnd);   // nothing drawn: makes sure the frame is painted
        ReleaseDC(hwnd, dc);
        std::string path = PicturePath();
        RECT r;
        // Screen coordinates with the frame included, which is what the cut out of the
        // whole-screen capture needs.
        GetWindowRect(hwnd, &r);
        rt::Surface shot;
        if (rt::CurrentBackend().CaptureScreen(shot)) {
          rt::Surface cut(r.right - r.left, r.bottom - r.top);
          for (int y = 0; y < cut.height; ++y)
            for (int x = 0; x < cut.width; ++x) cut.Row(y)[x] = shot.At(r.left + x, r.top + y);
          if (rt::WritePng(cut, path)) std::printf("rtdemo: wrote %s\n", path.c_str());
        }
        // Runs even if the capture or the PNG failed, so a headless run still ends: WM_DESTROY
        // posts the quit message that stops the loop in main.
        DestroyWindow(hwnd);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main() {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DemoProc;
  wc.hInstance = 1;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  // A system colour index plus one may stand in for a brush handle; the one keeps index 0 apart
  // from a null brush.
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "RtDemo";
  if (!RegisterClass(&wc)) return 1;
  HWND w = CreateWindow("RtDemo", "Diskora Laufzeit", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE,
                        100, 100, 280, 240, 0, 0, 1, nullptr);
  if (!w) return 1;
  bool headless = std::strcmp(rt::CurrentBackend().Name(), "headless") == 0;
  if (headless) {
    // Nobody is there to click: do it ourselves, then take the picture and go.
    for (int cell : {6, 18}) {
      RECT r = CellRect(cell);
      POINT p{r.left + 5, r.top + 5};
      ClientToScreen(w, &p);
      rt::QueueMouseInput(rt::MouseAction::Move, rt::MouseButton::None, p);
      rt::QueueMouseInput(rt::MouseAction::Down, rt::MouseButton::Left, p);
      rt::QueueMouseInput(rt::MouseAction::Up, rt::MouseButton::Left, p);
    }
    // The queued clicks are handled only once the message loop runs; the delay leaves time for
    // them before the picture.
    SetTimer(w, kEndTimer, 1200, nullptr);
  }
  MSG m;
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return static_cast<int>(m.wParam);
}

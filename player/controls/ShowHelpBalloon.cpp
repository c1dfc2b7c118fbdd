#include "player/controls/ShowHelpBalloon.h"

#include <cmath>
#include <cstring>

#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

int balloonLineHeight = 0;

namespace {

constexpr UINT kMeasure = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
constexpr int kPointer = 20;   // how far the pointer's base reaches from the centre

int LineHeight() {
  if (balloonLineHeight <= 0) MeasureBalloonLineHeight();
  return balloonLineHeight;
}

}  // namespace

void MeasureBalloonLineHeight() {
  HDC dc = CreateDC("Display", nullptr, nullptr, nullptr);
  if (!dc) return;
  RECT r{0, 0, 0, 0};
  DrawText(dc, "W", 1, &r, DT_CALCRECT);
  balloonLineHeight = r.bottom - r.top;
  DeleteDC(dc);
}

SIZE BalloonTextBlock(HDC dc, const char* text) {
  RECT r{0, 0, 1000, 500};
  double factor = 1.0;
  double previous = NAN, beforePrevious = NAN;
  for (int i = 0; i < 100; ++i) {
    // The block keeps about its area as the width changes, so dividing the
    // width by the root of its ratio aims straight at four to one.
    r.right = r.left + static_cast<int>(std::lround((r.right - r.left) / std::sqrt(factor)));
    DrawText(dc, text, -1, &r, kMeasure);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) break;   // nothing to shape
    beforePrevious = previous;
    previous = factor;
    factor = static_cast<double>(width) / (4.0 * height);
    // A search that swings between two widths has found its best.
    if (factor == previous || factor == beforePrevious) break;
    if (factor > 0.85 && factor < 1.15) break;
  }
  return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT PlaceBalloon(int x, int y, SIZE size, int W, int H) {
  RECT r{};
  if (x < W / 2) {
    r.left = x;
    if (x + size.cx >= W) r.left = W - size.cx;
  } else {
    r.left = x - size.cx;
    if (x - size.cx <= 0) r.left = 0;
  }
  r.right = r.left + size.cx;
  r.top = y < H / 2 ? y : y - size.cy;
  r.bottom = r.top + size.cy;
  return r;
}

void ShowHelpBalloon(HWND window, int x, int y, const char* text, bool endOnAnyMouse) {
  if (!window || !text) return;
  SetCapture(window);
  int line = LineHeight();
  HFONT font = CreateFont(line, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  HDC dc = GetDC(window);
  RECT client;
  GetClientRect(window, &client);
  int W = client.right, H = client.bottom;
  int dx = x < W / 2 ? kPointer : -kPointer;
  int dy = y < H / 2 ? kPointer : -kPointer;

  HGDIOBJ oldFont = SelectObject(dc, font);
  SIZE block = BalloonTextBlock(dc, text);
  block.cx += 2 * line;
  block.cy += 2 * line;
  RECT r = PlaceBalloon(x, y, block, W, H);

  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  POINT pointer[3] = {{x, y}, {cx + dx, cy}, {cx, cy + dy}};
  Polygon(dc, pointer, 3);
  Ellipse(dc, r.left - 3, r.top - 3, r.right + 3, r.bottom + 3);

  RECT inside = r;
  InflateRect(&inside, -line, -line);
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, text, -1, &inside, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EXPANDTABS);

  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
  ReleaseDC(window, dc);
  DeleteObject(font);
  DeleteObject(yellow);

  // Only the message that ends the balloon is taken from the queue; all else
  // waits until the balloon is gone.
  UINT first = endOnAnyMouse ? WM_MOUSEFIRST : WM_RBUTTONUP;
  UINT last = endOnAnyMouse ? WM_MOUSELAST : WM_RBUTTONUP;
  MSG msg{};
  if (!GetMessage(&msg, 0, first, last)) PostQuitMessage(static_cast<int>(msg.wParam));

  ReleaseCapture();
  RECT under = r;
  InflateRect(&under, 4, 3);
  InvalidateRect(window, &under, TRUE);
}

void ShowKeyHelp(HWND key, UINT text, LPARAM mouse) {
  HWND parent = key ? GetParent(key) : 0;
  if (!parent) return;
  char help[256];
  LoadString(rt::ProgramInstance(), text, help, sizeof help);
  RECT wr;
  GetWindowRect(key, &wr);
  POINT corner{wr.left, wr.top};
  ScreenToClient(parent, &corner);
  ShowHelpBalloon(parent, corner.x + GET_X_LPARAM(mouse), corner.y + GET_Y_LPARAM(mouse), help, false);
}

}  // namespace diskorax

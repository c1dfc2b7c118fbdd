#include "player/controls/ShowHelpBalloon.h"

#include <algorithm>
#include <cstring>

#include "runtime/gdiscope.h"
#include "runtime/module.h"
#include "runtime/windows.h"

namespace diskorax {

int balloonLineHeight = 0;

namespace {

constexpr UINT kMeasure = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS;
constexpr int kPointer = 20;   // how far the pointer's base reaches from the centre

// The text's block broken into lines no wider than `width`.
SIZE Measure(HDC dc, const char* text, int width) {
  RECT r{0, 0, width, 0};
  DrawText(dc, text, -1, &r, kMeasure);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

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
  constexpr int kWide = 4000;   // wider than any help text on one line
  RECT lineBox{0, 0, 0, 0};
  DrawText(dc, "W", 1, &lineBox, DT_CALCRECT);
  const int line = lineBox.bottom - lineBox.top;
  SIZE oneLine = Measure(dc, text, kWide);
  if (oneLine.cx <= 0 || oneLine.cy <= 0 || line <= 0) return oneLine;   // nothing to shape

  // Lines come whole, so the text alone is rarely four to one: the block is
  // the smallest four-to-one box that holds the text, the text centred in it.
  // For each line count the text needs, the narrowest width that keeps to it
  // gives the most even lines; the count whose box is narrowest wins, the
  // fewer lines on a tie. Once the lines alone are higher than four to one,
  // more of them only make the box wider.
  auto boxWidth = [](SIZE s) { return std::max<int>(s.cx, 4 * s.cy); };
  int bestWidth = boxWidth(oneLine);
  const int lines = oneLine.cy / line;
  int widest = oneLine.cx;
  for (int count = lines + 1; count <= lines + 16; ++count) {
    int lo = 1, hi = widest;   // Measure(hi) needs at most `count` lines
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (Measure(dc, text, mid).cy <= count * line) hi = mid;
      else lo = mid + 1;
    }
    SIZE block = Measure(dc, text, hi);
    if (block.cy <= (count - 1) * line) break;   // no more places to break
    if (boxWidth(block) < bestWidth) bestWidth = boxWidth(block);
    if (block.cx <= 4 * block.cy) break;
    widest = hi;
  }
  SIZE fitted = Measure(dc, text, bestWidth);
  return SIZE{bestWidth, std::max<int>(fitted.cy, (bestWidth + 2) / 4)};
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
  RECT r{};
  {
    rt::Owned font(CreateFont(line, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial"));
    rt::Owned yellow(CreateSolidBrush(RGB(255, 255, 0)));
    rt::WindowDC dc(window);
    RECT client;
    GetClientRect(window, &client);
    int W = client.right, H = client.bottom;
    int dx = x < W / 2 ? kPointer : -kPointer;
    int dy = y < H / 2 ? kPointer : -kPointer;

    rt::Selection selectedFont(dc, font);
    SIZE block = BalloonTextBlock(dc, text);
    block.cx += 2 * line;
    block.cy += 2 * line;
    r = PlaceBalloon(x, y, block, W, H);

    rt::Selection brush(dc, yellow);
    rt::Selection pen(dc, GetStockObject(BLACK_PEN));
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    POINT pointer[3] = {{x, y}, {cx + dx, cy}, {cx, cy + dy}};
    Polygon(dc, pointer, 3);
    Ellipse(dc, r.left - 3, r.top - 3, r.right + 3, r.bottom + 3);

    RECT inside = r;
    InflateRect(&inside, -line, -line);
    // The block may be higher than its lines: they go in its middle.
    RECT lines = inside;
    DrawText(dc, text, -1, &lines, kMeasure);
    inside.top += std::max<int>(0, (inside.bottom - inside.top) - (lines.bottom - lines.top)) / 2;
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, text, -1, &inside, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_EXPANDTABS);
  }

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

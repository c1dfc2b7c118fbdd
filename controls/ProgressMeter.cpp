// The progress meter: a horizontal bar that grows from left to right with a
// percentage and labels it, centred, as the number followed by "%". The owner
// sets the value as the window text; there are no private messages.
//
// State: three values that exist once for the copy, not per window, so every
// meter window shares them (one meter at a time shows a correct value):
//   meterValue    the value last taken from a window text
//   meterDrawn    the value the bar was last drawn to; a full repaint sets it
//                 to 0 so that the next change draws the bar from its left end
//   meterLabelled the value whose label is on the screen, so that erasing
//                 removes exactly what a full repaint or a change labelled
//
// The bar only grows: a smaller value than the one drawn changes the label
// and leaves the bar as it is.
#include "ProgressMeter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "runtime/gdiscope.h"

namespace controls::CONTROLS_NS {

namespace {

WORD meterValue = 0;
WORD meterDrawn = 0;
WORD meterLabelled = 0;

constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kLabel = RGB(0, 0, 255);
constexpr COLORREF kFace = RGB(192, 192, 192);

void Line(HDC dc, int x0, int y0, int x1, int y1) {
  MoveTo(dc, x0, y0);
  LineTo(dc, x1, y1);
}

void DrawMeterLabel(HWND hwnd, HDC dc, WORD value, bool erase) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  char text[8];
  int n = std::snprintf(text, sizeof text, "%u%%", static_cast<unsigned>(value));
  // No font is selected: the label is in the DC's default, the system font.
  DWORD extent = GetTextExtent(dc, text, n);
  int cx = LOWORD(extent), cy = HIWORD(extent);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColour = SetTextColor(dc, erase ? kFace : kLabel);
  TextOut(dc, (rc.right - rc.left - cx) / 2, (rc.bottom - rc.top - cy) / 2, text, n);
  SetTextColor(dc, oldColour);
  SetBkMode(dc, oldMode);
}

void DrawMeter(HWND hwnd, HDC dc) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int l = rc.left, t = rc.top, r = rc.right, b = rc.bottom;
  meterDrawn = 0;

  {
    rt::Owned shadow(CreatePen(PS_SOLID, 1, kShadow));   // outlives its selection
    rt::Selection pen(dc, GetStockObject(BLACK_PEN));
    {
      rt::Selection brush(dc, GetStockObject(LTGRAY_BRUSH));
      Rectangle(dc, l, t, r, b);
    }
    HGDIOBJ white = GetStockObject(WHITE_PEN);
    SelectObject(dc, shadow);
    int x = BarEnd(r, meterValue);
    if (x < 4) {
      // The empty groove.
      Line(dc, l + 5, b - 5, l + 5, t + 4);
      LineTo(dc, r - 5, t + 4);
      SelectObject(dc, white);
      LineTo(dc, r - 5, b - 5);
      LineTo(dc, l + 5, b - 5);
    } else {
      // The raised bar, then what is left of the groove.
      Line(dc, l + 1, b - 2, x - 1, b - 2);
      LineTo(dc, x - 1, t + 1);
      SelectObject(dc, white);
      LineTo(dc, l + 1, t + 1);
      LineTo(dc, l + 1, b - 1);
      SelectObject(dc, shadow);
      Line(dc, x + 1, t + 4, r - 5, t + 4);
      SelectObject(dc, white);
      LineTo(dc, r - 5, b - 5);
      LineTo(dc, x + 1, b - 5);
    }
  }

  // The label names what the bar shows.
  DrawMeterLabel(hwnd, dc, meterValue, false);
  meterLabelled = meterValue;
}

void ExtendMeterBar(HWND hwnd, HDC dc) {
  if (meterValue <= meterDrawn) {
    // Nothing new to draw, or a smaller value: the bar stays, the label follows.
    if (meterLabelled != meterValue) {
      DrawMeterLabel(hwnd, dc, meterLabelled, true);
      DrawMeterLabel(hwnd, dc, meterValue, false);
      meterLabelled = meterValue;
    }
    return;
  }
  DrawMeterLabel(hwnd, dc, meterLabelled, true);

  RECT rc;
  GetClientRect(hwnd, &rc);
  const int r = rc.right, b = rc.bottom;
  RECT part;
  part.left = BarEnd(r, meterDrawn);
  if (part.left < 1) part.left = 1;
  part.right = BarEnd(r, meterValue);
  if (part.right >= r) part.right = r - 1;
  part.top = 1;
  part.bottom = b - 1;

  {
    rt::Owned shadow(CreatePen(PS_SOLID, 1, kShadow));   // outlives its selection
    rt::Selection pen(dc, GetStockObject(WHITE_PEN));
    if (meterDrawn == 0) Line(dc, part.left, part.bottom - 1, part.left, part.top);   // left edge
    part.left -= 1;
    if (part.left < 2) part.left = 2;

    // The fill also removes the black end line of the previous step.
    FillRect(dc, &part, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    Line(dc, part.left - 1, part.top, part.right - 1, part.top);   // top edge
    SelectObject(dc, shadow);
    Line(dc, part.left, part.bottom - 1, part.right - 1, part.bottom - 1);   // bottom edge
    LineTo(dc, part.right - 1, part.top);                                   // right edge
    SelectObject(dc, GetStockObject(BLACK_PEN));
    Line(dc, part.right, 1, part.right, part.bottom);   // the end of the bar
  }
  meterDrawn = meterValue;

  DrawMeterLabel(hwnd, dc, meterValue, false);
  meterLabelled = meterValue;
}

}  // namespace

int BarEnd(int right, unsigned value) {
  return static_cast<int>(std::lround(static_cast<double>(right) * value * 0.01));
}

WORD MeterValueOfText(LPCSTR text) {
  if (!text) return 0;
  while (*text == ' ') ++text;
  const char* p = text;
  if (*p < '0' || *p > '9') return 0;
  while (*p >= '0' && *p <= '9') ++p;
  if (*p != '\0') return 0;   // "50%" and the like are no number
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  if (errno == ERANGE) return 0;
  return static_cast<WORD>(v);
}

LRESULT ProgressMeterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      meterValue = 0;
      meterDrawn = 0;
      meterLabelled = 0;
      return 0;

    case WM_SETTEXT: {
      meterValue = MeterValueOfText(reinterpret_cast<LPCSTR>(lParam));
      LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
      // At once, through a window DC: the owner may be busy and not painting.
      rt::WindowDC dc(hwnd);
      if (meterValue == 0)
        DrawMeter(hwnd, dc);
      else
        ExtendMeterBar(hwnd, dc);
      return result;
    }

    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      DrawMeter(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }

    case WM_ERASEBKGND:
      return 0;

    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

ATOM RegisterProgressMeter(HINSTANCE instance, WNDPROC proc) {
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;   // 0x4003
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kMeterClass;
  return RegisterClass(&wc);
}

}  // namespace controls::CONTROLS_NS

#if CONTROLS_COPY == CONTROLS_COPY_SETUP
#include "controls/PercentMeter.h"
namespace controls {
ATOM RegisterPercentMeter(HINSTANCE program) { return setup::RegisterProgressMeter(program); }
BOOL UnregisterPercentMeter(HINSTANCE program) { return UnregisterClass(setup::kMeterClass, program); }
LRESULT PercentMeterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return setup::ProgressMeterProc(hwnd, msg, wParam, lParam);
}
}  // namespace controls
#endif

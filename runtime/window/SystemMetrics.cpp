// System metrics and colours, with the values of the classic system on a VGA
// screen (caption buttons 18 x 18, 4-pixel sizing frames, 32-pixel icons) and its
// default colour scheme.
#include <array>

#include "runtime/gdi.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

// Holds the process-wide tables of metrics and colours and answers lookups from them by index. The
// metric and colour tables are function-local statics, built on first use, so other start-up code
// can call in early. Colours have a parallel cache of brushes, filled on demand by
// GetSysColorBrush and emptied entry by entry by SetSysColors, which then tells the top-level
// windows. Indexes from callers are range-checked: a bad one reads as 0 and is skipped on writing.
std::array<int, SM_CMETRICS>& Metrics() {
  static std::array<int, SM_CMETRICS> m = [] {
    std::array<int, SM_CMETRICS> v{};
    v[SM_CXSCREEN] = 1024;
    v[SM_CYSCREEN] = 768;
    v[SM_CXVSCROLL] = 17;
    v[SM_CYHSCROLL] = 17;
    v[SM_CYCAPTION] = 20;
    v[SM_CXBORDER] = 1;
    v[SM_CYBORDER] = 1;
    v[SM_CXDLGFRAME] = 4;
    v[SM_CYDLGFRAME] = 4;
    v[SM_CYVTHUMB] = 17;
    v[SM_CXHTHUMB] = 17;
    v[SM_CXICON] = 32;
    v[SM_CYICON] = 32;
    v[SM_CXCURSOR] = 32;
    v[SM_CYCURSOR] = 32;
    v[SM_CYMENU] = 18;
    v[SM_MOUSEPRESENT] = 1;
    v[SM_CYVSCROLL] = 17;
    v[SM_CXHSCROLL] = 17;
    v[SM_CXMIN] = 100;
    v[SM_CYMIN] = 27;
    v[SM_CXSIZE] = 18;
    v[SM_CYSIZE] = 18;
    v[SM_CXFRAME] = 4;
    v[SM_CYFRAME] = 4;
    v[SM_CXMINTRACK] = 100;
    v[SM_CYMINTRACK] = 27;
    v[SM_CXDOUBLECLK] = 4;
    v[SM_CYDOUBLECLK] = 4;
    v[SM_CXICONSPACING] = 72;
    v[SM_CYICONSPACING] = 72;
    v[SM_CMOUSEBUTTONS] = 2;
    // Derived, so these must follow the screen and caption entries above: the height starts as 768
    // - 20 = 748. Metrics not set here stay 0.
    v[SM_CXFULLSCREEN] = v[SM_CXSCREEN];
    v[SM_CYFULLSCREEN] = v[SM_CYSCREEN] - v[SM_CYCAPTION];
    return v;
  }();
  return m;
}

// An entry's position is its COLOR_ index, so the order of this list must match those constants.
std::array<COLORREF, COLOR_COUNT>& Colors() {
  static std::array<COLORREF, COLOR_COUNT> c = {
      RGB(192, 192, 192),   // COLOR_SCROLLBAR
      RGB(192, 192, 192),   // COLOR_BACKGROUND
      RGB(0, 0, 128),       // COLOR_ACTIVECAPTION
      RGB(255, 255, 255),   // COLOR_INACTIVECAPTION
      RGB(255, 255, 255),   // COLOR_MENU
      RGB(255, 255, 255),   // COLOR_WINDOW
      RGB(0, 0, 0),         // COLOR_WINDOWFRAME
      RGB(0, 0, 0),         // COLOR_MENUTEXT
      RGB(0, 0, 0),         // COLOR_WINDOWTEXT
      RGB(255, 255, 255),   // COLOR_CAPTIONTEXT
      RGB(192, 192, 192),   // COLOR_ACTIVEBORDER
      RGB(192, 192, 192),   // COLOR_INACTIVEBORDER
      RGB(255, 255, 255),   // COLOR_APPWORKSPACE
      RGB(0, 0, 128),       // COLOR_HIGHLIGHT
      RGB(255, 255, 255),   // COLOR_HIGHLIGHTTEXT
      RGB(192, 192, 192),   // COLOR_BTNFACE
      RGB(128, 128, 128),   // COLOR_BTNSHADOW
      RGB(128, 128, 128),   // COLOR_GRAYTEXT
      RGB(0, 0, 0),         // COLOR_BTNTEXT
      RGB(0, 0, 0),         // COLOR_INACTIVECAPTIONTEXT
      RGB(255, 255, 255),   // COLOR_BTNHIGHLIGHT
  };
  return c;
}

// One brush per colour index; 0 means not created yet.
std::array<HBRUSH, COLOR_COUNT> g_brushes{};

}  // namespace

void ApplyScreenSize(SIZE s) {
  auto& m = Metrics();
  m[SM_CXSCREEN] = s.cx;
  m[SM_CYSCREEN] = s.cy;
  m[SM_CXFULLSCREEN] = s.cx;
  // Takes the caption height in force now: a 600-pixel screen with a caption of 20 gives 580. A
  // later SetSystemMetric on the caption does not recompute it.
  m[SM_CYFULLSCREEN] = s.cy - m[SM_CYCAPTION];
  SetScreenSize(s.cx, s.cy);
}

}  // namespace rt::wm

namespace rt {

// Changes just the one entry; metrics derived from it keep their values.
void SetSystemMetric(int index, int value) {
  if (index >= 0 && index < SM_CMETRICS) wm::Metrics()[static_cast<size_t>(index)] = value;
}

}  // namespace rt

using namespace rt;
using namespace rt::wm;

int GetSystemMetrics(int index) {
  if (index < 0 || index >= SM_CMETRICS) return 0;
  // The screen's size is the backend's to tell.
  if (index == SM_CXSCREEN || index == SM_CYSCREEN || index == SM_CXFULLSCREEN || index == SM_CYFULLSCREEN)
    Display();
  return Metrics()[static_cast<size_t>(index)];
}

COLORREF GetSysColor(int index) {
  if (index < 0 || index >= COLOR_COUNT) return 0;
  return Colors()[static_cast<size_t>(index)];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
  if (!indexes || !colors) return;
  for (int i = 0; i < count; ++i) {
    int k = indexes[i];
    if (k < 0 || k >= COLOR_COUNT) continue;
    Colors()[static_cast<size_t>(k)] = colors[i];
    // The cached brush still has the old colour. Dropping it makes the next GetSysColorBrush
    // create one from the new value.
    if (g_brushes[static_cast<size_t>(k)]) {
      DeleteObject(g_brushes[static_cast<size_t>(k)]);
      g_brushes[static_cast<size_t>(k)] = 0;
    }
  }
  // Handles are collected first because a window procedure may create or destroy windows while it
  // handles the message, which would upset a walk over the live list.
  std::vector<HWND> tops;
  for (Window* t : TopLevelWindows()) tops.push_back(t->handle);
  for (HWND h : tops) {
    SendMessage(h, WM_SYSCOLORCHANGE, 0, 0);
    InvalidateRect(h, nullptr, TRUE);
    // Looked up again, since the window may have gone during the message.
    if (Window* w = Get(h)) InvalidateAll(w, true);
  }
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= COLOR_COUNT) return 0;
  // A reference into the cache, so the assignment below stores the new brush. The cache owns it;
  // callers must not delete it.
  HBRUSH& b = g_brushes[static_cast<size_t>(index)];
  if (!b) b = CreateSolidBrush(GetSysColor(index));
  return b;
}

// The non-client area: frames and captions, their hit test and their painting,
// in the look of the classic system (black window frame, caption in the active
// or inactive caption colour, system-menu box on the left, minimize and maximize
// boxes on the right).
//
// Frame thickness: WS_THICKFRAME SM_CXFRAME; a dialog frame (WS_DLGFRAME without
// WS_BORDER, or WS_EX_DLGMODALFRAME) SM_CXDLGFRAME; WS_BORDER one pixel. With
// WS_CAPTION the client area starts SM_CYCAPTION - 1 rows below the top frame:
// the caption bar and one separating line.
#include <algorithm>

#include "gdi/StylePainter.h"
#include "runtime/gdi.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

using gdi::StylePainter;

// A raised caption box with a triangle pointing down (minimize) or up (maximize).
void DrawBox(HDC dc, const RECT& r, bool up) {
  StylePainter::FillSys(dc, r, COLOR_BTNFACE);
  StylePainter::VLineSys(dc, r.left, r.top, r.bottom, COLOR_WINDOWFRAME);   // separator
  StylePainter::Bevel(dc, RECT{r.left + 1, r.top, r.right, r.bottom}, true);
  int w = r.right - r.left, h = r.bottom - r.top;
  // An 18-pixel box gives (18 - 6) / 2 - 1 = 5 rows; row i is 2i + 1 pixels wide, so the base is
  // 9. The floor of 1 keeps a tip in a very narrow box.
  int half = std::max(1, (w - 6) / 2 - 1);
  int cx = r.left + w / 2, cy = r.top + h / 2;
  for (int i = 0; i < half; ++i) {
    // i = 0 is the tip. With up it starts above the middle and the rows widen downward; without it
    // the tip starts below and they widen upward.
    int row = up ? cy - half / 2 + i : cy + half / 2 - i;
    StylePainter::HLineSys(dc, cx - i, cx + i + 1, row, COLOR_BTNTEXT);
  }
}

void DrawSysMenuBox(HDC dc, const RECT& r) {
  StylePainter::FillSys(dc, r, COLOR_BTNFACE);
  StylePainter::VLineSys(dc, r.right - 1, r.top, r.bottom, COLOR_WINDOWFRAME);   // separator
  int w = r.right - r.left, h = r.bottom - r.top;
  // The extra -1 leaves out the separator column, so the bar is centred in what remains: w = 18
  // gives bw = 12 and bx = r.left + 2.
  int bw = std::max(4, w * 2 / 3), bx = r.left + (w - 1 - bw) / 2, by = r.top + h / 2 - 1;
  // Must come before the bar, which covers all of it but the right and bottom edges.
  StylePainter::FillSys(dc, RECT{bx + 1, by + 1, bx + bw + 1, by + 4}, COLOR_BTNSHADOW);   // shadow
  StylePainter::FillSys(dc, RECT{bx, by, bx + bw, by + 3}, COLOR_BTNHIGHLIGHT);            // the bar
  StylePainter::FrameSys(dc, RECT{bx, by, bx + bw, by + 3}, COLOR_WINDOWFRAME);
}

}  // namespace

// NcHitTest, NcPaint and the client rectangle all take their sizes from here, so the three agree
// on where the frame ends. A minimized window gets the default metrics.
FrameMetrics FrameFor(DWORD style, DWORD exStyle) {
  FrameMetrics m;
  if (style & WS_MINIMIZE) return m;
  int f = 0, fy = 0;
  if (style & WS_THICKFRAME) {
    f = GetSystemMetrics(SM_CXFRAME);
    fy = GetSystemMetrics(SM_CYFRAME);
  } else if ((style & WS_DLGFRAME) && (!(style & WS_BORDER) || (exStyle & WS_EX_DLGMODALFRAME))) {
    // WS_CAPTION contains both WS_BORDER and WS_DLGFRAME, so an ordinary captioned window fails
    // this test and falls to the one-pixel border unless WS_EX_DLGMODALFRAME is set.
    f = GetSystemMetrics(SM_CXDLGFRAME);
    fy = GetSystemMetrics(SM_CYDLGFRAME);
  } else if (style & WS_BORDER) {
    f = GetSystemMetrics(SM_CXBORDER);
    fy = GetSystemMetrics(SM_CYBORDER);
  }
  m.frameX = f;
  m.frameY = fy;
  // Both bits must be set, since either one alone means a border or a dialog frame. With
  // SM_CYCAPTION 20 and a border of 1 this is 19: 18 rows of bar and the line.
  if ((style & WS_CAPTION) == WS_CAPTION) m.caption = GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER);
  return m;
}

// The result is in the coordinates of r. A window too small for its frame gets an empty client
// area instead of an inverted one: width 6 with a frame of 4 gives left 4 and right 2, and right
// is raised to 4.
RECT ClientFromWindowRect(const RECT& r, DWORD style, DWORD exStyle) {
  FrameMetrics f = FrameFor(style, exStyle);
  RECT c{r.left + f.frameX, r.top + f.frameY + f.caption, r.right - f.frameX, r.bottom - f.frameY};
  c.right = std::max(c.right, c.left);
  c.bottom = std::max(c.bottom, c.top);
  return c;
}

RECT CaptionBarRect(const Window* w) {
  FrameMetrics f = FrameFor(w->style, w->exStyle);
  if (!f.caption) return RECT{0, 0, 0, 0};
  int W = w->rect.right - w->rect.left;
  // In window coordinates. The last caption row is left out because NcPaint draws the separating
  // line there, at bar.bottom.
  return RECT{f.frameX, f.frameY, W - f.frameX, f.frameY + f.caption - 1};
}

LRESULT NcHitTest(Window* w, POINT pt) {
  RECT wr = WindowScreenRect(w);
  if (!PtInRect(&wr, pt)) return HTNOWHERE;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  RECT cr = ClientScreenRect(w);
  // Tested before the frame, so everything below deals with non-client points alone.
  if (PtInRect(&cr, pt)) return HTCLIENT;
  FrameMetrics f = FrameFor(w->style, w->exStyle);
  int W = wr.right - wr.left, H = wr.bottom - wr.top;
  int x = pt.x - wr.left, y = pt.y - wr.top;
  bool inFrame = x < f.frameX || x >= W - f.frameX || y < f.frameY || y >= H - f.frameY;
  if (inFrame) {
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    // A corner reaches this far along both edges. With a frame of 4 and a corner of 18, (10, 2)
    // and (2, 10) both give HTTOPLEFT.
    int corner = GetSystemMetrics(SM_CXSIZE);
    bool left = x < corner, right = x >= W - corner, top = y < corner, bottom = y >= H - corner;
    if (y < f.frameY) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (y >= H - f.frameY) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (x < f.frameX) return top ? HTTOPLEFT : bottom ? HTBOTTOMLEFT : HTLEFT;
    return top ? HTTOPRIGHT : bottom ? HTBOTTOMRIGHT : HTRIGHT;
  }
  if (f.caption && y < f.frameY + f.caption) {
    int size = GetSystemMetrics(SM_CXSIZE);
    if ((w->style & WS_SYSMENU) && x < f.frameX + size) return HTSYSMENU;
    int right = W - f.frameX;
    if (w->style & WS_MAXIMIZEBOX) {
      if (x >= right - size) return HTMAXBUTTON;
      // The minimize box moves inward only if there is a maximize box. NcPaint steps the same way;
      // change both together or clicks will miss the painted boxes.
      right -= size;
    }
    if ((w->style & WS_MINIMIZEBOX) && x >= right - size) return HTMINBUTTON;
    return HTCAPTION;
  }
  return HTNOWHERE;
}

void NcPaint(Window* w) {
  if (w->style & WS_MINIMIZE) return;
  FrameMetrics f = FrameFor(w->style, w->exStyle);
  if (!f.frameX && !f.frameY && !f.caption) return;
  HWND h = w->handle;
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  int W = w->rect.right - w->rect.left, H = w->rect.bottom - w->rect.top;
  bool active = w->ncActive;
  RECT outer{0, 0, W, H};
  if (f.frameX > 0 || f.frameY > 0) {
    StylePainter::FrameSys(dc, outer, COLOR_WINDOWFRAME);
    // A one-pixel frame is just the outer line. A frame of 4 has that line in column 0, the band
    // in 1 and 2, and the inner line in 3.
    if (f.frameX > 1) {
      bool dlg = !(w->style & WS_THICKFRAME);
      int band = dlg ? (active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)
                     : (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
      StylePainter::FillSys(dc, RECT{1, 1, W - 1, f.frameY}, band);
      StylePainter::FillSys(dc, RECT{1, H - f.frameY, W - 1, H - 1}, band);
      StylePainter::FillSys(dc, RECT{1, 1, f.frameX, H - 1}, band);
      StylePainter::FillSys(dc, RECT{W - f.frameX, 1, W - 1, H - 1}, band);
      // Drawn after the bands, which also fill this innermost row and column.
      StylePainter::FrameSys(dc, RECT{f.frameX - 1, f.frameY - 1, W - f.frameX + 1, H - f.frameY + 1},
                             COLOR_WINDOWFRAME);
    }
  }
  if (f.caption) {
    RECT bar = CaptionBarRect(w);
    StylePainter::FillSys(dc, bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    StylePainter::HLineSys(dc, bar.left, bar.right, bar.bottom, COLOR_WINDOWFRAME);
    int size = GetSystemMetrics(SM_CXSIZE);
    RECT text = bar;
    if (w->style & WS_SYSMENU) {
      DrawSysMenuBox(dc, RECT{bar.left, bar.top, std::min(bar.right, bar.left + size), bar.bottom});
      text.left += size;
    }
    int right = bar.right;
    if (w->style & WS_MAXIMIZEBOX) {
      DrawBox(dc, RECT{right - size, bar.top, right, bar.bottom}, true);
      right -= size;
    }
    if (w->style & WS_MINIMIZEBOX) {
      DrawBox(dc, RECT{right - size, bar.top, right, bar.bottom}, false);
      right -= size;
    }
    text.right = right;
    // The boxes may have used up the whole bar of a narrow window, leaving no room for the title.
    if (!w->text.empty() && text.right > text.left) {
      HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
      DrawText(dc, w->text.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, oldFont);
    }
  }
  ReleaseDC(h, dc);
}

}  // namespace rt::wm

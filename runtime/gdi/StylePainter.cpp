/*
 * Paints the parts of the 3D look as layers of one-pixel lines and small fills, most of which end
 * in FillRect. Colours take two routes: Fill gets a colour value and makes a brush for the call,
 * while FillSys gets a system colour index and uses the shared brush. The class keeps no state, so
 * what a control shows depends on the arguments and the DC. Order matters within a method: the
 * face is laid first, and where lines meet at a corner the later one wins. Right and bottom
 * coordinates are exclusive, so the methods compute `rr` and `b` as the last pixel inside before
 * placing edges.
 */
#include "gdi/StylePainter.h"

#include <algorithm>

#include "runtime/gdi.h"
#include "runtime/window.h"

namespace rt::gdi {
namespace {

COLORREF Sys(int index) { return GetSysColor(index); }

}  // namespace

void StylePainter::Fill(HDC dc, const RECT& r, COLORREF color) {
  // Returning here also avoids creating a brush for nothing. Callers can pass lines of zero or
  // negative length without checking.
  if (r.right <= r.left || r.bottom <= r.top) return;
  HBRUSH b = CreateSolidBrush(color);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void StylePainter::FillSys(HDC dc, const RECT& r, int sysColor) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The brush belongs to the system and is shared, so it is not deleted here, unlike the one in
  // Fill.
  FillRect(dc, &r, GetSysColorBrush(sysColor));
}

void StylePainter::HLine(HDC dc, int x0, int x1, int y, COLORREF color) {
  Fill(dc, RECT{x0, y, x1, y + 1}, color);
}

void StylePainter::VLine(HDC dc, int x, int y0, int y1, COLORREF color) {
  Fill(dc, RECT{x, y0, x + 1, y1}, color);
}

void StylePainter::HLineSys(HDC dc, int x0, int x1, int y, int sysColor) {
  FillSys(dc, RECT{x0, y, x1, y + 1}, sysColor);
}

void StylePainter::VLineSys(HDC dc, int x, int y0, int y1, int sysColor) {
  FillSys(dc, RECT{x, y0, x + 1, y1}, sysColor);
}

void StylePainter::FrameSys(HDC dc, const RECT& r, int sysColor) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  HLineSys(dc, r.left, r.right, r.top, sysColor);
  HLineSys(dc, r.left, r.right, r.bottom - 1, sysColor);
  VLineSys(dc, r.left, r.top, r.bottom, sysColor);
  VLineSys(dc, r.right - 1, r.top, r.bottom, sysColor);
}

void StylePainter::Bevel(HDC dc, const RECT& r, bool raised, int depth) {
  // Swapping the two colours is all that separates raised from sunken; the geometry below is the
  // same for both.
  int tl = raised ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW, br = raised ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT;
  for (int i = 0; i < depth; ++i) {
    int l = r.left + i, t = r.top + i, rr = r.right - 1 - i, b = r.bottom - 1 - i;
    // Stops once the rings have reached the middle, so a depth too large for the rectangle does no
    // harm.
    if (rr < l || b < t) break;
    HLineSys(dc, l, rr, t, tl);
    VLineSys(dc, l, t, b, tl);
    // The bottom line runs one pixel further than the top one, and the right line starts at the
    // top row. The bottom-right colour therefore owns the top-right and bottom-left corners.
    HLineSys(dc, l, rr + 1, b, br);
    VLineSys(dc, rr, t, b, br);
  }
}

void StylePainter::SunkenField(HDC dc, const RECT& r) {
  int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  // Two rings need at least 4 x 4 pixels; anything smaller is left undrawn.
  if (rr - l < 3 || b - t < 3) return;
  // Outer: shadow above and left, highlight below and right.
  HLine(dc, l, rr, t, Sys(COLOR_BTNSHADOW));
  VLine(dc, l, t, b, Sys(COLOR_BTNSHADOW));
  HLine(dc, l, rr + 1, b, Sys(COLOR_BTNHIGHLIGHT));
  VLine(dc, rr, t, b, Sys(COLOR_BTNHIGHLIGHT));
  // Inner: black above and left, face below and right.
  HLine(dc, l + 1, rr - 1, t + 1, Sys(COLOR_WINDOWFRAME));
  VLine(dc, l + 1, t + 1, b - 1, Sys(COLOR_WINDOWFRAME));
  HLine(dc, l + 1, rr, b - 1, Sys(COLOR_BTNFACE));
  VLine(dc, rr - 1, t + 1, b - 1, Sys(COLOR_BTNFACE));
}

RECT StylePainter::SunkenFieldInterior(const RECT& r) {
  // The max keeps a small field from giving a reversed rectangle: with left 0 and right 3 the
  // interior is 2 to 2, which is empty.
  return RECT{r.left + 2, r.top + 2, std::max(r.left + 2, r.right - 2), std::max(r.top + 2, r.bottom - 2)};
}

void StylePainter::EtchedFrame(HDC dc, const RECT& r) {
  // Two pixels are held back because the light frame lies one pixel right of and below the dark
  // one. For a 10 x 10 rectangle the dark frame spans 0..8 and the light one reaches 9.
  int l = r.left, t = r.top, rr = r.right - 2, b = r.bottom - 2;
  if (rr <= l || b <= t) return;
  COLORREF dark = Sys(COLOR_BTNSHADOW), light = Sys(COLOR_BTNHIGHLIGHT);
  HLine(dc, l, rr, t, dark);
  VLine(dc, l, t, b, dark);
  HLine(dc, l, rr + 1, b, dark);
  VLine(dc, rr, t, b + 1, dark);
  HLine(dc, l + 1, rr, t + 1, light);
  VLine(dc, l + 1, t + 1, b, light);
  HLine(dc, l, rr + 2, b + 1, light);
  VLine(dc, rr + 1, t, b + 2, light);
}

RECT StylePainter::PushButton(HDC dc, const RECT& r, bool pressed, bool isDefault) {
  int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  // The fill comes first and covers the corners as well. The outline leaves those four pixels out,
  // so they show the face colour.
  FillSys(dc, r, COLOR_BTNFACE);
  // Too small for outline and bevel: the plain face is all that is drawn and the whole rectangle
  // is handed back.
  if (rr - l < 4 || b - t < 4) return r;
  COLORREF black = Sys(COLOR_WINDOWFRAME);
  // Outline with cut corners; the default button's is two pixels thick.
  HLine(dc, l + 1, rr, t, black);
  HLine(dc, l + 1, rr, b, black);
  VLine(dc, l, t + 1, b, black);
  VLine(dc, rr, t + 1, b, black);
  int inset = 1;
  if (isDefault) {
    RECT in{l + 1, t + 1, rr, b};
    FrameRect(dc, &in, GetSysColorBrush(COLOR_WINDOWFRAME));
    inset = 2;
  }
  // Back to exclusive right and bottom edges, just inside the outline: an inset of 1 normally and
  // 2 for the default button.
  RECT face{l + inset, t + inset, rr + 1 - inset, b + 1 - inset};
  if (pressed) {
    HLine(dc, face.left, face.right, face.top, Sys(COLOR_BTNSHADOW));
    VLine(dc, face.left, face.top, face.bottom, Sys(COLOR_BTNSHADOW));
    // The content area starts one pixel further right and down than in the raised state and
    // reaches to the face's edge, so centred content shifts when the button goes down.
    return RECT{face.left + 2, face.top + 2, face.right, face.bottom};
  }
  // Raised: one pixel of highlight, two of shadow.
  HLine(dc, face.left, face.right - 1, face.top, Sys(COLOR_BTNHIGHLIGHT));
  VLine(dc, face.left, face.top, face.bottom - 1, Sys(COLOR_BTNHIGHLIGHT));
  HLine(dc, face.left, face.right, face.bottom - 1, Sys(COLOR_BTNSHADOW));
  VLine(dc, face.right - 1, face.top, face.bottom, Sys(COLOR_BTNSHADOW));
  // The second shadow line starts one pixel in, so it does not cut into the highlight on the left;
  // the vertical one below does the same at the top.
  HLine(dc, face.left + 1, face.right - 1, face.bottom - 2, Sys(COLOR_BTNSHADOW));
  VLine(dc, face.right - 2, face.top + 1, face.bottom - 1, Sys(COLOR_BTNSHADOW));
  return RECT{face.left + 1, face.top + 1, face.right - 2, face.bottom - 2};
}

void StylePainter::ScrollButton(HDC dc, const RECT& r, bool pressed) {
  FillSys(dc, r, COLOR_BTNFACE);
  if (pressed) {
    // The pressed look is a single shadow outline on the face, with no light side at all.
    RECT in = r;
    FrameRect(dc, &in, GetSysColorBrush(COLOR_BTNSHADOW));
    return;
  }
  // Light grey and white outside, dark grey and black inside the shadow side.
  int l = r.left, t = r.top, rr = r.right - 1, b = r.bottom - 1;
  HLine(dc, l, rr, t, Sys(COLOR_BTNFACE));
  VLine(dc, l, t, b, Sys(COLOR_BTNFACE));
  // These two lines include the bottom-left, bottom-right and top-right corners, so black closes
  // the button's shadow side completely.
  HLine(dc, l, rr + 1, b, Sys(COLOR_WINDOWFRAME));
  VLine(dc, rr, t, b + 1, Sys(COLOR_WINDOWFRAME));
  HLine(dc, l + 1, rr - 1, t + 1, Sys(COLOR_BTNHIGHLIGHT));
  VLine(dc, l + 1, t + 1, b - 1, Sys(COLOR_BTNHIGHLIGHT));
  HLine(dc, l + 1, rr, b - 1, Sys(COLOR_BTNSHADOW));
  VLine(dc, rr - 1, t + 1, b, Sys(COLOR_BTNSHADOW));
}

// Setting the lowest bit makes the size odd, so the 7-pixel mark can sit exactly in the middle. A
// font height of 13 gives 12, then 13; the well is 9 wide and leaves one pixel on each side.
int StylePainter::CheckBoxSize(int fontHeight) { return std::clamp(fontHeight - 1, 11, 15) | 1; }

void StylePainter::CheckBox(HDC dc, int x, int y, int size, int check, bool pushed, bool disabled) {
  RECT box{x, y, x + size, y + size};
  SunkenField(dc, box);
  RECT in = SunkenFieldInterior(box);
  FillSys(dc, in, (pushed || disabled) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (!check) return;
  // The check mark, centred in the well.
  static const char* kMark[7] = {
      "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
  };
  // The indeterminate state has the same mark as "on", told apart by its grey colour alone.
  COLORREF c = (disabled || check == 2) ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_WINDOWTEXT);
  int mx = in.left + (in.right - in.left - 7) / 2, my = in.top + (in.bottom - in.top - 7) / 2;
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 7; ++col)
      if (kMark[row][col] == '#') SetPixel(dc, mx + col, my + row, c);
}

void StylePainter::RadioButton(HDC dc, int x, int y, int size, bool checked, bool pushed, bool disabled) {
  // A 12-pixel circle drawn from its rings: shadow / highlight outside, black /
  // face inside, the well white (grey when pushed or disabled), a black dot
  // when chosen. Rows give the run of each ring as [from, to) per row.
  static const char* kRings[12] = {
      "....oooo....",
      "..oo####oo..",
      ".o##....##h.",
      ".o#......-h.",
      "o#........-h",
      "o#........-h",
      "o#........-h",
      "o#........-h",
      ".o#......-h.",
      ".h--....--h.",
      "..hh----hh..",
      "....hhhh....",
  };
  // 'o' shadow, '#' black, 'h' highlight, '-' face, '.' inside the well or outside.
  int off = (size - 12) / 2;
  // Centres the fixed 12-pixel circle in a larger box. In a smaller one it starts at (x, y) and
  // sticks out to the right and below.
  x += std::max(0, off);
  y += std::max(0, off);
  COLORREF well = (pushed || disabled) ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW);
  for (int row = 0; row < 12; ++row) {
    const char* line = kRings[row];
    // A '.' means two things, so the first and last ring pixels of the row are found first. Dots
    // between them belong to the well, and dots outside them are skipped to keep the background.
    int first = -1, last = -1;
    for (int col = 0; col < 12; ++col) {
      if (line[col] != '.') {
        if (first < 0) first = col;
        last = col;
      }
    }
    for (int col = 0; col < 12; ++col) {
      COLORREF c;
      switch (line[col]) {
        case 'o': c = Sys(COLOR_BTNSHADOW); break;
        case '#': c = Sys(COLOR_WINDOWFRAME); break;
        case 'h': c = Sys(COLOR_BTNHIGHLIGHT); break;
        case '-': c = Sys(COLOR_BTNFACE); break;
        default:
          if (first < 0 || col < first || col > last) continue;
          c = well;
          break;
      }
      SetPixel(dc, x + col, y + row, c);
    }
  }
  if (checked) {
    COLORREF dot = disabled ? Sys(COLOR_BTNSHADOW) : Sys(COLOR_WINDOWTEXT);
    // Two crossed bars, 2 x 4 and 4 x 2, make a 4 x 4 dot without its corners, centred in the
    // 12-pixel circle.
    Fill(dc, RECT{x + 5, y + 4, x + 7, y + 8}, dot);
    Fill(dc, RECT{x + 4, y + 5, x + 8, y + 7}, dot);
  }
}

void StylePainter::DrawArrow(HDC dc, const RECT& r, Arrow direction, bool disabled) {
  int w = r.right - r.left, h = r.bottom - r.top;
  // Step i is 2 * i + 1 pixels across, counted from the tip. A 16 x 16 button gives n = 5, so the
  // arrow grows from 1 to 9 pixels; very small areas still get two rows.
  int n = std::max(2, std::min(w, h) / 4 + 1);   // rows of the triangle
  int cx = r.left + (w - 1) / 2, cy = r.top + (h - 1) / 2;
  auto draw = [&](int dx, int dy, COLORREF c) {
    for (int i = 0; i < n; ++i) {
      // i = 0 is the tip, placed n / 2 from the centre on the side the arrow points to, and the
      // rows then widen back from it.
      switch (direction) {
        case Arrow::Up: HLine(dc, cx - i + dx, cx + i + 1 + dx, cy - n / 2 + i + dy, c); break;
        case Arrow::Down: HLine(dc, cx - i + dx, cx + i + 1 + dx, cy + n / 2 - i + dy, c); break;
        case Arrow::Left: VLine(dc, cx - n / 2 + i + dx, cy - i + dy, cy + i + 1 + dy, c); break;
        case Arrow::Right: VLine(dc, cx + n / 2 - i + dx, cy - i + dy, cy + i + 1 + dy, c); break;
      }
    }
  };
  if (disabled) {
    // The highlight copy goes first, one pixel down and right, and the grey arrow covers most of
    // it. In the other order the light would overwrite the grey.
    draw(1, 1, Sys(COLOR_BTNHIGHLIGHT));
    draw(0, 0, Sys(COLOR_BTNSHADOW));
  } else {
    draw(0, 0, Sys(COLOR_BTNTEXT));
  }
}

void StylePainter::FocusRect(HDC dc, const RECT& r) {
  if (r.right > r.left && r.bottom > r.top) DrawFocusRect(dc, &r);
}

int StylePainter::Text(HDC dc, const char* text, int count, RECT* r, UINT format, bool disabled) {
  // Transparent mode keeps the second pass of disabled text from wiping out the highlight under it
  // with background colour.
  int oldMode = SetBkMode(dc, TRANSPARENT);
  int h;
  // With DT_CALCRECT DrawText just measures, so one call on the caller's own rectangle is enough
  // and the result lands in `r`.
  if (disabled && !(format & DT_CALCRECT)) {
    COLORREF old = SetTextColor(dc, Sys(COLOR_BTNHIGHLIGHT));
    // The highlight pass works on a copy, so the caller's rectangle is not shifted; the height
    // answered comes from the main pass.
    RECT shifted = *r;
    OffsetRect(&shifted, 1, 1);
    DrawText(dc, text, count, &shifted, format);
    SetTextColor(dc, Sys(COLOR_BTNSHADOW));
    h = DrawText(dc, text, count, r, format);
    SetTextColor(dc, old);
  } else {
    h = DrawText(dc, text, count, r, format);
  }
  SetBkMode(dc, oldMode);
  return h;
}

}  // namespace rt::gdi

// The one painter of the 3D look (grey face, white highlight, dark grey
// shadow, black outlines), for the window frames, the dialog frames and the
// standard controls alike: fills and lines in system colours, bevels, frames,
// sunken fields, push button faces, check boxes, radio buttons, arrows, focus
// rectangles and text that is greyed when disabled (internal to the runtime).
#pragma once

#include <string>

#include "runtime/types.h"

namespace rt::gdi {

class StylePainter {
 public:
  static void Fill(HDC dc, const RECT& r, COLORREF color);
  static void FillSys(HDC dc, const RECT& r, int sysColor);
  static void HLine(HDC dc, int x0, int x1, int y, COLORREF color);   // [x0, x1)
  static void VLine(HDC dc, int x, int y0, int y1, COLORREF color);   // [y0, y1)
  // The same in a system colour, with its shared brush (nothing is created).
  static void HLineSys(HDC dc, int x0, int x1, int y, int sysColor);
  static void VLineSys(HDC dc, int x, int y0, int y1, int sysColor);
  // A one-pixel outline just inside `r`.
  static void FrameSys(HDC dc, const RECT& r, int sysColor);

  // One-pixel-per-step bevel: `raised` puts the light on the top and left.
  static void Bevel(HDC dc, const RECT& r, bool raised, int depth = 1);
  // The sunken border of edits and list boxes (two pixels on each side).
  static void SunkenField(HDC dc, const RECT& r);
  static RECT SunkenFieldInterior(const RECT& r);
  // The etched line of group boxes and separators: dark grey with white below / right.
  static void EtchedFrame(HDC dc, const RECT& r);

  // A push button face: black outline with cut corners, raised (or pressed)
  // bevel, grey face; `isDefault` thickens the outline. Answers the area
  // left for the content.
  static RECT PushButton(HDC dc, const RECT& r, bool pressed, bool isDefault);
  // A raised button as scroll bars and combo boxes draw it (no black outline
  // of its own), pressed flat.
  static void ScrollButton(HDC dc, const RECT& r, bool pressed);

  // Check box and radio button marks, in a box of `size` pixels at (x, y).
  // check: 0 off, 1 on, 2 indeterminate.
  static void CheckBox(HDC dc, int x, int y, int size, int check, bool pushed, bool disabled);
  static void RadioButton(HDC dc, int x, int y, int size, bool checked, bool pushed, bool disabled);
  static int CheckBoxSize(int fontHeight);

  enum class Arrow { Up, Down, Left, Right };
  static void DrawArrow(HDC dc, const RECT& r, Arrow direction, bool disabled);

  static void FocusRect(HDC dc, const RECT& r);

  // DrawText in the DC's font and text colour; when disabled, etched: white
  // one pixel down and right, the shadow colour on top.
  static int Text(HDC dc, const char* text, int count, RECT* r, UINT format, bool disabled);
};

}  // namespace rt::gdi

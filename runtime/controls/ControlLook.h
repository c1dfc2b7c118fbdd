// What the standard controls share beyond the painter: their sunken border,
// the brush and colours the parent gives them, and their font.
#pragma once

#include "gdi/StylePainter.h"
#include "runtime/types.h"

namespace rt::ctl {

// The controls paint with the runtime's one painter.
using gdi::StylePainter;

// WS_BORDER of edits, list boxes and combo boxes is the 3D look's sunken
// field, two pixels wide, in the non-client area: answers WM_NCCALCSIZE and
// WM_NCPAINT for such a control (true when it did, with *result set).
bool SunkenBorderMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

// What the parent answers to WM_CTLCOLOR for a control, with the DC's colours
// set; never 0 (the 3D look's brush when the parent gives none).
HBRUSH ControlBrush(HWND control, HDC dc, UINT ctlColorType);
// The font a control draws with (WM_SETFONT's, else the system font).
HFONT ControlFont(HFONT font);

}  // namespace rt::ctl

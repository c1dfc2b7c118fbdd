// The bitmap button procedure of this copy (see BitmapButton.cpp).
#pragma once

#include "ControlCopy.h"

namespace controls::CONTROLS_NS {

LRESULT BitmapButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Registers the copy's class with the copy's class styles and `proc` (the
// library passes its export), and remembers `instance` as the owner of the
// copy's own bitmaps.
ATOM RegisterBitmapButton(HINSTANCE instance, WNDPROC proc = BitmapButtonProc);

}  // namespace controls::CONTROLS_NS

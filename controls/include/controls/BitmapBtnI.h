// The setup's copy of the bitmap button, window class "BitmapBtnI".
//
// It loads the setup's own bitmap with the control id, else the setup's
// bitmap 10; it is framed and sized as the library's button (bitmap + 2).
#pragma once

#include "controls/BitmapButtonFlags.h"
#include "runtime/windows.h"

namespace controls {

ATOM RegisterBitmapBtnI(HINSTANCE program);   // the class atom, 0 on failure
LRESULT BitmapBtnIProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace controls

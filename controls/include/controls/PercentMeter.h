// The setup's copy of the progress meter, window class "PercentMeter".
//
// The owner sets the percentage as the window text ("0", "16", ...); the bar
// grows at once, without waiting for WM_PAINT. Its state values are the
// setup's own and shared by every "PercentMeter" window.
#pragma once

#include "runtime/windows.h"

namespace controls {

ATOM RegisterPercentMeter(HINSTANCE program);     // the class atom, 0 on failure
BOOL UnregisterPercentMeter(HINSTANCE program);   // when the setup ends
LRESULT PercentMeterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace controls

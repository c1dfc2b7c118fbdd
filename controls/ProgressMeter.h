// The progress meter procedure of this copy (see ProgressMeter.cpp).
#pragma once

#include "ControlCopy.h"

namespace controls::CONTROLS_NS {

LRESULT ProgressMeterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
ATOM RegisterProgressMeter(HINSTANCE instance, WNDPROC proc = ProgressMeterProc);

// The x coordinate where the bar for `value` ends in a meter whose client
// rectangle ends at `right`: right x value x 0.01, rounded half away from 0.
int BarEnd(int right, unsigned value);
// The value of a window text: the digits after leading blanks, or 0 when the
// text is anything else (a sign, a "%", a blank after the number); taken as an
// unsigned 16-bit number.
WORD MeterValueOfText(LPCSTR text);

}  // namespace controls::CONTROLS_NS

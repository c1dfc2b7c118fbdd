// What the test harness (the runtime_testing library) reads and resets inside
// the runtime, beyond the public calls: the windows on the screen, the queue,
// the next timer, the surfaces that hold the pixels, and the hook the message
// loop asks before it waits under the virtual clock. Only the harness calls it.
#pragma once

#include <vector>

#include "runtime/export.h"
#include "runtime/surface.h"
#include "runtime/types.h"

RT_API_BEGIN

namespace rt::harness {

std::vector<HWND> TopLevelWindows();   // z-order, topmost first
void ClearInput();                     // queued input, key and button state
void ClearPostedAndQuit();             // posted messages and a pending quit
DWORD NextTimerDelay(DWORD now);       // kNoDeadline when none is in the future
// The surface of the top-level window that holds `hwnd`, and the window's (or
// its client area's) rectangle on it; null when the window has no surface.
const Surface* SurfaceOf(HWND hwnd, bool client, RECT* rect);
// A pixel of the headless screen; false on another backend.
bool HeadlessScreenPixel(int x, int y, Pixel* out);
// Asked when GetMessage would wait under the virtual clock with nothing
// pending; true: return to the caller instead of waiting.
void SetIdleHook(bool (*hook)());

}  // namespace rt::harness

RT_API_END

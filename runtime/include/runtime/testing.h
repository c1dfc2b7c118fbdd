// The test harness: drives windows on the headless backend.
//
// Init() selects the headless backend and the virtual clock. The input helpers
// queue real input at screen points (or client points of a window) and then pump
// the queue until it is idle, so a test reads the outcome straight after.
// Advance() moves the clock step by step to each timer or poller deadline and
// delivers what falls due there, so a 250 ms timer that resets itself to 80 ms
// fires at 250, 330, 410, ...
#pragma once

#include <functional>
#include <string>

#include "runtime/surface.h"
#include "runtime/types.h"

namespace rt::testing {

void Init();   // idempotent
// Destroys every top-level window, forgets queued input, posted messages and a
// pending quit: a clean screen for the next test.
void Reset();

// Mouse. button: 0 left, 1 right, 2 middle.
void MoveTo(POINT screenPt);
void Press(POINT screenPt, int button = 0);
void Release(POINT screenPt, int button = 0);
void Click(POINT screenPt, int button = 0);
void DoubleClick(POINT screenPt, int button = 0);
POINT ScreenPoint(HWND hwnd, int clientX, int clientY);   // client point to screen

// Keyboard. A repeated KeyDown without KeyUp is an auto-repeat.
void KeyDown(UINT vk);
void KeyUp(UINT vk);
void KeyPress(UINT vk);            // down and up
void Type(const std::string& ansiText);   // letters, digits, umlauts, ' ', '\r', '\t', ...

// Queue without pumping (for tests of queue order).
void QueueMouse(int action /*0 move, 1 down, 2 up*/, POINT screenPt, int button = 0);
void QueueKey(UINT vk, bool down, BYTE ch = 0);   // ch 0: the runtime maps the key

// Time and the queue.
void Advance(DWORD ms);
// Reads and dispatches until nothing is left; false if `maxMessages` were not
// enough (a window that never validates its update region, for instance).
bool PumpUntilIdle(int maxMessages = 100000);
// WM_QUIT read by PumpUntilIdle (it is consumed there); the exit code in *code.
bool QuitSeen(int* code = nullptr);
// Called when GetMessage would wait under the virtual clock with nothing
// pending (a nested modal loop in a test); return false to let it wait.
void SetIdleHook(std::function<bool()> hook);

// Pixels.
COLORREF ScreenPixel(int x, int y);
COLORREF WindowPixel(HWND hwnd, int x, int y);   // window coordinates (frame included)
COLORREF ClientPixel(HWND hwnd, int x, int y);   // client coordinates
Surface CaptureScreen();
Surface CaptureWindow(HWND hwnd);                 // the top-level window's whole rectangle
bool WriteScreenPng(const std::string& path);
bool WriteWindowPng(HWND hwnd, const std::string& path);

int BeepCount();

}  // namespace rt::testing

// The test harness on the headless backend.
#include <functional>

#include "runtime/backend.h"
#include "runtime/clock.h"
#include "runtime/gdi.h"
#include "runtime/harness.h"
#include "runtime/testing.h"
#include "runtime/window.h"

namespace rt::testing {
namespace {

// Drives the runtime's windows from a test: input is queued as if a user had made it, messages are
// pumped until the queue is empty, and pixels are read back from surfaces in memory. Init selects
// the headless backend and the virtual clock; Reset returns to the starting state between tests.
// The gesture helpers build on QueueMouse and QueueKey and end in PumpUntilIdle, which also
// records WM_QUIT for QuitSeen. Time moves through Advance, which pumps after each step of the
// clock.
std::function<bool()> g_idleHook;
bool g_quitSeen = false;
int g_quitCode = 0;

MouseButton ButtonOf(int b) {
  return b == 1 ? MouseButton::Right : b == 2 ? MouseButton::Middle : MouseButton::Left;
}

struct TypedKey {
  UINT vk = 0;
  bool shift = false;
  BYTE ch = 0;   // 0: the runtime's own mapping gives it
};

// Gives false for a character with no key here; Type then queues it as a bare character. Letters
// and digits share their ASCII codes with the virtual keys, so 'a' (97) becomes 97 - 32 = 65, the
// A key, and 'A' is the same key with shift.
bool KeyFor(unsigned char c, TypedKey* k) {
  if (c >= 'a' && c <= 'z') *k = TypedKey{static_cast<UINT>(c - 32), false, 0};
  else if (c >= 'A' && c <= 'Z') *k = TypedKey{c, true, 0};
  else if (c >= '0' && c <= '9') *k = TypedKey{c, false, 0};
  else if (c == ' ') *k = TypedKey{VK_SPACE, false, 0};
  else if (c == '\r' || c == '\n') *k = TypedKey{VK_RETURN, false, 0};
  else if (c == '\t') *k = TypedKey{VK_TAB, false, 0};
  else if (c == '\b') *k = TypedKey{VK_BACK, false, 0};
  else if (c == 27) *k = TypedKey{VK_ESCAPE, false, 0};
  // The German layout's own keys, with their Windows-1252 characters.
  else if (c == 0xE4) *k = TypedKey{VK_OEM_7, false, c};
  else if (c == 0xC4) *k = TypedKey{VK_OEM_7, true, c};
  else if (c == 0xF6) *k = TypedKey{VK_OEM_3, false, c};
  else if (c == 0xD6) *k = TypedKey{VK_OEM_3, true, c};
  else if (c == 0xFC) *k = TypedKey{VK_OEM_1, false, c};
  else if (c == 0xDC) *k = TypedKey{VK_OEM_1, true, c};
  else if (c == 0xDF) *k = TypedKey{VK_OEM_4, false, c};
  else if (c == '.') *k = TypedKey{VK_OEM_PERIOD, false, c};
  else if (c == ',') *k = TypedKey{VK_OEM_COMMA, false, c};
  else if (c == '-') *k = TypedKey{VK_OEM_MINUS, false, c};
  else return false;
  return true;
}

bool RunIdleHook() { return g_idleHook ? g_idleHook() : false; }

}  // namespace

void Init() {
  // UseBackend accepts a new name only while no backend exists, so this must come before
  // CurrentBackend, which creates the chosen one.
  UseBackend("headless");
  UseVirtualClock(true);
  CurrentBackend();
  harness::SetIdleHook(&RunIdleHook);
}

void Reset() {
  Init();
  for (HWND h : harness::TopLevelWindows()) DestroyWindow(h);
  ReleaseCapture();
  harness::ClearInput();
  harness::ClearPostedAndQuit();
  PumpUntilIdle();
  // The pump may have run handlers that posted more, so the queue is emptied again; the quit flags
  // follow because PumpUntilIdle can set them.
  harness::ClearPostedAndQuit();
  g_quitSeen = false;
  g_quitCode = 0;
  g_idleHook = nullptr;
}

POINT ScreenPoint(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

void QueueMouse(int action, POINT pt, int button) {
  MouseAction a = action == 1 ? MouseAction::Down : action == 2 ? MouseAction::Up : MouseAction::Move;
  // A move carries no button, whatever the caller passed.
  QueueMouseInput(a, a == MouseAction::Move ? MouseButton::None : ButtonOf(button), pt);
}

void QueueKey(UINT vk, bool down, BYTE ch) { QueueKeyInput(vk, down, 0, false, ch ? ch : kMapChar); }

void MoveTo(POINT pt) {
  QueueMouse(0, pt);
  PumpUntilIdle();
}

void Press(POINT pt, int button) {
  QueueMouse(0, pt);
  QueueMouse(1, pt, button);
  PumpUntilIdle();
}

void Release(POINT pt, int button) {
  QueueMouse(0, pt);
  QueueMouse(2, pt, button);
  PumpUntilIdle();
}

void Click(POINT pt, int button) {
  Press(pt, button);
  Release(pt, button);
}

void DoubleClick(POINT pt, int button) {
  Click(pt, button);
  Click(pt, button);
}

void KeyDown(UINT vk) {
  QueueKey(vk, true);
  PumpUntilIdle();
}

void KeyUp(UINT vk) {
  QueueKey(vk, false);
  PumpUntilIdle();
}

void KeyPress(UINT vk) {
  QueueKey(vk, true);
  QueueKey(vk, false);
  PumpUntilIdle();
}

void Type(const std::string& text) {
  for (unsigned char c : text) {
    TypedKey k;
    if (!KeyFor(c, &k)) {
      QueueCharInput(c);
      continue;
    }
    if (k.shift) QueueKey(VK_SHIFT, true);
    QueueKey(k.vk, true, k.ch);
    QueueKey(k.vk, false, k.ch);
    if (k.shift) QueueKey(VK_SHIFT, false);
  }
  PumpUntilIdle();
}

bool PumpUntilIdle(int maxMessages) {
  MSG m;
  int n = 0;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // WM_QUIT is noted and the loop goes on, so messages behind it are still handled; it does
      // not count towards maxMessages.
      g_quitSeen = true;
      g_quitCode = static_cast<int>(m.wParam);
      continue;
    }
    TranslateMessage(&m);
    DispatchMessage(&m);
    if (++n >= maxMessages) return false;
  }
  return true;
}

bool QuitSeen(int* code) {
  if (code) *code = g_quitCode;
  return g_quitSeen;
}

void SetIdleHook(std::function<bool()> hook) {
  g_idleHook = std::move(hook);
  harness::SetIdleHook(&RunIdleHook);
}

void Advance(DWORD ms) {
  DWORD target = Now() + ms;
  PumpUntilIdle();
  for (;;) {
    DWORD now = Now();
    // The signed difference keeps the test right when the 32-bit tick count wraps: target 5 and
    // now 0xFFFFFFFB give 10 ms still to go.
    if (static_cast<int32_t>(target - now) <= 0) break;
    DWORD remaining = target - now;
    DWORD next = std::min(harness::NextTimerDelay(now), RunPollers());
    // At least 1 ms, or a timer due now would leave the clock standing and the loop without end;
    // at most the rest of the span. With 100 ms left and a timer in 30, the step is 30.
    DWORD step = std::min(std::max<DWORD>(next, 1), remaining);
    AdvanceClock(step);
    PumpUntilIdle();
  }
}

COLORREF ScreenPixel(int x, int y) {
  Pixel p = 0;
  return harness::HeadlessScreenPixel(x, y, &p) ? ColorFromPixel(p) : 0;
}

namespace {
// A pixel of the window's top-level surface, from its window or client corner.
COLORREF SurfacePixel(HWND hwnd, bool client, int x, int y) {
  RECT r{};
  const Surface* s = harness::SurfaceOf(hwnd, client, &r);
  return s ? ColorFromPixel(s->At(r.left + x, r.top + y)) : 0;
}
}  // namespace

COLORREF WindowPixel(HWND hwnd, int x, int y) { return SurfacePixel(hwnd, false, x, y); }
COLORREF ClientPixel(HWND hwnd, int x, int y) { return SurfacePixel(hwnd, true, x, y); }

Surface CaptureScreen() {
  Surface s;
  CurrentBackend().CaptureScreen(s);
  return s;
}

Surface CaptureWindow(HWND hwnd) {
  Surface out;
  RECT r{};
  const Surface* s = harness::SurfaceOf(hwnd, false, &r);
  if (!s) return out;
  out.Resize(r.right - r.left, r.bottom - r.top);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.Row(y)[x] = s->At(r.left + x, r.top + y);
  return out;
}

bool WriteScreenPng(const std::string& path) { return WritePng(CaptureScreen(), path); }

bool WriteWindowPng(HWND hwnd, const std::string& path) {
  Surface s = CaptureWindow(hwnd);
  // CaptureWindow gives an empty surface for a window without one; no file is written then.
  if (s.width == 0 || s.height == 0) return false;
  return WritePng(s, path);
}

// The rt:: is needed: the bare name would call this function itself.
int BeepCount() { return rt::BeepCount(); }

}  // namespace rt::testing

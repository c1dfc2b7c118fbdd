// The runtime's side of the test harness.
#include "runtime/harness.h"

#include "backend/headless/HeadlessBackend.h"
#include "window/WindowManager.h"

namespace rt {
namespace {
// Null means no hook. WaitForWork consults it under the virtual clock before moving time, and a
// true result sends the loop back to look for work with the clock unchanged.
bool (*g_idleHook)() = nullptr;
}  // namespace

namespace testing {
// Called by the message loop (MessageQueue.cpp).
bool RunIdleHook() { return g_idleHook ? g_idleHook() : false; }
}  // namespace testing

namespace harness {

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> out;
  for (wm::Window* t : wm::TopLevelWindows()) out.push_back(t->handle);
  return out;
}

void ClearInput() { wm::ClearInput(); }
void ClearPostedAndQuit() { wm::ClearPostedAndQuit(); }
DWORD NextTimerDelay(DWORD now) { return wm::NextTimerDelay(now); }

// The surface belongs to the top-level window, so the pointer is borrowed and a child's rect
// locates it inside that shared surface. When null is returned, rect is left unwritten.
const Surface* SurfaceOf(HWND hwnd, bool client, RECT* rect) {
  wm::Window* w = wm::Get(hwnd);
  wm::Window* top = w ? wm::TopLevelOf(w) : nullptr;
  if (!top || !top->surface) return nullptr;
  *rect = client ? wm::ClientRectInSurface(w) : wm::WindowRectInSurface(w);
  return top->surface.get();
}

// With any backend other than the headless one the cast yields null, and out stays untouched.
bool HeadlessScreenPixel(int x, int y, Pixel* out) {
  auto* h = dynamic_cast<HeadlessBackend*>(&CurrentBackend());
  if (!h) return false;
  *out = h->ScreenPixel(x, y);
  return true;
}

void SetIdleHook(bool (*hook)()) { g_idleHook = hook; }

}  // namespace harness
}  // namespace rt

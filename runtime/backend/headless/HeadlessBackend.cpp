/*
 * Keeps the native windows as records in memory and composes a screen from their surfaces when
 * asked. windows_ holds the records by id and stack_ their order, topmost first; creating and
 * destroying change both, because the screen readers look up each stacked id with at(). Surfaces
 * are borrowed pointers, so they must stay alive while a visible window refers to them. Waiting
 * and waking share only woken_, guarded by mu_.
 */
#include "backend/headless/HeadlessBackend.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "runtime/clock.h"
#include "runtime/window.h"

namespace rt {

HeadlessBackend::HeadlessBackend() {
  if (const char* s = std::getenv("DISKORA_SCREEN")) {
    int w = 0, h = 0;
    // Both numbers must pass or the default stays whole: "800x600" is taken, while "800x100"
    // leaves 1024 x 768 because the height is under 200.
    if (std::sscanf(s, "%dx%d", &w, &h) == 2 && w >= 320 && h >= 200 && w <= 8192 && h <= 8192) screen_ = SIZE{w, h};
  }
}

int HeadlessBackend::CreateNativeWindow(const NativeWindowInfo& info, const Surface* surface) {
  int id = nextId_++;
  Native n;
  n.hwnd = info.hwnd;
  n.rect = info.windowRect;
  n.surface = surface;
  n.title = info.title;
  windows_[id] = n;
  // A new window goes on top but stays out of the picture until ShowNativeWindow makes it visible.
  stack_.insert(stack_.begin(), id);
  return id;
}

void HeadlessBackend::DestroyNativeWindow(int id) {
  windows_.erase(id);
  stack_.erase(std::remove(stack_.begin(), stack_.end(), id), stack_.end());
}

void HeadlessBackend::MoveNativeWindow(int id, const RECT& r, const Surface* surface) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  it->second.rect = r;
  it->second.surface = surface;
}

void HeadlessBackend::ShowNativeWindow(int id, bool visible, bool minimized) {
  auto it = windows_.find(id);
  if (it == windows_.end()) return;
  it->second.visible = visible;
  it->second.minimized = minimized;
}

void HeadlessBackend::RestackNativeWindows(const std::vector<int>& topToBottom) {
  std::vector<int> s;
  for (int id : topToBottom)
    if (windows_.count(id)) s.push_back(id);
  // Windows the caller did not list keep their order below the listed ones: with a stack of 3, 2,
  // 1 and a list of just 1, the result is 1, 3, 2. Dropping them would make them vanish from the
  // screen.
  for (int id : stack_)
    if (std::find(s.begin(), s.end(), id) == s.end()) s.push_back(id);
  stack_ = s;
}

void HeadlessBackend::SetNativeTitle(int id, const std::string& title) {
  auto it = windows_.find(id);
  if (it != windows_.end()) it->second.title = title;
}

// The icon of a minimized window is its surface; the screen shows it in place.
void HeadlessBackend::SetNativeIcon(int, const Surface&) { ++presents_; }

void HeadlessBackend::Present(int, const Surface&, const RECT&) { ++presents_; }

void HeadlessBackend::WaitEvents(DWORD timeoutMs) {
  std::unique_lock<std::mutex> lock(mu_);
  if (timeoutMs == kNoDeadline) {
    // The predicate catches a Wake that came before the wait, which then returns at once, and
    // sends spurious wake-ups back to sleep.
    cv_.wait(lock, [this] { return woken_; });
  } else {
    cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_; });
  }
  // Cleared under the lock, so several wakes before one wait count as a single one.
  woken_ = false;
}

void HeadlessBackend::Wake() {
  std::lock_guard<std::mutex> lock(mu_);
  woken_ = true;
  cv_.notify_all();
}

Pixel HeadlessBackend::Background() const { return PixelFromColor(GetSysColor(COLOR_BACKGROUND)); }

Pixel HeadlessBackend::ScreenPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= screen_.cx || y >= screen_.cy) return 0;
  for (int id : stack_) {
    const Native& n = windows_.at(id);
    if (!n.visible || !n.surface) continue;
    if (x >= n.rect.left && x < n.rect.right && y >= n.rect.top && y < n.rect.bottom) {
      int sx = x - n.rect.left, sy = y - n.rect.top;
      // Where the surface is smaller than the rectangle, the search goes on to the window below:
      // with a rectangle 100 wide and a surface 80 wide, columns 80 to 99 show what lies beneath.
      if (sx < n.surface->width && sy < n.surface->height) return n.surface->At(sx, sy);
    }
  }
  return Background();
}

bool HeadlessBackend::CaptureScreen(Surface& out) {
  out.Resize(screen_.cx, screen_.cy, Background());
  // Painted from the bottom up so that higher windows overwrite lower ones, which gives the same
  // picture as ScreenPixel's search from the top.
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    const Native& n = windows_.at(*it);
    if (!n.visible || !n.surface) continue;
    for (int y = std::max(0, n.rect.top); y < std::min<int>(screen_.cy, n.rect.bottom); ++y) {
      int sy = y - n.rect.top;
      if (sy >= n.surface->height) break;
      for (int x = std::max(0, n.rect.left); x < std::min<int>(screen_.cx, n.rect.right); ++x) {
        int sx = x - n.rect.left;
        if (sx >= n.surface->width) break;
        out.Row(y)[x] = n.surface->Row(sy)[sx];
      }
    }
  }
  return true;
}

std::string HeadlessBackend::Title(int id) const {
  auto it = windows_.find(id);
  return it == windows_.end() ? std::string() : it->second.title;
}

}  // namespace rt

// Shared helpers of the dialog and control tests: a fixture on the headless
// backend, and a script that drives modal loops.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "runtime/backend.h"
#include "runtime/testing.h"
#include "runtime/windows.h"

namespace dlgtest {

// What a script's dialog answers when the script ran out before it ended.
constexpr int kScriptExhausted = -77;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::testing::Init();
    rt::testing::Reset();
    rt::RegisterStandardControls();
  }
  void TearDown() override {
    rt::testing::SetIdleHook(nullptr);
    rt::testing::Reset();
  }
};

// Steps for a modal loop, one each time the loop has nothing left to do.
// Steps queue input (they must not pump: the modal loop reads the input
// itself, through IsDialogMessage). When the steps run out, the dialog in
// front is ended with kScriptExhausted, so a test cannot hang.
class ModalScript {
 public:
  ModalScript() {
    rt::testing::SetIdleHook([this] { return Step(); });
  }
  ~ModalScript() { rt::testing::SetIdleHook(nullptr); }
  ModalScript& Then(std::function<void()> step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  bool Exhausted() const { return exhausted_; }

 private:
  bool Step() {
    if (!steps_.empty()) {
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
      return true;
    }
    exhausted_ = true;
    HWND front = GetActiveWindow();
    if (!front || !EndDialog(front, kScriptExhausted)) PostQuitMessage(kScriptExhausted);
    return true;
  }
  std::deque<std::function<void()>> steps_;
  bool exhausted_ = false;
};

// Input queued for the loop that reads next.
inline void QueueKeyPress(UINT vk) {
  rt::testing::QueueKey(vk, true);
  rt::testing::QueueKey(vk, false);
}
inline void QueueShifted(UINT vk) {
  rt::testing::QueueKey(VK_SHIFT, true);
  QueueKeyPress(vk);
  rt::testing::QueueKey(VK_SHIFT, false);
}
inline void QueueText(const std::string& text) {
  for (unsigned char c : text) rt::QueueCharInput(c);
}
inline void QueueClick(HWND hwnd, int x, int y) {
  POINT p = rt::testing::ScreenPoint(hwnd, x, y);
  rt::testing::QueueMouse(0, p);
  rt::testing::QueueMouse(1, p);
  rt::testing::QueueMouse(2, p);
}

// Centre of a control, in its own client coordinates.
inline POINT Centre(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return POINT{(r.right - r.left) / 2, (r.bottom - r.top) / 2};
}

inline std::string Text(HWND hwnd) {
  char buf[512];
  GetWindowText(hwnd, buf, sizeof buf);
  return buf;
}

// A modeless dialog's keys, as a program's loop hands them over.
inline void PumpDialog(HWND dialog) {
  MSG msg;
  for (int i = 0; i < 100000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) break;
    if (!IsDialogMessage(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

// A part of a window's picture, enlarged, for looking at bevels and marks.
inline bool WriteZoomedPng(HWND hwnd, RECT part, int factor, const std::string& path) {
  rt::Surface whole = rt::testing::CaptureWindow(hwnd);
  int w = part.right - part.left, h = part.bottom - part.top;
  rt::Surface big(w * factor, h * factor);
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x) big.Row(y)[x] = whole.At(part.left + x / factor, part.top + y / factor);
  return rt::WritePng(big, path);
}

}  // namespace dlgtest

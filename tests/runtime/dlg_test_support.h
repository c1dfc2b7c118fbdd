// Shared helpers of the dialog and control tests: a fixture on the headless
// backend, and a script that drives modal loops.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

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
// itself, through IsDialogMessage). A waiting step lets the virtual clock run
// to the next timer until its condition holds. When the steps run out, the
// dialog in front is ended with kScriptExhausted, so a test cannot hang.
class ModalScript {
 public:
  ModalScript() {
    rt::testing::SetIdleHook([this] { return Step(); });
  }
  ~ModalScript() { rt::testing::SetIdleHook(nullptr); }
  ModalScript& Then(std::function<void()> step) {
    steps_.push_back({std::move(step), nullptr});
    return *this;
  }
  ModalScript& ThenWaitUntil(std::function<bool()> condition) {
    steps_.push_back({nullptr, std::move(condition)});
    return *this;
  }
  bool Exhausted() const { return exhausted_; }

 private:
  struct Entry {
    std::function<void()> act;
    std::function<bool()> until;
  };
  bool Step() {
    while (!steps_.empty() && steps_.front().until) {
      if (!steps_.front().until()) {
        if (++waits_ < 100000) return false;   // the clock runs on to the next timer
        steps_.clear();
        break;
      }
      steps_.pop_front();
    }
    if (!steps_.empty()) {
      auto act = std::move(steps_.front().act);
      steps_.pop_front();
      act();
      return true;
    }
    exhausted_ = true;
    HWND front = GetActiveWindow();
    if (!front || !EndDialog(front, kScriptExhausted)) PostQuitMessage(kScriptExhausted);
    return true;
  }
  std::deque<Entry> steps_;
  bool exhausted_ = false;
  int waits_ = 0;
};

// A plain top-level window to own dialogs; counts WM_USER + 9 posted to it.
inline int& OwnerPosts() {
  static int n = 0;
  return n;
}
inline LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 9) ++OwnerPosts();
  return DefWindowProc(h, m, w, l);
}
inline HWND MakeOwner() {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnerProc;
  wc.hInstance = 1;
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "DlgTestOwner";
  RegisterClass(&wc);   // again: fails harmlessly
  OwnerPosts() = 0;
  HWND h = CreateWindow("DlgTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, 0, 0, 1, nullptr);
  rt::testing::PumpUntilIdle();
  return h;
}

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

// A parent window for control tests: records the notifications and owner-draw
// requests it gets, and answers WM_CTLCOLOR with `CtlColorBrush()` when set.
struct Notice {
  int id;
  WORD code;
  HWND from;
};
struct DrawRequest {
  UINT action;
  UINT state;
  HWND item;
};
inline std::vector<Notice>& Notices() {
  static std::vector<Notice> n;
  return n;
}
inline std::vector<DrawRequest>& Draws() {
  static std::vector<DrawRequest> d;
  return d;
}
inline HBRUSH& CtlColorBrush() {
  static HBRUSH b = 0;
  return b;
}
inline LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_COMMAND:
      Notices().push_back({static_cast<int>(w), HIWORD(static_cast<uintptr_t>(l)),
                           static_cast<HWND>(LOWORD(static_cast<uintptr_t>(l)))});
      return 0;
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(l);
      Draws().push_back({dis->itemAction, dis->itemState, dis->hwndItem});
      return TRUE;
    }
    case WM_CTLCOLOR:
      if (CtlColorBrush()) return CtlColorBrush();
      break;
    default:
      break;
  }
  return DefWindowProc(h, m, w, l);
}
inline HWND MakeParent(int width = 400, int height = 300) {
  WNDCLASS wc{};
  wc.lpfnWndProc = ParentProc;
  wc.hInstance = 1;
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "DlgTestParent";
  RegisterClass(&wc);
  Notices().clear();
  Draws().clear();
  CtlColorBrush() = 0;
  HWND h = CreateWindow("DlgTestParent", "Parent", WS_POPUP | WS_VISIBLE, 10, 10, width, height, 0, 0, 1, nullptr);
  rt::testing::PumpUntilIdle();
  return h;
}
inline HWND MakeControl(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h,
                        int id) {
  HWND c = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, static_cast<HMENU>(id), 1,
                        nullptr);
  rt::testing::PumpUntilIdle();
  return c;
}
inline int CountNotices(int id, WORD code) {
  int n = 0;
  for (const Notice& x : Notices())
    if (x.id == id && x.code == code) ++n;
  return n;
}

}  // namespace dlgtest

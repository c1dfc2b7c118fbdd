// The headless backend: a screen in memory.
//
// It keeps, for every native window, its rectangle, show state and surface, and
// composes the screen from them on request, bottom window first, over the
// desktop colour. Nothing is drawn anywhere else; input comes only from the test
// harness. Screen size: DISKORA_SCREEN=WIDTHxHEIGHT, else 1024 x 768.
#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/backend.h"

namespace rt {

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend();
  const char* Name() const override { return "headless"; }
  SIZE ScreenSize() override { return screen_; }

  int CreateNativeWindow(const NativeWindowInfo& info, const Surface* surface) override;
  void DestroyNativeWindow(int id) override;
  void MoveNativeWindow(int id, const RECT& windowRect, const Surface* surface) override;
  void ShowNativeWindow(int id, bool visible, bool minimized) override;
  void RestackNativeWindows(const std::vector<int>& topToBottom) override;
  void SetNativeTitle(int id, const std::string& title) override;
  void SetNativeIcon(int id, const Surface& icon) override;
  void Present(int id, const Surface& surface, const RECT& dirty) override;

  void PumpEvents() override {}
  void WaitEvents(DWORD timeoutMs) override;
  void Wake() override;

  bool CaptureScreen(Surface& out) override;
  void WarpPointer(POINT screenPt) override { pointer_ = screenPt; }
  void SetCursorShape(const CursorShape& shape) override { cursor_ = shape; }
  void Beep(UINT) override { ++beeps_; }
  bool SetSharedText(SharedText which, const std::string& utf8) override {
    shared_[static_cast<int>(which)] = utf8;
    return true;
  }
  bool GetSharedText(SharedText which, std::string* utf8) override {
    *utf8 = shared_[static_cast<int>(which)];
    return !utf8->empty();
  }

  // For the harness.
  Pixel ScreenPixel(int x, int y) const;
  const CursorShape& Cursor() const { return cursor_; }
  std::string Title(int id) const;
  int PresentCount() const { return presents_; }

 private:
  struct Native {
    HWND hwnd = 0;
    RECT rect{};
    bool visible = false;
    bool minimized = false;
    const Surface* surface = nullptr;
    std::string title;
  };
  Pixel Background() const;

  SIZE screen_{1024, 768};
  std::string shared_[2];
  std::map<int, Native> windows_;
  std::vector<int> stack_;   // topmost first
  int nextId_ = 1;
  POINT pointer_{};
  CursorShape cursor_;
  int beeps_ = 0;
  int presents_ = 0;
  std::mutex mu_;
  std::condition_variable cv_;
  bool woken_ = false;
};

}  // namespace rt

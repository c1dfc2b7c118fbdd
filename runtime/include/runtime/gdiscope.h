// Scope guards for drawing objects: each gives back, when it goes out of
// scope, what it took (a window's context, a memory context, an object
// selected into a context, an object to delete), so that no early return
// leaves a context selected or an object behind.
#pragma once

#include "runtime/export.h"
#include "runtime/gdi.h"
#include "runtime/window.h"

RT_API_BEGIN

namespace rt {

// A context for the window, released at the end; or the one passed in, which
// stays the caller's.
class WindowDC {
 public:
  explicit WindowDC(HWND hwnd, HDC given = 0) : hwnd_(hwnd), dc_(given), own_(given == 0) {
    if (own_) dc_ = GetDC(hwnd_);
  }
  ~WindowDC() {
    if (own_ && dc_) ReleaseDC(hwnd_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  operator HDC() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  bool own_;
};

// An object selected into a context, the previous one selected back at the end.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(dc && object ? SelectObject(dc, object) : 0) {}
  ~Selection() {
    if (old_) SelectObject(dc_, old_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A memory context compatible with `like`, with `bitmap` (if any) selected
// into it; the bitmap is selected out again and the context deleted at the end.
class MemoryDC {
 public:
  explicit MemoryDC(HDC like, HGDIOBJ bitmap = 0) : dc_(CreateCompatibleDC(like)) {
    if (dc_ && bitmap) old_ = SelectObject(dc_, bitmap);
  }
  ~MemoryDC() {
    if (!dc_) return;
    if (old_) SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  operator HDC() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_ = 0;
};

// A pen, brush, font or bitmap of one's own, deleted at the end.
class Owned {
 public:
  explicit Owned(HGDIOBJ object = 0) : object_(object) {}
  ~Owned() {
    if (object_) DeleteObject(object_);
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  operator HGDIOBJ() const { return object_; }
  explicit operator bool() const { return object_ != 0; }

 private:
  HGDIOBJ object_;
};

}  // namespace rt

RT_API_END

// The backend: what the window manager needs from a display.
//
// Each top-level window of the runtime gets one native window. The window
// manager keeps every pixel in the window's Surface and tells the backend when a
// part of it changed (Present); the backend shows it. Input comes back through
// the rt::Queue... functions below, called on the window thread from within
// PumpEvents or WaitEvents.
//
// The backend is chosen once, at first use: DISKORA_BACKEND=headless|sdl, else SDL
// when a display is there and an SDL backend is built in, else headless.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/export.h"
#include "runtime/surface.h"
#include "runtime/types.h"

RT_API_BEGIN

namespace rt {

struct NativeWindowInfo {
  HWND hwnd = 0;
  RECT windowRect{};      // screen coordinates
  RECT clientRect{};      // screen coordinates
  DWORD style = 0;
  DWORD exStyle = 0;
  std::string title;      // Windows ANSI text
};

// A cursor shape: a standard cursor (OCR_NORMAL, OCR_WAIT, ...), an image, or
// none (hidden by ShowCursor).
struct CursorShape {
  int standardId = 0;             // 0 when `image` is given
  const Surface* image = nullptr; // 0x00RRGGBB pixels
  const Surface* mask = nullptr;  // same size; a white pixel is transparent, black shows `image`
  POINT hotspot{};
  bool hidden = false;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  virtual SIZE ScreenSize() = 0;

  // Native windows; ids are the backend's, never 0.
  virtual int CreateNativeWindow(const NativeWindowInfo& info, const Surface* surface) = 0;
  virtual void DestroyNativeWindow(int id) = 0;
  virtual void MoveNativeWindow(int id, const RECT& windowRect, const Surface* surface) = 0;
  virtual void ShowNativeWindow(int id, bool visible, bool minimized) = 0;
  virtual void RestackNativeWindows(const std::vector<int>& topToBottom) = 0;
  virtual void SetNativeTitle(int id, const std::string& title) = 0;
  virtual void SetNativeIcon(int id, const Surface& icon) = 0;
  virtual void Present(int id, const Surface& surface, const RECT& dirty) = 0;
  // A minimized window shows as the runtime's own icon at its icon spot (false:
  // the desktop keeps it, in a task list or a panel, and the spot shows nothing).
  virtual bool ShowsRuntimeIcon(int id) const { (void)id; return true; }

  // Events. PumpEvents delivers what is pending without waiting; WaitEvents
  // sleeps until an event, a Wake() or the timeout (kNoDeadline: no timeout).
  virtual void PumpEvents() = 0;
  virtual void WaitEvents(DWORD timeoutMs) = 0;
  virtual void Wake() = 0;   // any thread

  // What the screen shows now, composed from the windows (false if the backend
  // cannot tell; the headless one always can).
  virtual bool CaptureScreen(Surface& out) { return false; }

  virtual void WarpPointer(POINT screenPt) = 0;
  virtual void SetCursorShape(const CursorShape& shape) = 0;
  virtual void Beep(UINT type) = 0;

  // The desktop's shared texts, in UTF-8: the clipboard (copy and paste) and
  // the primary selection (the text last selected anywhere, pasted with the
  // middle button). Set offers the text to other programs; Get answers what
  // the desktop holds now, which may be another program's (false: nothing,
  // or no desktop to ask). The headless backend keeps both in memory, so
  // that tests can play the other program.
  enum class SharedText { kClipboard, kPrimary };
  virtual bool SetSharedText(SharedText which, const std::string& utf8) { return false; }
  virtual bool GetSharedText(SharedText which, std::string* utf8) { return false; }
};

// The backend in use (chosen and created on first call).
Backend& CurrentBackend();
// Choose before first use ("headless", "sdl"); false if unknown.
bool UseBackend(const std::string& name);
// A backend module registers its factory at load time.
using BackendFactory = std::function<std::unique_ptr<Backend>()>;
void RegisterBackendFactory(const std::string& name, BackendFactory factory);

// ---- Input the backend hands to the window manager (window thread) ----
enum class MouseAction { Move, Down, Up };
enum class MouseButton { None, Left, Right, Middle };
void QueueMouseInput(MouseAction action, MouseButton button, POINT screenPt);
// `ch` is the Windows-1252 character the key gives with the user's layout, as
// TranslateMessage will post it: kMapChar lets the runtime map the key itself (a
// US layout), 0 means the key gives no character. A backend that receives text
// separately (SDL text input) passes 0 here and the text to QueueCharInput.
constexpr int kMapChar = -1;
void QueueKeyInput(UINT vk, bool down, BYTE scanCode = 0, bool extended = false, int ch = kMapChar);
// A character typed without a key of its own (text input, input methods, dead keys).
void QueueCharInput(BYTE ch);

// ---- Native window events (window thread) ----
void NativeCloseRequested(HWND hwnd);           // the user closed the native window
void NativeWindowMoved(HWND hwnd, POINT topLeft);
void NativeWindowMinimized(HWND hwnd, bool minimized);
void NativeWindowExposed(HWND hwnd);            // shown again: present the whole surface
// The user gave a framed window's client area a new size (its border).
void NativeWindowResized(HWND hwnd, SIZE client);
// A turn of the mouse wheel at a screen point, in WHEEL_DELTA steps.
void NativeWheel(POINT screenPt, int delta);

}  // namespace rt

RT_API_END

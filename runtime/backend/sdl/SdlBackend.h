// The SDL backend: every top-level window of the runtime is a real window.
//
// A pop-up without a caption (the player's panel) is a borderless window showing
// its whole surface; the runtime draws its frame, if any, and drags it by its
// HTCAPTION answer. A captioned window (dialogs, overlapped windows) gets the
// desktop's own frame and title bar instead of the runtime's: the native window
// shows the client area only and stands where the runtime's client area stands.
// Owned borderless pop-ups (menus, lists, balloons) are unmanaged pop-up windows.
//
// Under a window manager that frames and places windows the runtime's idea of
// a window's place follows the X server's (not SDL's move reports, which a
// reparenting manager can throw off), a framed window is put back where the
// runtime placed its client area once the frame is known, and the window the
// runtime activates takes the keyboard focus once it is mapped. Without a
// window manager nobody would iconify a window: the runtime's own icon window
// shows instead. A place off every screen is brought back onto one.
//
// Pixels reach the screen through the window's framebuffer (no GPU context):
// each Present copies the dirty part of the surface and updates that part only.
//
// Pointer positions are screen positions taken from each X11 event itself, so
// that a window moved under the pointer (a drag) does not shift the positions
// that move it, and a press read late still lands where it was made. Other
// drivers (offscreen, dummy: CI without a display) add the event's
// window-relative point to the window's position.
#pragma once

#include <SDL.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/backend.h"

namespace rt {

class SdlBackend : public Backend {
 public:
  // nullptr when SDL's video cannot start (no display, no driver).
  static std::unique_ptr<SdlBackend> Open();
  ~SdlBackend() override;

  const char* Name() const override { return "sdl"; }
  SIZE ScreenSize() override;

  int CreateNativeWindow(const NativeWindowInfo& info, const Surface* surface) override;
  void DestroyNativeWindow(int id) override;
  void MoveNativeWindow(int id, const RECT& windowRect, const Surface* surface) override;
  void ShowNativeWindow(int id, bool visible, bool minimized) override;
  void RestackNativeWindows(const std::vector<int>& topToBottom) override;
  void SetNativeTitle(int id, const std::string& title) override;
  void SetNativeIcon(int id, const Surface& icon) override;
  void Present(int id, const Surface& surface, const RECT& dirty) override;
  bool ShowsRuntimeIcon(int id) const override;

  void PumpEvents() override;
  void WaitEvents(DWORD timeoutMs) override;
  void Wake() override;

  void WarpPointer(POINT screenPt) override;
  void SetCursorShape(const CursorShape& shape) override;
  void Beep(UINT type) override;
  // SDL's clipboard and primary selection: on X11 an unmapped window of
  // SDL's own holds them and answers other programs while events are pumped.
  bool SetSharedText(SharedText which, const std::string& utf8) override;
  bool GetSharedText(SharedText which, std::string* utf8) override;

  // For tests and tools.
  SDL_Window* WindowOf(HWND hwnd) const;
  bool Minimized(HWND hwnd) const;         // as last asked of the desktop
  bool ShowsOwnIcon(HWND hwnd) const;      // minimized without a window manager
  const Surface* IconOf(HWND hwnd) const;  // the last icon set, or nullptr
  Uint32 WakeEventType() const { return wakeEvent_; }
  bool X11Pointer() const { return x11Pointer_; }
  // The HiDPI scale (see SdlScale.h). Tests set it before making windows.
  int Scale() const { return scale_; }
  void SetScale(int scale) { scale_ = scale < 1 ? 1 : scale; }

 private:
  struct Native {
    HWND hwnd = 0;
    SDL_Window* win = nullptr;
    const Surface* surface = nullptr;
    bool decorated = false;   // the desktop draws the frame; only the client area shows
    RECT shown{};             // the part of the surface shown, in surface coordinates
    POINT asked{};            // native position last asked for, screen coordinates
    SIZE askedSize{};
    bool visible = false;
    bool minimized = false;
    bool minimizeAsked = false;  // asked of the desktop, not yet confirmed
    bool ownIcon = false;        // minimized with no window manager: shows the runtime's icon
    DWORD minimizeAskedAt = 0;
    bool focused = false;
    bool mapped = false;        // the desktop reported it shown
    bool wantsFocus = false;    // the runtime made it active; the desktop's focus follows once mapped
    std::vector<POINT> recentMoves;   // positions asked lately, to tell our moves' echoes
    // What a manager that frames the window without saying so (twm) adds to
    // the place asked: SDL is asked for `asked` plus this, so that the client
    // area lands on `asked`. Learnt from where moves land.
    POINT placeCorrection{};
    Surface icon;
    bool hasIcon = false;
    bool gone = false;           // another program destroyed it on the X server
    bool closeAfterPopup = false;   // gone while its modal dialog was up: closes once that is answered
  };

  SdlBackend() = default;
  Native* Find(int id);
  Native* FindSdl(Uint32 windowId);
  Native* FindHwnd(HWND hwnd);
  const Native* FindHwnd(HWND hwnd) const;
  void Sync(Native& n);   // native geometry and frame from the window manager's state
  void AskPlace(Native& n);   // asks SDL for `asked`, with the manager's correction
  void AskSize(Native& n);
  void PlaceOnceMapped(Native& n);
  void PresentRect(Native& n, const RECT& surfaceRect);
  static void CopyToFramebuffer(SDL_Surface* fb, int x, int y, const Pixel* src, int srcPitch, int w, int h);
  // A point on the screen in the runtime's units.
  POINT Unscaled(POINT p) const { return POINT{Floor(p.x), Floor(p.y)}; }
  LONG Floor(LONG v) const { return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_); }
  void BringOntoScreen(Native& n);
  void TakeFocus(Native& n);
  void CloseGone(Native& n);
  void AfterGoneWindows();   // what waits on windows destroyed from outside

  struct Queued {
    SDL_Event e{};
    POINT root{};   // a mouse event's screen point
  };
  void Accept(const SDL_Event& e);
  bool Held() const;       // input at the queue's head waits for the loop
  bool Deliverable();
  void Deliver();
  void KeyPressed(const SDL_Keysym& key, const char* text);
  void HandleWindowEvent(const SDL_WindowEvent& e);
  void EndBatch();

  std::map<int, Native> windows_;
  int nextId_ = 1;
  int lastTop_ = 0;
  Uint32 wakeEvent_ = 0;
  int scale_ = 1;
  std::atomic<bool> wakePending_{false};
  bool x11Pointer_ = false;
  bool haveRoot_ = false;   // the X11 event behind the next SDL mouse event gave its place
  POINT root_{};
  std::deque<Queued> queue_;
  Uint32 heldWaitSince_ = 0;   // the loop has slept with input held since (SDL ticks), 0: not
  int heldLooks_ = 0;

  // Application focus as the desktop reports it.
  bool appFocused_ = false;
  bool everFocused_ = false;
  HWND focusTarget_ = 0;
  bool focusLostToGone_ = false;   // the window with the keyboard was destroyed from outside

  std::map<int, SDL_Cursor*> systemCursors_;
  SDL_Cursor* imageCursor_ = nullptr;
  bool cursorHidden_ = false;
};

}  // namespace rt

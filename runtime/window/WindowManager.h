// Internal state of the window manager, shared by the files of runtime/window/.
//
// Coordinates: a window's `rect` and `client` are kept in its parent's client
// coordinates (screen coordinates for top-level windows, whose parent is the
// desktop). Update regions are in the window's own window coordinates (0,0 is
// the top-left corner of its window rectangle). Surface coordinates are those of
// the top-level window's surface, i.e. window coordinates of the top-level.
//
// Everything here runs on the window thread, except what MessageQueue guards
// with its mutex and the live-handle flags read by PostMessage.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/backend.h"
#include "runtime/messages.h"
#include "runtime/surface.h"
#include "runtime/window.h"

namespace rt::wm {

struct WindowClass {
  ATOM atom = 0;
  std::string name;          // as registered; compared without regard to case
  UINT style = 0;
  WNDPROC proc = nullptr;
  int clsExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = 0;
  HICON icon = 0;
  HCURSOR cursor = 0;
  HBRUSH background = 0;
  std::string menuName;
  std::vector<BYTE> extra;
  int windows = 0;           // windows of this class alive; such a class cannot be unregistered
};

struct Window {
  HWND handle = 0;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  Window* parent = nullptr;          // the desktop for top-level windows
  HWND owner = 0;
  std::vector<Window*> children;     // z-order, topmost first
  RECT rect{};                       // parent client coordinates
  RECT client{};                     // parent client coordinates
  std::string text;
  WORD id = 0;
  HMENU menu = 0;
  HINSTANCE instance = 0;
  std::vector<BYTE> extra;
  std::vector<std::pair<std::string, HANDLE>> props;
  LONG userData = 0;

  // Paint state.
  Region update;                     // window coordinates
  bool erase = false;                // WM_ERASEBKGND owed with the next BeginPaint
  bool ncPaint = false;              // WM_NCPAINT owed
  bool internalPaint = false;        // WM_PAINT owed though nothing is invalid

  // Top-level windows only.
  std::unique_ptr<Surface> surface;
  int nativeId = 0;
  RECT dirty{};                      // surface part not yet presented

  // Show state.
  RECT restoreRect{};                // rect before minimizing or maximizing
  bool hasRestore = false;
  bool ncActive = false;
  bool destroying = false;
  bool created = false;              // WM_NCCREATE has been answered
};

// ---- WindowTable.cpp ----
Window* Desktop();
Window* Get(HWND hwnd);              // 0 for unknown or freed handles
Window* GetLive(HWND hwnd);          // same as Get; names the places that re-check after a callback
HWND AllocateHandle(std::unique_ptr<Window> w);
void FreeHandle(HWND hwnd);
bool IsLiveHandle(HWND hwnd);        // any thread
std::vector<Window*> TopLevelWindows();   // z-order, topmost first
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
bool IsDescendant(const Window* ancestor, const Window* w);
bool IsVisibleAll(const Window* w);  // visible with every ancestor
POINT ClientScreenOrigin(const Window* w);
POINT WindowScreenOrigin(const Window* w);
RECT WindowScreenRect(const Window* w);
RECT ClientScreenRect(const Window* w);
RECT WindowRectInSurface(const Window* w);   // in the top-level surface
RECT ClientRectInSurface(const Window* w);
RECT ClientInWindowCoords(const Window* w);
void ForEachDescendant(Window* w, const std::function<void(Window*)>& fn);   // pre-order

// ---- ClassTable.cpp ----
WindowClass* FindClass(LPCSTR name, HINSTANCE instance);
void EnsureSystemClasses();

// ---- Thread and backend (MessageQueue.cpp, BackendChoice.cpp) ----
void NoteWindowThread();
Backend& Display();
Backend* ExistingBackend();          // 0 before the first use

// ---- MessageQueue.cpp ----
LRESULT CallProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);
void PurgeMessagesFor(HWND hwnd);
void WakeLoop();
void ClearPostedAndQuit();           // test harness reset

// ---- TimerList.cpp ----
void KillTimersFor(HWND hwnd);
bool TakeDueTimer(HWND filter, bool remove, MSG* out);
DWORD NextTimerDelay(DWORD now);     // kNoDeadline when none is in the future

// ---- Input.cpp ----
bool TakeInput(HWND filter, UINT min, UINT max, bool remove, MSG* out);
bool InputPending();
void ClearInput();                   // test harness reset: queued input, key and button state
void NoteWindowGone(Window* w);      // input and capture state forget the window
void PointerMoved(POINT screenPt);   // SetCursorPos
bool AltPressedAlone();              // Alt went down and up with no other key between
void TranslateCharFor(const MSG& msg, BYTE* ch, bool* known);
// The window a mouse button at the point would reach: hit-tested, so that a
// window answering HTTRANSPARENT (a group box) lets it through. 0: none.
HWND PointerTargetAt(POINT screenPt);

// ---- MoveTracker.cpp ----
void BeginMoveDrag(Window* w, bool fromMouse);
bool MoveDragActive();
bool MoveDragMouse(MouseAction action, MouseButton button, POINT screenPt);   // consumed?
bool MoveDragKey(UINT vk, bool down);                                        // consumed?
void CancelMoveDrag();

// ---- Focus.cpp ----
void SetActiveInternal(Window* w, bool byClick);
void ActivateOtherThan(Window* w);   // the active window goes away
void FocusLeaving(Window* w);        // w is hidden or destroyed: move focus out of it
void ForgetFocusAndCapture(Window* w);
HWND CaptureWindow();
void SetCaptureInternal(HWND hwnd);

// ---- WindowPos.cpp ----
void SetWindowPosInternal(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags);
void ShowInternal(Window* w, bool show, bool activate);
void RecomputeClient(Window* w);
void RestackNative();
void CreateNativeWindow(Window* w);

// ---- Paint.cpp ----
void InvalidateWindowArea(Window* w, const Region& area, bool erase, bool frame, bool children);
void InvalidateAll(Window* w, bool erase);     // the whole window and its children, frame included
bool TakePaintMessage(HWND filter, MSG* out);
void MarkDirty(Window* top, const RECT& surfaceRect);
void FlushPresents();
Region VisibleRegion(const Window* w, bool clientOnly, bool clipChildren);   // surface coordinates
void ForgetDCsOf(Window* w);
void RefreshOpenDCs();               // contexts still held follow moved, resized, shown or hidden windows
void WriteRequestedScreenshots(bool force);
void ScreenshotBeforeDestroy(Window* w);
void PaintPendingChanged(Window* w, bool wasPending);
bool PaintPending(const Window* w);
int PaintProgress();                 // counts BeginPaint and validations
void AfterPaintDispatch(HWND hwnd, int progressBefore);

// ---- NonClient.cpp ----
struct FrameMetrics {
  int frameX = 0;       // left/right frame thickness
  int frameY = 0;       // top/bottom frame thickness
  int caption = 0;      // caption rows below the top frame (0 without a caption)
};
FrameMetrics FrameFor(DWORD style, DWORD exStyle);
RECT ClientFromWindowRect(const RECT& r, DWORD style, DWORD exStyle);
LRESULT NcHitTest(Window* w, POINT screenPt);
void NcPaint(Window* w);
RECT CaptionBarRect(const Window* w);   // window coordinates; empty without caption

// ---- SystemMetrics.cpp ----
void ApplyScreenSize(SIZE screen);

// ---- Cursor.cpp ----
HCURSOR StandardCursor(int ocrId);
void ApplyCursor(HCURSOR cursor);

// ---- DefWindowProc.cpp ----
void SendSysCommand(Window* w, WPARAM cmd, LPARAM lParam);

}  // namespace rt::wm

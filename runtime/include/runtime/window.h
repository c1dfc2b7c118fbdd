// Windows, classes, messages, timers, input, focus and the paint model.
//
// One thread (the first to create a window or read the queue) runs every window
// procedure. PostMessage and PostQuitMessage may be called from any thread; they
// wake a loop that sleeps in GetMessage. SendMessage from another thread is
// handed to the window thread and waits for the answer.
//
// Message parameters use the 16-bit layouts: WM_COMMAND has the id in wParam and
// MAKELPARAM(hwndCtl, code) in lParam; WM_ACTIVATE has MAKELPARAM(hwndOther,
// minimized); WM_CTLCOLOR has MAKELPARAM(hwnd, CTLCOLOR_x).
#pragma once

#include <functional>
#include <string>

#include "runtime/export.h"
#include "runtime/messages.h"
#include "runtime/types.h"

RT_API_BEGIN

struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;   // a brush, or COLOR_x + 1 for a system colour
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;   // a name, or an atom through MAKEINTATOM
};
using LPWNDCLASS = WNDCLASS*;

// Where a window stands when it is neither minimized nor maximized, and its
// show state (SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED).
struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;      // the icon's spot; -1,-1 when no icon of the runtime's shows
  POINT ptMaxPosition;
  RECT rcNormalPosition;   // screen coordinates of a top-level window
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

struct CREATESTRUCT {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;      // TRUE when WM_ERASEBKGND left the background unerased
  RECT rcPaint;     // bounds of the update region, client coordinates
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// ---- Rectangles and points ----
void SetRect(RECT* r, int left, int top, int right, int bottom);
void SetRectEmpty(RECT* r);
void CopyRect(RECT* dst, const RECT* src);
BOOL IsRectEmpty(const RECT* r);
BOOL PtInRect(const RECT* r, POINT pt);
void OffsetRect(RECT* r, int dx, int dy);
void InflateRect(RECT* r, int dx, int dy);
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- Classes ----
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
WORD GetClassWord(HWND hwnd, int index);
WORD SetClassWord(HWND hwnd, int index, WORD value);
LONG GetClassLong(HWND hwnd, int index);
LONG SetClassLong(HWND hwnd, int index, LONG value);

// ---- Window lifetime and relations ----
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menuOrId, HINSTANCE instance,
                    LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetParent(HWND hwnd);            // the parent of a child, the owner of a pop-up
HWND SetParent(HWND child, HWND newParent);
HWND GetWindow(HWND hwnd, UINT relation);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT relation);
HWND GetDesktopWindow();
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
HWND FindWindow(LPCSTR className, LPCSTR windowName);
HWND WindowFromPoint(POINT screenPt);
HWND ChildWindowFromPoint(HWND parent, POINT clientPt);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
HINSTANCE GetWindowInstance(HWND hwnd);

// ---- Window data ----
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
// The window procedure as a pointer (GWL_WNDPROC holds a 32-bit procedure id).
WNDPROC GetWindowProc(HWND hwnd);
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(LONG procId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
DWORD GetWindowStyle(HWND hwnd);
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCSTR name);
HANDLE RemoveProp(HWND hwnd, LPCSTR name);

// ---- Show state, position and size ----
BOOL ShowWindow(HWND hwnd, int cmd);   // answers whether it was visible before
BOOL IsWindowVisible(HWND hwnd);       // visible itself and all its ancestors
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL OpenIcon(HWND hwnd);
void CloseWindow(HWND hwnd);           // minimizes, as the classic call does
BOOL EnableWindow(HWND hwnd, BOOL enable);   // answers whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
void BringWindowToTop(HWND hwnd);
void GetWindowRect(HWND hwnd, RECT* r);   // screen coordinates
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
void GetClientRect(HWND hwnd, RECT* r);   // (0, 0, width, height)
void AdjustWindowRect(RECT* r, DWORD style, BOOL menu);
void AdjustWindowRectEx(RECT* r, DWORD style, BOOL menu, DWORD exStyle);
void ClientToScreen(HWND hwnd, POINT* pt);
void ScreenToClient(HWND hwnd, POINT* pt);
void MapWindowPoints(HWND from, HWND to, POINT* pts, UINT count);

// ---- Messages ----
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);   // any thread
BOOL PostAppMessage(HTASK task, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);                                    // any thread
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);  // FALSE on WM_QUIT
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
BOOL InSendMessage();
DWORD GetMessageTime();
DWORD GetMessagePos();          // MAKELONG(x, y) of the pointer when the last message was read
BOOL GetInputState();           // input waiting in the queue

// ---- Timers ----
UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// ---- Mouse, keyboard, focus and activation ----
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetLastActivePopup(HWND hwnd);
short GetKeyState(int vk);            // as of the last message read; high bit down, low bit toggled
short GetAsyncKeyState(int vk);
void GetKeyboardState(BYTE* keys256);
void SetKeyboardState(const BYTE* keys256);
void GetCursorPos(POINT* pt);
void SetCursorPos(int x, int y);
UINT GetDoubleClickTime();
void SetDoubleClickTime(UINT ms);
BOOL SwapMouseButton(BOOL swap);

// ---- Cursors ----
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);   // instance 0: the standard cursors
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
BOOL DestroyCursor(HCURSOR cursor);

// ---- Beeps ----
void MessageBeep(UINT type);

// ---- Paint model ----
void InvalidateRect(HWND hwnd, const RECT* r, BOOL erase);   // r 0: the whole client area
void InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* r);
void ValidateRgn(HWND hwnd, HRGN rgn);
void UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* r, HRGN rgn, UINT flags);   // RDW_ flags; r/rgn in client coordinates
BOOL GetUpdateRect(HWND hwnd, RECT* r, BOOL erase);
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);          // client area; 0 gives the screen
HDC GetWindowDC(HWND hwnd);    // whole window including the frame
int ReleaseDC(HWND hwnd, HDC dc);
void ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scrollRect, const RECT* clipRect);
BOOL LockWindowUpdate(HWND hwnd);

// ---- System metrics and colours ----
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
void SetSysColors(int count, const int* indexes, const COLORREF* colors);
HBRUSH GetSysColorBrush(int index);    // a stock brush the caller must not delete

// ---- Runtime services of the window manager ----
namespace rt {

// Window procedures travel through 32-bit window longs (GWL_WNDPROC) as
// procedure ids, issued here on first use and valid for the life of the process.
LONG WndProcId(WNDPROC proc);
WNDPROC WndProcFromId(LONG id);

// The thread that runs the window procedures.
bool OnWindowThread();

// Menu seam: the menu module installs these so that the system menu opens on
// SC_KEYMENU / SC_MOUSEMENU. Without a handler those commands do nothing.
using SystemMenuHandler = std::function<void(HWND hwnd, WPARAM sysCommand, LPARAM lParam)>;
void SetSystemMenuHandler(SystemMenuHandler handler);

// Resource seam: the resource module installs the loader for program cursors
// (LoadCursor with an instance); the window manager keeps the standard ones.
using CursorLoader = std::function<HCURSOR(HINSTANCE instance, LPCSTR name)>;
void SetCursorLoader(CursorLoader loader);
// The loader tells where a loaded cursor's hot spot is (the image centre otherwise).
void SetCursorHotspot(HCURSOR cursor, POINT hotspot);

// Message hook run for every message a loop reads, before it is returned
// (the dialog manager and accelerators use ordinary code; this is for tools).
using MessageFilter = std::function<void(const MSG& msg)>;
int AddMessageFilter(MessageFilter filter);
void RemoveMessageFilter(int id);

// Set a system metric (tests: large caption buttons; the backend: screen size).
void SetSystemMetric(int index, int value);

// Called by the backend when our application gains or loses the user (another
// program's window became active): WM_ACTIVATEAPP and WM_NCACTIVATE follow.
void SetApplicationActive(bool active);

// Number of MessageBeep calls since start (tests read it).
int BeepCount();

}  // namespace rt

RT_API_END

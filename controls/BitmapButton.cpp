// The bitmap button: a push button that shows a picture instead of a caption,
// or, with the window text "Bitmap", a static picture.
//
// One bitmap holds both looks of a button: rows 0 .. H/2 - 1 are the released
// image, rows H/2 onward the pressed one. The button keeps no object of its
// own; its state lives in the window words (controls/BitmapButtonFlags.h):
//
//   index 0  16 bits  not used
//   index 2  16 bits  BTNF_* state flags
//   index 4  16 bits  the bitmap, deleted with the window
//
// The image shown is the pressed one exactly when (BTNF_KEYDOWN or
// BTNF_TRACKING) is set and BTNF_OUTSIDE is clear.
#include <strings.h>

#include "BitmapButton.h"
#include "controls/BitmapButtonFlags.h"
#include "runtime/gdiscope.h"
#if CONTROLS_COPY == CONTROLS_COPY_LIBRARY
#include "EditorBitmap.h"
#include "Library.h"
#endif

namespace controls::CONTROLS_NS {

HINSTANCE ownInstance = 0;

namespace {

constexpr int kFallbackFace = 10;
constexpr int kGreyPattern = 100;
constexpr DWORD kGreyRop = 0x00A803A9;   // destination AND (pattern OR source)

#if CONTROLS_COPY == CONTROLS_COPY_LIBRARY
// The instance from the creation data of the button being created; only read
// during that creation.
HINSTANCE creatorInstance = 0;
#endif

WORD Flags(HWND hwnd) { return GetWindowWord(hwnd, kButtonFlagsWord); }
HBITMAP ButtonBitmap(HWND hwnd) { return GetWindowWord(hwnd, kButtonBitmapWord); }

bool ShowsPressed(WORD flags) {
  return (flags & (BTNF_KEYDOWN | BTNF_TRACKING)) && !(flags & BTNF_OUTSIDE);
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP bm{};
  if (!bitmap || !GetObject(bitmap, sizeof bm, &bm)) return SIZE{0, 0};
  return SIZE{bm.bmWidth, bm.bmHeight};
}

HBITMAP LoadOwnBitmap(HINSTANCE instance, int id) {
  return instance ? LoadBitmap(instance, MAKEINTRESOURCE(id)) : 0;
}

// The library looks in four places, the first that has the bitmap wins: its
// own resources; the project being edited when the button sits in the
// resource editor (else the creating task's program, here the process's
// program); the instance named in the creation data; its empty face 10.
// The player looks only in its own resources, the setup in its own and then
// at its own 10.
HBITMAP LoadButtonBitmap(HWND hwnd, int id) {
#if CONTROLS_COPY == CONTROLS_COPY_LIBRARY
  if (HBITMAP b = LoadOwnBitmap(ownInstance, id)) return b;
  HBITMAP b = 0;
  if (IsInResourceEditor(hwnd) && editorLoader != 0)
    b = LoadEditorBitmap(id);
  else
    b = LoadOwnBitmap(rt::ProgramInstance(), id);
  if (b) return b;
  if (HBITMAP c = LoadOwnBitmap(creatorInstance, id)) return c;
  return LoadOwnBitmap(ownInstance, kFallbackFace);
#elif CONTROLS_COPY == CONTROLS_COPY_PLAYER
  return LoadOwnBitmap(ownInstance, id);
#else
  if (HBITMAP b = LoadOwnBitmap(ownInstance, id)) return b;
  return LoadOwnBitmap(ownInstance, kFallbackFace);
#endif
}

// The 8 x 8 checkerboard that greys a disabled image, white in the top-left
// corner. The library has it as bitmap 100; a program that lacks it gets the
// same pattern made here, so that its disabled buttons still grey.
HBITMAP LoadGreyPattern() {
  if (HBITMAP b = LoadOwnBitmap(ownInstance, kGreyPattern)) return b;
  uint32_t bits[64];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) bits[y * 8 + x] = ((x + y) % 2 == 0) ? 0x00FFFFFFu : 0u;
  return CreateBitmap(8, 8, 1, 32, bits);
}

void DrawEdges(HDC dc, const RECT& rc, HBRUSH brush) {
  rt::Selection selected(dc, brush);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  PatBlt(dc, rc.left, rc.top, width, 1, PATCOPY);
  PatBlt(dc, rc.left, rc.top, 1, height, PATCOPY);
  PatBlt(dc, rc.left, rc.bottom - 1, width, 1, PATCOPY);
  PatBlt(dc, rc.right - 1, rc.top, 1, height, PATCOPY);
}

void DrawButton(HWND hwnd, HDC dc) {
  WORD flags = Flags(hwnd);
  HBITMAP bitmap = ButtonBitmap(hwnd);
  RECT rc;
  GetClientRect(hwnd, &rc);
  const int o = kImageOrigin;

  if (flags & BTNF_PICTURE) {
    SIZE size = BitmapSize(bitmap);
    if (bitmap) BitBlt(dc, o, o, size.cx, size.cy, rt::MemoryDC(dc, bitmap), 0, 0, SRCCOPY);
  } else {
    if constexpr (kFramedImage)
      DrawEdges(dc, rc, GetStockObject((flags & BTNF_DEFAULT) ? BLACK_BRUSH : LTGRAY_BRUSH));
    SIZE size = BitmapSize(bitmap);
    if (bitmap) {
      int half = size.cy / 2;
      int sourceY = ShowsPressed(flags) ? half : 0;
      rt::MemoryDC mem(dc, bitmap);
      if (!(flags & BTNF_DISABLED)) {
        BitBlt(dc, o, o, size.cx, half, mem, 0, sourceY, SRCCOPY);
      } else {
        // Declared before the selection, so that they are selected out before
        // they are deleted.
        rt::Owned grey(CreateSolidBrush(RGB(192, 192, 192)));
        rt::Owned patternBitmap(LoadGreyPattern());
        rt::Owned pattern(CreatePatternBrush(patternBitmap));
        rt::Selection brush(dc, grey);
        PatBlt(dc, o, o, size.cx, half, PATCOPY);
        SelectObject(dc, pattern);
        BitBlt(dc, o, o, size.cx, half, mem, 0, sourceY, kGreyRop);
      }
    }
  }
  // The player's frame marks the focus, over the image's outer pixels.
  if constexpr (!kFramedImage)
    if (flags & BTNF_FOCUS) DrawEdges(dc, rc, GetStockObject(BLACK_BRUSH));
}

void Redraw(HWND hwnd) {
  DrawButton(hwnd, rt::WindowDC(hwnd));
}

// Every flag change goes through here and shows at once, through a window
// DC, so the pressed image follows the mouse and the key without WM_PAINT.
void SetButtonFlags(HWND hwnd, WORD mask, bool on) {
  WORD old = Flags(hwnd);
  WORD now = on ? (old | mask) : (old & ~mask);
  if (now == old) return;
  SetWindowWord(hwnd, kButtonFlagsWord, now);
  Redraw(hwnd);
}

bool IsInsideButton(HWND hwnd, LPARAM lParam) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  InflateRect(&rc, -1, -1);
  return PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
}

void ClickButton(HWND hwnd) {
  SetButtonFlags(hwnd, BTNF_KEYDOWN | BTNF_TRACKING | BTNF_OUTSIDE, false);
  // Sent, not posted: the parent has handled the click before the button goes on.
  SendMessage(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(hwnd)),
              MAKELPARAM(hwnd, BN_CLICKED));
}

LRESULT OnCreate(HWND hwnd, const CREATESTRUCT* cs) {
#if CONTROLS_COPY == CONTROLS_COPY_LIBRARY
  creatorInstance = cs->hInstance;
#endif
  HBITMAP bitmap = LoadButtonBitmap(hwnd, GetWindowWord(hwnd, GWW_ID));
  SetWindowWord(hwnd, kButtonBitmapWord, bitmap);
  SIZE size = BitmapSize(bitmap);

  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT corner{wr.left, wr.top};
  if (cs->hwndParent) ScreenToClient(cs->hwndParent, &corner);

  // The window is not shown yet, so the flags are stored without drawing.
  WORD flags = 0;
  DWORD style = static_cast<DWORD>(cs->style);
  if ((style & 0x1F) == BS_DEFPUSHBUTTON) flags |= BTNF_DEFAULT;
  if (style & WS_DISABLED) flags |= BTNF_DISABLED;
  if (cs->lpszName && strcasecmp(cs->lpszName, "Bitmap") == 0) flags |= BTNF_PICTURE;
  SetWindowWord(hwnd, kButtonFlagsWord, flags);

  int height = (flags & BTNF_PICTURE) ? size.cy : size.cy / 2;
  SetWindowPos(hwnd, 0, corner.x, corner.y, size.cx + kFrameMargin, height + kFrameMargin,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  return 0;
}

}  // namespace

LRESULT BitmapButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      return OnCreate(hwnd, reinterpret_cast<const CREATESTRUCT*>(lParam));

    case WM_NCDESTROY: {
      HBITMAP bitmap = ButtonBitmap(hwnd);
      LRESULT result = DefWindowProc(hwnd, msg, wParam, lParam);
      if (bitmap) DeleteObject(bitmap);
      return result;
    }

    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      DrawButton(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }

    case WM_ERASEBKGND:
      return 0;   // the frame and the image cover the client area

    case WM_ENABLE:
      SetButtonFlags(hwnd, BTNF_DISABLED, wParam == 0);
      return 0;

    case WM_SETFOCUS:
      SetButtonFlags(hwnd, BTNF_FOCUS, true);
      if constexpr (!kFramedImage) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;

    case WM_KILLFOCUS:
      // A press in progress is cancelled; a tracked one also gives the mouse
      // back, since no button-up will come to this button for it.
      if ((Flags(hwnd) & BTNF_TRACKING) && GetCapture() == hwnd) ReleaseCapture();
      SetButtonFlags(hwnd, BTNF_FOCUS | BTNF_KEYDOWN | BTNF_TRACKING | BTNF_OUTSIDE, false);
      return 0;

    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !(Flags(hwnd) & (BTNF_KEYDOWN | BTNF_TRACKING)))
        SetButtonFlags(hwnd, BTNF_KEYDOWN, true);
      return 0;

    case WM_KEYUP:
      if (wParam == VK_SPACE && (Flags(hwnd) & BTNF_KEYDOWN)) ClickButton(hwnd);
      return 0;

    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (IsInsideButton(hwnd, lParam) && !(Flags(hwnd) & BTNF_KEYDOWN)) {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        SetButtonFlags(hwnd, BTNF_TRACKING, true);
        SetCapture(hwnd);
      }
      return 0;

    case WM_MOUSEMOVE:
      if (Flags(hwnd) & BTNF_TRACKING) SetButtonFlags(hwnd, BTNF_OUTSIDE, !IsInsideButton(hwnd, lParam));
      return 0;

    case WM_LBUTTONUP:
      if (Flags(hwnd) & BTNF_TRACKING) {
        ReleaseCapture();
        if (!(Flags(hwnd) & BTNF_OUTSIDE))
          ClickButton(hwnd);
        else
          SetButtonFlags(hwnd, BTNF_TRACKING | BTNF_OUTSIDE, false);
      }
      return 0;

    case WM_GETDLGCODE:
      return (Flags(hwnd) & BTNF_DEFAULT) ? (DLGC_BUTTON | DLGC_DEFPUSHBUTTON)
                                          : (DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);

    case BM_GETSTATE:
      return (Flags(hwnd) & BTNF_KEYDOWN) ? 1 : 0;

    case BM_SETSTATE:
      SetButtonFlags(hwnd, BTNF_KEYDOWN, wParam != 0);
      return 0;

    case BM_SETSTYLE:
      SetButtonFlags(hwnd, BTNF_DEFAULT, wParam == BS_DEFPUSHBUTTON);
      return 0;

    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

ATOM RegisterBitmapButton(HINSTANCE instance, WNDPROC proc) {
  ownInstance = instance;
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;   // 0x400B
  wc.lpfnWndProc = proc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = kButtonWindowExtra;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = kButtonClass;
  return RegisterClass(&wc);
}

}  // namespace controls::CONTROLS_NS

#if CONTROLS_COPY == CONTROLS_COPY_PLAYER
namespace controls {
ATOM RegisterCDButton(HINSTANCE program) { return player::RegisterBitmapButton(program); }
LRESULT CDButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return player::BitmapButtonProc(hwnd, msg, wParam, lParam);
}
}  // namespace controls
#elif CONTROLS_COPY == CONTROLS_COPY_SETUP
namespace controls {
ATOM RegisterBitmapBtnI(HINSTANCE program) { return setup::RegisterBitmapButton(program); }
LRESULT BitmapBtnIProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return setup::BitmapButtonProc(hwnd, msg, wParam, lParam);
}
}  // namespace controls
#endif

#include "EditorControlSet.h"

#include <cstring>

namespace controls_test {

namespace {

LRESULT ShadeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // Only the sunken frame and the caption: the panel lies under the
    // dialog's controls and must not paint over them.
    RECT rc;
    GetClientRect(hwnd, &rc);
    HPEN shadow = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old = SelectObject(dc, shadow);
    MoveTo(dc, rc.left, rc.bottom - 1);
    LineTo(dc, rc.left, rc.top);
    LineTo(dc, rc.right - 1, rc.top);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    LineTo(dc, rc.right - 1, rc.bottom - 1);
    LineTo(dc, rc.left, rc.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(shadow);
    char text[96];
    int n = GetWindowText(hwnd, text, sizeof text);
    if (n > 0) {
      SetBkMode(dc, OPAQUE);
      SetBkColor(dc, RGB(192, 192, 192));
      HGDIOBJ oldFont = SelectObject(dc, static_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)));
      RECT caption = rc;
      OffsetRect(&caption, 2, -1);
      DrawText(dc, text, n, &caption, DT_LEFT | DT_TOP | DT_SINGLELINE);
      SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The editor's dialog class behaves as the standard dialog class, whose
// procedure exists once the dialog manager has made its first dialog; until
// then the default handling stands in.
LRESULT BorDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  static WNDPROC standard = nullptr;
  if (!standard) {
    WNDCLASS wc{};
    if (GetClassInfo(0, WC_DIALOG, &wc)) standard = wc.lpfnWndProc;
  }
  return standard ? CallWindowProc(standard, hwnd, msg, wParam, lParam)
                  : DefDlgProc(hwnd, msg, wParam, lParam);
}

void Superclass(const char* base, const char* name) {
  WNDCLASS wc{};
  if (GetClassInfo(rt::ProgramInstance(), name, &wc)) return;
  if (!GetClassInfo(0, base, &wc)) return;
  wc.style |= CS_GLOBALCLASS;
  wc.hInstance = rt::ProgramInstance();
  wc.lpszClassName = name;
  RegisterClass(&wc);
}

}  // namespace

void RegisterEditorControlSet() {
  rt::RegisterStandardControls();   // the classes superclassed below
  WNDCLASS wc{};
  if (!GetClassInfo(rt::ProgramInstance(), "BorDlg", &wc)) {
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = BorDlgProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = rt::ProgramInstance();
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = COLOR_BTNFACE + 1;
    wc.lpszClassName = "BorDlg";
    RegisterClass(&wc);
  }
  Superclass("static", "BorStatic");
  Superclass("button", "BorCheck");
  Superclass("button", "BorRadio");
  Superclass("button", "BorBtn");
  if (!GetClassInfo(rt::ProgramInstance(), "BorShade", &wc)) {
    wc = WNDCLASS{};   // no background brush: nothing is erased under the controls
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ShadeProc;
    wc.hInstance = rt::ProgramInstance();
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "BorShade";
    RegisterClass(&wc);
  }
}

}  // namespace controls_test

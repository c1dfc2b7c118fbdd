#include "EditorControlSet.h"

#include <cstring>

namespace controls_test {

namespace {

LRESULT ShadeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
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
      SetBkMode(dc, TRANSPARENT);
      HGDIOBJ oldFont = SelectObject(dc, static_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0)));
      DrawText(dc, text, n, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE);
      SelectObject(dc, oldFont);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wParam, lParam);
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
  Superclass(WC_DIALOG, "BorDlg");
  Superclass("static", "BorStatic");
  Superclass("button", "BorCheck");
  Superclass("button", "BorRadio");
  Superclass("button", "BorBtn");
  WNDCLASS wc{};
  if (!GetClassInfo(rt::ProgramInstance(), "BorShade", &wc)) {
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ShadeProc;
    wc.hInstance = rt::ProgramInstance();
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "BorShade";
    RegisterClass(&wc);
  }
}

}  // namespace controls_test

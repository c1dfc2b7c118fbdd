// The 3D look's entry points (see ctl3d.h). The controls always draw in the
// look; what is switched here is the dialog frame, which the dialogs of a
// program that asked for automatic subclassing (or a dialog subclassed on its
// own) get painted in grey with raised edges.
#include <set>

#include "dialogs/DialogManager.h"
#include "gdi/StylePainter.h"
#include "runtime/controls.h"
#include "runtime/ctl3d.h"
#include "runtime/gdi.h"
#include "runtime/window.h"

namespace rt::dlg {
namespace {

std::set<HINSTANCE>& Registered() {
  static std::set<HINSTANCE> s;
  return s;
}
std::set<HINSTANCE>& AutoSubclassed() {
  static std::set<HINSTANCE> s;
  return s;
}
constexpr char kFrameProp[] = "Ctl3dFrame";   // 1: 3D frame, 2: leave the frame

using gdi::StylePainter;

}  // namespace

bool Wants3DFrame(HWND dialog) {
  HANDLE p = GetProp(dialog, kFrameProp);
  if (p == 2) return false;
  if (p == 1) return true;
  return AutoSubclassed().count(GetWindowInstance(dialog)) != 0;
}

void Paint3DFrame(HWND dialog) {
  DWORD style = GetWindowStyle(dialog);
  DWORD ex = static_cast<DWORD>(GetWindowLong(dialog, GWL_EXSTYLE));
  bool dlgFrame = (ex & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_BORDER));
  if (!dlgFrame || (style & WS_MINIMIZE) || (style & WS_THICKFRAME)) return;
  int fx = GetSystemMetrics(SM_CXDLGFRAME), fy = GetSystemMetrics(SM_CYDLGFRAME);
  if (fx < 2 || fy < 2) return;
  RECT wr;
  GetWindowRect(dialog, &wr);
  int W = wr.right - wr.left, H = wr.bottom - wr.top;
  HDC dc = GetWindowDC(dialog);
  if (!dc) return;
  // Grey band between a raised outer edge and the black line around the inside.
  StylePainter::FillSys(dc, RECT{0, 0, W, fy}, COLOR_BTNFACE);
  StylePainter::FillSys(dc, RECT{0, H - fy, W, H}, COLOR_BTNFACE);
  StylePainter::FillSys(dc, RECT{0, 0, fx, H}, COLOR_BTNFACE);
  StylePainter::FillSys(dc, RECT{W - fx, 0, W, H}, COLOR_BTNFACE);
  StylePainter::HLineSys(dc, 0, W, H - 1, COLOR_WINDOWFRAME);
  StylePainter::VLineSys(dc, W - 1, 0, H, COLOR_WINDOWFRAME);
  StylePainter::Bevel(dc, RECT{1, 1, W - 1, H - 1}, true);
  StylePainter::FrameSys(dc, RECT{fx - 1, fy - 1, W - fx + 1, H - fy + 1}, COLOR_WINDOWFRAME);
  ReleaseDC(dialog, dc);
}

}  // namespace rt::dlg

using namespace rt;
using namespace rt::dlg;

BOOL Ctl3dRegister(HINSTANCE instance) {
  rt::RegisterStandardControls();
  Registered().insert(instance);
  return TRUE;
}

BOOL Ctl3dUnregister(HINSTANCE instance) {
  AutoSubclassed().erase(instance);
  return Registered().erase(instance) ? TRUE : FALSE;
}

BOOL Ctl3dAutoSubclass(HINSTANCE instance) {
  rt::RegisterStandardControls();
  AutoSubclassed().insert(instance);
  return TRUE;
}

BOOL Ctl3dSubclassDlg(HWND dialog, WORD grbit) { return Ctl3dSubclassDlgEx(dialog, grbit); }

BOOL Ctl3dSubclassDlgEx(HWND dialog, DWORD grbit) {
  if (!IsWindow(dialog)) return FALSE;
  SetProp(dialog, "Ctl3dFrame", (grbit & CTL3D_NODLGWINDOW) ? 2 : 1);
  if (!(grbit & CTL3D_NODLGWINDOW)) RedrawWindow(dialog, nullptr, 0, RDW_FRAME | RDW_INVALIDATE);
  return TRUE;
}

BOOL Ctl3dSubclassCtl(HWND control) { return IsWindow(control); }

HBRUSH Ctl3dCtlColorEx(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_CTLCOLOR) return 0;
  return Ctl3dCtlColor(static_cast<HDC>(wParam), static_cast<LONG>(lParam));
}

HBRUSH Ctl3dCtlColor(HDC dc, LONG lParam) {
  switch (HIWORD(static_cast<uint32_t>(lParam))) {
    case CTLCOLOR_EDIT:
    case CTLCOLOR_LISTBOX:
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return GetSysColorBrush(COLOR_WINDOW);
    case CTLCOLOR_SCROLLBAR:
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
      return GetSysColorBrush(COLOR_SCROLLBAR);
    default:   // dialogs, message boxes, buttons and statics stand on the grey face
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return GetSysColorBrush(COLOR_BTNFACE);
  }
}

LONG Ctl3dDlgFramePaint(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  LONG r = 0;
  if (msg == WM_NCPAINT || msg == WM_NCACTIVATE || msg == WM_SETTEXT)
    r = static_cast<LONG>(DefWindowProc(dialog, msg, wParam, lParam));
  if (IsWindow(dialog) && IsWindowVisible(dialog)) Paint3DFrame(dialog);
  return r;
}

BOOL Ctl3dColorChange() { return TRUE; }
WORD Ctl3dGetVer() { return 0x0231; }
BOOL Ctl3dEnabled() { return TRUE; }

// The 3D-controls library: the runtime's 3D look of dialogs and controls.
//
// Our controls always draw in that look (light grey faces, white and dark grey
// bevels, sunken edits and list boxes); these entry points are the ones the
// programs call to ask for it, and they keep their classic meaning:
// Ctl3dRegister / Ctl3dUnregister bracket a program's use, Ctl3dAutoSubclass
// gives every dialog of the program the look, Ctl3dSubclassDlg one dialog,
// Ctl3dCtlColorEx answers WM_CTLCOLOR with the grey face, and
// Ctl3dDlgFramePaint draws the dialog's 3D frame for a dialog that asks for it.
#pragma once

#include "runtime/export.h"
#include "runtime/types.h"

RT_API_BEGIN

// Which controls of a dialog get the look (Ctl3dSubclassDlg's grbit).
constexpr WORD CTL3D_BUTTONS = 0x0001;
constexpr WORD CTL3D_LISTBOXES = 0x0002;
constexpr WORD CTL3D_EDITS = 0x0004;
constexpr WORD CTL3D_COMBOS = 0x0008;
constexpr WORD CTL3D_STATICTEXTS = 0x0010;
constexpr WORD CTL3D_STATICFRAMES = 0x0020;
constexpr WORD CTL3D_ALL = 0xFFFF;
constexpr DWORD CTL3D_NODLGWINDOW = 0x00010000;   // Ctl3dSubclassDlgEx: leave the dialog's own window

BOOL Ctl3dRegister(HINSTANCE instance);
BOOL Ctl3dUnregister(HINSTANCE instance);
BOOL Ctl3dAutoSubclass(HINSTANCE instance);
BOOL Ctl3dSubclassDlg(HWND dialog, WORD grbit);
BOOL Ctl3dSubclassDlgEx(HWND dialog, DWORD grbit);
BOOL Ctl3dSubclassCtl(HWND control);
// The WM_CTLCOLOR answer of the 3D look: sets the DC's colours and answers the
// brush (grey faces for dialogs, buttons and statics, the window colour for
// edits and list boxes).
HBRUSH Ctl3dCtlColorEx(UINT msg, WPARAM wParam, LPARAM lParam);
HBRUSH Ctl3dCtlColor(HDC dc, LONG lParam);
// For WM_NCPAINT, WM_NCACTIVATE, WM_ACTIVATE and WM_SETTEXT of a dialog with
// a 3D frame: the standard handling, then the frame drawn in the 3D look.
LONG Ctl3dDlgFramePaint(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL Ctl3dColorChange();
WORD Ctl3dGetVer();       // 0x0231: version 2.31
BOOL Ctl3dEnabled();      // TRUE: the display shows the look

RT_API_END

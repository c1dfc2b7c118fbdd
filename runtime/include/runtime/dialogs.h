// The dialog manager: dialogs made from templates, modal and modeless, the
// keyboard interface of dialogs, message boxes and the system menu.
//
// A dialog procedure answers TRUE for a message it handled and FALSE for one
// the dialog manager should handle in its default way; a value the message
// itself must answer (WM_CTLCOLOR's brush, WM_GETDLGCODE, WM_QUERYOPEN, ...) is
// the procedure's own result for those messages, as on the classic system, or
// else what it stored in DWL_MSGRESULT.
//
// Template positions and sizes are dialog units: x / 4 and y / 8 of the dialog
// font's average character width and height (the system font's when the
// template gives none).
#pragma once

#include "runtime/export.h"
#include "runtime/messages.h"
#include "runtime/types.h"
#include "runtime/window.h"

RT_API_BEGIN

// ---- Dialog styles ----
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_LOCALEDIT = 0x0020;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;

// Window words of the standard dialog class (GetWindowLong / SetWindowLong).
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;
constexpr int DLGWINDOWEXTRA = 30;

// Messages of the dialog class.
constexpr UINT DM_GETDEFID = WM_USER + 0;   // answers MAKELONG(id, DC_HASDEFID), or 0
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

// The standard dialog class.
#define WC_DIALOG "#32770"

// ---- Message box types (MB_OK and the icons are in messages.h) ----
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_MODEMASK = 0x3000;
constexpr UINT MB_NOFOCUS = 0x8000;

// ---- Dialogs ----
// Modal: runs its own message loop until EndDialog; the owner is disabled
// meanwhile. Answers EndDialog's result, or -1 when the dialog could not be
// made (no such template, a control class that does not exist). When the
// program quits during the loop, the loop ends with 0 (IDCANCEL is not
// assumed) and WM_QUIT is posted again for the program's own loop.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
// `templateData` is a compiled template in a global memory block (as
// LoadResource / LockResource or GlobalAlloc give it); it is read no further
// than that block's end, and a pointer into any other memory is refused.
int DialogBoxIndirect(HINSTANCE instance, const void* templateData, HWND owner, DLGPROC proc);
int DialogBoxIndirectParam(HINSTANCE instance, const void* templateData, HWND owner, DLGPROC proc,
                           LPARAM param);
// Modeless: answers the dialog window, or 0. It is shown when the template
// says WS_VISIBLE; its keys go through IsDialogMessage in the program's loop.
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogIndirect(HINSTANCE instance, const void* templateData, HWND owner, DLGPROC proc);
HWND CreateDialogIndirectParam(HINSTANCE instance, const void* templateData, HWND owner, DLGPROC proc,
                               LPARAM param);
// Ends a modal dialog's loop (the dialog is destroyed when the loop ends);
// for a modeless dialog it only hides the window: the program destroys it.
BOOL EndDialog(HWND dialog, int result);
// The default handling of the dialog class, for dialogs whose template names
// a class of the program's own.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// The keyboard interface: TRUE when `msg` was meant for `dialog` (or one of its
// controls) and has been handled.
BOOL IsDialogMessage(HWND dialog, MSG* msg);

// ---- Controls of a dialog ----
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// *translated FALSE (and 0) when the text is no number or out of range.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `checkId` and clears every other button from firstId to lastId.
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units to pixels, with the dialog's own font.
void MapDialogRect(HWND dialog, RECT* r);
// MAKELONG(average width, height) of the system font.
LONG GetDialogBaseUnits();

// ---- Message boxes ----
// Answers the button chosen (IDOK, IDCANCEL, IDYES, ...), 0 when it could not
// be shown. Without an owner it is a window of its own.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace rt {

// The number of modal loops (dialogs, message boxes, menus) running now.
int ModalLoopDepth();

// The dialog manager's font for a template face and size (shared, not deleted
// by the caller).
HFONT DialogFont(const char* faceName, int pointSize);

// Installs the system menu (Restore, Move, Minimize, Close) through the window
// manager's seam; idempotent, done by the dialog manager on first use and by
// RegisterStandardControls.
void InstallSystemMenu();
// The open system menu's window, 0 when none is open (tests).
HWND OpenSystemMenuWindow();

}  // namespace rt

RT_API_END

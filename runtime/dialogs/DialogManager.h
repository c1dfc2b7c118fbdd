// Internal state of the dialog manager, shared by the files of runtime/dialogs/.
#pragma once

#include <string>

#include "runtime/dialogs.h"
#include "runtime/resource.h"

namespace rt::dlg {

// What the dialog manager keeps for each dialog window.
struct DialogState {
  HWND hwnd = 0;
  DLGPROC proc = nullptr;
  HINSTANCE instance = 0;
  HFONT font = 0;          // the template's font; 0: the system font
  int baseX = 0;           // dialog base units of that font (average width, height)
  int baseY = 0;
  bool modal = false;
  bool ended = false;
  int result = 0;
  int defId = 0;           // DM_SETDEFID / the template's default push button; 0: none
  HWND lastFocus = 0;      // the control to give the focus back to on activation
};

DialogState* Find(HWND dialog);
// v * base / div, rounded like MulDiv (dialog units to pixels: div 4 or 8).
int Scale(int v, int base, int div);

// Makes a dialog from a parsed template; 0 when it cannot be made.
HWND CreateFromTemplate(HINSTANCE instance, const DialogTemplate& tpl, HWND owner, DLGPROC proc,
                        LPARAM param, bool modal);
// Runs the modal loop of a dialog made modal, disabling `owner` meanwhile.
int RunModal(HWND dialog, HWND owner);
// The window that should be disabled for a modal dialog of `owner`: its top-level window.
HWND ModalOwner(HWND owner);

// Moves the focus inside a dialog the way the keyboard interface does: an edit
// gets its text selected, and the default push-button look follows the focus.
void SetDialogFocus(HWND dialog, HWND control);
// The default look belongs to the focused push button, else to the default id.
void UpdateDefaultButton(HWND dialog, HWND oldFocus, HWND newFocus);
// The control the Enter key presses: answers its id (IDOK when there is none).
int DefaultCommandId(HWND dialog, HWND* button);

// The dialog units of a font: average character width and height.
SIZE FontBaseUnits(HFONT font);

// The first and last message of a modal loop hand their idle moments to the
// loop's owner (WM_ENTERIDLE); counts the loops running.
struct ModalScope {
  ModalScope();
  ~ModalScope();
};

}  // namespace rt::dlg

namespace rt::dlg {
// The 3D frame (Ctl3d.cpp): whether a dialog gets it, and its painting.
bool Wants3DFrame(HWND dialog);
void Paint3DFrame(HWND dialog);
// The standard icons' loader (StandardIcons.cpp); idempotent.
void InstallStandardIcons();
}  // namespace rt::dlg

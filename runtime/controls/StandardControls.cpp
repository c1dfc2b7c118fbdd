// Registers the standard control classes, once, for every module of the process.
#include "controls/StandardControls.h"
#include "dialogs/DialogManager.h"

#include "runtime/controls.h"
#include "runtime/dialogs.h"
#include "runtime/window.h"
#include "controls/ControlState.h"

namespace rt {

// Sets up the window classes, system menu and icons that the controls and dialogs rely on. The
// flag is raised before the work starts, so a repeated or nested call returns at once.
void RegisterStandardControls() {
  static bool done = false;
  if (done) return;
  done = true;
  ctl::RegisterButtonClass();
  ctl::RegisterStaticClass();
  ctl::RegisterEditClass();
  ctl::RegisterListBoxClass();
  ctl::RegisterComboBoxClass();
  InstallSystemMenu();
  dlg::InstallStandardIcons();
}

}  // namespace rt

namespace rt::ctl {

bool RegisterGlobalClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor, int windowExtra) {
  WNDCLASS wc{};
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = windowExtra;
  // Fields not set here stay zero, so the class has no background brush and erasing is left to its
  // window procedure.
  wc.hCursor = LoadCursor(0, cursor);
  wc.lpszClassName = name;
  return RegisterClass(&wc) != 0;
}

void Notify(HWND control, WORD code) {
  HWND parent = GetParent(control);
  // The id travels alone in wParam; lParam packs the control handle low and the code high.
  if (parent) SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(control)), MAKELPARAM(control, code));
}

}  // namespace rt::ctl

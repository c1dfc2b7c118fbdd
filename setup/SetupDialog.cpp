/*
 * Places a dialog once its window exists, by the mode it was made with. The install window's
 * handle is shared by all these dialogs through one static variable, so it has to be stored before
 * a dialog can centre over it.
 */
#include "setup/SetupDialog.h"

#include "runtime/windows.h"

namespace setup {
namespace {

HWND g_installWindow = 0;

void CentreOver(HWND dialog, HWND over) {
  // With no window to centre over, the dialog stays where it is.
  if (!over || !IsWindow(over)) return;
  RECT d, o;
  GetWindowRect(dialog, &d);
  GetWindowRect(over, &o);
  int w = d.right - d.left, h = d.bottom - d.top;
  // Over a window from 100 to 740 a dialog 200 wide gets x = 100 + (640 - 200) / 2 = 320. A wider
  // dialog sticks out equally on both sides.
  int x = o.left + ((o.right - o.left) - w) / 2, y = o.top + ((o.bottom - o.top) - h) / 2;
  SetWindowPos(dialog, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

}  // namespace

void SetupDialog::SetInstallWindow(HWND hwnd) { g_installWindow = hwnd; }
HWND SetupDialog::InstallWindow() { return g_installWindow; }

SetupDialog::SetupDialog(fw::Window* parent, const char* templateName, int placementMode)
    : Dialog3D(parent, templateName), placementMode(static_cast<int16_t>(placementMode)) {}

void SetupDialog::SetupWindow() {
  Dialog3D::SetupWindow();
  Place();
}

void SetupDialog::Place() {
  HWND self = Handle();
  RECT r;
  GetWindowRect(self, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  switch (placementMode) {
    case kCentreOnInstall:
      // The stored handle may outlive its window, hence the second test.
      if (g_installWindow && IsWindow(g_installWindow)) {
        CentreOver(self, g_installWindow);
        break;
      }
      [[fallthrough]];
    case kCentreOnScreen:
      SetWindowPos(self, 0, GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2, GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2, 0,
                   0, SWP_NOSIZE | SWP_NOZORDER);
      break;
    case kCentreOnParent:
      CentreOver(self, Parent() ? Parent()->Handle() : GetParent(self));
      break;
    default:
      break;
  }
}

}  // namespace setup

/*
 * Places a dialog during its set-up, moves the mouse pointer to the middle of a button, and puts
 * the pointer back when the object is destroyed. The main window handle is shared by these
 * dialogs; until one is stored, mode 2 leaves the template's place.
 */
#include "dialogs3d/PlayerDialog.h"

#include "runtime/windows.h"
namespace diskorax {

namespace {
HWND g_mainWindow = 0;

void CentreOver(HWND dialog, HWND over) {
  if (!over || !IsWindow(over)) return;
  RECT d, o;
  GetWindowRect(dialog, &d);
  GetWindowRect(over, &o);
  int w = d.right - d.left, h = d.bottom - d.top;
  // An owner spanning 100 to 500 and a dialog 200 wide give x = 300 - 100 = 200.
  int x = (o.left + o.right) / 2 - w / 2, y = (o.top + o.bottom) / 2 - h / 2;
  MoveWindow(dialog, x, y, w, h, FALSE);
}
}  // namespace

void PlayerDialog::SetMainWindow(HWND hwnd) { g_mainWindow = hwnd; }
HWND PlayerDialog::MainWindow() { return g_mainWindow; }

PlayerDialog::PlayerDialog(fw::Window* parent, const char* templateName, int positionMode, HINSTANCE module)
    : Dialog3D(parent, templateName, module), positionMode(static_cast<int16_t>(positionMode)) {}

PlayerDialog::~PlayerDialog() {
  // If set-up never ran there is no saved position, and the pointer stays put.
  if (pointerSaved_) SetCursorPos(savedPointer.x, savedPointer.y);
}

void PlayerDialog::SetupWindow() {
  Dialog3D::SetupWindow();
  HWND self = Handle();
  RECT r;
  GetWindowRect(self, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  switch (positionMode) {
    case kCentreOnScreen:
      SetWindowPos(self, 0, GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2, GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2, 0,
                   0, SWP_NOSIZE | SWP_NOZORDER);
      break;
    case kCentreOnMainWindow:
      CentreOver(self, g_mainWindow);
      break;
    case kCentreOnParent:
      CentreOver(self, Parent() ? Parent()->Handle() : GetParent(self));
      break;
    default:
      break;
  }
  GetCursorPos(&savedPointer);
  pointerSaved_ = true;
  // The first id present wins. Button rectangles are in screen coordinates, so the dialog must
  // already be in its final place.
  for (int id : {IDOK, IDYES, IDCANCEL, IDNO}) {
    if (HWND button = GetDlgItem(self, id)) {
      RECT b;
      GetWindowRect(button, &b);
      SetCursorPos((b.left + b.right) / 2, (b.top + b.bottom) / 2);
      break;
    }
  }
}

}  // namespace diskorax

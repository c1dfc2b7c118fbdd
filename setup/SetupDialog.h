// SetupDialog: the setup's 3D dialog (on Dialog3D of dialogs3d) that places
// itself when it is set up.
//
// Placement modes: 0 centred on the screen, 1 centred over the install
// dialog, 2 centred over the dialog's parent; any other value keeps the
// template's place. Every dialog of the setup but the install dialog uses 1;
// without an install dialog (the removal) mode 1 centres on the screen.
#pragma once

#include "dialogs3d/Dialog3D.h"

namespace setup {

class SetupDialog : public diskorax::Dialog3D {
 public:
  static constexpr int kCentreOnScreen = 0;
  static constexpr int kCentreOnInstall = 1;
  static constexpr int kCentreOnParent = 2;

  SetupDialog(fw::Window* parent, const char* templateName, int placementMode = kCentreOnInstall);
  void SetupWindow() override;
  // Places the dialog by its mode (again, after it changed its size).
  void Place();

  // The install dialog, for placement mode 1 (stored by its set-up).
  static void SetInstallWindow(HWND hwnd);
  static HWND InstallWindow();

  int16_t placementMode;
};

}  // namespace setup

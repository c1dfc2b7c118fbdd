// PlayerDialog: a 3D dialog that places itself on the screen and parks the
// mouse pointer on its default button while it is open.
//
// Position modes: 1 centred on the screen, 2 centred over the main window,
// 3 centred over the dialog's parent; any other value keeps the template's
// place.
#pragma once

#include "dialogs3d/Dialog3D.h"

namespace diskorax {

class PlayerDialog : public Dialog3D {
 public:
  static constexpr int kCentreOnScreen = 1;
  static constexpr int kCentreOnMainWindow = 2;
  static constexpr int kCentreOnParent = 3;

  PlayerDialog(fw::Window* parent, const char* templateName, int positionMode, HINSTANCE module = 0);
  ~PlayerDialog() override;
  void SetupWindow() override;

  // The main window, for position mode 2 (stored by the main window's set-up).
  static void SetMainWindow(HWND hwnd);
  static HWND MainWindow();

  int16_t positionMode;
  POINT savedPointer{};

 private:
  bool pointerSaved_ = false;
};

}  // namespace diskorax

// Dialog3D: the dialog base of the player, its catalogue dialogs and the
// setup, with the 3D look (grey faces, the 3D frame) of the 3D-controls
// library.
#pragma once

#include "framework/Dialog.h"

namespace diskorax {

class Dialog3D : public fw::Dialog {
 public:
  Dialog3D(fw::Window* parent, const char* templateName, HINSTANCE module = 0);
  void SetupWindow() override;

  bool frame3D = true;

 protected:
  void OnCtlColor(fw::Message& m);
  void OnActivation(fw::Message& m);
  void OnFramePaint(fw::Message& m);

  FW_MESSAGE_MAP()
};

}  // namespace diskorax

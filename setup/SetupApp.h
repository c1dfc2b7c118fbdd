// SetupApp: the setup's application object ("INSTALL"); its main window is
// the install dialog, and the program runs until that dialog is closed.
#pragma once

#include "framework/Application.h"

namespace setup {

class SetupApp : public fw::Application {
 public:
  SetupApp(HINSTANCE instance, int cmdShow) : Application("INSTALL", instance, cmdShow) {}
  void InitMainWindow() override;
};

// The program: the controls' classes, the 3D look, the application.
int RunSetup(int argc, char** argv);

}  // namespace setup

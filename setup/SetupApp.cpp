/*
 * Runs the setup from the registration of its window classes to their release. RunSetup registers
 * the controls and the 3D look, then runs the application, whose main window is the install
 * dialog.
 */
#include "setup/SetupApp.h"

#include "controls/BitmapBtnI.h"
#include "controls/PercentMeter.h"
#include "runtime/windows.h"
#include "setup/InstallDialog.h"

namespace setup {

void SetupApp::InitMainWindow() { SetMainWindow(new InstallDialog()); }

namespace {

// "PercentMeter" goes with the program, whatever way it ends.
class MeterClass {
 public:
  explicit MeterClass(HINSTANCE instance) : instance_(instance) {}
  ~MeterClass() { controls::UnregisterPercentMeter(instance_); }

 private:
  HINSTANCE instance_;
};

}  // namespace

int RunSetup(int argc, char** argv) {
  HINSTANCE instance = rt::InitProgram(argc, argv);
  controls::RegisterBitmapBtnI(instance);
  controls::RegisterPercentMeter(instance);
  MeterClass meter(instance);
  Ctl3dRegister(instance);
  Ctl3dAutoSubclass(instance);
  int status;
  {
    // The inner block destroys the application before Ctl3dUnregister; `meter` outlives both and
    // unregisters its class last.
    SetupApp app(instance, SW_SHOWNORMAL);
    status = app.Run();
  }
  Ctl3dUnregister(instance);
  return status;
}

}  // namespace setup

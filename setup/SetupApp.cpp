/*
 * Starts the program and picks one of two runs: with the single argument "--remove" it removes the
 * installation it lies in, otherwise it runs the application with the install dialog. Both runs
 * use the control classes and the 3D look registered before the choice, and their status becomes
 * the program's.
 */
#include "setup/SetupApp.h"

#include "controls/BitmapBtnI.h"
#include "controls/PercentMeter.h"
#include "runtime/windows.h"
#include "setup/InstallDialog.h"
#include "setup/Removal.h"
#include "setup/SetupFiles.h"
#include "runtime/module.h"
#include "runtime/text.h"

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
  const std::vector<std::string>& args = rt::ProgramArguments();
  if (args.size() == 1 && args[0] == "--remove") {
    // The folder the setup program lies in is the installation.
    std::string native = OwnFolderNative();
    std::string folder = rt::Utf8ToAnsi(native);
    // A folder name the code page cannot write does not survive the way there and back. The
    // removal would then work on another path, so the status is 1 and nothing is touched.
    status = native.empty() || rt::AnsiToUtf8(folder) != native ? 1 : RunRemoval(folder);
  } else {
    SetupApp app(instance, SW_SHOWNORMAL);
    status = app.Run();
  }
  Ctl3dUnregister(instance);
  return status;
}

}  // namespace setup

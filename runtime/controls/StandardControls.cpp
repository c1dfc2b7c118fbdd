// Registers the standard control classes, once, for every module of the process.
#include "controls/StandardControls.h"

#include "runtime/controls.h"
#include "runtime/dialogs.h"

namespace rt {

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
}

}  // namespace rt

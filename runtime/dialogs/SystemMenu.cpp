// The system menu of a WS_SYSMENU window.
#include "runtime/dialogs.h"

namespace rt {

void InstallSystemMenu() {}
HWND OpenSystemMenuWindow() { return 0; }

}  // namespace rt

// The resource editor's own control classes, which the library's style
// dialogs use: "BorDlg" (a dialog class), "BorShade" (a framed panel with a
// caption), "BorStatic", "BorCheck", "BorRadio" and "BorBtn". The stand-in
// editor registers simple global classes of those names: a dialog class that
// behaves as the standard one, superclasses of the standard static and
// button classes, and a small panel.
#pragma once

#include "runtime/windows.h"

namespace controls_test {

void RegisterEditorControlSet();

}  // namespace controls_test

// The resource editor's own control classes, which the library's style
// dialogs use: "BorDlg" (a dialog class), "BorShade" (a framed panel with a
// caption), "BorStatic", "BorCheck", "BorRadio" and "BorBtn". The stand-in
// editor registers simple global classes of those names: superclasses of the
// standard dialog, static and button classes, and a small panel of its own.
#pragma once

#include "runtime/windows.h"

namespace controls_test {

void RegisterEditorControlSet();

}  // namespace controls_test

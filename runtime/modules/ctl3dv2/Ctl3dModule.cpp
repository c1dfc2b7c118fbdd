// ctl3dv2.dll: the runtime's 3D look as a module file of its own.
//
// Programs of this system call the Ctl3d entry points straight from the
// runtime; the module exists for what expects the file: the setup program puts
// it into the system directory, and a program that loads it by name finds the
// same entry points by name or by ordinal. Its exports are the runtime's own
// functions, so loading it changes nothing about the look.
#include "runtime/ctl3d.h"
#include "runtime/module.h"

namespace {

template <class F>
const void* Proc(F* f) {
  return reinterpret_cast<const void*>(f);
}

const rt::ExportRegistration kExports[] = {
    {"Ctl3dGetVer", 1, Proc(&Ctl3dGetVer)},
    {"Ctl3dSubclassDlg", 2, Proc(&Ctl3dSubclassDlg)},
    {"Ctl3dSubclassCtl", 3, Proc(&Ctl3dSubclassCtl)},
    {"Ctl3dCtlColor", 4, Proc(&Ctl3dCtlColor)},
    {"Ctl3dEnabled", 5, Proc(&Ctl3dEnabled)},
    {"Ctl3dColorChange", 6, Proc(&Ctl3dColorChange)},
    {"Ctl3dRegister", 12, Proc(&Ctl3dRegister)},
    {"Ctl3dUnregister", 13, Proc(&Ctl3dUnregister)},
    {"Ctl3dAutoSubclass", 16, Proc(&Ctl3dAutoSubclass)},
    {"Ctl3dCtlColorEx", 18, Proc(&Ctl3dCtlColorEx)},
    {"Ctl3dDlgFramePaint", 20, Proc(&Ctl3dDlgFramePaint)},
    {"Ctl3dSubclassDlgEx", 21, Proc(&Ctl3dSubclassDlgEx)},
};

}  // namespace

// Internal: the registration of each standard control class.
#pragma once

#include "runtime/types.h"

namespace rt::ctl {

// Registers a class of the runtime's own for every module of the process
// (CS_GLOBALCLASS is added); answers whether it is registered now.
bool RegisterGlobalClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor, int windowExtra = 0);

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();

}  // namespace rt::ctl

// Internal: the registration of each standard control class.
#pragma once

#include <string>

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

// The desktop's primary selection (Clipboard.cpp): an edit offers what the
// user selects, and pastes it on a middle click. Characters the code page
// lacks are dropped with a beep. False when nothing is selected anywhere.
void OfferPrimarySelection(const std::string& ansi);
bool PrimarySelection(std::string* ansi);

}  // namespace rt::ctl

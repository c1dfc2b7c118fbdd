// Internal: the registration of each standard control class.
#pragma once

namespace rt::ctl {

void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();

}  // namespace rt::ctl

// The "ComboBox" control.
#include "controls/StandardControls.h"

namespace rt::ctl {

void RegisterComboBoxClass() {}

}  // namespace rt::ctl

// The "ListBox" control.
#include "controls/StandardControls.h"

namespace rt::ctl {

void RegisterListBoxClass() {}

}  // namespace rt::ctl

// The "Button" control.
#include "controls/StandardControls.h"

namespace rt::ctl {

void RegisterButtonClass() {}

}  // namespace rt::ctl

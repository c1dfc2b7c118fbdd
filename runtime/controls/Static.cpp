// The "Static" control.
#include "controls/StandardControls.h"

namespace rt::ctl {

void RegisterStaticClass() {}

}  // namespace rt::ctl

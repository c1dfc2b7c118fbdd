// The "Edit" control.
#include "controls/StandardControls.h"

namespace rt::ctl {

void RegisterEditClass() {}

}  // namespace rt::ctl

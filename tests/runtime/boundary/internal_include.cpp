// A player source that reaches into the runtime: must not compile.
#include "player/PlayerWindow.h"
#include "runtime/window/WindowManager.h"

int BoundaryInternalInclude() { return 0; }

// A player source as it should be: the runtime's public headers and the
// player's own.
#include "player/PlayerWindow.h"
#include "runtime/windows.h"

int BoundaryPublicInclude() { return WM_USER; }

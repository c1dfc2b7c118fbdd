// What SDL keeps of X11's events: the pointer's place on the screen. Apart so
// that Xlib's macros stay out of the runtime's headers.
#pragma once

#include <SDL.h>

#include "runtime/types.h"

namespace rt::sdl {

// Asks SDL to hand on the X11 events it translates; false on other drivers.
bool WatchX11Events();
// The root-window point of an X11 pointer event (press, release, motion,
// crossing) carried by an SDL_SYSWMEVENT.
bool X11PointerRootPoint(const SDL_Event& e, POINT* out);

}  // namespace rt::sdl

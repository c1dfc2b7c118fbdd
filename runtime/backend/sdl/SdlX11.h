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
// Where the X server shows the window's own (client) area on the screen, asked
// of the server itself: a reparenting window manager's frame puts it elsewhere
// than SDL's move reports say. False when it cannot be asked.
bool X11ClientOrigin(SDL_Window* win, POINT* out);
// True when a window manager runs on the display (a client holds the root
// window's substructure redirection); also true when it cannot be told, and
// on other drivers. `win` is any of ours, for its display connection.
bool X11WindowManagerRuns(SDL_Window* win);

}  // namespace rt::sdl

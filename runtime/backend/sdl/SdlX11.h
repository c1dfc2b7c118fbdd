// What SDL keeps of X11's events: the pointer's place on the screen. Apart so
// that Xlib's macros stay out of the runtime's headers.
#pragma once

#include <SDL.h>

#include "runtime/types.h"

namespace rt::sdl {

// Takes over Xlib's handling of failed requests, which would end the program;
// before SDL's video starts.
void HandleX11Errors();
// Asks SDL to hand on the X11 events it translates; false on other drivers.
bool WatchX11Events();
// The root-window point of an X11 pointer event (press, release, motion,
// crossing) carried by an SDL_SYSWMEVENT.
bool X11PointerRootPoint(const SDL_Event& e, POINT* out);
// True when the event tells that the X server destroyed `win`'s window: another
// program did it, for SDL's own destruction comes after the runtime let go.
bool X11WindowDestroyed(const SDL_Event& e, SDL_Window* win);
// To be called just before SDL destroys a window that X11WindowDestroyed
// reported, so that SDL does not wait for the server to unmap it.
void X11LetGoOfDestroyedWindow(SDL_Window* win);
// Where the X server shows the window's own (client) area on the screen, asked
// of the server itself: a reparenting window manager's frame puts it elsewhere
// than SDL's move reports say. False when it cannot be asked.
bool X11ClientOrigin(SDL_Window* win, POINT* out);
// Sizes the window on the X server without a word about its place, so that a
// reparenting manager keeps its frame where it stands (SDL's own resize sends
// the position SDL has cached with it, which such a manager can have thrown
// off). A window the user may not size gets the new size as its only one.
// False when it cannot be done this way (another driver).
bool X11ResizeInPlace(SDL_Window* win, int w, int h, bool userSizable);
// The X resource Xft.dpi of the display SDL would open ($DISPLAY): the
// desktop's screen resolution in dots per inch; 0 when not set or not X11.
int X11ResourceDpi();
// True when a window manager runs on the display (a client holds the root
// window's substructure redirection); also true when it cannot be told, and
// on other drivers. `win` is any of ours, for its display connection.
bool X11WindowManagerRuns(SDL_Window* win);

}  // namespace rt::sdl

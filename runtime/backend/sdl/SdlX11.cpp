#include "backend/sdl/SdlX11.h"

#include <SDL_syswm.h>

#include <unistd.h>

#include <cstring>

namespace rt::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The X server has gone (the session ended, the server died): nothing can be
// shown or asked any more, so the program ends at once. Xlib's own handler
// calls exit(), whose clean-up makes SDL wait on the dead connection for ever
// at full speed.
int DisplayGone(Display*) {
  static const char kText[] = "diskora runtime: the display has gone away\n";
  ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
  (void)written;
  _exit(1);
}

}  // namespace
#endif

bool WatchX11Events() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return false;
  XSetIOErrorHandler(DisplayGone);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
#else
  return false;
#endif
}

bool X11PointerRootPoint(const SDL_Event& e, POINT* out) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  switch (x.type) {
    case ButtonPress:
    case ButtonRelease:
      *out = POINT{x.xbutton.x_root, x.xbutton.y_root};
      return true;
    case MotionNotify:
      *out = POINT{x.xmotion.x_root, x.xmotion.y_root};
      return true;
    case EnterNotify:
    case LeaveNotify:
      *out = POINT{x.xcrossing.x_root, x.xcrossing.y_root};
      return true;
    default:
      return false;
  }
#else
  return false;
#endif
}

bool X11ClientOrigin(SDL_Window* win, POINT* out) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  Window child;
  int x = 0, y = 0;
  if (!XTranslateCoordinates(d, info.info.x11.window, DefaultRootWindow(d), 0, 0, &x, &y, &child)) return false;
  *out = POINT{x, y};
  return true;
#else
  (void)win;
  (void)out;
  return false;
#endif
}

bool X11WindowManagerRuns(SDL_Window* win) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, DefaultRootWindow(d), &a)) return true;
  return (a.all_event_masks & SubstructureRedirectMask) != 0;
#else
  (void)win;
  return true;
#endif
}

}  // namespace rt::sdl

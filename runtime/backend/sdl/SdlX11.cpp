#include "backend/sdl/SdlX11.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// A request about one of our windows that another program destroyed (a tool's
// "close window", a desktop that kills windows) fails with BadWindow or
// BadDrawable until the runtime has closed it; the destruction itself arrives
// as an event and closes it. Xlib's own handler would end the program on the
// spot, unsaved, and its exit() clean-up would then wait on the connection for
// ever. Other errors are told and the program goes on: none of them leaves the
// connection unusable.
int RequestFailed(Display* d, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable) return 0;
  char text[256] = "";
  XGetErrorText(d, e->error_code, text, sizeof text);
  std::fprintf(stderr, "diskora runtime: X request %d.%d failed: %s\n", e->request_code, e->minor_code, text);
  return 0;
}

}  // namespace
#endif

void HandleX11Errors() {
#if defined(SDL_VIDEO_DRIVER_X11)
  // Before SDL's video starts: SDL chains to the handler it finds and puts it
  // back when it ends, just before it closes its connections, where errors
  // still waiting would otherwise meet Xlib's own handler inside exit().
  XSetErrorHandler(RequestFailed);
#endif
}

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

bool X11WindowDestroyed(const SDL_Event& e, SDL_Window* win) {
#if defined(SDL_VIDEO_DRIVER_X11)
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
  const XEvent& x = e.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  return x.xdestroywindow.window == info.info.x11.window;
#else
  (void)e;
  (void)win;
  return false;
#endif
}

void X11LetGoOfDestroyedWindow(SDL_Window* win) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!win || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL hides a window before destroying it and then waits for the server's
  // word that it is unmapped; of a window the server no longer has, that word
  // never comes. Put at the head of the queue it is found at once; where SDL
  // does not wait (it saw the window go), it is an event for no window of
  // ours, which nobody heeds.
  XEvent ev{};
  ev.xunmap.type = UnmapNotify;
  ev.xunmap.send_event = True;
  ev.xunmap.display = info.info.x11.display;
  ev.xunmap.event = info.info.x11.window;
  ev.xunmap.window = info.info.x11.window;
  XPutBackEvent(info.info.x11.display, &ev);
#else
  (void)win;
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

bool X11ResizeInPlace(SDL_Window* win, int w, int h, bool userSizable) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!win || w <= 0 || h <= 0 || !SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* d = info.info.x11.display;
  ::Window xw = info.info.x11.window;
  if (!userSizable) {
    // A manager holds a fixed-size window to its old minimum and maximum.
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return false;
    long supplied = 0;
    XGetWMNormalHints(d, xw, hints, &supplied);
    hints->min_width = hints->max_width = w;
    hints->min_height = hints->max_height = h;
    hints->flags |= PMinSize | PMaxSize;
    XSetWMNormalHints(d, xw, hints);
    XFree(hints);
  }
  XResizeWindow(d, xw, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFlush(d);
  return true;
#else
  (void)win;
  (void)w;
  (void)h;
  (void)userSizable;
  return false;
#endif
}

int X11ResourceDpi() {
#if defined(SDL_VIDEO_DRIVER_X11)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "x11") != 0) return 0;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 0;
  int dpi = 0;
  if (const char* resources = XResourceManagerString(d)) {
    // One resource a line: "Xft.dpi:\t192".
    for (const char* line = resources; line && *line;) {
      const char* next = std::strchr(line, '\n');
      if (std::strncmp(line, "Xft.dpi:", 8) == 0) dpi = std::atoi(line + 8);
      line = next ? next + 1 : nullptr;
    }
  }
  XCloseDisplay(d);
  return dpi;
#else
  return 0;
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

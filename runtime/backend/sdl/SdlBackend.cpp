#include "backend/sdl/SdlBackend.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend/sdl/SdlKeys.h"
#include "backend/sdl/SdlScale.h"
#include "backend/sdl/SdlX11.h"
#include "runtime/audio.h"
#include "runtime/clock.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace rt {
namespace {

// Echoes of our own moves older than this many asks are taken for the desktop's.
constexpr size_t kRecentMoves = 16;
// Input waits for the loop to read the input before it, but no longer than this
// while the loop sleeps, or this many looks at the queue.
constexpr Uint32 kHoldInputMs = 250;
constexpr int kHoldInputLooks = 200;
// A minimize or restore report contrary to what we asked, before the desktop
// confirmed it and this recently, is stale.
constexpr Uint32 kMinimizeSettleMs = 1000;

SDL_SystemCursor SystemCursorFor(int ocr) {
  switch (ocr) {
    case OCR_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case OCR_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
    case OCR_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case OCR_SIZE: return SDL_SYSTEM_CURSOR_SIZEALL;
    case OCR_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case OCR_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case OCR_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case OCR_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
    default: return SDL_SYSTEM_CURSOR_ARROW;
  }
}

bool Same(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// Registered at load time, so the backend choice finds it; SDL must not take
// over SIGINT and SIGTERM (Ctrl+C ends the program as it always did), whichever
// part of the runtime starts SDL first.
const bool g_registered = [] {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  RegisterBackendFactory("sdl", []() -> std::unique_ptr<Backend> { return SdlBackend::Open(); });
  return true;
}();

}  // namespace

std::unique_ptr<SdlBackend> SdlBackend::Open() {
  (void)g_registered;
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  sdl::HandleX11Errors();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "diskora runtime: SDL video: %s\n", SDL_GetError());
    return nullptr;
  }
  // Asked for by DISKORA_BACKEND with no display to show on, SDL falls back on
  // a driver of its own that shows nothing; the user should hear of it.
  const char* driver = SDL_GetCurrentVideoDriver();
  bool display = (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) ||
                 (std::getenv("WAYLAND_DISPLAY") && *std::getenv("WAYLAND_DISPLAY"));
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!display && !(chosen && *chosen))
    std::fprintf(stderr,
                 "diskora runtime: there is no display (DISPLAY and WAYLAND_DISPLAY are not set); SDL's \"%s\" "
                 "driver shows the windows nowhere\n",
                 driver ? driver : "?");
  std::unique_ptr<SdlBackend> b(new SdlBackend);
  b->scale_ = sdl::ChooseScale(std::getenv("DISKORA_SCALE"), std::getenv("GDK_SCALE"), sdl::X11ResourceDpi());
  b->wakeEvent_ = SDL_RegisterEvents(1);
  b->x11Pointer_ = sdl::WatchX11Events();
  // On X11 the window's framebuffer goes straight to the server (shared memory)
  // rather than through an OpenGL texture, which would wake a software GL's
  // threads for every present (CPU measured in bench/sdl). Drivers without a
  // framebuffer of their own (Wayland) keep SDL's texture.
  if (b->x11Pointer_) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_StartTextInput();
  return b;
}

SdlBackend::~SdlBackend() {
  for (auto& [id, n] : windows_) {
    if (!n.win) continue;
    if (n.gone) sdl::X11LetGoOfDestroyedWindow(n.win);
    SDL_DestroyWindow(n.win);
  }
  windows_.clear();
  for (auto& [id, c] : systemCursors_) SDL_FreeCursor(c);
  if (imageCursor_) SDL_FreeCursor(imageCursor_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

SIZE SdlBackend::ScreenSize() {
  SDL_Rect r;
  if (SDL_GetDisplayBounds(0, &r) == 0 && r.w > 0 && r.h > 0) return SIZE{r.w / scale_, r.h / scale_};
  return SIZE{1024, 768};
}

SdlBackend::Native* SdlBackend::Find(int id) {
  auto it = windows_.find(id);
  return it == windows_.end() ? nullptr : &it->second;
}

SdlBackend::Native* SdlBackend::FindSdl(Uint32 windowId) {
  for (auto& [id, n] : windows_)
    if (SDL_GetWindowID(n.win) == windowId) return &n;
  return nullptr;
}

SdlBackend::Native* SdlBackend::FindHwnd(HWND hwnd) {
  for (auto& [id, n] : windows_)
    if (n.hwnd == hwnd) return &n;
  return nullptr;
}

const SdlBackend::Native* SdlBackend::FindHwnd(HWND hwnd) const {
  for (auto& [id, n] : windows_)
    if (n.hwnd == hwnd) return &n;
  return nullptr;
}

SDL_Window* SdlBackend::WindowOf(HWND hwnd) const {
  const Native* n = FindHwnd(hwnd);
  return n ? n->win : nullptr;
}

bool SdlBackend::Minimized(HWND hwnd) const {
  const Native* n = FindHwnd(hwnd);
  return n && n->minimized;
}

bool SdlBackend::ShowsOwnIcon(HWND hwnd) const {
  const Native* n = FindHwnd(hwnd);
  return n && n->ownIcon;
}

bool SdlBackend::ShowsRuntimeIcon(int id) const {
  auto it = windows_.find(id);
  return it != windows_.end() && it->second.ownIcon;
}

const Surface* SdlBackend::IconOf(HWND hwnd) const {
  const Native* n = FindHwnd(hwnd);
  return n && n->hasIcon ? &n->icon : nullptr;
}

// ---- Native windows ----

int SdlBackend::CreateNativeWindow(const NativeWindowInfo& info, const Surface* surface) {
  Native n;
  n.hwnd = info.hwnd;
  n.surface = surface;
  n.decorated = (info.style & WS_CAPTION) == WS_CAPTION;
  HWND owner = GetWindow(info.hwnd, GW_OWNER);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!n.decorated) flags |= SDL_WINDOW_BORDERLESS;
  // A sizing border: the desktop's frame sizes it.
  else if (info.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (owner) flags |= SDL_WINDOW_SKIP_TASKBAR;
  // Menus, lists and balloons: shown where asked, above their owner, never
  // taking the keyboard from it.
  if (owner && !n.decorated && (info.style & WS_POPUP)) flags |= SDL_WINDOW_POPUP_MENU;
  if (info.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;

  RECT wr = info.windowRect;
  RECT shown = n.decorated ? info.clientRect : wr;
  n.shown = RECT{shown.left - wr.left, shown.top - wr.top, shown.right - wr.left, shown.bottom - wr.top};
  n.asked = POINT{shown.left, shown.top};
  n.askedSize = SIZE{std::max<LONG>(1, shown.right - shown.left), std::max<LONG>(1, shown.bottom - shown.top)};
  n.win = SDL_CreateWindow(AnsiToUtf8(info.title).c_str(), n.asked.x * scale_, n.asked.y * scale_,
                           n.askedSize.cx * scale_, n.askedSize.cy * scale_, flags);
  if (!n.win) {
    std::fprintf(stderr, "diskora runtime: SDL window: %s\n", SDL_GetError());
    return 0;
  }
  if (owner)
    if (Native* o = FindHwnd(owner)) SDL_SetWindowModalFor(n.win, o->win);
  int id = nextId_++;
  windows_[id] = std::move(n);
  return id;
}

void SdlBackend::DestroyNativeWindow(int id) {
  Native* n = Find(id);
  if (!n) return;
  if (n->gone) sdl::X11LetGoOfDestroyedWindow(n->win);
  SDL_DestroyWindow(n->win);
  windows_.erase(id);
  if (lastTop_ == id) lastTop_ = 0;
}

// Where the native window must stand and what of the surface it shows, from the
// window manager's rectangles. A minimized window keeps its last real place: the
// desktop shows it as an icon.
void SdlBackend::Sync(Native& n) {
  if (n.gone || (IsIconic(n.hwnd) && !n.ownIcon)) return;
  RECT wr;
  GetWindowRect(n.hwnd, &wr);
  RECT shown{0, 0, wr.right - wr.left, wr.bottom - wr.top};
  if (n.decorated) {
    POINT o{0, 0};
    ClientToScreen(n.hwnd, &o);
    RECT cr;
    GetClientRect(n.hwnd, &cr);
    shown = RECT{o.x - wr.left, o.y - wr.top, o.x - wr.left + cr.right, o.y - wr.top + cr.bottom};
  }
  n.shown = shown;
  POINT pos{wr.left + shown.left, wr.top + shown.top};
  SIZE size{std::max<LONG>(1, shown.right - shown.left), std::max<LONG>(1, shown.bottom - shown.top)};
  if (size.cx != n.askedSize.cx || size.cy != n.askedSize.cy) {
    n.askedSize = size;
    AskSize(n);
  }
  if (!Same(pos, n.asked)) {
    n.recentMoves.push_back(n.asked);
    if (n.recentMoves.size() > kRecentMoves) n.recentMoves.erase(n.recentMoves.begin());
    n.asked = pos;
    AskPlace(n);
  }
}

// A manager that tells SDL its frame's extents (openbox, fluxbox) gets them
// counted in. One that does not (twm, which frames even the borderless panel)
// puts its frame where the client area was asked to go, so every start and
// every drag would land a title bar lower. SDL waits for the manager's answer
// to a move; where the window landed off the place asked, by no more than a
// frame, the difference corrects this move and every later one.
void SdlBackend::AskPlace(Native& n) {
  constexpr LONG kFrameAtMost = 64;
  bool check = x11Pointer_ && n.visible && n.mapped && !n.gone && !n.minimized;
  POINT before{};
  if (check) check = sdl::X11ClientOrigin(n.win, &before);
  const POINT want{n.asked.x * scale_, n.asked.y * scale_};   // on the screen
  SDL_SetWindowPosition(n.win, want.x + n.placeCorrection.x, want.y + n.placeCorrection.y);
  POINT landed;
  if (!check || !sdl::X11ClientOrigin(n.win, &landed) || Same(landed, want) || Same(landed, before)) return;
  LONG dx = want.x - landed.x, dy = want.y - landed.y;
  if (std::abs(dx) > kFrameAtMost || std::abs(dy) > kFrameAtMost) return;
  n.placeCorrection.x += dx;
  n.placeCorrection.y += dy;
  n.recentMoves.push_back(Unscaled(landed));
  if (n.recentMoves.size() > kRecentMoves) n.recentMoves.erase(n.recentMoves.begin());
  SDL_SetWindowPosition(n.win, want.x + n.placeCorrection.x, want.y + n.placeCorrection.y);
}

// A size alone keeps the window's place: on X11 the size goes to the server by
// itself, for SDL's resize would move the window to where SDL believes it is.
void SdlBackend::AskSize(Native& n) {
  bool sizable = (SDL_GetWindowFlags(n.win) & SDL_WINDOW_RESIZABLE) != 0;
  int w = n.askedSize.cx * scale_, h = n.askedSize.cy * scale_;
  if (x11Pointer_ && sdl::X11ResizeInPlace(n.win, w, h, sizable)) return;
  SDL_SetWindowSize(n.win, w, h);
}

// A framing manager puts the frame, not the client area, where a window asks
// to stand at its mapping: a dialog centred by the runtime, the panel at its
// stored place would stand a title bar lower. Once mapped the frame is known,
// and the place is asked again.
void SdlBackend::PlaceOnceMapped(Native& n) {
  if (!x11Pointer_ || n.gone || n.minimized || IsIconic(n.hwnd)) return;
  if (GetWindow(n.hwnd, GW_OWNER) && !n.decorated) return;   // menus, lists, balloons: never framed
  POINT real;
  if (!sdl::X11ClientOrigin(n.win, &real) || Same(Unscaled(real), n.asked)) return;
  n.recentMoves.push_back(Unscaled(real));
  if (n.recentMoves.size() > kRecentMoves) n.recentMoves.erase(n.recentMoves.begin());
  AskPlace(n);
}

// A place kept from another screen (a larger one, a second monitor since
// unplugged) would show the window nowhere: it comes back onto the nearest
// screen whole, or at its top-left corner where it is larger than the screen.
void SdlBackend::BringOntoScreen(Native& n) {
  if (IsIconic(n.hwnd) || GetWindow(n.hwnd, GW_OWNER)) return;
  RECT wr;
  GetWindowRect(n.hwnd, &wr);
  int count = SDL_GetNumVideoDisplays();
  constexpr LONG kGrip = 24;   // enough of the window to see and drag
  RECT best{};
  long bestDistance = LONG_MAX;
  for (int i = 0; i < count; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) != 0 || b.w <= 0 || b.h <= 0) continue;
    RECT screen{b.x / scale_, b.y / scale_, (b.x + b.w) / scale_, (b.y + b.h) / scale_};
    RECT seen;
    if (IntersectRect(&seen, &wr, &screen) && seen.right - seen.left >= kGrip && seen.bottom - seen.top >= kGrip)
      return;
    long dx = wr.left < screen.left ? screen.left - wr.left : wr.left > screen.right ? wr.left - screen.right : 0;
    long dy = wr.top < screen.top ? screen.top - wr.top : wr.top > screen.bottom ? wr.top - screen.bottom : 0;
    if (dx + dy < bestDistance) {
      bestDistance = dx + dy;
      best = screen;
    }
  }
  if (bestDistance == LONG_MAX) return;
  LONG w = wr.right - wr.left, h = wr.bottom - wr.top;
  POINT to{std::max(best.left, std::min(wr.left, best.right - w)), std::max(best.top, std::min(wr.top, best.bottom - h))};
  NativeWindowMoved(n.hwnd, to);
}

void SdlBackend::MoveNativeWindow(int id, const RECT&, const Surface* surface) {
  Native* n = Find(id);
  if (!n) return;
  n->surface = surface;
  Sync(*n);
}

void SdlBackend::ShowNativeWindow(int id, bool visible, bool minimized) {
  Native* n = Find(id);
  if (!n || n->gone) return;
  if (!visible) {
    if (n->visible) SDL_HideWindow(n->win);
    n->visible = false;
    return;
  }
  if (!n->visible) {
    BringOntoScreen(*n);
    Sync(*n);
    SDL_ShowWindow(n->win);
    n->visible = true;
  }
  if (!minimized && n->ownIcon) {
    n->ownIcon = false;
    Sync(*n);
  }
  // Without a window manager nobody would take the window in or give it back:
  // it would stay on the screen, frozen. The runtime's own icon shows instead,
  // a small window at the icon's place that a double click restores.
  if (minimized && !n->minimized && !n->ownIcon && !sdl::X11WindowManagerRuns(n->win)) {
    n->ownIcon = true;
    Sync(*n);
    return;
  }
  if (minimized && n->ownIcon) return;
  if (minimized != n->minimized) {
    n->minimized = minimized;
    n->minimizeAsked = true;
    n->minimizeAskedAt = SDL_GetTicks();
    if (minimized) SDL_MinimizeWindow(n->win);
    else SDL_RestoreWindow(n->win);
  }
  if (!minimized) Sync(*n);
}

// The desktop keeps its own stacking; we only bring forward the window that
// became the runtime's topmost (activation does that), never a hidden or
// minimized one, which raising would restore.
void SdlBackend::RestackNativeWindows(const std::vector<int>& topToBottom) {
  int top = 0;
  for (int id : topToBottom) {
    Native* n = Find(id);
    if (n && n->visible && !n->minimized) {
      top = id;
      break;
    }
  }
  if (top == lastTop_) return;
  lastTop_ = top;
  if (Native* n = Find(top)) {
    SDL_RaiseWindow(n->win);
    n->wantsFocus = true;
    TakeFocus(*n);
  }
}

// The window the runtime made active gets the desktop's keyboard focus too: a
// dialog that appears takes Enter and Esc at once. A window manager may not
// hand a new window the focus by itself (openbox does not, for a window that
// was not asked for by a click), and the focus can only go to a mapped window,
// so a window not yet shown takes it when the desktop reports it shown. Only
// while the program has the focus, or before it ever had it (its first
// windows): never taken from another program.
void SdlBackend::TakeFocus(Native& n) {
  if (!n.wantsFocus || !n.mapped || !n.visible || n.minimized || n.gone) return;
  n.wantsFocus = false;
  if (!appFocused_ && everFocused_ && !focusLostToGone_) return;
  if (GetWindow(n.hwnd, GW_OWNER) && !n.decorated) return;   // menus, lists, balloons
  focusLostToGone_ = false;
  SDL_SetWindowInputFocus(n.win);
}

void SdlBackend::SetNativeTitle(int id, const std::string& title) {
  if (Native* n = Find(id)) SDL_SetWindowTitle(n->win, AnsiToUtf8(title).c_str());
}

void SdlBackend::SetNativeIcon(int id, const Surface& icon) {
  Native* n = Find(id);
  if (!n || icon.width <= 0 || icon.height <= 0) return;
  // The runtime's own icon window shows it; the desktop's task list may too.
  if (n->ownIcon) Present(id, icon, RECT{0, 0, icon.width, icon.height});
  // The player repaints its icon every second; the desktop hears only of changes.
  if (n->hasIcon && n->icon.width == icon.width && n->icon.height == icon.height && n->icon.pixels == icon.pixels)
    return;
  n->icon = icon;
  n->hasIcon = true;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(n->icon.pixels.data(), icon.width, icon.height, 32,
                                                      icon.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!s) return;
  SDL_SetWindowIcon(n->win, s);
  SDL_FreeSurface(s);
}

void SdlBackend::Present(int id, const Surface& surface, const RECT& dirty) {
  Native* n = Find(id);
  if (!n || n->minimized || n->gone) return;
  n->surface = &surface;
  Sync(*n);
  RECT r;
  if (!IntersectRect(&r, &dirty, &n->shown)) return;
  PresentRect(*n, r);
}

void SdlBackend::PresentRect(Native& n, const RECT& r) {
  const Surface* s = n.surface;
  SDL_Surface* fb = SDL_GetWindowSurface(n.win);
  if (!s || !fb) return;
  const int k = scale_;
  int dx = r.left - n.shown.left, dy = r.top - n.shown.top;
  int w = std::min<int>(r.right - r.left, fb->w / k - dx);
  int h = std::min<int>(r.bottom - r.top, fb->h / k - dy);
  w = std::min<int>(w, s->width - r.left);
  h = std::min<int>(h, s->height - r.top);
  if (w <= 0 || h <= 0 || dx < 0 || dy < 0 || r.left < 0 || r.top < 0) return;
  const Pixel* src = s->Row(r.top) + r.left;
  int srcPitch = s->width;
  std::vector<Pixel> scaled;
  if (k > 1) {
    scaled = sdl::ScaledUp(src, srcPitch, w, h, k);
    src = scaled.data();
    srcPitch = w * k;
  }
  CopyToFramebuffer(fb, dx * k, dy * k, src, srcPitch, w * k, h * k);
  SDL_Rect rect{dx * k, dy * k, w * k, h * k};
  SDL_UpdateWindowSurfaceRects(n.win, &rect, 1);
}

// Rows of 0x00RRGGBB pixels into the framebuffer's own format.
void SdlBackend::CopyToFramebuffer(SDL_Surface* fb, int x, int y, const Pixel* src, int srcPitch, int w, int h) {
  Uint32 format = fb->format->format;
  auto* dst = static_cast<Uint8*>(fb->pixels) + static_cast<size_t>(y) * fb->pitch +
              static_cast<size_t>(x) * fb->format->BytesPerPixel;
  if (format == SDL_PIXELFORMAT_RGB888) {
    for (int row = 0; row < h; ++row)
      std::memcpy(dst + static_cast<size_t>(row) * fb->pitch, src + static_cast<size_t>(row) * srcPitch, w * 4u);
  } else if (format == SDL_PIXELFORMAT_ARGB8888) {
    // Opaque: a compositor would take a zero alpha for a hole.
    for (int row = 0; row < h; ++row) {
      auto* d = reinterpret_cast<Uint32*>(dst + static_cast<size_t>(row) * fb->pitch);
      const Pixel* p = src + static_cast<size_t>(row) * srcPitch;
      for (int col = 0; col < w; ++col) d[col] = p[col] | 0xFF000000u;
    }
  } else {
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGB888, src, srcPitch * 4, format, dst, fb->pitch);
  }
}

// ---- Events ----

// SDL's events are taken into a queue of our own and handed on in order, input
// one event at a time, each once the loop has read the one before: so
// GetAsyncKeyState and GetCursorPos during a message tell the state of that
// moment even when input piled up while the program was busy (a caption drag
// made meanwhile still starts at its press, with the button down).
void SdlBackend::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Accept(e);
  Deliver();
  EndBatch();
}

void SdlBackend::WaitEvents(DWORD timeoutMs) {
  AfterGoneWindows();
  if (!Deliverable()) {
    if (Held()) {
      // The loop sleeps with input unread: it reads only some windows' messages.
      // The held input waits a while longer, then goes on regardless.
      Uint32 now = SDL_GetTicks();
      if (!heldWaitSince_) heldWaitSince_ = now ? now : 1;
      Uint32 held = now - heldWaitSince_;
      timeoutMs = std::min<DWORD>(timeoutMs, held >= kHoldInputMs ? 0 : kHoldInputMs - held);
    }
    SDL_Event e;
    int got = timeoutMs == kNoDeadline
                  ? SDL_WaitEvent(&e)
                  : SDL_WaitEventTimeout(&e, static_cast<int>(std::min<DWORD>(timeoutMs, INT_MAX)));
    if (got) Accept(e);
  }
  PumpEvents();
}

void SdlBackend::Wake() {
  if (wakePending_.exchange(true)) return;   // one wake-up in the queue is enough
  SDL_Event e{};
  e.type = wakeEvent_;
  if (SDL_PushEvent(&e) != 1) wakePending_ = false;
}

namespace {
bool IsInput(const SDL_Event& e) {
  return e.type == SDL_MOUSEMOTION || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ||
         e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
}
}  // namespace

void SdlBackend::Accept(const SDL_Event& e) {
  if (e.type == wakeEvent_) {
    wakePending_ = false;
    return;
  }
  if (e.type == SDL_SYSWMEVENT) {
    // X11's own event comes just before SDL's translation of it.
    haveRoot_ = sdl::X11PointerRootPoint(e, &root_);
    if (haveRoot_) root_ = Unscaled(root_);
    // Destroyed by another program: nothing more is drawn into it, and it
    // closes in its turn as if the desktop's close had been pressed.
    for (auto& [id, n] : windows_) {
      if (n.gone || !sdl::X11WindowDestroyed(e, n.win)) continue;
      n.gone = true;
      // The keyboard was ours: with no window manager to hand it on, the next
      // window the runtime activates takes it back.
      if (n.focused) focusLostToGone_ = true;
      n.visible = n.mapped = n.focused = false;
      // The server unmapped it on the way, which SDL reports as hidden and
      // minimized: the window was not minimized, it is gone.
      Uint32 sdlId = SDL_GetWindowID(n.win);
      std::erase_if(queue_, [sdlId](const Queued& q) {
        return q.e.type == SDL_WINDOWEVENT && q.e.window.windowID == sdlId &&
               (q.e.window.event == SDL_WINDOWEVENT_MINIMIZED || q.e.window.event == SDL_WINDOWEVENT_HIDDEN);
      });
      Queued q;
      q.e.type = SDL_WINDOWEVENT;
      q.e.window.event = SDL_WINDOWEVENT_CLOSE;
      q.e.window.windowID = sdlId;
      queue_.push_back(q);
    }
    return;
  }
  Queued q;
  q.e = e;
  bool motion = e.type == SDL_MOUSEMOTION;
  bool button = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP;
  if (e.type == SDL_MOUSEWHEEL) {
    // X11 reports a wheel turn as a press of button 4 or 5 with its place.
    if (!haveRoot_) {
      int x = 0, y = 0;
      SDL_GetGlobalMouseState(&x, &y);
      root_ = Unscaled(POINT{x, y});
    }
    q.root = root_;
  }
  if (motion || button) {
    // Without X11's point, the event's point is relative to where the window
    // stands as it is taken from SDL, the nearest we know to when it was made.
    if (haveRoot_) {
      q.root = root_;
    } else {
      Native* n = FindSdl(motion ? e.motion.windowID : e.button.windowID);
      if (!n) return;
      int wx = 0, wy = 0;
      SDL_GetWindowPosition(n->win, &wx, &wy);
      q.root = Unscaled(motion ? POINT{wx + e.motion.x, wy + e.motion.y} : POINT{wx + e.button.x, wy + e.button.y});
    }
  }
  haveRoot_ = false;
  queue_.push_back(q);
}

bool SdlBackend::Held() const {
  return !queue_.empty() && IsInput(queue_.front().e) && GetInputState();
}

// A loop that reads only some windows' messages leaves the others' input unread;
// rather than stall every window, the next input goes on after a while of
// sleeping (or of looking without reading), as it would without holding back.
bool SdlBackend::Deliverable() {
  if (queue_.empty()) return false;
  if (!Held()) {
    heldWaitSince_ = 0;
    heldLooks_ = 0;
    return true;
  }
  bool waitedLong = heldWaitSince_ && SDL_GetTicks() - heldWaitSince_ >= kHoldInputMs;
  if (!waitedLong && ++heldLooks_ < kHoldInputLooks) return false;
  heldWaitSince_ = 0;
  heldLooks_ = 0;
  return true;
}

void SdlBackend::Deliver() {
  while (Deliverable()) {
    Queued q = queue_.front();
    queue_.pop_front();
    const SDL_Event& e = q.e;
    // Moves behind each other: only the last one matters.
    if (e.type == SDL_MOUSEMOTION && !queue_.empty() && queue_.front().e.type == SDL_MOUSEMOTION) continue;
    switch (e.type) {
      case SDL_WINDOWEVENT:
        HandleWindowEvent(e.window);
        break;
      case SDL_MOUSEMOTION:
        QueueMouseInput(MouseAction::Move, MouseButton::None, q.root);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        MouseButton b = e.button.button == SDL_BUTTON_LEFT    ? MouseButton::Left
                        : e.button.button == SDL_BUTTON_RIGHT  ? MouseButton::Right
                        : e.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                               : MouseButton::None;
        if (b != MouseButton::None)
          QueueMouseInput(e.type == SDL_MOUSEBUTTONDOWN ? MouseAction::Down : MouseAction::Up, b, q.root);
        break;
      }
      case SDL_KEYDOWN: {
        // SDL reports the text a key typed as the event right after it.
        const char* text = nullptr;
        Queued typed;
        if (!queue_.empty() && queue_.front().e.type == SDL_TEXTINPUT) {
          typed = queue_.front();
          queue_.pop_front();
          text = typed.e.text.text;
        }
        KeyPressed(e.key.keysym, text);
        break;
      }
      case SDL_KEYUP: {
        sdl::KeyInfo k = sdl::KeyFor(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
        if (k.vk) QueueKeyInput(k.vk, false, k.scan, k.extended);
        break;
      }
      case SDL_TEXTINPUT: {
        bool dropped = false;
        for (char c : sdl::AnsiCharsOf(e.text.text, &dropped)) QueueCharInput(static_cast<BYTE>(c));
        if (dropped) PlayBeep();
        break;
      }
      case SDL_MOUSEWHEEL: {
        int turn = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
        if (turn) NativeWheel(q.root, turn * WHEEL_DELTA);
        break;
      }
      default:
        break;
    }
  }
}

// A key press, with the text SDL reported for it. Without text, a character key
// (a letter, digit, punctuation, space) typed nothing: a dead key, or an input
// method took it. Other keys leave the character to the runtime's own mapping,
// which knows Return, Tab, Backspace, Escape and the Ctrl combinations.
void SdlBackend::KeyPressed(const SDL_Keysym& ks, const char* text) {
  sdl::KeyInfo k = sdl::KeyFor(ks.sym, ks.scancode, ks.mod);
  bool dropped = false;
  std::string chars = sdl::AnsiCharsOf(text, &dropped);
  // A character the code page lacks is not typed, and the user hears so.
  if (dropped) PlayBeep();
  size_t next = 0;
  if (sdl::AltGrTyped(ks.sym, ks.mod, chars)) {
    // Typed with AltGr: the characters go to the focus as plain characters,
    // not as the Alt combinations the held right Alt would make of them.
    if (k.vk) QueueKeyInput(k.vk, true, k.scan, k.extended, 0);
    for (char c : chars) QueueCharInput(static_cast<BYTE>(c));
    return;
  }
  if (k.vk) {
    int ch = kMapChar;
    if (!chars.empty()) {
      ch = static_cast<BYTE>(chars[0]);
      next = 1;
    } else if (sdl::TypesCharacters(k.vk) && !(ks.mod & KMOD_CTRL)) {
      ch = 0;
    }
    // A repeat arrives as one more press: the window manager marks it repeated.
    QueueKeyInput(k.vk, true, k.scan, k.extended, ch);
  }
  for (size_t i = next; i < chars.size(); ++i) QueueCharInput(static_cast<BYTE>(chars[i]));
}

void SdlBackend::HandleWindowEvent(const SDL_WindowEvent& e) {
  Native* n = FindSdl(e.windowID);
  if (!n) return;
  HWND h = n->hwnd;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      if (n->gone) CloseGone(*n);
      else NativeCloseRequested(h);
      break;
    case SDL_WINDOWEVENT_MOVED: {
      POINT p{e.data1, e.data2};
      if (n->minimized || IsIconic(h)) break;
      // Under a reparenting window manager (openbox) SDL's report can add the
      // frame's place to a point that is already the screen's, so the window
      // would seem twice as far from the corner as it is; the X server knows.
      if (x11Pointer_) sdl::X11ClientOrigin(n->win, &p);
      p = Unscaled(p);
      if (Same(p, n->asked)) {
        n->recentMoves.clear();   // everything we asked before is history now
        break;
      }
      if (std::any_of(n->recentMoves.begin(), n->recentMoves.end(), [p](POINT q) { return Same(p, q); })) break;
      // The desktop moved it (its title bar, or its own placement).
      n->asked = p;
      n->recentMoves.clear();
      NativeWindowMoved(h, POINT{p.x - n->shown.left, p.y - n->shown.top});
      break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The user sized it by the desktop's frame; our own sizes echo back.
      if (n->decorated && !n->ownIcon && !IsIconic(h) &&
          (e.data1 / scale_ != n->askedSize.cx || e.data2 / scale_ != n->askedSize.cy)) {
        n->askedSize = SIZE{e.data1 / scale_, e.data2 / scale_};
        NativeWindowResized(h, n->askedSize);
      }
      NativeWindowExposed(h);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      NativeWindowExposed(h);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
      // Until the desktop confirms what we last asked, a contrary report
      // predates the request; after that, it is the user's doing.
      bool m = e.event == SDL_WINDOWEVENT_MINIMIZED;
      if (n->minimizeAsked) {
        if (m == n->minimized) {
          n->minimizeAsked = false;
          break;
        }
        if (SDL_GetTicks() - n->minimizeAskedAt < kMinimizeSettleMs) break;
        n->minimizeAsked = false;
      }
      // With no window manager nobody minimizes a window but the runtime,
      // which shows its own icon then: SDL's report comes of another
      // program unmapping or destroying it, and the destruction follows.
      if (m && !n->minimized && x11Pointer_ && !sdl::X11WindowManagerRuns(n->win)) break;
      n->minimized = m;
      NativeWindowMinimized(h, m);
      break;
    }
    case SDL_WINDOWEVENT_SHOWN:
      n->mapped = true;
      // Made active before it was shown (a dialog activates as it is made).
      if (GetActiveWindow() == h) n->wantsFocus = true;
      PlaceOnceMapped(*n);
      TakeFocus(*n);
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      n->mapped = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      n->focused = true;
      everFocused_ = true;
      focusTarget_ = h;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      n->focused = false;
      break;
    default:
      break;
  }
}

// After a batch of events: the keyboard focus moving between two of our windows
// comes as a loss and a gain together, which is no change for the application.
void SdlBackend::EndBatch() {
  bool any = std::any_of(windows_.begin(), windows_.end(), [](const auto& kv) { return kv.second.focused; });
  HWND target = focusTarget_;
  focusTarget_ = 0;
  if (any != appFocused_) {
    appFocused_ = any;
    SetApplicationActive(any);
  }
  if (!any || !target || !IsWindow(target) || !IsWindowVisible(target)) return;
  // The desktop gave one of our windows the keyboard (its title bar, the task
  // list): it becomes the active window, or the dialog that disables it does.
  HWND want = IsWindowEnabled(target) ? target : GetLastActivePopup(target);
  if (want && want != GetActiveWindow() && IsWindowEnabled(want)) SetActiveWindow(want);
}

// A window that is gone from the screen closes as the desktop's close would
// have it (the main window's close query saves the settings, then the program
// ends). A window disabled by its own modal dialog has that dialog cancelled
// first, as a person would, and closes once it is enabled again.
void SdlBackend::CloseGone(Native& n) {
  HWND h = n.hwnd;
  if (!IsWindow(h)) return;
  if (IsWindowEnabled(h)) {
    n.closeAfterPopup = false;
    NativeCloseRequested(h);
    return;
  }
  HWND popup = GetLastActivePopup(h);
  if (popup && popup != h) PostMessage(popup, WM_CLOSE, 0, 0);
  n.closeAfterPopup = true;
}

void SdlBackend::AfterGoneWindows() {
  for (auto& [id, n] : windows_)
    if (n.closeAfterPopup && IsWindowEnabled(n.hwnd)) CloseGone(n);
  // The keyboard went with a destroyed window. A window manager hands it on;
  // without one it would go nowhere, so the window the runtime holds active
  // takes it, or else one of ours that is shown, as a desktop would choose.
  if (!focusLostToGone_) return;
  Native* next = FindHwnd(GetActiveWindow());
  if (!next || next->gone) {
    next = nullptr;
    for (auto& [id, n] : windows_) {
      HWND owner = GetWindow(n.hwnd, GW_OWNER);
      if (n.gone || !n.visible || !n.mapped || n.minimized || (owner && !n.decorated)) continue;   // not menus
      if (!next || !owner) next = &n;
    }
  }
  if (!next) return;
  focusLostToGone_ = false;
  if (!sdl::X11WindowManagerRuns(next->win)) SDL_SetWindowInputFocus(next->win);
}

// ---- Pointer, cursor, beep ----

void SdlBackend::WarpPointer(POINT pt) { SDL_WarpMouseGlobal(pt.x * scale_, pt.y * scale_); }

void SdlBackend::SetCursorShape(const CursorShape& shape) {
  if (shape.hidden) {
    SDL_ShowCursor(SDL_DISABLE);
    cursorHidden_ = true;
    return;
  }
  if (cursorHidden_) {
    SDL_ShowCursor(SDL_ENABLE);
    cursorHidden_ = false;
  }
  if (shape.image && shape.image->width > 0 && shape.image->height > 0) {
    const Surface& img = *shape.image;
    const int k = scale_;   // the cursor grows with the windows
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.width * k, img.height * k, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    for (int y = 0; y < img.height * k; ++y) {
      auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch);
      for (int x = 0; x < img.width * k; ++x) {
        bool transparent = shape.mask && (shape.mask->At(x / k, y / k) & 0xFFFFFF) == 0xFFFFFF;
        d[x] = transparent ? 0 : (img.At(x / k, y / k) | 0xFF000000u);
      }
    }
    SDL_Cursor* c = SDL_CreateColorCursor(s, shape.hotspot.x * k, shape.hotspot.y * k);
    SDL_FreeSurface(s);
    if (!c) return;
    SDL_SetCursor(c);
    if (imageCursor_) SDL_FreeCursor(imageCursor_);
    imageCursor_ = c;
    return;
  }
  SDL_SystemCursor which = SystemCursorFor(shape.standardId);
  SDL_Cursor*& c = systemCursors_[which];
  if (!c) c = SDL_CreateSystemCursor(which);
  if (c) SDL_SetCursor(c);
}

void SdlBackend::Beep(UINT) { PlayBeep(); }

bool SdlBackend::SetSharedText(SharedText which, const std::string& utf8) {
  int rc = which == SharedText::kClipboard ? SDL_SetClipboardText(utf8.c_str())
                                           : SDL_SetPrimarySelectionText(utf8.c_str());
  return rc == 0;
}

bool SdlBackend::GetSharedText(SharedText which, std::string* utf8) {
  // SDL answers "" (never null, but freed either way) when nobody holds one.
  char* text = which == SharedText::kClipboard ? SDL_GetClipboardText() : SDL_GetPrimarySelectionText();
  if (!text) return false;
  *utf8 = text;
  SDL_free(text);
  return !utf8->empty();
}

}  // namespace rt

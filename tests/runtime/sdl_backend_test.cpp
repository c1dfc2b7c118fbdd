// The SDL backend on SDL's offscreen video driver: real SDL windows without a
// display. Input is synthesized as SDL events, so it takes the same road as a
// desktop's events from SDL's queue to the window procedures.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "sdl_test_support.h"

using namespace sdltest;

namespace {

rt::SdlBackend* g_sdl = nullptr;

class SdlEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("DISKORA_AUDIO", "null", 1);
    ASSERT_TRUE(rt::UseBackend("sdl"));
    g_sdl = dynamic_cast<rt::SdlBackend*>(&rt::CurrentBackend());
  }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(g_sdl, nullptr) << "the SDL backend did not start on the offscreen driver";
    Log().clear();
  }
  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    Pump(5);
    Log().clear();
  }
  HWND Make(DWORD style, int x, int y, int w, int h, COLORREF color = RGB(0, 0, 0), HWND owner = 0,
            const char* title = "Probe") {
    HWND hwnd = MakeWindow(style, x, y, w, h, color, owner, title);
    EXPECT_NE(hwnd, 0);
    made_.push_back(hwnd);
    return hwnd;
  }
  SDL_Window* Native(HWND hwnd) {
    SDL_Window* w = g_sdl->WindowOf(hwnd);
    EXPECT_NE(w, nullptr);
    return w;
  }
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void PushButton(HWND hwnd, bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = SDL_GetWindowID(Native(hwnd));
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void PushMotion(HWND hwnd, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(Native(hwnd));
    e.motion.x = x;
    e.motion.y = y;
    Push(e);
  }
  void PushKey(HWND hwnd, bool down, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NUM, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(Native(hwnd));
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    Push(e);
  }
  void PushText(HWND hwnd, const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(Native(hwnd));
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    Push(e);
  }
  void PushWindowEvent(HWND hwnd, Uint8 event, int d1 = 0, int d2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(Native(hwnd));
    e.window.event = event;
    e.window.data1 = d1;
    e.window.data2 = d2;
    Push(e);
  }

  std::vector<HWND> made_;
};

constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// ---- Native windows and their pixels ----

TEST_F(SdlBackendTest, EachTopLevelWindowGetsANativeWindowOfItsKind) {
  HWND panel = Make(WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, 40, 50, 430, 180);
  HWND dialog = Make(kDialog, 100, 120, 300, 200, RGB(0, 0, 0), panel);
  HWND list = Make(WS_POPUP | WS_BORDER, 60, 70, 80, 90, RGB(0, 0, 0), panel);
  HWND child = CreateWindow("SdlTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, panel, 0, 1, nullptr);
  EXPECT_EQ(g_sdl->WindowOf(child), nullptr) << "children draw into their top-level window";

  struct Case {
    HWND hwnd;
    bool borderless;
    bool popupMenu;
  } cases[] = {{panel, true, false}, {dialog, false, false}, {list, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hwnd);
    SDL_Window* w = Native(c.hwnd);
    Uint32 flags = SDL_GetWindowFlags(w);
    EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) != 0, c.borderless);
    EXPECT_EQ((flags & SDL_WINDOW_POPUP_MENU) != 0, c.popupMenu);
    EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN) << "not shown before ShowWindow";
    // A borderless window is the whole window; a decorated one its client area,
    // where the runtime puts the client area.
    RECT r;
    GetWindowRect(c.hwnd, &r);
    if (!c.borderless) {
      POINT o{0, 0};
      ClientToScreen(c.hwnd, &o);
      RECT cr;
      GetClientRect(c.hwnd, &cr);
      r = RECT{o.x, o.y, o.x + cr.right, o.y + cr.bottom};
      EXPECT_GT(o.y, 120) << "the client area lies below the caption";
    }
    int x, y, width, height;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    EXPECT_EQ(x, r.left);
    EXPECT_EQ(y, r.top);
    EXPECT_EQ(width, r.right - r.left);
    EXPECT_EQ(height, r.bottom - r.top);
    ShowWindow(c.hwnd, SW_SHOWNA);
    EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
    ShowWindow(c.hwnd, SW_HIDE);
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
  }

  // Titles are Windows-1252 in the runtime, UTF-8 on the desktop.
  SetWindowText(dialog, "Gr\xF6\xDF" "e \x80");
  EXPECT_STREQ(SDL_GetWindowTitle(Native(dialog)), "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC");

  // Size and place follow the runtime; the native window goes with the runtime's.
  MoveWindow(panel, 10, 20, 200, 75, TRUE);
  int x, y, width, height;
  SDL_GetWindowPosition(Native(panel), &x, &y);
  SDL_GetWindowSize(Native(panel), &width, &height);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(height, 75);
  DestroyWindow(panel);
  EXPECT_EQ(g_sdl->WindowOf(dialog), nullptr) << "owned windows go with their owner";
}

TEST_F(SdlBackendTest, PaintingReachesTheNativeFramebuffer) {
  HWND panel = Make(WS_POPUP | WS_VISIBLE, 30, 30, 120, 80, RGB(200, 0, 0));
  HWND dialog = Make(kDialog | WS_VISIBLE, 200, 200, 150, 100, RGB(0, 160, 0));
  Pump();
  EXPECT_EQ(NativePixel(Native(panel), 0, 0), RGB(200, 0, 0));
  EXPECT_EQ(NativePixel(Native(panel), 119, 79), RGB(200, 0, 0));
  // The decorated window shows its client area from its first pixel: no caption of ours.
  EXPECT_EQ(NativePixel(Native(dialog), 0, 0), RGB(0, 160, 0));

  // Drawing through GetDC shows without a paint message.
  HDC dc = GetDC(panel);
  RECT spot{10, 20, 30, 40};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &spot, blue);
  DeleteObject(blue);
  ReleaseDC(panel, dc);
  Pump();
  EXPECT_EQ(NativePixel(Native(panel), 10, 20), RGB(0, 0, 255));
  EXPECT_EQ(NativePixel(Native(panel), 29, 39), RGB(0, 0, 255));
  EXPECT_EQ(NativePixel(Native(panel), 30, 40), RGB(200, 0, 0));

  // After a resize the new framebuffer holds the whole new size.
  Colors()[panel] = RGB(0, 0, 90);
  MoveWindow(panel, 30, 30, 160, 100, TRUE);
  Pump();
  EXPECT_EQ(NativePixel(Native(panel), 159, 99), RGB(0, 0, 90));
}

// At scale 2 (a HiDPI screen) each pixel of the window is a block of 2 × 2
// on the screen, the picture otherwise the very same, and the mouse's points
// come back halved.
TEST_F(SdlBackendTest, AtScaleTwoEveryPixelIsDoubledAndTheMouseMapsBack) {
  auto picture = [&](int scale) {
    g_sdl->SetScale(scale);
    HWND panel = Make(WS_POPUP | WS_VISIBLE, 40, 30, 24, 16, RGB(10, 20, 30));
    Pump();
    // A pattern with a colour of its own in every pixel.
    HDC dc = GetDC(panel);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x) SetPixel(dc, x, y, RGB(x * 10, y * 15, (x * y) % 256));
    ReleaseDC(panel, dc);
    Pump();
    SDL_Surface* fb = SDL_GetWindowSurface(Native(panel));
    std::vector<COLORREF> pixels;
    if (fb)
      for (int y = 0; y < fb->h; ++y)
        for (int x = 0; x < fb->w; ++x) pixels.push_back(NativePixel(Native(panel), x, y));
    return std::make_pair(panel, pixels);
  };
  auto [one, small] = picture(1);
  DestroyWindow(one);
  Pump();
  auto [panel, large] = picture(2);
  ASSERT_EQ(small.size(), 24u * 16u);
  ASSERT_EQ(large.size(), 48u * 32u) << "the native window is not twice the size";
  int wrong = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) wrong += large[static_cast<size_t>(y) * 48 + x] != small[static_cast<size_t>(y / 2) * 24 + x / 2];
  EXPECT_EQ(wrong, 0) << "pixels that are not their scale-1 pixel doubled";
  int nx = 0, ny = 0;
  SDL_GetWindowPosition(Native(panel), &nx, &ny);
  EXPECT_EQ(nx, 80);
  EXPECT_EQ(ny, 60);

  Log().clear();
  PushButton(panel, true, 21, 11);
  PushButton(panel, false, 21, 11);
  Pump();
  auto downs = Messages(panel, WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 5);
  DestroyWindow(panel);
  Pump();
  g_sdl->SetScale(1);
}

// ---- The message loop ----

TEST_F(SdlBackendTest, APostFromAnotherThreadWakesTheSleepingLoop) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  // A timer far off stands guard: if the wake-up were lost, it would come first.
  SetTimer(w, 7, 4000, nullptr);
  std::thread poster([w] {
    SDL_Delay(100);
    PostMessage(w, WM_USER + 5, 42, 0);
  });
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  poster.join();
  KillTimer(w, 7);
  EXPECT_EQ(m.message, WM_USER + 5u);
  EXPECT_EQ(m.wParam, 42u);
}

TEST_F(SdlBackendTest, TheLoopWakesForItsNextTimer) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  SetTimer(w, 3, 30, nullptr);
  std::atomic<bool> done{false};
  std::thread guard([w, &done] {
    for (int i = 0; i < 400 && !done; ++i) SDL_Delay(10);
    if (!done) PostMessage(w, WM_USER + 9, 0, 0);
  });
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  done = true;
  KillTimer(w, 3);
  guard.join();
  Pump(5);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
  EXPECT_EQ(m.wParam, 3u);
}

// ---- Mouse ----

TEST_F(SdlBackendTest, MouseEventsArriveAtTheirClientPoints) {
  HWND dialog = Make(kDialog | WS_VISIBLE, 100, 100, 200, 150);
  HWND bordered = Make(WS_POPUP | WS_BORDER | WS_VISIBLE, 400, 100, 100, 100);
  Pump();
  struct Case {
    HWND hwnd;
    int x, y;           // in the native window
    Uint8 button;
    UINT down, up;
    int cx, cy;         // the client point expected
  } cases[] = {
      {dialog, 10, 20, SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, 10, 20},
      {dialog, 15, 25, SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, WM_RBUTTONUP, 15, 25},
      {bordered, 11, 21, SDL_BUTTON_LEFT, WM_LBUTTONDOWN, WM_LBUTTONUP, 10, 20},   // the runtime's border shows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.down);
    Log().clear();
    PushMotion(c.hwnd, c.x, c.y);
    PushButton(c.hwnd, true, c.x, c.y, c.button);
    PushButton(c.hwnd, false, c.x, c.y, c.button);
    Pump();
    auto downs = Messages(c.hwnd, c.down), ups = Messages(c.hwnd, c.up);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), c.cx);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), c.cy);
    // The next press on the same spot must not count as a double click.
    SDL_Delay(GetDoubleClickTime() + 20);
  }

  // Two quick presses are a double click (CS_DBLCLKS), decided by the runtime.
  Log().clear();
  for (int i = 0; i < 2; ++i) {
    PushButton(dialog, true, 50, 50);
    PushButton(dialog, false, 50, 50);
  }
  Pump();
  EXPECT_EQ(Messages(dialog, WM_LBUTTONDOWN).size(), 1u);
  EXPECT_EQ(Messages(dialog, WM_LBUTTONDBLCLK).size(), 1u);
}

TEST_F(SdlBackendTest, ACaptionDragMovesTheNativeWindow) {
  HWND panel = Make(WS_POPUP | WS_VISIBLE, 100, 100, 200, 80);
  HitTests()[panel] = HTCAPTION;
  Pump();
  SDL_Window* w = Native(panel);
  // Each event's point is relative to where the native window stands when it is
  // read, as a desktop reports it.
  PushMotion(panel, 10, 10);
  PushButton(panel, true, 10, 10);
  Pump();
  PushMotion(panel, 40, 30);   // pointer at (140, 130): the window follows by (30, 20)
  Pump();
  int x, y;
  SDL_GetWindowPosition(w, &x, &y);
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 120);
  PushMotion(panel, 20, 15);   // pointer at (150, 135)
  PushButton(panel, false, 20, 15);
  Pump();
  HitTests().erase(panel);
  SDL_GetWindowPosition(w, &x, &y);
  RECT r;
  GetWindowRect(panel, &r);
  EXPECT_EQ(x, 140);
  EXPECT_EQ(y, 125);
  EXPECT_EQ(r.left, 140);
  EXPECT_EQ(r.top, 125);

  // The desktop reporting a place we asked for on the way is an old echo.
  PushWindowEvent(panel, SDL_WINDOWEVENT_MOVED, 130, 120);
  Pump();
  GetWindowRect(panel, &r);
  EXPECT_EQ(r.left, 140);
  // A place of its own choosing the runtime takes over (for a decorated window,
  // the native window is the client area).
  PushWindowEvent(panel, SDL_WINDOWEVENT_MOVED, 300, 310);
  Pump();
  GetWindowRect(panel, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 310);

  HWND dialog = Make(kDialog | WS_VISIBLE, 100, 100, 200, 150);
  Pump();
  POINT o{0, 0};
  ClientToScreen(dialog, &o);
  int dx = o.x - 100, dy = o.y - 100;
  PushWindowEvent(dialog, SDL_WINDOWEVENT_MOVED, 500, 400);
  Pump();
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.left, 500 - dx);
  EXPECT_EQ(r.top, 400 - dy);
}

TEST_F(SdlBackendTest, ALoopReadingOneWindowStillGetsItsInput) {
  HWND a = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = Make(WS_POPUP | WS_VISIBLE, 200, 0, 100, 100);
  Pump();
  // A's press is read first and left unread by a loop that takes only B's
  // messages; B's press, queued behind it, must not wait for it for ever.
  PushButton(a, true, 10, 10);
  PushButton(a, false, 10, 10);
  PushButton(b, true, 10, 10);
  PushButton(b, false, 10, 10);
  std::atomic<bool> done{false};
  std::thread guard([b, &done] {
    for (int i = 0; i < 300 && !done; ++i) SDL_Delay(10);
    if (!done) PostMessage(b, WM_USER + 9, 0, 0);
  });
  MSG m{};
  while (GetMessage(&m, b, 0, 0)) {
    if (m.message == WM_LBUTTONDOWN || m.message == WM_USER + 9) break;
    DispatchMessage(&m);
  }
  done = true;
  guard.join();
  EXPECT_EQ(m.message, static_cast<UINT>(WM_LBUTTONDOWN));
  Pump();
  EXPECT_EQ(Messages(a, WM_LBUTTONDOWN).size(), 1u) << "A's input is still there for the next loop";
  EXPECT_EQ(Messages(b, WM_LBUTTONUP).size(), 1u);
}

// ---- Keyboard ----

struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  SDL_Scancode place;
  Uint16 mod;
  const char* text;   // what SDL reports as typed, or nullptr
  UINT vk;
  int ch;             // WM_CHAR expected, -1 for none
};

TEST_F(SdlBackendTest, KeysArriveAsVirtualKeysWithTheirCharacters) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  SetFocus(w);
  const KeyCase cases[] = {
      {"letter", 'a', SDL_SCANCODE_A, KMOD_NUM, "a", 'A', 'a'},
      {"z on a German keyboard", 'z', SDL_SCANCODE_Y, KMOD_NUM, "z", 'Z', 'z'},
      {"umlaut", 0xE4, SDL_SCANCODE_APOSTROPHE, KMOD_NUM, "\xC3\xA4", VK_OEM_7, 0xE4},
      {"sharp s", 0xDF, SDL_SCANCODE_MINUS, KMOD_NUM, "\xC3\x9F", VK_OEM_4, 0xDF},
      {"euro sign", 'e', SDL_SCANCODE_E, KMOD_NUM, "\xE2\x82\xAC", 'E', 0x80},
      {"digit", '7', SDL_SCANCODE_7, KMOD_NUM, "7", '7', '7'},
      {"return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NUM, nullptr, VK_RETURN, '\r'},
      {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NUM, nullptr, VK_ESCAPE, 27},
      {"function key", SDLK_F5, SDL_SCANCODE_F5, KMOD_NUM, nullptr, VK_F5, -1},
      {"arrow", SDLK_UP, SDL_SCANCODE_UP, KMOD_NUM, nullptr, VK_UP, -1},
      {"keypad with Num Lock", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NUM, "4", VK_NUMPAD4, '4'},
      {"keypad without Num Lock", SDLK_KP_4, SDL_SCANCODE_KP_4, KMOD_NONE, nullptr, VK_LEFT, -1},
      {"dead key", '`', SDL_SCANCODE_GRAVE, KMOD_NUM, nullptr, VK_OEM_3, -1},
      {"backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NUM, nullptr, VK_BACK, 8},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Log().clear();
    PushKey(w, true, c.sym, c.place, c.mod);
    if (c.text) PushText(w, c.text);
    PushKey(w, false, c.sym, c.place, c.mod);
    Pump();
    auto downs = Messages(w, WM_KEYDOWN), ups = Messages(w, WM_KEYUP), chars = Messages(w, WM_CHAR);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].wParam, c.vk);
    EXPECT_EQ(ups[0].wParam, c.vk);
    if (c.ch < 0) {
      EXPECT_TRUE(chars.empty());
    } else {
      ASSERT_EQ(chars.size(), 1u);
      EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>(c.ch));
    }
    EXPECT_TRUE(Messages(w, WM_SYSKEYDOWN).empty());
  }
}

TEST_F(SdlBackendTest, RepeatsModifiersAndTextWithoutAKey) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
  Pump();
  SetFocus(w);
  // A held key repeats as further presses, marked as repeated (lParam bit 30).
  PushKey(w, true, SDLK_DOWN, SDL_SCANCODE_DOWN);
  PushKey(w, true, SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NUM, true);
  PushKey(w, true, SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NUM, true);
  PushKey(w, false, SDLK_DOWN, SDL_SCANCODE_DOWN);
  Pump();
  auto downs = Messages(w, WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 3u);
  EXPECT_FALSE(downs[0].lParam & (1 << 30));
  EXPECT_TRUE(downs[1].lParam & (1 << 30));
  EXPECT_TRUE(downs[2].lParam & (1 << 30));
  EXPECT_TRUE(downs[0].lParam & (1 << 24)) << "the arrow keys are extended keys";
  EXPECT_EQ(Messages(w, WM_KEYUP).size(), 1u);

  // Alt with a letter is a system key with a system character.
  Log().clear();
  PushKey(w, true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
  PushKey(w, true, 'x', SDL_SCANCODE_X, KMOD_LALT);
  PushText(w, "x");
  PushKey(w, false, 'x', SDL_SCANCODE_X, KMOD_LALT);
  PushKey(w, false, SDLK_LALT, SDL_SCANCODE_LALT);
  Pump();
  auto sys = Messages(w, WM_SYSKEYDOWN);
  ASSERT_EQ(sys.size(), 2u);
  EXPECT_EQ(sys[0].wParam, VK_MENU);
  EXPECT_EQ(sys[1].wParam, static_cast<WPARAM>('X'));
  auto sysChars = Messages(w, WM_SYSCHAR);
  ASSERT_EQ(sysChars.size(), 1u);
  EXPECT_EQ(sysChars[0].wParam, static_cast<WPARAM>('x'));
  EXPECT_TRUE(Messages(w, WM_KEYDOWN).empty());

  // Ctrl with a letter types its control character, which SDL does not report as text.
  Log().clear();
  PushKey(w, true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
  PushKey(w, true, 'c', SDL_SCANCODE_C, KMOD_LCTRL);
  PushKey(w, false, 'c', SDL_SCANCODE_C, KMOD_LCTRL);
  PushKey(w, false, SDLK_LCTRL, SDL_SCANCODE_LCTRL);
  Pump();
  auto ctrlChars = Messages(w, WM_CHAR);
  ASSERT_EQ(ctrlChars.size(), 1u);
  EXPECT_EQ(ctrlChars[0].wParam, 3u);

  // Text from an input method, with no key of its own, arrives as characters;
  // what the code page lacks is left out.
  Log().clear();
  PushText(w, "\xC3\xBC\xE6\x97\xA5!");
  Pump();
  auto chars = Messages(w, WM_CHAR);
  ASSERT_EQ(chars.size(), 2u);
  EXPECT_EQ(chars[0].wParam, 0xFCu);
  EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('!'));
}

// ---- Show state, activation, close, cursor ----

TEST_F(SdlBackendTest, MinimizeAndRestoreFollowTheRuntimeAndTheDesktop) {
  HWND panel = Make(WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 50, 60, 430, 180, RGB(0, 0, 200));
  Pump();
  ShowWindow(panel, SW_MINIMIZE);
  Colors()[panel] = RGB(1, 0, 0);   // the minimized player paints its icon on this
  InvalidateRect(panel, nullptr, TRUE);
  Pump();
  EXPECT_TRUE(g_sdl->Minimized(panel));
  const rt::Surface* icon = g_sdl->IconOf(panel);
  ASSERT_NE(icon, nullptr) << "the painted icon becomes the window icon";
  EXPECT_EQ(rt::ColorFromPixel(icon->At(icon->width / 2, icon->height / 2)), RGB(1, 0, 0));
  int width, height;
  SDL_GetWindowSize(Native(panel), &width, &height);
  EXPECT_EQ(width, 430) << "the native window keeps its size while it is an icon";

  // Before the desktop confirms our request, a report to the contrary is an old one.
  PushWindowEvent(panel, SDL_WINDOWEVENT_RESTORED);
  Pump();
  EXPECT_TRUE(IsIconic(panel));
  // Once it has confirmed, the user restoring it at once (the task bar) counts.
  Colors()[panel] = RGB(0, 0, 200);
  PushWindowEvent(panel, SDL_WINDOWEVENT_MINIMIZED);
  PushWindowEvent(panel, SDL_WINDOWEVENT_RESTORED);
  Pump();
  EXPECT_FALSE(IsIconic(panel));
  ShowWindow(panel, SW_MINIMIZE);
  Pump();
  ASSERT_TRUE(IsIconic(panel));

  ShowWindow(panel, SW_RESTORE);
  Pump();
  EXPECT_FALSE(g_sdl->Minimized(panel));
  EXPECT_EQ(NativePixel(Native(panel), 5, 5), RGB(0, 0, 200));
  RECT r;
  GetWindowRect(panel, &r);
  EXPECT_EQ(r.right - r.left, 430);

  // The desktop minimizes and restores a window of its own accord.
  HWND dialog = Make(kDialog | WS_MINIMIZEBOX | WS_VISIBLE, 100, 100, 200, 150);
  Pump();
  Log().clear();
  PushWindowEvent(dialog, SDL_WINDOWEVENT_MINIMIZED);
  Pump();
  EXPECT_TRUE(IsIconic(dialog));
  EXPECT_TRUE(g_sdl->Minimized(dialog));
  auto cmds = Messages(dialog, WM_SYSCOMMAND);
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds[0].wParam & 0xFFF0, static_cast<WPARAM>(SC_MINIMIZE));
  PushWindowEvent(dialog, SDL_WINDOWEVENT_RESTORED);
  Pump();
  EXPECT_FALSE(IsIconic(dialog));
}

TEST_F(SdlBackendTest, APlaceOffEveryScreenComesBackOntoOne) {
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  struct Case {
    int x, y;          // the stored place
    int wantX, wantY;  // where the window shows; -1: clamped to the screen's far side
  } cases[] = {
      {screen.w * 2, screen.h * 2, -1, -1},   // from a larger screen: back at the corner it was nearest
      {-5000, 100, 0, 100},                   // a monitor on the left, since unplugged
      {screen.w - 100, 40, screen.w - 100, 40},   // partly on the screen: left where it is
  };
  for (const Case& c : cases) {
    HWND w = Make(WS_POPUP | WS_SYSMENU, c.x, c.y, 430, 180);
    ShowWindow(w, SW_SHOWNORMAL);
    Pump();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.wantX < 0 ? screen.w - 430 : c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(r.top, c.wantY < 0 ? screen.h - 180 : c.wantY) << c.x << "," << c.y;
    int nx = 0, ny = 0;
    SDL_GetWindowPosition(Native(w), &nx, &ny);
    EXPECT_EQ(nx, r.left) << "the native window follows";
    DestroyWindow(w);
  }
}

TEST_F(SdlBackendTest, TheDesktopSizesAWindowWithASizingBorder) {
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200);
  HWND fixed = Make(kDialog | WS_VISIBLE, 150, 150, 200, 150);
  Pump();
  EXPECT_TRUE(SDL_GetWindowFlags(Native(w)) & SDL_WINDOW_RESIZABLE);
  EXPECT_FALSE(SDL_GetWindowFlags(Native(fixed)) & SDL_WINDOW_RESIZABLE);
  PushWindowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, 400, 260);
  Pump();
  RECT c;
  GetClientRect(w, &c);
  EXPECT_EQ(c.right, 400);
  EXPECT_EQ(c.bottom, 260);
  auto sizes = Messages(w, WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().lParam, MAKELPARAM(400, 260));
}

TEST_F(SdlBackendTest, DesktopFocusDrivesTheApplicationsActivation) {
  HWND a = Make(kDialog | WS_VISIBLE, 0, 0, 100, 100);
  HWND b = Make(kDialog | WS_VISIBLE, 200, 0, 100, 100);
  SetActiveWindow(a);
  Pump();
  auto activateApp = [](HWND h) {
    std::vector<WPARAM> v;
    for (const Logged& l : Messages(h, WM_ACTIVATEAPP)) v.push_back(l.wParam);
    return v;
  };
  PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  Log().clear();

  // Focus moving between our own windows is no change for the application.
  PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  EXPECT_TRUE(activateApp(a).empty());
  EXPECT_EQ(GetActiveWindow(), b) << "the window the desktop focused becomes active";

  // Another program takes the focus, and gives it back.
  Log().clear();
  PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_LOST);
  Pump();
  EXPECT_EQ(activateApp(a), std::vector<WPARAM>{FALSE});
  EXPECT_EQ(activateApp(b), std::vector<WPARAM>{FALSE});
  EXPECT_EQ(GetActiveWindow(), 0);
  Log().clear();
  PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  EXPECT_EQ(activateApp(a), std::vector<WPARAM>{TRUE});
  EXPECT_EQ(GetActiveWindow(), a);

  // A window disabled by its dialog hands the activation to the dialog.
  HWND d = Make(kDialog | WS_VISIBLE, 50, 50, 80, 80, RGB(0, 0, 0), a);
  EnableWindow(a, FALSE);
  SetActiveWindow(b);
  Pump();
  PushWindowEvent(b, SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(a, SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  EXPECT_EQ(GetActiveWindow(), d);
  EnableWindow(a, TRUE);
}

TEST_F(SdlBackendTest, TheDesktopsCloseButtonAsksTheWindowToClose) {
  HWND dialog = Make(kDialog | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  PushWindowEvent(dialog, SDL_WINDOWEVENT_CLOSE);
  Pump();
  EXPECT_EQ(Messages(dialog, WM_CLOSE).size(), 1u);
  EXPECT_FALSE(IsWindow(dialog)) << "DefWindowProc destroys it on WM_CLOSE";
}

TEST_F(SdlBackendTest, CursorShapesAndPointerWarpsAreAccepted) {
  HWND w = Make(WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
  Pump();
  // The offscreen driver has no system cursors; the calls must still be safe.
  SetCursor(LoadCursor(0, IDC_WAIT));
  SetCursor(LoadCursor(0, IDC_ARROW));
  ShowCursor(FALSE);
  ShowCursor(TRUE);
  SetCursorPos(20, 30);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 30);
  Pump();
  EXPECT_TRUE(IsWindow(w));
}

}  // namespace

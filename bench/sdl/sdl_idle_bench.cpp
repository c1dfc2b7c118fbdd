// sdl_idle_bench [seconds]: the CPU the player's kind of work takes on the SDL
// backend. A 430 x 180 pop-up, as the player's panel, gets a 500 ms timer that
// redraws a grid cell through GetDC (the poll blinking the current track) and a
// full repaint once a second (the displays while playing). The figure is the
// process's user and system time over the run (getrusage), as a share of one
// core. Without a display it runs itself again under xvfb-run.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/backend.h"
#include "runtime/windows.h"

namespace {

// Drives a window with three timers in an ordinary message loop and prints what the process used
// meanwhile. main picks the display and backend, creates the window, lets the first paint pass,
// then starts the timers and takes its starting readings. Proc does the drawing and counts it in
// globals that main reads afterwards. The third timer posts the quit message that ends the loop,
// after which main prints the differences.
constexpr UINT kPoll = 1111;
constexpr UINT kRepaint = 2;
constexpr UINT kEnd = 3;
// g_paints also feeds the text in DrawPanel and includes the first paint, which main subtracts.
int g_polls = 0, g_paints = 0;
bool g_lit = false;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long Wakeups() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // Voluntary and forced context switches are added; an idle process that is woken often shows up
  // here even if it uses little CPU.
  return u.ru_nvcsw + u.ru_nivcsw;
}

void DrawPanel(HDC dc) {
  RECT all{0, 0, 430, 180};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH gray = CreateSolidBrush(RGB(192, 192, 192));
  RECT caption{0, 0, 430, 24};
  FillRect(dc, &caption, gray);
  DeleteObject(gray);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 255, 255));
  char text[64];
  // The paint count stands in for the seconds played: 65 gives track 16 and 01:05.
  std::snprintf(text, sizeof text, "Spur %d  %02d:%02d", g_paints % 25 + 1, g_paints / 60, g_paints % 60);
  TextOut(dc, 14, 130, text, static_cast<int>(std::strlen(text)));
  HBRUSH cell = CreateSolidBrush(RGB(0, 64, 64));
  for (int i = 0; i < 25; ++i) {
    // A 5 x 5 grid of cells 12 wide and 10 high. For i = 7 the column is 2 and the row 1, giving
    // 238, 60, 250, 70.
    RECT r{202 + 18 * (i % 5), 46 + 14 * (i / 5), 214 + 18 * (i % 5), 56 + 14 * (i / 5)};
    FillRect(dc, &r, cell);
  }
  DeleteObject(cell);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // Returning 1 reports the background as erased. DrawPanel fills the whole area itself, so
      // nothing is painted twice.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      DrawPanel(dc);
      EndPaint(hwnd, &ps);
      // Counted after drawing, so the first paint shows 00:00.
      ++g_paints;
      return 0;
    }
    case WM_TIMER:
      if (wParam == kPoll) {
        ++g_polls;
        g_lit = !g_lit;
        HDC dc = GetDC(hwnd);
        // This is cell 0 of the grid in DrawPanel; both places must change together. Drawing
        // through GetDC does not cause a WM_PAINT.
        RECT r{202, 46, 214, 56};
        HBRUSH b = CreateSolidBrush(g_lit ? RGB(0, 255, 255) : RGB(0, 64, 64));
        FillRect(dc, &r, b);
        DeleteObject(b);
        ReleaseDC(hwnd, dc);
      } else if (wParam == kRepaint) {
        // This only marks the window; the WM_PAINT comes later through the message loop.
        InvalidateRect(hwnd, nullptr, TRUE);
      } else if (wParam == kEnd) {
        PostQuitMessage(0);
      }
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 40;
  // atoi gives 0 for text that is not a number, so that ends in the usage message too.
  if (seconds < 1 || seconds > 3600) {
    std::fprintf(stderr, "usage: sdl_idle_bench [seconds 1..3600]\n");
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none. A set SDL_VIDEODRIVER keeps the run in this process, since
  // such a driver may need no display.
  if ((!display || !*display) && !std::getenv("SDL_VIDEODRIVER")) {
    // xvfb-run sets DISPLAY for the child, so the child goes past this branch and measures itself.
    std::string cmd = "xvfb-run -a -s '-screen 0 1024x768x24 -nolisten tcp' '" + std::string(argv[0]) + "' " +
                      std::to_string(seconds);
    std::fprintf(stderr, "sdl_idle_bench: no display, running under xvfb-run\n");
    int rc = std::system(cmd.c_str());
    return rc == 0 ? 0 : 1;
  }
  setenv("DISKORA_AUDIO", "null", 1);
  // The name is checked as well, so that the figures are not taken on another backend.
  if (!rt::UseBackend("sdl") || std::strcmp(rt::CurrentBackend().Name(), "sdl") != 0) {
    std::fprintf(stderr, "sdl_idle_bench: the SDL backend did not start\n");
    return 1;
  }
  WNDCLASS wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = 1;
  wc.hCursor = LoadCursor(0, IDC_ARROW);
  wc.lpszClassName = "IdleBench";
  RegisterClass(&wc);
  HWND w = CreateWindow("IdleBench", "Diskora", WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 100, 100, 430,
                        180, 0, 0, 1, nullptr);
  if (!w) return 1;
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);   // the first paint is not counted

  SetTimer(w, kPoll, 500, nullptr);
  SetTimer(w, kRepaint, 1000, nullptr);
  // With the default 40 s, about 80 polls and 40 repaints come before the end.
  SetTimer(w, kEnd, static_cast<UINT>(seconds) * 1000, nullptr);
  int paintsBefore = g_paints;
  double cpu0 = CpuSeconds();
  long wake0 = Wakeups();
  auto t0 = std::chrono::steady_clock::now();
  // GetMessage blocks between timers, so the loop itself does not spin. It returns 0 for the quit
  // message.
  while (GetMessage(&m, 0, 0, 0)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double cpu = CpuSeconds() - cpu0;
  long wakes = Wakeups() - wake0;
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  std::printf("sdl_idle_bench: %.1f s on %s: %d polls, %d repaints of 430x180\n", wall,
              driver ? driver : (display ? display : "?"), g_polls, g_paints - paintsBefore);
  // 0.2 s of CPU over 40 s is 0.5 percent.
  std::printf("sdl_idle_bench: CPU %.3f s = %.3f %% of one core; %.1f context switches a second\n", cpu,
              100.0 * cpu / wall, wakes / wall);
  DestroyWindow(w);
  return 0;
}

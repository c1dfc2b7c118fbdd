// The end of a session from outside: SIGTERM (a desktop's log-out, `kill`),
// SIGINT (Ctrl+C on the console) and SIGHUP (the terminal went away) close the
// program's main windows as the user's Close would, so that their close query
// runs and the settings are saved; the program then ends as it always does when
// its main window is gone.
//
// The handler only writes a byte into a pipe; a small thread waits on the pipe
// and wakes the message loop, where a poller does the closing on the window
// thread. A modal dialog that is up is cancelled first, as a person would before
// closing. After the first signal the default action comes back, so a second one
// ends a program that will not close.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "runtime/clock.h"
#include "runtime/console.h"
#include "window/WindowManager.h"

namespace rt {
namespace {

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_asked{false};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int) {
  // Async-signal-safe only: restore the default, note it, write one byte.
  for (int s : kSignals) signal(s, SIG_DFL);
  g_asked.store(true);
  char b = 1;
  ssize_t n = write(g_pipe[1], &b, 1);
  (void)n;
}

// Closes the unowned visible top-level windows; a disabled one (a modal dialog
// is up, perhaps before the main window was first shown) has its dialog
// cancelled first and is closed on a later look. Answers the wait until the
// next look.
DWORD CloseOnSignal(DWORD) {
  if (!g_asked.load()) return kNoDeadline;
  bool waiting = false;
  for (wm::Window* w : wm::TopLevelWindows()) {
    HWND h = w->handle;
    if (w->owner || (!(w->style & WS_VISIBLE) && IsWindowEnabled(h))) continue;
    if (IsWindowEnabled(h)) {
      PostMessage(h, WM_CLOSE, 0, 0);
      continue;
    }
    HWND popup = GetLastActivePopup(h);
    if (popup && popup != h) PostMessage(popup, WM_CLOSE, 0, 0);
    waiting = true;
  }
  if (waiting) return 100;
  g_asked.store(false);
  return kNoDeadline;
}

}  // namespace

void CloseMainWindowsOnSignals() {
  static bool installed = false;
  if (installed) return;
  if (pipe2(g_pipe, O_CLOEXEC) != 0) return;
  installed = true;
  std::thread([] {
    char b;
    while (true) {
      ssize_t n = read(g_pipe[0], &b, 1);
      if (n == 1) {
        wm::WakeLoop();
        return;   // one signal is all it takes; the next ends the program
      }
      if (n == 0) return;
    }
  }).detach();
  AddPoller(CloseOnSignal);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : kSignals) {
    // A program started with a signal ignored (nohup) keeps ignoring it.
    struct sigaction old {};
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &sa, nullptr);
  }
}

}  // namespace rt

// Timers: one entry per (window, id), delivered as WM_TIMER when nothing else is
// waiting. A timer that fell due stays due until its WM_TIMER is read, however
// many periods pass meanwhile (the classic coalescing), and then runs its next
// period from the moment it was read.
#include <algorithm>

#include "runtime/clock.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

struct Timer {
  HWND hwnd;
  UINT id;
  UINT interval;
  DWORD due;
  TIMERPROC proc;
  DWORD order;   // creation order breaks ties between timers due together
};

std::vector<Timer>& Timers() {
  static std::vector<Timer> timers;
  return timers;
}
DWORD g_order = 0;
UINT g_nextFreeId = 0x7FF0;   // ids for timers without a window

bool IsDue(const Timer& t, DWORD now) { return static_cast<int32_t>(now - t.due) >= 0; }

}  // namespace

void KillTimersFor(HWND hwnd) {
  auto& v = Timers();
  v.erase(std::remove_if(v.begin(), v.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }), v.end());
}

bool TakeDueTimer(HWND filter, bool remove, MSG* out) {
  DWORD now = Now();
  Timer* best = nullptr;
  for (Timer& t : Timers()) {
    if (!IsDue(t, now)) continue;
    if (filter != 0 && t.hwnd != filter) {
      Window* f = Get(filter);
      Window* w = Get(t.hwnd);
      if (!f || !w || !IsDescendant(f, w)) continue;
    }
    if (t.hwnd != 0 && !GetLive(t.hwnd)) continue;
    if (!best || static_cast<int32_t>(t.due - best->due) < 0 ||
        (t.due == best->due && t.order < best->order))
      best = &t;
  }
  if (!best) return false;
  POINT pt;
  GetCursorPos(&pt);
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), now, pt};
  if (remove) best->due = now + best->interval;
  return true;
}

DWORD NextTimerDelay(DWORD now) {
  DWORD best = kNoDeadline;
  for (const Timer& t : Timers()) {
    if (IsDue(t, now)) continue;
    best = std::min(best, t.due - now);
  }
  return best;
}

}  // namespace rt::wm

using namespace rt;
using namespace rt::wm;

UINT SetTimer(HWND hwnd, UINT id, UINT elapseMs, TIMERPROC proc) {
  NoteWindowThread();
  if (hwnd != 0 && !GetLive(hwnd)) return 0;
  UINT interval = std::max<UINT>(elapseMs, 1);
  auto& v = Timers();
  if (hwnd == 0) {
    // Without a window the id is ours to choose; an id given is a timer to reset.
    auto it = std::find_if(v.begin(), v.end(), [id](const Timer& t) { return t.hwnd == 0 && t.id == id; });
    if (id == 0 || it == v.end()) {
      do {
        id = g_nextFreeId++;
        if (g_nextFreeId == 0) g_nextFreeId = 0x7FF0;
      } while (std::any_of(v.begin(), v.end(), [id](const Timer& t) { return t.hwnd == 0 && t.id == id; }));
      v.push_back(Timer{0, id, interval, rt::Now() + interval, proc, g_order++});
      return id;
    }
    it->interval = interval;
    it->due = rt::Now() + interval;
    it->proc = proc;
    return id;
  }
  for (Timer& t : v) {
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = interval;
      t.due = rt::Now() + interval;
      t.proc = proc;
      t.order = g_order++;
      return id ? id : 1;
    }
  }
  v.push_back(Timer{hwnd, id, interval, rt::Now() + interval, proc, g_order++});
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT id) {
  auto& v = Timers();
  auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == v.end()) return FALSE;
  v.erase(it);
  return TRUE;
}

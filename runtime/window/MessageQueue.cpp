// The message queue and the message loop functions.
//
// Order in which a loop receives work, as on the classic system:
//   1. messages sent from other threads (handled inside GetMessage/PeekMessage),
//   2. posted messages, first in first out (a broadcast expands when it is read),
//   3. WM_QUIT once PostQuitMessage was called,
//   4. input (mouse and keyboard, turned into messages as they are read),
//   5. WM_PAINT for a window with something to paint,
//   6. WM_TIMER for a timer that fell due.
// Posted messages and the quit flag are the only state touched from other threads;
// a mutex guards them and the backend's Wake() rouses a loop that sleeps.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "runtime/clock.h"
#include "window/WindowManager.h"

namespace rt {
namespace testing {
bool RunIdleHook();   // HarnessHooks.cpp
}
}  // namespace rt

namespace rt::wm {
namespace {

struct CrossThreadSend {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  std::condition_variable cv;
};

struct Queue {
  std::mutex mu;
  std::deque<MSG> posted;
  bool quit = false;
  int quitCode = 0;
  std::deque<CrossThreadSend*> sends;
};

Queue& Q() {
  static Queue q;
  return q;
}

std::thread::id g_windowThread;
std::atomic<bool> g_haveWindowThread{false};
std::mutex g_threadMu;
int g_inCrossSend = 0;
DWORD g_lastMessageTime = 0;
DWORD g_lastMessagePos = 0;

std::map<int, MessageFilter>& Filters() {
  static std::map<int, MessageFilter> f;
  return f;
}
int g_nextFilter = 1;

bool InRange(UINT msg, UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  return msg >= min && msg <= max;
}

bool WindowMatches(HWND filter, HWND target) {
  if (filter == 0) return true;
  if (filter == target) return true;
  Window* f = Get(filter);
  Window* t = Get(target);
  return f && t && IsDescendant(f, t);
}

void ProcessCrossThreadSends() {
  for (;;) {
    CrossThreadSend* s = nullptr;
    {
      std::lock_guard<std::mutex> lock(Q().mu);
      if (Q().sends.empty()) return;
      s = Q().sends.front();
      Q().sends.pop_front();
    }
    LRESULT r = 0;
    if (Window* w = GetLive(s->hwnd)) {
      ++g_inCrossSend;
      r = CallProc(w, s->msg, s->wParam, s->lParam);
      --g_inCrossSend;
    }
    std::lock_guard<std::mutex> lock(Q().mu);
    s->result = r;
    s->done = true;
    s->cv.notify_all();
  }
}

bool TakePosted(HWND filter, UINT min, UINT max, bool remove, MSG* out) {
  std::lock_guard<std::mutex> lock(Q().mu);
  auto& posted = Q().posted;
  for (size_t i = 0; i < posted.size();) {
    MSG& m = posted[i];
    if (m.hwnd == HWND_BROADCAST) {
      // Expand in place, so the copies keep the broadcast's place in the order.
      MSG b = m;
      posted.erase(posted.begin() + static_cast<long>(i));
      std::vector<MSG> copies;
      for (Window* t : TopLevelWindows()) {
        MSG c = b;
        c.hwnd = t->handle;
        copies.push_back(c);
      }
      posted.insert(posted.begin() + static_cast<long>(i), copies.begin(), copies.end());
      continue;
    }
    if (m.hwnd != 0 && !GetLive(m.hwnd)) {
      posted.erase(posted.begin() + static_cast<long>(i));
      continue;
    }
    if (InRange(m.message, min, max) && (filter == 0 ? true : (m.hwnd != 0 && WindowMatches(filter, m.hwnd)))) {
      *out = m;
      if (remove) posted.erase(posted.begin() + static_cast<long>(i));
      return true;
    }
    ++i;
  }
  return false;
}

bool TakeQuit(bool remove, MSG* out) {
  std::lock_guard<std::mutex> lock(Q().mu);
  if (!Q().quit) return false;
  *out = MSG{0, WM_QUIT, static_cast<WPARAM>(Q().quitCode), 0, Now(), {}};
  if (remove) Q().quit = false;
  return true;
}

// One look for work, in the classic order. Never waits.
bool PeekCore(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  NoteWindowThread();
  Display().PumpEvents();
  ProcessCrossThreadSends();
  RunPollers();
  FlushPresents();
  WriteRequestedScreenshots(false);

  MSG m{};
  bool got = TakePosted(filter, min, max, remove, &m) || TakeQuit(remove, &m) ||
             TakeInput(filter, min, max, remove, &m) ||
             (InRange(WM_PAINT, min, max) && TakePaintMessage(filter, &m)) ||
             (InRange(WM_TIMER, min, max) && TakeDueTimer(filter, remove, &m));
  if (!got) return false;
  *out = m;
  g_lastMessageTime = m.time;
  g_lastMessagePos = static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
  if (remove && !Filters().empty()) {
    auto copy = Filters();
    for (auto& [id, f] : copy) f(m);
  }
  return true;
}

// Sleeps until there may be work: a post from another thread, input, the next
// timer or poller deadline. Under the virtual clock time does not pass by
// itself: the wait jumps the clock to the next deadline instead.
void WaitForWork() {
  DWORD now = Now();
  DWORD wait = std::min(NextTimerDelay(now), RunPollers());
  if (VirtualClock()) {
    if (rt::testing::RunIdleHook()) return;
    if (wait != kNoDeadline) {
      AdvanceClock(std::max<DWORD>(wait, 1));
      return;
    }
    // Only another thread can bring work now; wait for it, and say so if it
    // takes long, since a test that ends up here usually forgot to script input.
    static bool warned = false;
    Display().WaitEvents(5000);
    if (!warned && !InputPending()) {
      std::lock_guard<std::mutex> lock(Q().mu);
      if (Q().posted.empty() && !Q().quit && Q().sends.empty()) {
        std::fprintf(stderr, "diskora runtime: GetMessage is idle under the virtual clock with nothing pending\n");
        warned = true;
      }
    }
    return;
  }
  Display().WaitEvents(wait);
}

}  // namespace

void NoteWindowThread() {
  if (g_haveWindowThread.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> lock(g_threadMu);
  if (!g_haveWindowThread) {
    g_windowThread = std::this_thread::get_id();
    g_haveWindowThread.store(true, std::memory_order_release);
  }
}

void WakeLoop() {
  if (Backend* b = ExistingBackend()) b->Wake();
}

LRESULT CallProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!w) return 0;
  WNDPROC proc = w->proc;
  if (!proc) return DefWindowProc(w->handle, msg, wParam, lParam);
  return proc(w->handle, msg, wParam, lParam);
}

void ClearPostedAndQuit() {
  std::lock_guard<std::mutex> lock(Q().mu);
  Q().posted.clear();
  Q().quit = false;
}

void PurgeMessagesFor(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Q().mu);
  auto& p = Q().posted;
  p.erase(std::remove_if(p.begin(), p.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }), p.end());
}

}  // namespace rt::wm

namespace rt {

bool OnWindowThread() {
  return !wm::g_haveWindowThread.load(std::memory_order_acquire) ||
         wm::g_windowThread == std::this_thread::get_id();
}

int AddMessageFilter(MessageFilter filter) {
  int id = wm::g_nextFilter++;
  wm::Filters()[id] = std::move(filter);
  return id;
}

void RemoveMessageFilter(int id) { wm::Filters().erase(id); }

// Procedure ids: small numbers with a tag in the high byte, so that a window long
// holding one is never mistaken for a plain number near zero.
namespace {
std::mutex g_procMu;
std::vector<WNDPROC>& Procs() {
  static std::vector<WNDPROC> procs;
  return procs;
}
constexpr LONG kProcTag = 0x5C000000;
}  // namespace

LONG WndProcId(WNDPROC proc) {
  if (!proc) return 0;
  std::lock_guard<std::mutex> lock(g_procMu);
  auto& v = Procs();
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i] == proc) return kProcTag | static_cast<LONG>(i + 1);
  v.push_back(proc);
  return kProcTag | static_cast<LONG>(v.size());
}

WNDPROC WndProcFromId(LONG id) {
  if ((id & 0xFF000000) != kProcTag) return nullptr;
  size_t i = static_cast<size_t>(id & 0x00FFFFFF);
  std::lock_guard<std::mutex> lock(g_procMu);
  if (i == 0 || i > Procs().size()) return nullptr;
  return Procs()[i - 1];
}

}  // namespace rt

using namespace rt;
using namespace rt::wm;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    if (!rt::OnWindowThread()) return 0;
    std::vector<HWND> targets;
    for (Window* t : TopLevelWindows()) targets.push_back(t->handle);
    for (HWND h : targets)
      if (Window* t = GetLive(h)) CallProc(t, msg, wParam, lParam);
    return 0;
  }
  if (!rt::OnWindowThread()) {
    if (!IsLiveHandle(hwnd)) return 0;
    CrossThreadSend s;
    s.hwnd = hwnd;
    s.msg = msg;
    s.wParam = wParam;
    s.lParam = lParam;
    std::unique_lock<std::mutex> lock(Q().mu);
    Q().sends.push_back(&s);
    lock.unlock();
    WakeLoop();
    lock.lock();
    s.cv.wait(lock, [&] { return s.done; });
    return s.result;
  }
  NoteWindowThread();
  Window* w = GetLive(hwnd);
  if (!w) {
    // WM_NCDESTROY and friends still reach a window that is being destroyed.
    w = Get(hwnd);
    if (!w) return 0;
  }
  return CallProc(w, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd != 0 && hwnd != HWND_BROADCAST && !IsLiveHandle(hwnd)) return FALSE;
  POINT pt{0, 0};
  if (rt::OnWindowThread()) GetCursorPos(&pt);
  {
    std::lock_guard<std::mutex> lock(Q().mu);
    Q().posted.push_back(MSG{hwnd, msg, wParam, lParam, rt::Now(), pt});
  }
  WakeLoop();
  return TRUE;
}

BOOL PostAppMessage(HTASK, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessage(0, msg, wParam, lParam); }

void PostQuitMessage(int exitCode) {
  {
    std::lock_guard<std::mutex> lock(Q().mu);
    Q().quit = true;
    Q().quitCode = exitCode;
  }
  WakeLoop();
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  MSG m{};
  if (!PeekCore(&m, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return FALSE;
  if (msg) *msg = m;
  return TRUE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG m{};
  while (!PeekCore(&m, hwnd, filterMin, filterMax, true)) WaitForWork();
  if (msg) *msg = m;
  return m.message != WM_QUIT;
}

BOOL WaitMessage() {
  MSG m;
  if (!PeekCore(&m, 0, 0, 0, false)) WaitForWork();
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  BYTE ch = 0;
  bool known = false;
  TranslateCharFor(*msg, &ch, &known);
  if (ch != 0) {
    bool sys = msg->message == WM_SYSKEYDOWN;
    PostMessage(msg->hwnd, sys ? WM_SYSCHAR : WM_CHAR, ch, msg->lParam);
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || msg->hwnd == 0 || msg->hwnd == HWND_BROADCAST) {
    if (msg && msg->message == WM_TIMER && msg->lParam) {
      reinterpret_cast<TIMERPROC>(msg->lParam)(0, WM_TIMER, static_cast<UINT>(msg->wParam), rt::Now());
    }
    return 0;
  }
  Window* w = GetLive(msg->hwnd);
  if (!w) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), rt::Now());
    return 0;
  }
  if (msg->message == WM_PAINT) {
    int before = PaintProgress();
    LRESULT r = CallProc(w, msg->message, msg->wParam, msg->lParam);
    AfterPaintDispatch(msg->hwnd, before);
    return r;
  }
  return CallProc(w, msg->message, msg->wParam, msg->lParam);
}

BOOL InSendMessage() { return g_inCrossSend > 0; }
DWORD GetMessageTime() { return g_lastMessageTime; }
DWORD GetMessagePos() { return g_lastMessagePos; }
BOOL GetInputState() { return InputPending(); }

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!proc) return 0;
  return proc(hwnd, msg, wParam, lParam);
}

LRESULT CallWindowProc(LONG procId, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProc(rt::WndProcFromId(procId), hwnd, msg, wParam, lParam);
}

// Mouse and keyboard input.
//
// The backend (or the test harness) queues raw events in screen coordinates.
// They become messages only when a loop reads them, so the window under the
// pointer, the capture and the focus are those of that moment, as on the classic
// system. Turning a mouse event into a message sends WM_NCHITTEST, WM_SETCURSOR
// and, for a press on an inactive window, WM_MOUSEACTIVATE.
//
// Two key states are kept: the asynchronous one (GetAsyncKeyState), updated as
// events arrive, and the one of the messages read so far (GetKeyState).
#include <algorithm>
#include <cstdlib>
#include <deque>

#include "runtime/clock.h"
#include "window/WindowManager.h"

namespace rt::wm {
namespace {

// Mouse and key events are the physical input; Char carries a finished character that becomes
// WM_CHAR directly, with no key message and no change to either key state.
enum class RawKind { Mouse, Key, Char };

// One queued event, not yet bound to a window. The button and modifier fields are snapshots taken
// while queueing, so a late reader still sees the state that held when the event arrived.
struct RawInput {
  RawKind kind;
  MouseAction action = MouseAction::Move;
  MouseButton button = MouseButton::None;
  POINT pt{};
  WPARAM mk = 0;          // button and shift state after the event
  UINT vk = 0;
  bool down = false;
  bool wasDown = false;   // the key was down before this event (auto-repeat)
  bool alt = false;
  bool ctrl = false;
  BYTE scan = 0;
  bool extended = false;
  // kMapChar means the sender named no character, so TranslateCharFor works it out from the key.
  // Any other value, including 0 for "no character", is used as given.
  int ch = kMapChar;
  DWORD time = 0;
};

// An event already turned into a message, plus what Consume needs to update the read-side key
// state once a loop really removes it. Peeking leaves that state alone.
struct Cooked {
  MSG msg{};
  bool isKey = false;
  UINT vk = 0;
  bool keyDown = false;
  bool altAlone = false;
  int ch = kMapChar;
  bool mouseButton = false;
  UINT buttonVk = 0;
  bool buttonDown = false;
};

// Remembers the character supplied with a key press. MSG has no room for it, so TranslateCharFor
// finds it again by time, key and lParam.
struct CharNote {
  DWORD time;
  WPARAM vk;
  LPARAM lParam;
  BYTE ch;
};

std::deque<RawInput> g_raw;
// Events that were cooked but not taken, because the caller only peeked or its filter did not
// match. Keeping them here avoids sending the hit-test and activation messages a second time.
std::deque<Cooked> g_cooked;
// In both tables 0x80 marks a key that is down and 0x01 flips on each new press. g_async changes
// in the Queue functions, g_sync in Consume.
BYTE g_async[256] = {};
BYTE g_sync[256] = {};
// The position of the newest queued event, which may be ahead of the message being handled.
POINT g_cursor{0, 0};
bool g_swapButtons = false;
UINT g_doubleClickTime = 500;
std::deque<CharNote> g_charNotes;

// Double-click tracking.
struct LastPress {
  MouseButton button = MouseButton::None;
  DWORD time = 0;
  POINT pt{};
  HWND hwnd = 0;
  bool valid = false;
} g_lastPress;

// Alt pressed and released with nothing in between opens the menu.
bool g_cookAltAlone = false;
// The verdict on the last Alt release a loop has removed, copied from the cooked event. It is kept
// apart from g_cookAltAlone because cooking can run ahead of removal.
bool g_altAloneAtLastUp = false;

UINT ButtonVk(MouseButton b) {
  switch (b) {
    case MouseButton::Left: return VK_LBUTTON;
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
    default: return 0;
  }
}

// Callers update g_async first, so a press already includes its own button and a release no longer
// does.
WPARAM CurrentMk() {
  WPARAM mk = 0;
  if (g_async[VK_LBUTTON] & 0x80) mk |= MK_LBUTTON;
  if (g_async[VK_RBUTTON] & 0x80) mk |= MK_RBUTTON;
  if (g_async[VK_MBUTTON] & 0x80) mk |= MK_MBUTTON;
  if (g_async[VK_SHIFT] & 0x80) mk |= MK_SHIFT;
  if (g_async[VK_CONTROL] & 0x80) mk |= MK_CONTROL;
  return mk;
}

// Relies on the message numbers of each button running down, up, double-click: WM_LBUTTONDOWN + 1
// is WM_LBUTTONUP and + 2 is WM_LBUTTONDBLCLK.
UINT ClientMessage(MouseAction a, MouseButton b, bool dbl) {
  if (a == MouseAction::Move) return WM_MOUSEMOVE;
  UINT base = b == MouseButton::Left ? WM_LBUTTONDOWN : b == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  if (a == MouseAction::Up) return base + 1;
  return dbl ? base + 2 : base;
}

// The client and non-client mouse messages run in the same order, so one fixed offset maps them:
// WM_LBUTTONDOWN (0x201) - 0x200 + 0xA0 gives WM_NCLBUTTONDOWN (0xA1).
UINT NonClientMessage(UINT clientMsg) { return clientMsg - WM_MOUSEMOVE + WM_NCMOUSEMOVE; }

// The topmost visible child of `level` at the screen point, below `after` in
// z-order when given. Disabled children are passed over: their parent gets the input.
Window* ChildAt(Window* level, POINT pt, Window* after) {
  // With no `after` the search starts at the first child; otherwise children are skipped up to and
  // including `after`.
  bool past = after == nullptr;
  for (Window* c : level->children) {
    if (!past) {
      past = c == after;
      continue;
    }
    if (!(c->style & WS_VISIBLE)) continue;
    // Disabled top-level windows are not passed over, so that TargetAt can report them as HTERROR
    // instead of letting the click fall through to whatever lies behind.
    if (!IsTopLevel(c) && (c->style & WS_DISABLED)) continue;
    RECT r = WindowScreenRect(c);
    if (PtInRect(&r, pt)) return c;
  }
  return nullptr;
}

// The deepest window at the point, starting below `after` among the children of
// `level`; `level` itself when none of them is there.
Window* Descend(Window* level, Window* after, POINT pt) {
  Window* c = ChildAt(level, pt, after);
  if (!c) return level == Desktop() ? nullptr : level;
  for (;;) {
    // The search goes deeper only through the client area. A minimized window, or a point on a
    // border or caption, belongs to the window itself and not to its children.
    if (c->style & WS_MINIMIZE) return c;
    RECT cr = ClientScreenRect(c);
    if (!PtInRect(&cr, pt)) return c;
    Window* d = ChildAt(c, pt, nullptr);
    if (!d) return c;
    c = d;
  }
}

// Finds the window for a point by asking candidates with WM_NCHITTEST. HTTRANSPARENT moves on to
// the siblings below, then to the parent. Returns null, with *hit not meaningful, when nobody
// takes the point.
Window* TargetAt(POINT pt, LRESULT* hit) {
  Window* w = Descend(Desktop(), nullptr, pt);
  // The handlers decide how long this goes on, so the count bounds the search at 256 steps.
  for (int guard = 0; w && guard < 256; ++guard) {
    Window* top = TopLevelOf(w);
    // Nothing inside a disabled top-level window is asked. HTERROR tells the caller that the
    // window was found but takes no input.
    if (top && (top->style & WS_DISABLED)) {
      *hit = HTERROR;
      return top;
    }
    HWND h = w->handle;
    LRESULT r = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    // The handler may have destroyed the window, so the pointer is fetched again from the handle.
    // The same pattern follows the other sends in this file.
    w = GetLive(h);
    if (!w) return nullptr;
    if (r != HTTRANSPARENT) {
      *hit = r;
      return w;
    }
    w = Descend(w->parent, w, pt);
  }
  return nullptr;
}

// Tells the chain of parents about a press in a child, with the point in the client coordinates of
// the parent being told. It stops at a top-level window, at a child with WS_EX_NOPARENTNOTIFY, or
// when a parent dies in its handler.
void SendParentNotify(Window* w, UINT msg, POINT screenPt) {
  while (w && !IsTopLevel(w) && (w->style & WS_CHILD) && !(w->exStyle & WS_EX_NOPARENTNOTIFY)) {
    Window* p = w->parent;
    if (!p || p == Desktop()) break;
    POINT o = ClientScreenOrigin(p);
    HWND ph = p->handle;
    SendMessage(ph, WM_PARENTNOTIFY, msg,
                MAKELPARAM(static_cast<WORD>(screenPt.x - o.x), static_cast<WORD>(screenPt.y - o.y)));
    w = GetLive(ph);
  }
}

// Turns a mouse event into a message: target, cursor, activation, double-click, then coordinates.
// Returning false drops the event for good. The messages sent on the way run program code, which
// can destroy windows or change the capture and activation.
bool CookMouse(const RawInput& e, Cooked* out) {
  if (MoveDragActive() && MoveDragMouse(e.action, e.button, e.pt)) return false;

  Window* target = nullptr;
  LRESULT hit = HTCLIENT;
  UINT clientMsg = ClientMessage(e.action, e.button, false);
  // A captured mouse skips hit testing and WM_SETCURSOR, and counts as a client hit even when the
  // pointer is outside the window.
  if (HWND cap = CaptureWindow()) {
    target = GetLive(cap);
    hit = HTCLIENT;
  }
  if (!target) {
    target = TargetAt(e.pt, &hit);
    if (!target) return false;
    HWND th = target->handle;
    SendMessage(th, WM_SETCURSOR, th, MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMsg)));
    target = GetLive(th);
    if (!target) return false;
    if (hit == HTERROR) {
      if (e.action == MouseAction::Down) {
        // A press on a window disabled by its modal dialog brings the dialog forward.
        HWND popup = GetLastActivePopup(target->handle);
        if (popup && popup != target->handle) SetActiveWindow(popup);
      }
      return false;
    }
  }

  bool eat = false;
  // The capture is asked for again because the handlers above may have set it.
  if (e.action == MouseAction::Down && !CaptureWindow()) {
    Window* top = TopLevelOf(target);
    if (top && top->handle != GetActiveWindow() && !(top->style & WS_DISABLED)) {
      HWND th = target->handle, toph = top->handle;
      LRESULT ma = SendMessage(th, WM_MOUSEACTIVATE, toph,
                               MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMsg)));
      // 0 counts as MA_ACTIVATE, so a procedure that merely returns 0 still lets its window be
      // activated.
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) {
        if (Window* t = GetLive(toph)) SetActiveInternal(t, true);
      }
      // Eating is independent of activating: MA_ACTIVATEANDEAT brings the window forward and still
      // drops the press.
      eat = ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT;
      target = GetLive(th);
      if (!target) return false;
    }
  }
  if (eat) return false;

  bool dbl = false;
  if (e.action == MouseAction::Down) {
    int cx = GetSystemMetrics(SM_CXDOUBLECLK), cy = GetSystemMetrics(SM_CYDOUBLECLK);
    // The metrics span the whole area centred on the first press, so half counts on either side: a
    // width of 4 allows 2 pixels left or right.
    bool near = std::abs(e.pt.x - g_lastPress.pt.x) <= cx / 2 && std::abs(e.pt.y - g_lastPress.pt.y) <= cy / 2;
    // The time difference is unsigned, so it stays right when the clock wraps. With a limit of
    // 500, presses at 1000 and 1400 make a pair; one at 1600 then starts afresh.
    if (g_lastPress.valid && g_lastPress.button == e.button && g_lastPress.hwnd == target->handle && near &&
        e.time - g_lastPress.time <= g_doubleClickTime) {
      dbl = true;
      g_lastPress.valid = false;   // a third press starts a new pair
    } else {
      g_lastPress = LastPress{e.button, e.time, e.pt, target->handle, true};
    }
  }

  MSG m{};
  m.hwnd = target->handle;
  m.time = e.time;
  m.pt = e.pt;
  if (hit == HTCLIENT) {
    // A class without CS_DBLCLKS gets a plain button-down for the second press. Non-client
    // messages report the double-click whatever the class style.
    bool classDbl = target->cls && (target->cls->style & CS_DBLCLKS);
    m.message = ClientMessage(e.action, e.button, dbl && classDbl);
    POINT o = ClientScreenOrigin(target);
    m.wParam = e.mk;
    // Under capture the client coordinates can be negative. The cast keeps the low 16 bits, so x =
    // -5 travels as 0xFFFB and the receiver must read it as signed.
    m.lParam = MAKELPARAM(static_cast<WORD>(e.pt.x - o.x), static_cast<WORD>(e.pt.y - o.y));
    if (e.action == MouseAction::Down && !dbl) SendParentNotify(target, m.message, e.pt);
    // The parents' handlers may have destroyed the target.
    if (!GetLive(m.hwnd)) return false;
  } else {
    m.message = NonClientMessage(ClientMessage(e.action, e.button, dbl));
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(static_cast<WORD>(e.pt.x), static_cast<WORD>(e.pt.y));
  }
  out->msg = m;
  if (e.action != MouseAction::Move) {
    out->mouseButton = true;
    out->buttonVk = ButtonVk(e.button);
    out->buttonDown = e.action == MouseAction::Down;
  }
  return true;
}

// Turns a key event into WM_KEY* or WM_SYSKEY* for the focus window, or for the active window when
// nothing has the focus. Returns false if a window drag took the key or there is no target.
bool CookKey(const RawInput& e, Cooked* out) {
  // The Alt tracking comes before the drag check, so a key the drag swallows still breaks an
  // Alt-alone sequence. Auto-repeat of Alt itself neither starts nor breaks one.
  if (e.down && e.vk != VK_MENU) g_cookAltAlone = false;
  if (e.down && e.vk == VK_MENU && !e.wasDown) g_cookAltAlone = true;
  if (MoveDragActive() && MoveDragKey(e.vk, e.down)) return false;

  HWND target = GetFocus();
  bool sys = false;
  if (!target) {
    target = GetActiveWindow();
    // Without a focus window the keys still reach the active window, but as system keys.
    sys = true;
  }
  if (!target) return false;
  // Ctrl+Alt is left as an ordinary key, unlike Alt by itself.
  if (e.alt && !e.ctrl) sys = true;
  if (e.vk == VK_MENU || e.vk == VK_F10) sys = true;

  // Low word: repeat count, fixed at 1. Bits 16 to 23: scan code. The flags above are added below.
  LPARAM lp = 1 | (static_cast<LPARAM>(e.scan) << 16);
  if (e.extended) lp |= KF_EXTENDED_BIT;
  if (e.alt) lp |= KF_ALTDOWN_BIT;
  // This bit tells whether the key was down before the event, which a release implies.
  if (e.wasDown || !e.down) lp |= KF_REPEAT_BIT;
  if (!e.down) lp |= KF_UP_BIT;
  // Passing through DWORD keeps the up flag in the top bit from being sign-extended if LPARAM is
  // wider than 32 bits.
  lp = static_cast<LPARAM>(static_cast<DWORD>(lp));

  MSG m{};
  m.hwnd = target;
  m.message = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  m.wParam = e.vk;
  m.lParam = lp;
  m.time = e.time;
  m.pt = g_cursor;
  out->msg = m;
  out->isKey = true;
  out->vk = e.vk;
  out->keyDown = e.down;
  out->ch = e.ch;
  out->altAlone = !e.down && e.vk == VK_MENU && g_cookAltAlone;
  if (!e.down && e.vk == VK_MENU) g_cookAltAlone = false;
  return true;
}

bool CookChar(const RawInput& e, Cooked* out) {
  HWND target = GetFocus();
  if (!target) target = GetActiveWindow();
  if (!target) return false;
  out->msg = MSG{target, WM_CHAR, static_cast<WPARAM>(e.ch & 0xFF), 1, e.time, g_cursor};
  return true;
}

bool Cook(const RawInput& e, Cooked* out) {
  switch (e.kind) {
    case RawKind::Mouse: return CookMouse(e, out);
    case RawKind::Key: return CookKey(e, out);
    case RawKind::Char: return CookChar(e, out);
  }
  return false;
}

// A range of 0 to 0 admits all messages. A window filter also admits the messages of its
// descendants.
bool Matches(const MSG& m, HWND filter, UINT min, UINT max) {
  if (!(min == 0 && max == 0) && (m.message < min || m.message > max)) return false;
  if (filter == 0 || filter == m.hwnd) return true;
  return IsDescendant(Get(filter), Get(m.hwnd));
}

// Brings the GetKeyState table up to a message that was just removed. Must run once per removed
// event, and not for a peek.
void Consume(const Cooked& c) {
  if (c.isKey) {
    BYTE& s = g_sync[c.vk & 0xFF];
    if (c.keyDown) {
      // Auto-repeat finds 0x80 already set and leaves the toggle alone, so holding Caps Lock flips
      // it once.
      if (!(s & 0x80)) s ^= 0x01;   // toggle on each new press
      s |= 0x80;
      if (c.ch != kMapChar) {
        g_charNotes.push_back(CharNote{c.msg.time, c.msg.wParam, c.msg.lParam, static_cast<BYTE>(c.ch)});
        // Notes are not removed when used; the cap of 16 drops the oldest, so a press should be
        // translated soon after it is read.
        if (g_charNotes.size() > 16) g_charNotes.pop_front();
      }
    } else {
      s &= static_cast<BYTE>(~0x80);
      if (c.vk == VK_MENU) g_altAloneAtLastUp = c.altAlone;
    }
  }
  if (c.mouseButton && c.buttonVk) {
    BYTE& s = g_sync[c.buttonVk];
    if (c.buttonDown) s |= 0x80;
    else s &= static_cast<BYTE>(~0x80);
  }
}

// Character for a key on a US layout, or 0 when the key makes none.
BYTE UsChar(UINT vk, bool shift, bool caps, bool ctrl) {
  if (vk >= 'A' && vk <= 'Z') {
    // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 67 - 65 + 1 = 3.
    if (ctrl) return static_cast<BYTE>(vk - 'A' + 1);
    // Shift and Caps Lock cancel each other. The key code is the capital letter; adding 32 makes
    // it small.
    return static_cast<BYTE>((shift != caps) ? vk : vk + 32);
  }
  if (ctrl) {
    if (vk == VK_RETURN) return '\n';
    if (vk == VK_BACK) return 0x7F;
    if (vk == VK_ESCAPE) return 27;
    return 0;
  }
  if (vk >= '0' && vk <= '9') return shift ? static_cast<BYTE>(")!@#$%^&*("[vk - '0']) : static_cast<BYTE>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<BYTE>('0' + (vk - VK_NUMPAD0));
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
  }
}

}  // namespace

// Sends real WM_NCHITTEST messages, so program code may run here. A disabled top-level window
// counts as no target.
HWND PointerTargetAt(POINT screenPt) {
  LRESULT hit = HTNOWHERE;
  Window* w = TargetAt(screenPt, &hit);
  return w && hit != HTERROR ? w->handle : 0;
}

// Looks through the cooked events first, since they are older, then cooks raw ones until one
// matches. Non-matching events stay in g_cooked for a later call with another filter.
bool TakeInput(HWND filter, UINT min, UINT max, bool remove, MSG* out) {
  for (size_t i = 0; i < g_cooked.size(); ++i) {
    if (!GetLive(g_cooked[i].msg.hwnd)) {
      g_cooked.erase(g_cooked.begin() + static_cast<long>(i));
      // At i = 0 this wraps around, and the loop's ++i brings it back to 0, the slot the next
      // event has just moved into.
      --i;
      continue;
    }
    if (Matches(g_cooked[i].msg, filter, min, max)) {
      *out = g_cooked[i].msg;
      if (remove) {
        Cooked c = g_cooked[i];
        g_cooked.erase(g_cooked.begin() + static_cast<long>(i));
        Consume(c);
      }
      return true;
    }
  }
  while (!g_raw.empty()) {
    RawInput e = g_raw.front();
    // Removed before cooking, because cooking sends messages whose handlers may read input
    // themselves and must not meet this event again.
    g_raw.pop_front();
    Cooked c;
    if (!Cook(e, &c)) continue;
    if (Matches(c.msg, filter, min, max)) {
      *out = c.msg;
      if (remove) Consume(c);
      else g_cooked.push_back(c);
      return true;
    }
    g_cooked.push_back(c);
  }
  return false;
}

// True does not promise a message: a raw event may still be dropped when it is cooked.
bool InputPending() { return !g_raw.empty() || !g_cooked.empty(); }

// Pointer position, button swap and double-click time survive this.
void ClearInput() {
  g_raw.clear();
  g_cooked.clear();
  std::fill(std::begin(g_async), std::end(g_async), 0);
  std::fill(std::begin(g_sync), std::end(g_sync), 0);
  g_lastPress.valid = false;
  g_cookAltAlone = false;
  g_altAloneAtLastUp = false;
  g_charNotes.clear();
}

// Raw events need no cleaning, as they have no window yet. The last press is dropped so that its
// handle cannot pair with a later click.
void NoteWindowGone(Window* w) {
  if (g_lastPress.hwnd == w->handle) g_lastPress.valid = false;
  g_cooked.erase(std::remove_if(g_cooked.begin(), g_cooked.end(),
                                [w](const Cooked& c) { return c.msg.hwnd == w->handle; }),
                 g_cooked.end());
}

void PointerMoved(POINT pt) {
  g_cursor = pt;
  RawInput e{RawKind::Mouse};
  e.action = MouseAction::Move;
  e.pt = pt;
  e.mk = CurrentMk();
  e.time = Now();
  g_raw.push_back(e);
  WakeLoop();
}

bool AltPressedAlone() { return g_altAloneAtLastUp; }

// Prefers the character that came with the key press, newest note first. Otherwise it maps the key
// with the state of the messages read so far, so Shift counts as it was at this point in the
// input.
void TranslateCharFor(const MSG& msg, BYTE* ch, bool* known) {
  for (auto it = g_charNotes.rbegin(); it != g_charNotes.rend(); ++it) {
    if (it->time == msg.time && it->vk == msg.wParam && it->lParam == msg.lParam) {
      *ch = it->ch;
      *known = true;
      return;
    }
  }
  *known = false;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  bool alt = (msg.lParam & KF_ALTDOWN_BIT) != 0;
  // Ctrl+Alt together makes no character in the built-in mapping.
  if (ctrl && alt) {
    *ch = 0;
    return;
  }
  *ch = UsChar(static_cast<UINT>(msg.wParam), shift, caps, ctrl);
}

}  // namespace rt::wm

namespace rt {

// Swapping happens here, on arrival, so key states, flags and messages all agree on the swapped
// button, and events already queued keep theirs.
void QueueMouseInput(MouseAction action, MouseButton button, POINT pt) {
  using namespace wm;
  // These queues have no lock, so they belong to the window thread; the first call records which
  // thread that is.
  NoteWindowThread();
  if (g_swapButtons) {
    if (button == MouseButton::Left) button = MouseButton::Right;
    else if (button == MouseButton::Right) button = MouseButton::Left;
  }
  g_cursor = pt;
  if (UINT vk = ButtonVk(button); vk && action != MouseAction::Move) {
    if (action == MouseAction::Down) g_async[vk] |= 0x80;
    else g_async[vk] &= static_cast<BYTE>(~0x80);
  }
  // Only the newest event may be merged into. For move, press, move, the press stays between two
  // moves, so the order and the path to the press survive.
  if (action == MouseAction::Move && !g_raw.empty()) {
    RawInput& last = g_raw.back();
    if (last.kind == RawKind::Mouse && last.action == MouseAction::Move) {
      // Moves that nobody has read yet collapse into the latest one.
      last.pt = pt;
      last.time = Now();
      last.mk = CurrentMk();
      return;
    }
  }
  RawInput e{RawKind::Mouse};
  e.action = action;
  e.button = button;
  e.pt = pt;
  e.mk = CurrentMk();
  e.time = Now();
  g_raw.push_back(e);
}

void QueueKeyInput(UINT vk, bool down, BYTE scanCode, bool extended, int ch) {
  using namespace wm;
  NoteWindowThread();
  vk &= 0xFF;
  RawInput e{RawKind::Key};
  e.vk = vk;
  e.down = down;
  // Must be read before the table changes below, or the first press would look like auto-repeat.
  e.wasDown = (g_async[vk] & 0x80) != 0;
  if (down) {
    if (!e.wasDown) g_async[vk] ^= 0x01;
    g_async[vk] |= 0x80;
  } else {
    g_async[vk] &= static_cast<BYTE>(~0x80);
  }
  // Taken after the update, so pressing Alt has alt set and releasing it has it clear.
  e.alt = (g_async[VK_MENU] & 0x80) != 0;
  e.ctrl = (g_async[VK_CONTROL] & 0x80) != 0;
  e.scan = scanCode;
  e.extended = extended;
  e.ch = ch;
  e.time = Now();
  g_raw.push_back(e);
}

void QueueCharInput(BYTE ch) {
  using namespace wm;
  RawInput e{RawKind::Char};
  e.ch = ch;
  e.time = Now();
  g_raw.push_back(e);
}

}  // namespace rt

using namespace rt;
using namespace rt::wm;

// The sign tells whether the key is down and bit 0 whether it is toggled: down and toggled gives
// 0xFF81, which is negative as a short.
short GetKeyState(int vk) {
  BYTE s = g_sync[vk & 0xFF];
  return static_cast<short>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

// Reports the state as of the last queued event, even if no loop has read it; the toggle is not
// included.
short GetAsyncKeyState(int vk) {
  BYTE s = g_async[vk & 0xFF];
  return static_cast<short>((s & 0x80) ? 0x8000 : 0);
}

void GetKeyboardState(BYTE* keys) {
  if (keys) std::copy(std::begin(g_sync), std::end(g_sync), keys);
}

// Replaces the read-side table only; GetAsyncKeyState is unaffected. The buffer must hold 256
// bytes.
void SetKeyboardState(const BYTE* keys) {
  if (keys) std::copy(keys, keys + 256, std::begin(g_sync));
}

void GetCursorPos(POINT* pt) {
  if (pt) *pt = g_cursor;
}

void SetCursorPos(int x, int y) {
  SIZE s = Display().ScreenSize();
  // A width of 640 limits x to 0..639. The inner max keeps the upper bound from falling below the
  // lower one, which std::clamp requires, when the size is 0.
  POINT p{std::clamp(x, 0, std::max(0, s.cx - 1)), std::clamp(y, 0, std::max(0, s.cy - 1))};
  Display().WarpPointer(p);
  // Queues a move too, so the window now under the pointer gets its hit test and cursor.
  PointerMoved(p);
}

UINT GetDoubleClickTime() { return g_doubleClickTime; }
// 0 restores the default of 500 ms.
void SetDoubleClickTime(UINT ms) { g_doubleClickTime = ms ? ms : 500; }

BOOL SwapMouseButton(BOOL swap) {
  BOOL old = g_swapButtons;
  g_swapButtons = swap != 0;
  return old;
}

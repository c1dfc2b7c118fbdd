// The keyboard interface of dialogs: Tab and Shift+Tab over the tab stops,
// arrow keys within a group, Enter for the default button, Esc for Cancel,
// and mnemonics ("&Name") with or without Alt.
//
// Each control says what it wants through WM_GETDLGCODE; what it does not
// want, the dialog takes.
#include <cctype>

#include "dialogs/DialogManager.h"
#include "runtime/controls.h"
#include "runtime/text.h"
#include "runtime/window.h"

using namespace rt;
using namespace rt::dlg;

namespace {

// A control the keyboard can reach: shown (by its own style: the dialog may
// still be hidden) and enabled.
bool Reachable(HWND h) {
  DWORD st = GetWindowStyle(h);
  return (st & WS_VISIBLE) && !(st & WS_DISABLED);
}

HWND FirstChild(HWND dialog) { return GetWindow(dialog, GW_CHILD); }
HWND LastChild(HWND dialog) {
  HWND c = FirstChild(dialog);
  return c ? GetWindow(c, GW_HWNDLAST) : 0;
}
HWND NextWrap(HWND dialog, HWND c) {
  HWND n = GetWindow(c, GW_HWNDNEXT);
  return n ? n : FirstChild(dialog);
}
HWND PrevWrap(HWND dialog, HWND c) {
  HWND p = GetWindow(c, GW_HWNDPREV);
  return p ? p : LastChild(dialog);
}

// The direct child of `dialog` that holds `h` (a combo box's edit, say).
HWND DirectChild(HWND dialog, HWND h) {
  while (h && GetParent(h) != dialog) {
    if (!(GetWindowStyle(h) & WS_CHILD)) return 0;
    h = GetParent(h);
  }
  return h;
}

bool IsPushCode(LRESULT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

void SendCommand(HWND dialog, int id, HWND button) {
  SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(button, BN_CLICKED));
}

// Press a button as the keyboard does: the space bar goes down and up.
void PressWithSpace(HWND button) {
  SendMessage(button, WM_KEYDOWN, VK_SPACE, 0x00390001);
  if (IsWindow(button)) SendMessage(button, WM_KEYUP, VK_SPACE, static_cast<LPARAM>(0xC0390001u));
}

void PressDefault(HWND dialog) {
  HWND button = 0;
  int id = DefaultCommandId(dialog, &button);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendCommand(dialog, id, button);
}

void PressCancel(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  SendCommand(dialog, IDCANCEL, cancel);
}

// The letter after a single '&' in a control's text, 0 if none.
char MnemonicOf(const char* text) {
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return p[1] ? AnsiToUpperChar(p[1]) : 0;
  }
  return 0;
}

// Acts on the control whose text carries the mnemonic `ch`: answers whether one did.
bool HandleMnemonic(HWND dialog, HWND from, char ch) {
  ch = AnsiToUpperChar(ch);
  if (!ch) return false;
  HWND start = from ? DirectChild(dialog, from) : 0;
  if (!start) start = LastChild(dialog);
  if (!start) return false;
  HWND c = start;
  do {
    c = NextWrap(dialog, c);
    if (!c) break;
    LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
    DWORD style = GetWindowStyle(c);
    bool isStatic = (code & DLGC_STATIC) != 0;
    if (!(code & (DLGC_STATIC | DLGC_BUTTON))) continue;
    if (isStatic && (style & SS_NOPREFIX)) continue;
    if (!(style & WS_VISIBLE)) continue;
    char text[256];
    GetWindowText(c, text, sizeof text);
    if (MnemonicOf(text) != ch) continue;
    char cls[16];
    GetClassName(c, cls, sizeof cls);
    bool groupBox = lstrcmpi(cls, "Button") == 0 && (style & BS_TYPEMASK) == BS_GROUPBOX;
    if (groupBox) {
      // A group box leads to the group's tab stop (its chosen radio button).
      HWND t = GetNextDlgTabItem(dialog, c, FALSE);
      if (t && t != c) SetDialogFocus(dialog, t);
      return true;
    }
    if (isStatic) {
      // A label names the next control that takes input.
      HWND t = c;
      for (int guard = 0; guard < 4096; ++guard) {
        t = NextWrap(dialog, t);
        if (!t || t == c) return true;
        LRESULT tc = SendMessage(t, WM_GETDLGCODE, 0, 0);
        if ((tc & DLGC_STATIC) || !Reachable(t)) continue;
        SetDialogFocus(dialog, t);
        return true;
      }
      return true;
    }
    if (!Reachable(c)) continue;
    if (IsPushCode(code)) {
      // A push button's mnemonic chooses it, as Enter would.
      SetDialogFocus(dialog, c);
      if (IsWindow(c)) SendCommand(dialog, GetDlgCtrlID(c), c);
      return true;
    }
    SetDialogFocus(dialog, c);
    if (IsWindow(c)) PressWithSpace(c);
    return true;
  } while (c != start);
  return false;
}

void Dispatch(MSG* msg) {
  TranslateMessage(msg);
  DispatchMessage(msg);
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!dialog || !IsWindow(dialog)) return 0;
  HWND start = control ? DirectChild(dialog, control) : 0;
  if (!start) start = previous ? FirstChild(dialog) : LastChild(dialog);
  if (!start) return 0;
  HWND c = start;
  for (int guard = 0; guard < 65536; ++guard) {
    c = previous ? PrevWrap(dialog, c) : NextWrap(dialog, c);
    if (!c) return 0;
    if ((GetWindowStyle(c) & WS_TABSTOP) && Reachable(c)) return c;
    if (c == start) break;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!dialog || !IsWindow(dialog)) return 0;
  HWND start = control ? DirectChild(dialog, control) : 0;
  if (!start) start = FirstChild(dialog);
  if (!start) return 0;
  // The group runs from a control with WS_GROUP up to the next one.
  HWND first = start;
  while (!(GetWindowStyle(first) & WS_GROUP)) {
    HWND p = GetWindow(first, GW_HWNDPREV);
    if (!p) break;
    first = p;
  }
  auto nextInGroup = [&](HWND c) {
    HWND n = GetWindow(c, GW_HWNDNEXT);
    if (!n || (GetWindowStyle(n) & WS_GROUP)) return first;
    return n;
  };
  auto prevInGroup = [&](HWND c) {
    if (c == first) {
      HWND last = first;
      for (HWND n = GetWindow(first, GW_HWNDNEXT); n && !(GetWindowStyle(n) & WS_GROUP);
           n = GetWindow(n, GW_HWNDNEXT))
        last = n;
      return last;
    }
    return GetWindow(c, GW_HWNDPREV);
  };
  HWND c = start;
  for (int guard = 0; guard < 65536; ++guard) {
    c = previous ? prevInGroup(c) : nextInGroup(c);
    if (!c || c == start) break;
    if (Reachable(c)) return c;
  }
  return start;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
  if (!dialog || !msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND focusBefore = GetFocus();
  bool handled = false;
  switch (msg->message) {
    case WM_KEYDOWN: {
      LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg));
      if (code & DLGC_WANTALLKEYS) break;
      bool shift = GetKeyState(VK_SHIFT) < 0;
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), shift)) SetDialogFocus(dialog, next);
          handled = true;
          break;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) break;
          bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND cur = GetFocus();
          HWND next = GetNextDlgGroupItem(dialog, cur, back);
          if (next && next != DirectChild(dialog, cur)) {
            SetDialogFocus(dialog, next);
            // Moving onto a radio button chooses it.
            if (IsWindow(next) && (SendMessage(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) PressWithSpace(next);
          }
          handled = true;
          break;
        }
        case VK_RETURN:
          PressDefault(dialog);
          handled = true;
          break;
        case VK_ESCAPE:
        case VK_CANCEL:
          PressCancel(dialog);
          handled = true;
          break;
        default:
          break;
      }
      break;
    }
    case WM_CHAR: {
      LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg));
      if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
      char ch = static_cast<char>(msg->wParam);
      // Without Alt, a letter reaches the mnemonics only where no control takes typing.
      if (static_cast<unsigned char>(ch) > ' ' && HandleMnemonic(dialog, GetFocus(), ch)) handled = true;
      break;
    }
    case WM_SYSCHAR: {
      char ch = static_cast<char>(msg->wParam);
      if (static_cast<unsigned char>(ch) > ' ' && HandleMnemonic(dialog, GetFocus(), ch)) {
        handled = true;
      }
      break;
    }
    default:
      break;
  }
  if (!handled) Dispatch(msg);
  // A click may have moved the focus onto (or off) a push button: the default
  // look follows it.
  if (IsWindow(dialog)) {
    HWND focusAfter = GetFocus();
    if (focusAfter != focusBefore && (!focusAfter || IsChild(dialog, focusAfter)))
      UpdateDefaultButton(dialog, focusBefore, focusAfter);
  }
  return TRUE;
}

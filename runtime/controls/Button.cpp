// The "Button" control: push buttons (the default one with its heavy
// outline), check boxes, 3-state boxes, radio buttons, group boxes and
// owner-drawn buttons.
//
// A press follows the pointer while the button holds the capture, and the
// click (BN_CLICKED to the parent) happens on release over the button; the
// space bar presses the same way. Automatic check boxes toggle and automatic
// radio buttons check themselves and clear the rest of their group before
// the parent is told. An owner-drawn button paints nothing itself: its parent
// draws it in WM_DRAWITEM.
#include <algorithm>

#include "controls/ControlLook.h"
#include "controls/ControlState.h"
#include "controls/StandardControls.h"
#include "runtime/controls.h"
#include "runtime/dialogs.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace rt::ctl {
namespace {

// What a button remembers between messages. tracking and spaceDown say what holds the button down,
// pushed only how it looks: dragging the pointer off the button clears pushed while tracking stays
// set.
struct ButtonState {
  HFONT font = 0;
  // BST_UNCHECKED, BST_CHECKED or, for the 3-state types alone, BST_INDETERMINATE; SetCheck keeps
  // it in that range.
  UINT check = BST_UNCHECKED;
  bool pushed = false;      // shown pressed
  bool focused = false;
  bool tracking = false;    // the mouse holds it
  bool spaceDown = false;
};

StateMap<ButtonState>& States() {
  static StateMap<ButtonState> m;
  return m;
}

// The type is a number in the low style bits, not a set of flags, so it has to be masked out and
// compared as a whole.
DWORD TypeOf(HWND hwnd) { return GetWindowStyle(hwnd) & BS_TYPEMASK; }

bool IsPush(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON || t == BS_USERBUTTON; }
bool IsCheck(DWORD t) { return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE; }
bool IsRadio(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

// Sends the parent WM_DRAWITEM with the button's present state. The structure lives on the stack,
// so it is valid only until SendMessage returns; without a parent nothing is drawn.
void DrawOwner(HWND hwnd, HDC dc, const ButtonState& s, UINT action) {
  DRAWITEMSTRUCT dis{};
  dis.CtlType = ODT_BUTTON;
  dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  dis.itemID = 0;
  dis.itemAction = action;
  dis.itemState = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0) |
                  (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
  dis.hwndItem = hwnd;
  dis.hDC = dc;
  GetClientRect(hwnd, &dis.rcItem);
  if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Draws the whole button from its state and window style. An owner-drawn button leaves at once,
// before any font or brush is chosen, since its look is its parent's affair.
void PaintButton(HWND hwnd, HDC dc, const ButtonState& s) {
  DWORD style = GetWindowStyle(hwnd);
  DWORD type = style & BS_TYPEMASK;
  if (type == BS_OWNERDRAW) {
    DrawOwner(hwnd, dc, s, ODA_DRAWENTIRE);
    return;
  }
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool enabled = IsWindowEnabled(hwnd);
  Selection selectedFont(dc, ControlFont(s.font));
  HBRUSH brush = ControlBrush(hwnd, dc, CTLCOLOR_BTN);
  // Read after ControlBrush, which is handed the DC and so may set its text colour. Captions of
  // group boxes, check boxes and radio buttons use it; push buttons take COLOR_BTNTEXT instead.
  COLORREF textColor = GetTextColor(dc);
  char text[512];
  // Captions longer than 511 characters are cut to fit the buffer with its terminator.
  int len = GetWindowText(hwnd, text, sizeof text);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);

  if (IsPush(type)) {
    RECT content = StylePainter::PushButton(dc, rc, s.pushed, type == BS_DEFPUSHBUTTON);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT tr = content;
    StylePainter::Text(dc, text, len, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE, !enabled);
    if (s.focused) {
      RECT calc{0, 0, 0, 0};
      DrawText(dc, text, len, &calc, DT_CALCRECT | DT_SINGLELINE);
      int w = calc.right - calc.left, h = calc.bottom - calc.top;
      // The focus rectangle is centred like the text, 2 pixels wider on each side and 1 above and
      // below. In a content area of 60x20, a text of 30x13 gives left 13, top 2, width 34 and
      // height 15, relative to that area. The intersection then keeps a long caption's rectangle
      // inside the button.
      RECT fr{content.left + (content.right - content.left - w) / 2 - 2,
              content.top + (content.bottom - content.top - h) / 2 - 1, 0, 0};
      fr.right = fr.left + w + 4;
      fr.bottom = fr.top + h + 2;
      IntersectRect(&fr, &fr, &content);
      StylePainter::FocusRect(dc, fr);
    }
  } else if (type == BS_GROUPBOX) {
    // Only the frame and the caption's ground: the controls inside the box
    // lie below it in z-order and must not be painted over.
    int top = tm.tmHeight / 2;
    // The frame's top edge runs through the middle of the caption: with a text height of 16 it
    // lies 8 pixels below the window's top.
    StylePainter::EtchedFrame(dc, RECT{rc.left, rc.top + top, rc.right, rc.bottom});
    if (len > 0) {
      RECT calc{0, 0, 0, 0};
      DrawText(dc, text, len, &calc, DT_CALCRECT | DT_SINGLELINE);
      int cw = tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 6;
      // The caption starts one average character in from the left. Its ground is 2 pixels wider
      // than the text, and moving the text by 1 afterwards leaves a pixel free on either side, so
      // the frame line does not touch the letters.
      RECT tr{rc.left + cw, rc.top, rc.left + cw + (calc.right - calc.left) + 2, rc.top + tm.tmHeight};
      tr.right = std::min(tr.right, rc.right - cw);
      FillRect(dc, &tr, brush);
      SetTextColor(dc, textColor);
      tr.left += 1;
      StylePainter::Text(dc, text, len, &tr, DT_LEFT | DT_TOP | DT_SINGLELINE, !enabled);
    }
  } else {
    // Check boxes and radio buttons: the mark, then the text beside it.
    FillRect(dc, &rc, brush);
    // The mark is centred vertically and the text keeps 4 pixels away from it. A 12 pixel mark in
    // a button 20 high sits 4 pixels down, and its text begins at x = 16, or ends 16 before the
    // right edge with BS_LEFTTEXT.
    int box = IsRadio(type) ? 12 : StylePainter::CheckBoxSize(tm.tmHeight);
    bool leftText = (style & BS_LEFTTEXT) != 0;
    int bx = leftText ? rc.right - box : rc.left;
    int by = rc.top + (rc.bottom - rc.top - box) / 2;
    if (IsRadio(type)) {
      StylePainter::RadioButton(dc, bx, by, box, s.check != 0, s.pushed, !enabled);
    } else {
      StylePainter::CheckBox(dc, bx, by, box, static_cast<int>(s.check), s.pushed, !enabled);
    }
    RECT tr = leftText ? RECT{rc.left, rc.top, rc.right - box - 4, rc.bottom}
                       : RECT{rc.left + box + 4, rc.top, rc.right, rc.bottom};
    SetTextColor(dc, textColor);
    StylePainter::Text(dc, text, len, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE, !enabled);
    if (s.focused && len > 0) {
      RECT calc{0, 0, 0, 0};
      DrawText(dc, text, len, &calc, DT_CALCRECT | DT_SINGLELINE);
      int h = calc.bottom - calc.top;
      RECT fr{tr.left - 1, tr.top + (tr.bottom - tr.top - h) / 2 - 1, 0, 0};
      fr.right = std::min<int>(fr.left + (calc.right - calc.left) + 3, rc.right);
      fr.bottom = std::min<int>(fr.top + h + 2, rc.bottom);
      StylePainter::FocusRect(dc, fr);
    }
  }
}

// Shows a changed state: an owner-drawn button is drawn immediately with ownerAction telling its
// parent what changed, the others are invalidated and painted with the next WM_PAINT. A hidden
// button needs neither.
void Redraw(HWND hwnd, UINT ownerAction) {
  ButtonState* s = States().Find(hwnd);
  if (!s || !IsWindowVisible(hwnd)) return;
  if (TypeOf(hwnd) == BS_OWNERDRAW) {
    // The owner redraws only what changed, at once.
    DrawOwner(hwnd, WindowDC(hwnd), *s, ownerAction);
    return;
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The early return matters for owner-drawn buttons, whose parent would otherwise get a WM_DRAWITEM
// for each mouse move during a press.
void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  Redraw(hwnd, ODA_SELECT);
}

// Sets the mark without telling the parent and without touching the other buttons of a group;
// Click adds both. Types that carry no mark ignore the call.
void SetCheck(HWND hwnd, ButtonState& s, UINT check) {
  DWORD type = TypeOf(hwnd);
  if (!IsCheck(type) && !IsRadio(type)) return;
  // Out-of-range values are brought into range: 7 becomes BST_INDETERMINATE on a 3-state box and
  // BST_CHECKED on the other types.
  if (type == BS_3STATE || type == BS_AUTO3STATE) check = std::min<UINT>(check, BST_INDETERMINATE);
  else check = check ? BST_CHECKED : BST_UNCHECKED;
  // Done before the comparison with the old mark, so that WS_TABSTOP is put right even when the
  // mark itself does not change.
  if (IsRadio(type)) {
    // The chosen radio button of a group is the one Tab reaches.
    DWORD style = GetWindowStyle(hwnd);
    DWORD want = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    if (want != style) SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(want));
  }
  if (s.check == check) return;
  s.check = check;
  Redraw(hwnd, ODA_DRAWENTIRE);
}

// Clears the other automatic radio buttons of this one's group.
void ClearGroupRadios(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  HWND first = hwnd;
  // Goes back to the sibling that opens the group, or to the very first sibling if none has
  // WS_GROUP. With A (WS_GROUP), B, C and D (WS_GROUP), a click on C starts at A, clears A and B
  // and stops at D.
  while (!(GetWindowStyle(first) & WS_GROUP)) {
    HWND p = GetWindow(first, GW_HWNDPREV);
    if (!p) break;
    first = p;
  }
  for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (c != first && (GetWindowStyle(c) & WS_GROUP)) break;
    if (c == hwnd) continue;
    // Asks the control itself rather than its class, so radio buttons of other window classes are
    // cleared as well.
    if (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      char cls[16];
      GetClassName(c, cls, sizeof cls);
      // Only automatic ones: a program's own radio buttons are the program's.
      if (lstrcmpi(cls, "Button") == 0 && (GetWindowStyle(c) & BS_TYPEMASK) != BS_AUTORADIOBUTTON) continue;
      SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// Carries out a completed click: first the automatic types change their mark, then the parent
// hears BN_CLICKED and can already read the new one. For the other types the mark is left to the
// program.
void Click(HWND hwnd, ButtonState& s) {
  switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX:
      SetCheck(hwnd, s, s.check ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Steps through unchecked, checked and indeterminate: 0, 1, 2 and back to 0.
      SetCheck(hwnd, s, (s.check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      ClearGroupRadios(hwnd);
      // Clearing the group sends messages to other windows, whose handlers may destroy this button
      // or alter the state map, so s is not used again here.
      if (ButtonState* again = States().Find(hwnd)) SetCheck(hwnd, *again, BST_CHECKED);
      break;
    default:
      break;
  }
  if (IsWindow(hwnd)) Notify(hwnd, BN_CLICKED);
}

// ---- Message handlers ----
// A handler that calls out (SetFocus, a notification) looks the state up
// again afterwards: see StateMap.

LRESULT DialogCode(DWORD type) {
  // Tells the dialog code what kind of control this is. ClearGroupRadios relies on
  // DLGC_RADIOBUTTON to find the members of a group, and both radio types report it.
  switch (type) {
    case BS_PUSHBUTTON:
    case BS_USERBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

LRESULT OnPaint(HWND hwnd, ButtonState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) PaintButton(hwnd, dc, s);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnSetFont(HWND hwnd, ButtonState& s, WPARAM wParam, LPARAM lParam) {
  s.font = static_cast<HFONT>(wParam);
  if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnSetText(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
  InvalidateRect(hwnd, nullptr, FALSE);
  return r;
}

LRESULT OnEnable(HWND hwnd, ButtonState& s, bool enabled) {
  // Disabling abandons a press in progress without a click. pushed is cleared directly because the
  // redraw below shows the whole button anyway.
  if (!enabled) {
    if (s.tracking && GetCapture() == hwnd) ReleaseCapture();
    s.tracking = s.spaceDown = false;
    s.pushed = false;
  }
  Redraw(hwnd, ODA_DRAWENTIRE);
  return 0;
}

LRESULT OnSetFocus(HWND hwnd, ButtonState& s) {
  s.focused = true;
  Redraw(hwnd, ODA_FOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND hwnd, ButtonState& s) {
  s.focused = false;
  // Losing the focus ends a press, by mouse or space bar, without a click; a later release finds
  // tracking and spaceDown cleared and does nothing.
  if (s.tracking && GetCapture() == hwnd) ReleaseCapture();
  s.tracking = s.spaceDown = false;
  if (s.pushed) SetPushed(hwnd, s, false);
  Redraw(hwnd, ODA_FOCUS);
  return 0;
}

LRESULT OnLeftDown(HWND hwnd, ButtonState& s, DWORD type) {
  if (type == BS_GROUPBOX) return 0;
  // The capture brings the release here even when the pointer has left the button; without it
  // tracking could stay set.
  SetCapture(hwnd);
  s.tracking = true;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (ButtonState* again = States().Find(hwnd)) SetPushed(hwnd, *again, true);
  return 0;
}

LRESULT OnMouseMove(HWND hwnd, ButtonState& s, LPARAM lParam) {
  // While the mouse holds it, the button looks pressed only with the pointer over it. This changes
  // the look alone: whether a click happens is decided in OnLeftUp.
  if (s.tracking && GetCapture() == hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    SetPushed(hwnd, s, PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != 0);
  }
  return 0;
}

LRESULT OnLeftUp(HWND hwnd, ButtonState& s, LPARAM lParam) {
  // A release whose press began elsewhere is no click.
  if (!s.tracking) return 0;
  s.tracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool over = PtInRect(&rc, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != 0;
  // The button is raised before Click, so the parent's BN_CLICKED handler already finds it
  // released.
  SetPushed(hwnd, s, false);
  if (over) Click(hwnd, s);
  return 0;
}

LRESULT OnCancelMode(HWND hwnd, ButtonState& s) {
  if (s.tracking && GetCapture() == hwnd) ReleaseCapture();
  s.tracking = s.spaceDown = false;
  SetPushed(hwnd, s, false);
  return 0;
}

LRESULT OnKeyDown(HWND hwnd, ButtonState& s, DWORD type, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam != VK_SPACE || type == BS_GROUPBOX || s.tracking) return DefWindowProc(hwnd, msg, wParam, lParam);
  // A held key repeats WM_KEYDOWN; only the first one presses the button. The click waits for
  // OnKeyUp.
  if (!s.spaceDown) {
    s.spaceDown = true;
    SetPushed(hwnd, s, true);
  }
  return 0;
}

LRESULT OnKeyUp(HWND hwnd, ButtonState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without spaceDown the key went down elsewhere, for example before the focus came here, so its
  // release must not click.
  if (wParam != VK_SPACE || !s.spaceDown) return DefWindowProc(hwnd, msg, wParam, lParam);
  s.spaceDown = false;
  SetPushed(hwnd, s, false);
  Click(hwnd, s);
  return 0;
}

// '+' and '-' set and clear a check box, as the keyboard interface allows.
LRESULT OnChar(HWND hwnd, ButtonState& s, DWORD type, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!IsCheck(type) || !(wParam == '+' || wParam == '=' || wParam == '-'))
    return DefWindowProc(hwnd, msg, wParam, lParam);
  UINT want = wParam == '-' ? BST_UNCHECKED : BST_CHECKED;
  if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE) {
    // Click toggles a BS_AUTOCHECKBOX, so it is called only if the mark differs from the wanted
    // one; a '+' on a checked box does nothing.
    if (s.check != want) Click(hwnd, s);
  } else {
    // A check box that is not automatic keeps its mark; its parent is told and decides.
    Notify(hwnd, BN_CLICKED);
  }
  return 0;
}

// Combines the mark with the pressed and focus bits: a checked button with the focus gives 1 | 8 =
// 9.
LRESULT GetState(const ButtonState& s, DWORD type) {
  return ((IsCheck(type) || IsRadio(type)) ? s.check : 0) | (s.pushed ? BST_PUSHED : 0) |
         (s.focused ? BST_FOCUS : 0);
}

LRESULT SetStyle(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  DWORD style = GetWindowStyle(hwnd);
  // Only the type bits are replaced, so WS_TABSTOP, WS_GROUP and the rest of the style survive, as
  // when BS_PUSHBUTTON becomes BS_DEFPUSHBUTTON.
  DWORD want = (style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
  if (want != style) {
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(want));
    if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
  }
  return 0;
}

LRESULT OnNcDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Drops the state with the window's last message. ButtonProc's reference to it is dead from here
  // on, which is why this handler is not given one.
  States().Erase(hwnd);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ButtonState& s = States().Of(hwnd);
  DWORD type = TypeOf(hwnd);
  switch (msg) {
    case WM_NCCREATE: return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCHITTEST:
      // Clicks on a group box go to whatever lies under it.
      return type == BS_GROUPBOX ? HTTRANSPARENT : DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DialogCode(type);
    case WM_ERASEBKGND: return 1;   // the paint covers it (an owner-drawn button leaves it to its owner)
    case WM_PAINT: return OnPaint(hwnd, s);
    case WM_SETFONT: return OnSetFont(hwnd, s, wParam, lParam);
    case WM_GETFONT: return s.font;
    case WM_SETTEXT: return OnSetText(hwnd, msg, wParam, lParam);
    case WM_ENABLE: return OnEnable(hwnd, s, wParam != 0);
    case WM_SETFOCUS: return OnSetFocus(hwnd, s);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, s);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnLeftDown(hwnd, s, type);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, s, lParam);
    case WM_LBUTTONUP: return OnLeftUp(hwnd, s, lParam);
    case WM_CANCELMODE: return OnCancelMode(hwnd, s);
    case WM_KEYDOWN: return OnKeyDown(hwnd, s, type, msg, wParam, lParam);
    case WM_KEYUP: return OnKeyUp(hwnd, s, msg, wParam, lParam);
    case WM_CHAR: return OnChar(hwnd, s, type, msg, wParam, lParam);
    case BM_GETCHECK: return (IsCheck(type) || IsRadio(type)) ? s.check : 0;
    case BM_SETCHECK: SetCheck(hwnd, s, static_cast<UINT>(wParam)); return 0;
    case BM_GETSTATE: return GetState(s, type);
    case BM_SETSTATE: SetPushed(hwnd, s, wParam != 0); return 0;
    case BM_SETSTYLE: return SetStyle(hwnd, wParam, lParam);
    case WM_NCDESTROY: return OnNcDestroy(hwnd, msg, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

void RegisterButtonClass() { RegisterGlobalClass("Button", ButtonProc, 0, IDC_ARROW); }

}  // namespace rt::ctl

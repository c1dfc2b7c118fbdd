// The "ComboBox" control: a selection field with a button that drops a list
// (CBS_DROPDOWNLIST), or an edit field with such a list (CBS_DROPDOWN; a
// CBS_SIMPLE box is served the same way).
//
// The template's height is the height with the list dropped; the control
// itself is as tall as its field. The list is a pop-up window of the class
// "ComboLBox" that holds the mouse while it is open: a release over an item
// chooses it, a click outside closes it unchosen. The CB_ messages that
// concern the items are the list's LB_ messages.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "controls/ComboList.h"
#include "controls/ControlLook.h"
#include "controls/ControlState.h"
#include "controls/StandardControls.h"
#include "runtime/controls.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace rt::ctl {
namespace {

constexpr int kEditId = 1001;   // the classic id of a combo box's edit
constexpr int kListId = 1000;

// One combo box's state. cur is the selection the program sees; the list's own selection is only a
// highlight while the list is open and becomes cur when CloseUp accepts it.
struct ComboState {
  HWND list = 0;
  HWND edit = 0;
  HFONT font = 0;
  // Index of the current item, -1 for none. Adding and deleting items has to shift it along.
  int cur = -1;
  int dropHeight = 0;       // total height the template gave
  bool dropped = false;
  bool focused = false;
  bool buttonDown = false;
  bool extendedUi = false;
  // cur as it was when the list opened; choosing the same item again sends no CBN_SELCHANGE.
  int beforeDrop = -1;
  // The edit's own window procedure, to which ComboEditProc passes what the combo box does not
  // use.
  WNDPROC editProc = nullptr;
};

StateMap<ComboState>& States() {
  static StateMap<ComboState> m;
  return m;
}
// The combo box of each drop-down list. A pop-up's owner is the top-level
// window of whoever created it, so the list cannot ask GetParent.
std::unordered_map<HWND, HWND>& ListOwners() {
  static std::unordered_map<HWND, HWND> m;
  return m;
}

// The kind is a number in the two lowest style bits, so it must be compared as a whole:
// CBS_DROPDOWNLIST (3) contains the bits of both CBS_SIMPLE (1) and CBS_DROPDOWN (2).
DWORD Kind(HWND hwnd) { return GetWindowStyle(hwnd) & 0x0003; }
bool HasEdit(HWND hwnd) { return Kind(hwnd) != CBS_DROPDOWNLIST; }

int FontHeight(HWND hwnd, HFONT font) {
  WindowDC dc(hwnd);
  Selection selectedFont(dc, ControlFont(font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  return std::max(1, static_cast<int>(tm.tmHeight));
}

// Text height plus 8 pixels: a font 16 high gives a field of 24, of which TextRect keeps 20.
int FieldHeight(HWND hwnd, const ComboState& s) { return FontHeight(hwnd, s.font) + 8; }

// The drop button lies inside the 2 pixel edge at the right. With a client width of 100 and
// SM_CXVSCROLL of 16 it spans 82 to 98; in a very narrow box the left edge stops at 2 and the
// button shrinks.
RECT ButtonRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  int w = GetSystemMetrics(SM_CXVSCROLL);
  return RECT{std::max(rc.left + 2, rc.right - 2 - w), rc.top + 2, rc.right - 2, rc.bottom - 2};
}

RECT TextRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  RECT b = ButtonRect(hwnd);
  return RECT{rc.left + 2, rc.top + 2, b.left, rc.bottom - 2};
}

// Fetches an item's text from the list, empty for a negative index or when the list reports an
// error. The buffer has one byte more than the length because LB_GETTEXT writes a terminator,
// which the last resize cuts off.
std::string ItemText(const ComboState& s, int i) {
  if (!s.list || i < 0) return std::string();
  LRESULT len = SendMessage(s.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (len < 0) return std::string();
  std::string t(static_cast<size_t>(len) + 1, '\0');
  SendMessage(s.list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
  t.resize(static_cast<size_t>(len));
  return t;
}

// Brings the window to the height of its field, whatever height it was given, and fits the edit to
// the text area. It has to run again whenever the font changes.
void Layout(HWND hwnd, ComboState& s) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int h = FieldHeight(hwnd, s);
  if (wr.bottom - wr.top != h)
    SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (s.edit) {
    RECT tr = TextRect(hwnd);
    MoveWindow(s.edit, tr.left + 1, tr.top, tr.right - tr.left - 2, tr.bottom - tr.top, TRUE);
  }
}

void ShowCurrent(HWND hwnd, ComboState& s) {
  if (s.edit) {
    std::string t = ItemText(s, s.cur);
    SetWindowText(s.edit, t.c_str());
    // Start 0 and end 0xFFFF select the whole text, so that typing replaces the item just chosen.
    SendMessage(s.edit, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Closes the list and settles the choice. With cur 2 and the highlight moved to 5, chosen makes
// cur 5 and sends CBN_SELCHANGE; otherwise the highlight goes back to 2. CBN_CLOSEUP follows in
// both cases.
void CloseUp(HWND hwnd, ComboState& s, bool chosen) {
  if (!s.dropped) return;
  // Cleared first, because releasing the capture and hiding the list can send messages that lead
  // back here; the second call then returns at once.
  s.dropped = false;
  s.buttonDown = false;
  ComboListTrack(s.list, false);
  if (GetCapture() == s.list) ReleaseCapture();
  ShowWindow(s.list, SW_HIDE);
  int picked = static_cast<int>(SendMessage(s.list, LB_GETCURSEL, 0, 0));
  InvalidateRect(hwnd, nullptr, FALSE);
  if (chosen && picked >= 0 && picked != s.beforeDrop) {
    s.cur = picked;
    ShowCurrent(hwnd, s);
    Notify(hwnd, CBN_SELCHANGE);
  } else if (!chosen) {
    SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(s.cur), 0);
  }
  // The program may have destroyed the combo box while handling CBN_SELCHANGE.
  if (IsWindow(hwnd)) Notify(hwnd, CBN_CLOSEUP);
}

void DropDown(HWND hwnd, ComboState& s, bool fromMouse) {
  if (s.dropped || !s.list || !IsWindowEnabled(hwnd)) return;
  // Sent before anything is measured, so a program can fill the list in its handler and the item
  // count below includes the new items. The handler may also destroy the window, hence the check
  // after it.
  Notify(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int itemH = static_cast<int>(SendMessage(s.list, LB_GETITEMHEIGHT, 0, 0));
  int count = static_cast<int>(SendMessage(s.list, LB_GETCOUNT, 0, 0));
  // The list gets the template's height less the field: 120 - 24 = 96 pixels, or 6 rows of 16. Ten
  // items then show 6 rows and a height of 98, the 2 extra pixels being the border, while four
  // items give 66. An empty list still shows one row.
  int room = std::max(itemH, s.dropHeight - (wr.bottom - wr.top));
  int rows = std::max(1, std::min(count, room / std::max(1, itemH)));
  int h = rows * itemH + 2;
  int y = wr.bottom;
  // When the list would pass the bottom of the screen it opens above the field instead, though not
  // beyond the screen's top.
  if (y + h > GetSystemMetrics(SM_CYSCREEN)) y = std::max(0, static_cast<int>(wr.top) - h);
  s.beforeDrop = s.cur;
  SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(s.cur), 0);
  // A scroll bar only when the items do not all fit.
  DWORD ls = GetWindowStyle(s.list);
  DWORD want = count > rows ? (ls | WS_VSCROLL) : (ls & ~WS_VSCROLL);
  if (want != ls) SetWindowLong(s.list, GWL_STYLE, static_cast<LONG>(want));
  // SWP_FRAMECHANGED makes a changed WS_VSCROLL take effect; SWP_NOACTIVATE leaves the activation
  // with the window that holds the combo box.
  SetWindowPos(s.list, HWND_TOP, wr.left, y, wr.right - wr.left, h,
               SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  // Scrolls just far enough to show the current item in the last row: item 9 with 6 rows puts item
  // 4 at the top, item 3 leaves the list at 0.
  if (s.cur >= 0) SendMessage(s.list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, s.cur - rows + 1)), 0);
  s.dropped = true;
  SetCapture(s.list);
  ComboListTrack(s.list, fromMouse);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Moves the selection with the keyboard while the list is closed.
void StepSelection(HWND hwnd, ComboState& s, UINT vk) {
  // With nothing selected, an arrow key takes item 0. Page keys move by 8 and the result is
  // clamped, so Page Up from item 3 gives -5 and ends at 0. If the item stays the same, the
  // program is not told.
  int count = static_cast<int>(SendMessage(s.list, LB_GETCOUNT, 0, 0));
  if (count == 0) return;
  int i = s.cur;
  switch (vk) {
    case VK_UP: case VK_LEFT: i = i < 0 ? 0 : i - 1; break;
    case VK_DOWN: case VK_RIGHT: i = i < 0 ? 0 : i + 1; break;
    case VK_HOME: i = 0; break;
    case VK_END: i = count - 1; break;
    case VK_PRIOR: i -= 8; break;
    case VK_NEXT: i += 8; break;
    default: return;
  }
  i = std::clamp(i, 0, count - 1);
  if (i == s.cur) return;
  s.cur = i;
  SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  ShowCurrent(hwnd, s);
  Notify(hwnd, CBN_SELCHANGE);
}

// Answers whether the key was the combo box's.
bool ComboKey(HWND hwnd, ComboState& s, UINT vk) {
  // The high bit of the key state, which makes the value negative, means that the key is down.
  bool alt = GetKeyState(VK_MENU) < 0;
  // While the list is open, the keys move only its highlight; cur changes when Enter, F4 or Alt
  // with Up or Down closes it.
  if (s.dropped) {
    switch (vk) {
      case VK_RETURN:
      case VK_F4:
        CloseUp(hwnd, s, true);
        return true;
      case VK_ESCAPE:
        CloseUp(hwnd, s, false);
        return true;
      case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
        if (alt && (vk == VK_UP || vk == VK_DOWN)) {
          CloseUp(hwnd, s, true);
          return true;
        }
        SendMessage(s.list, WM_KEYDOWN, vk, 0);
        return true;
      default:
        // Not taken, so with an edit field the key goes on to the edit.
        return false;
    }
  }
  if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
    DropDown(hwnd, s, false);
    return true;
  }
  switch (vk) {
    // Up, Down and the page keys step through the items even with an edit field, where Home, End,
    // Left and Right are left to move the caret.
    case VK_UP: case VK_DOWN: case VK_PRIOR: case VK_NEXT:
      StepSelection(hwnd, s, vk);
      return true;
    case VK_HOME: case VK_END: case VK_LEFT: case VK_RIGHT:
      if (HasEdit(hwnd)) return false;   // the edit's own
      StepSelection(hwnd, s, vk);
      return true;
    default:
      return false;
  }
}

// Draws the field, the button and, for a CBS_DROPDOWNLIST alone, the current item; in the other
// kinds the edit window shows the text.
void PaintCombo(HWND hwnd, HDC dc, ComboState& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  Selection selectedFont(dc, ControlFont(s.font));
  HBRUSH brush = ControlBrush(hwnd, dc, CTLCOLOR_EDIT);
  COLORREF textColor = GetTextColor(dc);
  bool enabled = IsWindowEnabled(hwnd);
  StylePainter::SunkenField(dc, rc);
  RECT tr = TextRect(hwnd);
  FillRect(dc, &tr, brush);
  RECT b = ButtonRect(hwnd);
  StylePainter::ScrollButton(dc, b, s.buttonDown && s.dropped);
  StylePainter::DrawArrow(dc, b, StylePainter::Arrow::Down, !enabled);
  if (!HasEdit(hwnd)) {
    RECT hr{tr.left + 1, tr.top + 1, tr.right - 1, tr.bottom - 1};
    // The field is highlighted only with the list closed; once it is open, the highlight belongs
    // to the list.
    bool hilite = s.focused && !s.dropped && enabled;
    if (hilite) FillRect(dc, &hr, GetSysColorBrush(COLOR_HIGHLIGHT));
    std::string t = ItemText(s, s.cur);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : hilite ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    RECT txt{hr.left + 2, hr.top, hr.right, hr.bottom};
    // DT_NOPREFIX shows an '&' in an item as it is instead of underlining the next letter.
    DrawText(dc, t.c_str(), static_cast<int>(t.size()), &txt, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (s.focused && !s.dropped) StylePainter::FocusRect(dc, hr);
  }
}

// Stands in front of the edit's own procedure, because the edit has the focus and gets the keys.
// The combo box is offered each WM_KEYDOWN first, and what it declines goes to the edit.
LRESULT CALLBACK ComboEditProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND combo = GetParent(edit);
  ComboState* s = States().Find(combo);
  WNDPROC base = s ? s->editProc : nullptr;
  if (s) {
    if (msg == WM_KEYDOWN && ComboKey(combo, *s, static_cast<UINT>(wParam))) return 0;
    // Only Alt with Up or Down is claimed, so other system keys, Alt+F4 among them, keep their
    // usual meaning.
    if (msg == WM_SYSKEYDOWN && (wParam == VK_DOWN || wParam == VK_UP) && ComboKey(combo, *s, static_cast<UINT>(wParam)))
      return 0;
    if (msg == WM_GETDLGCODE) {
      LRESULT code = base ? CallWindowProc(base, edit, msg, wParam, lParam) : 0;
      // With the list open, Enter and Escape must close it; without DLGC_WANTALLKEYS a dialog
      // would take them for its default and cancel buttons.
      return s->dropped ? (code | DLGC_WANTALLKEYS) : code;
    }
  }
  return base ? CallWindowProc(base, edit, msg, wParam, lParam) : DefWindowProc(edit, msg, wParam, lParam);
}

// ---- Message handlers ----
// A handler that calls out (SetFocus, a notification) looks the state up
// again afterwards: see StateMap.

LRESULT OnCreate(HWND hwnd, ComboState& s, LPARAM lParam) {
  auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
  // Kept before Layout shrinks the window to its field; DropDown later derives the room for the
  // list from it.
  s.dropHeight = cs ? cs->cy : 100;
  DWORD style = GetWindowStyle(hwnd);
  HINSTANCE inst = GetWindowInstance(hwnd);
  DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
  if (style & CBS_SORT) listStyle |= LBS_SORT;
  if (style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
  // Created without WS_VISIBLE, it stays hidden until DropDown. Its size here is a placeholder
  // that DropDown replaces each time.
  s.list = CreateWindowEx(WS_EX_TOPMOST, kComboListClass, "", listStyle, 0, 0, 10, 10, hwnd,
                          static_cast<HMENU>(kListId), inst, nullptr);
  // Returning -1 from WM_CREATE makes the creation of the window fail.
  if (!s.list) return -1;
  // ComboListEvent finds the combo box through this entry; without it, choices made in the list
  // would be ignored.
  ListOwners()[s.list] = hwnd;
  if (HasEdit(hwnd)) {
    DWORD es = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
    s.edit = CreateWindowEx(0, "Edit", cs && cs->lpszName ? cs->lpszName : "", es, 0, 0, 10, 10, hwnd,
                            static_cast<HMENU>(kEditId), inst, nullptr);
    if (!s.edit) return -1;
    s.editProc = SetWindowProc(s.edit, ComboEditProc);
  }
  Layout(hwnd, s);
  return 0;
}

LRESULT OnPaint(HWND hwnd, ComboState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) PaintCombo(hwnd, dc, s);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnSize(HWND hwnd, ComboState& s) {
  if (s.edit) {
    RECT tr = TextRect(hwnd);
    MoveWindow(s.edit, tr.left + 1, tr.top, tr.right - tr.left - 2, tr.bottom - tr.top, TRUE);
  }
  return 0;
}

LRESULT OnSetFont(HWND hwnd, ComboState& s, WPARAM wParam, LPARAM lParam) {
  s.font = static_cast<HFONT>(wParam);
  // The children get the font before Layout runs, because the new text height decides the height
  // of the field and so the edit's place.
  if (s.list) SendMessage(s.list, WM_SETFONT, wParam, FALSE);
  if (s.edit) SendMessage(s.edit, WM_SETFONT, wParam, FALSE);
  Layout(hwnd, s);
  if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnEnable(HWND hwnd, ComboState& s, bool enabled) {
  // An open list is closed unchosen, which also gives up its mouse capture.
  if (!enabled) CloseUp(hwnd, s, false);
  if (s.edit) EnableWindow(s.edit, enabled);
  InvalidateRect(hwnd, nullptr, FALSE);
  return 0;
}

LRESULT OnSetFocus(HWND hwnd, ComboState& s) {
  // The edit takes the focus in the combo box's place. CBN_SETFOCUS is not sent here, since the
  // edit's EN_SETFOCUS brings it in OnEditCommand.
  if (s.edit) {
    SetFocus(s.edit);
    return 0;
  }
  s.focused = true;
  InvalidateRect(hwnd, nullptr, FALSE);
  Notify(hwnd, CBN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND hwnd, ComboState& s, HWND gaining) {
  // Handing the focus to its own edit is not leaving the combo box, so an open list stays open.
  if (s.edit && gaining == s.edit) return 0;
  CloseUp(hwnd, s, false);
  if (!s.edit) {
    s.focused = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, CBN_KILLFOCUS);
  }
  return 0;
}

// From the edit: its focus and changes, in the combo box's terms.
LRESULT OnEditCommand(HWND hwnd, ComboState& s, LPARAM lParam) {
  // lParam carries the sender's handle in its low word and the notification code in its high word.
  // Commands from windows other than the edit are ignored.
  if (!s.edit || static_cast<HWND>(LOWORD(static_cast<uintptr_t>(lParam))) != s.edit) return 0;
  switch (HIWORD(static_cast<uintptr_t>(lParam))) {
    case EN_SETFOCUS:
      s.focused = true;
      Notify(hwnd, CBN_SETFOCUS);
      break;
    case EN_KILLFOCUS: {
      HWND f = GetFocus();
      // If the focus went to the combo box itself, it will be handed back to the edit, so the
      // program is not told of a loss.
      if (f != hwnd) {
        CloseUp(hwnd, s, false);
        s.focused = false;
        Notify(hwnd, CBN_KILLFOCUS);
      }
      break;
    }
    case EN_CHANGE: Notify(hwnd, CBN_EDITCHANGE); break;
    case EN_UPDATE: Notify(hwnd, CBN_EDITUPDATE); break;
    default: break;
  }
  return 0;
}

LRESULT OnLeftDown(HWND hwnd, ComboState& s, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT b = ButtonRect(hwnd);
  // With an edit field only the button drops the list; a CBS_DROPDOWNLIST reacts to a press
  // anywhere in the field.
  if (HasEdit(hwnd) && !PtInRect(&b, p)) return 0;
  HWND want = s.edit ? s.edit : hwnd;
  if (GetFocus() != want) SetFocus(want);
  // Setting the focus runs handlers of the program, which may destroy the combo box, so the state
  // is looked up afresh.
  ComboState* st = States().Find(hwnd);
  if (!st) return 0;
  if (st->dropped) {
    CloseUp(hwnd, *st, true);
  } else {
    st->buttonDown = true;
    DropDown(hwnd, *st, true);
  }
  return 0;
}

// A letter chooses the next item that begins with it.
LRESULT OnChar(HWND hwnd, ComboState& s, WPARAM wParam) {
  // The edit deals with its own characters; control characters and the space bar choose nothing.
  if (s.edit || wParam <= ' ') return 0;
  char prefix[2] = {static_cast<char>(wParam), 0};
  int i = static_cast<int>(SendMessage(s.list, LB_FINDSTRING, static_cast<WPARAM>(s.cur), reinterpret_cast<LPARAM>(prefix)));
  if (i >= 0 && i != s.cur) {
    SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // With the list open only the highlight moves, and cur follows when the list closes.
    if (!s.dropped) {
      s.cur = i;
      ShowCurrent(hwnd, s);
      Notify(hwnd, CBN_SELCHANGE);
    }
  }
  return 0;
}

LRESULT OnSetText(HWND hwnd, ComboState& s, WPARAM wParam, LPARAM lParam) {
  if (s.edit) return SendMessage(s.edit, WM_SETTEXT, wParam, lParam);
  // Without an edit, setting the text means choosing the item that matches it exactly. If there is
  // none, CB_ERR is returned and the selection stays as it was.
  int i = static_cast<int>(SendMessage(s.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam));
  if (i < 0) return CB_ERR;
  s.cur = i;
  SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  ShowCurrent(hwnd, s);
  return TRUE;
}

LRESULT OnGetText(ComboState& s, WPARAM wParam, LPARAM lParam) {
  if (s.edit) return SendMessage(s.edit, WM_GETTEXT, wParam, lParam);
  auto* buf = reinterpret_cast<char*>(lParam);
  if (!buf || wParam == 0) return 0;
  std::string t = ItemText(s, s.cur);
  // wParam counts the terminator too: a buffer of 4 receives "Hel" of "Hello" and a zero byte, and
  // the result is 3.
  size_t n = std::min(t.size(), static_cast<size_t>(wParam) - 1);
  std::memcpy(buf, t.data(), n);
  buf[n] = 0;
  return static_cast<LRESULT>(n);
}

LRESULT OnGetTextLength(ComboState& s) {
  if (s.edit) return SendMessage(s.edit, WM_GETTEXTLENGTH, 0, 0);
  return static_cast<LRESULT>(ItemText(s, s.cur).size());
}

LRESULT OnDestroy(HWND hwnd, ComboState& s) {
  CloseUp(hwnd, s, false);
  // Taken out of the map before the list is destroyed, so that an event it still sends finds no
  // combo box.
  ListOwners().erase(s.list);
  if (s.list && IsWindow(s.list)) DestroyWindow(s.list);
  s.list = 0;
  return 0;
}

LRESULT OnNcDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  States().Erase(hwnd);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- CB_ handlers ----

// An item added or inserted (LB_ADDSTRING or LB_INSERTSTRING) before the
// current one moves it down.
LRESULT AddItem(ComboState& s, UINT listMsg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = SendMessage(s.list, listMsg, wParam, lParam);
  // r is the place the item really got, which in a sorted list need not be the one asked for. With
  // cur 2, an item arriving at 2 makes cur 3; an error is negative and changes nothing.
  if (r >= 0 && s.cur >= r) ++s.cur;
  return r;
}

LRESULT DeleteItem(HWND hwnd, ComboState& s, WPARAM wParam, LPARAM lParam) {
  int i = static_cast<int16_t>(wParam);
  LRESULT r = SendMessage(s.list, LB_DELETESTRING, wParam, lParam);
  if (r >= 0) {
    // Deleting the current item leaves no selection and empties the field. Deleting an earlier one
    // only shifts the index: with cur 5, removing item 3 gives 4.
    if (s.cur == i) {
      s.cur = -1;
      ShowCurrent(hwnd, s);
    } else if (s.cur > i) {
      --s.cur;
    }
  }
  return r;
}

LRESULT ResetContent(HWND hwnd, ComboState& s) {
  SendMessage(s.list, LB_RESETCONTENT, 0, 0);
  s.cur = -1;
  if (s.edit) SetWindowText(s.edit, "");
  InvalidateRect(hwnd, nullptr, FALSE);
  return CB_OKAY;
}

// An index outside the list clears the selection and returns CB_ERR. CBN_SELCHANGE is not sent
// from here; it reports choices made by the user.
LRESULT SetCurSel(HWND hwnd, ComboState& s, int i) {
  int count = static_cast<int>(SendMessage(s.list, LB_GETCOUNT, 0, 0));
  s.cur = (i >= 0 && i < count) ? i : -1;
  SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(s.cur), 0);
  ShowCurrent(hwnd, s);
  return s.cur >= 0 ? s.cur : CB_ERR;
}

LRESULT SelectString(HWND hwnd, ComboState& s, WPARAM wParam, LPARAM lParam) {
  LRESULT i = SendMessage(s.list, LB_FINDSTRING, wParam, lParam);
  if (i < 0) return CB_ERR;
  s.cur = static_cast<int>(i);
  SendMessage(s.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  ShowCurrent(hwnd, s);
  return i;
}

LRESULT ShowDropDown(HWND hwnd, ComboState& s, bool show) {
  if (show) DropDown(hwnd, s, false);
  else CloseUp(hwnd, s, false);
  return TRUE;
}

LRESULT GetDroppedControlRect(HWND hwnd, const ComboState& s, RECT* r) {
  if (r) {
    GetWindowRect(hwnd, r);
    // Reports the field together with the dropped list, in screen coordinates and from the
    // template's height: 120 for a field of 24. A field taller than that height is reported as it
    // is.
    r->bottom = r->top + std::max(s.dropHeight, static_cast<int>(r->bottom - r->top));
  }
  return CB_OKAY;
}

LRESULT LimitText(ComboState& s, WPARAM wParam) {
  // Without an edit field there is no typed text to limit.
  if (!s.edit) return FALSE;
  SendMessage(s.edit, EM_LIMITTEXT, wParam, 0);
  return TRUE;
}

LRESULT SetEditSel(ComboState& s, LPARAM lParam) {
  if (!s.edit) return CB_ERR;
  SendMessage(s.edit, EM_SETSEL, 0, lParam);
  return TRUE;
}

LRESULT CALLBACK ComboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ComboState& s = States().Of(hwnd);
  // The list box answers what the combo box only passes on.
  auto toList = [&](UINT listMsg) { return SendMessage(s.list, listMsg, wParam, lParam); };
  switch (msg) {
    case WM_CREATE: return OnCreate(hwnd, s, lParam);
    // Arrow keys and characters are asked for so that a dialog does not use them for moving
    // between controls; Enter and Escape are added only while the list is open.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return OnPaint(hwnd, s);
    case WM_SIZE: return OnSize(hwnd, s);
    case WM_SETFONT: return OnSetFont(hwnd, s, wParam, lParam);
    case WM_GETFONT: return s.font;
    case WM_ENABLE: return OnEnable(hwnd, s, wParam != 0);
    case WM_SETFOCUS: return OnSetFocus(hwnd, s);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, s, static_cast<HWND>(wParam));
    case WM_COMMAND: return OnEditCommand(hwnd, s, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return OnLeftDown(hwnd, s, lParam);
    case WM_KEYDOWN: ComboKey(hwnd, s, static_cast<UINT>(wParam)); return 0;
    case WM_SYSKEYDOWN:
      if ((wParam == VK_DOWN || wParam == VK_UP) && ComboKey(hwnd, s, static_cast<UINT>(wParam))) return 0;
      return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR: return OnChar(hwnd, s, wParam);
    case WM_SETTEXT: return OnSetText(hwnd, s, wParam, lParam);
    case WM_GETTEXT: return OnGetText(s, wParam, lParam);
    case WM_GETTEXTLENGTH: return OnGetTextLength(s);

    case CB_ADDSTRING: return AddItem(s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return AddItem(s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return DeleteItem(hwnd, s, wParam, lParam);
    case CB_RESETCONTENT: return ResetContent(hwnd, s);
    case CB_GETCOUNT: return SendMessage(s.list, LB_GETCOUNT, 0, 0);
    // Answered from cur and not from the list, whose highlight may be on another item while it is
    // open.
    case CB_GETCURSEL: return s.cur >= 0 ? s.cur : CB_ERR;
    // The index is read as a signed 16-bit value, so that 0xFFFF means -1 and clears the
    // selection.
    case CB_SETCURSEL: return SetCurSel(hwnd, s, static_cast<int16_t>(wParam));
    case CB_GETLBTEXT: return toList(LB_GETTEXT);
    case CB_GETLBTEXTLEN: return toList(LB_GETTEXTLEN);
    case CB_FINDSTRING: return toList(LB_FINDSTRING);
    case CB_FINDSTRINGEXACT: return toList(LB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: return SelectString(hwnd, s, wParam, lParam);
    case CB_GETITEMDATA: return toList(LB_GETITEMDATA);
    case CB_SETITEMDATA: return toList(LB_SETITEMDATA);
    case CB_DIR: return toList(LB_DIR);
    case CB_SHOWDROPDOWN: return ShowDropDown(hwnd, s, wParam != 0);
    case CB_GETDROPPEDSTATE: return s.dropped;
    case CB_GETDROPPEDCONTROLRECT: return GetDroppedControlRect(hwnd, s, reinterpret_cast<RECT*>(lParam));
    case CB_LIMITTEXT: return LimitText(s, wParam);
    case CB_GETEDITSEL: return s.edit ? SendMessage(s.edit, EM_GETSEL, 0, 0) : CB_ERR;
    case CB_SETEDITSEL: return SetEditSel(s, lParam);
    case CB_SETITEMHEIGHT: return toList(LB_SETITEMHEIGHT);
    case CB_GETITEMHEIGHT: return toList(LB_GETITEMHEIGHT);
    case CB_SETEXTENDEDUI: s.extendedUi = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return s.extendedUi;
    case WM_DESTROY: return OnDestroy(hwnd, s);
    case WM_NCDESTROY: return OnNcDestroy(hwnd, msg, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// Entry point for the list window, which reports by its own handle. Events from a list that is not
// registered, or that its combo box no longer holds, are dropped.
void ComboListEvent(HWND list, ComboListNotice notice) {
  auto it = ListOwners().find(list);
  if (it == ListOwners().end()) return;
  HWND combo = it->second;
  ComboState* s = States().Find(combo);
  if (!s || s->list != list) return;
  switch (notice) {
    case ComboListNotice::SelChange:
      break;   // the highlight follows; the choice is made on release or Enter
    case ComboListNotice::Chosen:
      CloseUp(combo, *s, true);
      break;
    case ComboListNotice::Cancel:
      CloseUp(combo, *s, false);
      break;
  }
}

// With CS_DBLCLKS a quick second press arrives as WM_LBUTTONDBLCLK, which ComboProc treats like a
// first one.
void RegisterComboBoxClass() { RegisterGlobalClass("ComboBox", ComboProc, CS_DBLCLKS, IDC_ARROW); }

}  // namespace rt::ctl

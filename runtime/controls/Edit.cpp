// The "Edit" control, single line: typing with a text limit and case
// conversion, a selection made with the mouse or Shift and the arrow keys, a
// blinking caret, automatic horizontal scrolling, read-only and password
// styles, and cut, copy and paste through the clipboard.
//
// The text is kept here and mirrored into the window's own text, so that
// GetWindowText and the window manager see it. Every change the user makes
// (and EM_REPLACESEL and WM_SETTEXT) tells the parent EN_UPDATE, then, once
// drawn, EN_CHANGE.
#include <algorithm>
#include <cstring>
#include <string>

#include "controls/ControlLook.h"
#include "controls/ControlState.h"
#include "controls/StandardControls.h"
#include "runtime/controls.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace rt::ctl {
namespace {

// Shares the window's timer ids with whatever else sets timers on it, so OnTimer compares the id
// and leaves other timers to DefWindowProc.
constexpr UINT kBlinkTimer = 0x7E01;
constexpr UINT kBlinkMs = 530;
constexpr int kDefaultLimit = 30000;
// 65534, one below the 0xFFFF that SetSel reads as "to the end of the text".
constexpr int kMaxLimit = 0xFFFE;
constexpr int kMargin = 1;   // pixels between the border and the text

// Positions are byte offsets into text, from 0 to its size. The selection runs from the smaller of
// anchor and caret up to, not including, the larger; equal ends mean no selection.
struct EditState {
  std::string text;
  int anchor = 0;           // the fixed end of the selection
  int caret = 0;            // the moving end, where the caret stands
  int limit = kDefaultLimit;
  int scrollX = 0;          // pixels of text scrolled out on the left
  HFONT font = 0;
  // Set and cleared by OnSetFocus and OnKillFocus. Painting and blinking go by this flag and do
  // not ask GetFocus.
  bool focused = false;
  bool caretOn = false;
  // True from a left press until the button goes up, the focus leaves or WM_CANCELMODE comes;
  // mouse moves extend the selection only while it is set.
  bool tracking = false;
  // Set by Changed, cleared by WM_SETTEXT once its notifications are done, and set or cleared by
  // EM_SETMODIFY.
  bool modified = false;
  // With 0 here even an ES_PASSWORD field shows its plain text, see Shown.
  char passwordChar = '*';
  std::string undoText;
  int undoCaret = -1;       // -1: nothing to undo
  int widths[256] = {};
  // Starts as a value other than font's initial 0, so that the system font is measured on first
  // use too.
  HFONT widthsFor = 0xFFFF; // the font `widths` were measured with
};

StateMap<EditState>& States() {
  static StateMap<EditState> m;
  return m;
}

// Read from the window at each use and not cached, so a change made by SetReadOnly, or by a
// program through SetWindowLong, counts at once.
DWORD StyleOf(HWND hwnd) { return GetWindowStyle(hwnd); }
bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }
int SelMin(const EditState& s) { return std::min(s.anchor, s.caret); }
int SelMax(const EditState& s) { return std::max(s.anchor, s.caret); }

// Fills widths for the current font, and does nothing while the font handle is the one last
// measured. Width and TextOrigin only read the table, so their callers must have come through here
// first.
void MeasureFont(HWND hwnd, EditState& s) {
  if (s.widthsFor == s.font) return;
  {
    WindowDC dc(hwnd);
    Selection selectedFont(dc, ControlFont(s.font));
    GetCharWidth(dc, 0, 255, s.widths);
  }
  s.widthsFor = s.font;
}

// What is shown: the text, or as many password characters.
std::string Shown(HWND hwnd, const EditState& s) {
  // As long as the text itself, so a position in the text is also a position in the shown string.
  // Carets, selections and hit tests rely on that.
  if ((StyleOf(hwnd) & ES_PASSWORD) && s.passwordChar) return std::string(s.text.size(), s.passwordChar);
  return s.text;
}

// Sums the pixels of the characters from `from` up to, not including, `to`. The cast to unsigned
// char matters: characters from 0x80 up would otherwise give negative indexes into widths.
int Width(const EditState& s, const std::string& shown, int from, int to) {
  int w = 0;
  for (int i = from; i < to; ++i) w += s.widths[static_cast<unsigned char>(shown[static_cast<size_t>(i)])];
  return w;
}

RECT TextArea(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  rc.left += kMargin;
  // A window narrower than its two margins gives an empty area, not one with right before left.
  rc.right = std::max(rc.left, rc.right - kMargin);
  return rc;
}

// Where the text starts (before scrolling), honouring the alignment when it fits.
int TextOrigin(HWND hwnd, const EditState& s, const std::string& shown) {
  RECT area = TextArea(hwnd);
  int total = Width(s, shown, 0, static_cast<int>(shown.size()));
  int room = area.right - area.left;
  DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
  // Text that fills the area starts at its left whatever the alignment, and scrollX takes over.
  // For shorter text, with left 1, room 100 and total 40, centring gives 1 + 60 / 2 = 31 and right
  // alignment 61.
  if (total >= room || align == ES_LEFT) return area.left;
  if (align == ES_CENTER) return area.left + (room - total) / 2;
  return area.right - total;
}

// Answers the gap between characters nearest to x, not the character under it. With two characters
// 8 pixels wide and the text starting at 1, x = 4 gives 0 and x = 5 gives 1, since the first one's
// middle is at 5. An x left of the text gives 0, one past its end the text's size, so a drag
// outside the window still gives a valid position.
int CharFromX(HWND hwnd, EditState& s, int x) {
  MeasureFont(hwnd, s);
  std::string shown = Shown(hwnd, s);
  int pos = TextOrigin(hwnd, s, shown) - s.scrollX;
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    int w = s.widths[static_cast<unsigned char>(shown[static_cast<size_t>(i)])];
    if (x < pos + w / 2) return i;
    pos += w;
  }
  return static_cast<int>(shown.size());
}

// Keeps the caret inside the visible area (automatic horizontal scroll).
void ScrollToCaret(HWND hwnd, EditState& s) {
  MeasureFont(hwnd, s);
  std::string shown = Shown(hwnd, s);
  RECT area = TextArea(hwnd);
  int room = std::max(1, static_cast<int>(area.right - area.left));
  int total = Width(s, shown, 0, static_cast<int>(shown.size()));
  // Strictly less, because the caret needs a pixel of its own after the last character.
  if (total < room) {
    s.scrollX = 0;
    return;
  }
  int caretX = Width(s, shown, 0, s.caret);
  // Past the right edge, the text jumps by up to a quarter of the room more than needed, so that
  // typing does not scroll at each character. With room 100, total 300, caretX 150 and scrollX 0,
  // the result is 150 - 100 + 1 + 25 = 76, which puts the caret at pixel 74.
  if (caretX - s.scrollX > room - 1) s.scrollX = caretX - room + 1 + std::min(room / 4, total - caretX);
  // The same towards the left: with scrollX 76 and caretX 50 the new scrollX is 50 - 25 = 25, so
  // some text before the caret shows.
  if (caretX < s.scrollX) s.scrollX = std::max(0, caretX - room / 4);
  // Text removed at the end can leave scrollX too large. The upper bound, 201 for total 300 and
  // room 100, keeps the last character and the caret's pixel at the right edge.
  s.scrollX = std::clamp(s.scrollX, 0, std::max(0, total - room + 1));
}

void SyncWindowText(HWND hwnd, const EditState& s) {
  // Goes straight to DefWindowProc. Sending WM_SETTEXT to the window would come back through
  // OnSetText, which resets the selection and the undo and calls Changed again.
  DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
}

// No erase is asked for, since PaintEdit fills the whole client area itself.
void Repaint(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Shows the caret at once and starts its interval afresh, so that it stays visible for a full
// period after each move. Without the focus there is no caret and no timer is started.
void RestartBlink(HWND hwnd, EditState& s) {
  if (!s.focused) return;
  s.caretOn = true;
  SetTimer(hwnd, kBlinkTimer, kBlinkMs, nullptr);
}

// The common end of every text change. Both notifications run the parent's code, which may destroy
// the window, so after this call `s` may be gone: callers either return or ask IsWindow before
// they touch it.
void Changed(HWND hwnd, EditState& s) {
  s.modified = true;
  // Mirrored before EN_UPDATE, so that a parent that reads the window's text in its handler gets
  // the new one.
  SyncWindowText(hwnd, s);
  ScrollToCaret(hwnd, s);
  Notify(hwnd, EN_UPDATE);
  if (!IsWindow(hwnd)) return;
  Repaint(hwnd);
  // Paints now and not when the queue runs dry, so that the new text is on the screen before
  // EN_CHANGE goes out.
  UpdateWindow(hwnd);
  if (IsWindow(hwnd)) Notify(hwnd, EN_CHANGE);
}

void ApplyCase(HWND hwnd, std::string& t) {
  DWORD style = StyleOf(hwnd);
  if (style & ES_UPPERCASE) AnsiUpperBuff(t.data(), static_cast<UINT>(t.size()));
  else if (style & ES_LOWERCASE) AnsiLowerBuff(t.data(), static_cast<UINT>(t.size()));
}

// One line: a pasted or set text stops at its first line break.
std::string FirstLine(const char* text) {
  std::string t = text ? text : "";
  // Either character ends the line, so "one\r\ntwo" and "one\ntwo" both give "one".
  size_t cut = t.find_first_of("\r\n");
  if (cut != std::string::npos) t.resize(cut);
  return t;
}

// One level only: each change overwrites what the one before it saved. It must run before the text
// is touched.
void SaveUndo(EditState& s) {
  s.undoText = s.text;
  s.undoCaret = s.caret;
}

// Replaces the selection with `insert`; answers false when nothing could go in.
bool ReplaceSelection(HWND hwnd, EditState& s, std::string insert, bool byUser) {
  ApplyCase(hwnd, insert);
  int from = SelMin(s), to = SelMax(s);
  // The selected characters make room for the new ones: with a limit of 10, 8 characters and 3 of
  // them selected, 10 - (8 - 3) = 5 may go in.
  int room = s.limit - (static_cast<int>(s.text.size()) - (to - from));
  bool cut = false;
  if (static_cast<int>(insert.size()) > room) {
    // room is negative when the text is already longer than the limit, as WM_SETTEXT does not
    // apply it; max keeps the cast to size_t from turning that into a huge size.
    insert.resize(static_cast<size_t>(std::max(0, room)));
    cut = true;
  }
  if (byUser && !(StyleOf(hwnd) & ES_AUTOHSCROLL) && !insert.empty()) {
    // Without automatic scrolling the text may not grow past the window.
    MeasureFont(hwnd, s);
    std::string next = s.text.substr(0, static_cast<size_t>(from)) + insert + s.text.substr(static_cast<size_t>(to));
    if ((StyleOf(hwnd) & ES_PASSWORD) && s.passwordChar) next.assign(next.size(), s.passwordChar);
    RECT area = TextArea(hwnd);
    while (!insert.empty() && Width(s, next, 0, static_cast<int>(next.size())) > area.right - area.left) {
      insert.pop_back();
      // Takes out of the trial text the character just popped. With from 2 and "xyz" to insert,
      // popping leaves 2 characters, and index 2 + 2 = 4 is where the z stood.
      next.erase(static_cast<size_t>(from) + insert.size(), 1);
      cut = true;
    }
  }
  if (cut) {
    Notify(hwnd, EN_MAXTEXT);
    if (!IsWindow(hwnd)) return false;
  }
  // Nothing to insert and nothing selected: the undo text stays as it is and the parent hears of
  // no change. An empty insert over a selection goes on, as that is how text is deleted.
  if (insert.empty() && from == to) return false;
  SaveUndo(s);
  s.text.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), insert);
  s.caret = s.anchor = from + static_cast<int>(insert.size());
  Changed(hwnd, s);
  return true;
}

// Sends nothing to the parent, so `s` is still good afterwards. Positions out of range are brought
// back to 0 or the text's size, so callers need not check them.
void SetSelection(HWND hwnd, EditState& s, int anchor, int caret, bool scroll = true) {
  int n = static_cast<int>(s.text.size());
  s.anchor = std::clamp(anchor, 0, n);
  s.caret = std::clamp(caret, 0, n);
  if (scroll) ScrollToCaret(hwnd, s);
  RestartBlink(hwnd, s);
  Repaint(hwnd);
}

bool IsWordChar(char c) { return IsCharAlphaNumeric(c) != 0; }

// Skips the gap before the position, then the word before that. In "foo  bar", 8 gives 5, and 5
// gives 0.
int WordLeft(const std::string& t, int pos) {
  while (pos > 0 && !IsWordChar(t[static_cast<size_t>(pos - 1)])) --pos;
  while (pos > 0 && IsWordChar(t[static_cast<size_t>(pos - 1)])) --pos;
  return pos;
}

// Skips the rest of the word, then the gap after it, to stop at the start of the next word: in
// "foo  bar", 0 gives 5.
int WordRight(const std::string& t, int pos) {
  int n = static_cast<int>(t.size());
  while (pos < n && IsWordChar(t[static_cast<size_t>(pos)])) ++pos;
  while (pos < n && !IsWordChar(t[static_cast<size_t>(pos)])) ++pos;
  return pos;
}

void CopyToClipboard(HWND hwnd, const EditState& s) {
  // A password stays in its field.
  if (StyleOf(hwnd) & ES_PASSWORD) return;
  int from = SelMin(s), to = SelMax(s);
  if (from == to) return;
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(to - from + 1));
  if (auto* p = static_cast<char*>(GlobalLock(mem))) {
    std::memcpy(p, s.text.data() + from, static_cast<size_t>(to - from));
    p[to - from] = 0;
    GlobalUnlock(mem);
    // The block belongs to the clipboard from here on and is not freed here; the branch below
    // frees one that could not be locked.
    SetClipboardData(CF_TEXT, mem);
  } else if (mem) {
    GlobalFree(mem);
  }
  CloseClipboard();
}

void Paste(HWND hwnd, EditState& s) {
  if (ReadOnly(hwnd) || !OpenClipboard(hwnd)) return;
  std::string t;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    DWORD size = GlobalSize(h);
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      t.assign(p, strnlen(p, size));
      GlobalUnlock(h);
    }
  }
  // Closed before the text goes in, because ReplaceSelection notifies the parent, whose code may
  // want to open the clipboard itself. The block stays the clipboard's, hence the copy in t.
  CloseClipboard();
  t = FirstLine(t.c_str());
  if (!t.empty()) ReplaceSelection(hwnd, s, t, true);
}

// What the user selects becomes the desktop's primary selection (a
// password never does).
void OfferSelection(HWND hwnd, const EditState& s) {
  if (StyleOf(hwnd) & ES_PASSWORD) return;
  int from = SelMin(s), to = SelMax(s);
  if (from < to) OfferPrimarySelection(s.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

void Cut(HWND hwnd, EditState& s) {
  if (ReadOnly(hwnd) || SelMin(s) == SelMax(s)) return;
  CopyToClipboard(hwnd, s);
  // CopyToClipboard copies nothing from a password field, so nothing is removed there either, or
  // the text would be lost.
  if (!(StyleOf(hwnd) & ES_PASSWORD)) ReplaceSelection(hwnd, s, std::string(), true);
}

void PaintEdit(HWND hwnd, HDC dc, EditState& s) {
  MeasureFont(hwnd, s);
  RECT rc;
  GetClientRect(hwnd, &rc);
  Selection selectedFont(dc, ControlFont(s.font));
  HBRUSH brush = ControlBrush(hwnd, dc, CTLCOLOR_EDIT);
  FillRect(dc, &rc, brush);
  // Read after ControlBrush, in which the parent may have set the DC's colours.
  COLORREF textColor = GetTextColor(dc);
  bool enabled = IsWindowEnabled(hwnd);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  std::string shown = Shown(hwnd, s);
  RECT area = TextArea(hwnd);
  int y = rc.top + std::max(0, static_cast<int>(rc.bottom - rc.top - tm.tmHeight) / 2);
  // The same origin and scroll as in CharFromX, so that a click lands on the character drawn
  // there.
  int x0 = TextOrigin(hwnd, s, shown) - s.scrollX;
  // Set after the background is filled: the margins get the brush too, while scrolled text stays
  // out of them.
  HRGN clip = CreateRectRgn(area.left, rc.top, area.right, rc.bottom);
  SelectClipRgn(dc, clip);
  SetBkMode(dc, TRANSPARENT);
  if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  else SetTextColor(dc, textColor);
  TextOut(dc, x0, y, shown.data(), static_cast<int>(shown.size()));
  bool showSel = (s.focused || (StyleOf(hwnd) & ES_NOHIDESEL)) && SelMin(s) != SelMax(s);
  // The selected part is drawn a second time, over the whole text already drawn, on the highlight
  // colour.
  if (showSel) {
    int a = SelMin(s), b = SelMax(s);
    int sx = x0 + Width(s, shown, 0, a);
    RECT hr{sx, y, sx + Width(s, shown, a, b), y + tm.tmHeight};
    FillRect(dc, &hr, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    TextOut(dc, sx, y, shown.data() + a, b - a);
  }
  if (s.focused && s.caretOn) {
    int cx = x0 + Width(s, shown, 0, s.caret);
    // Right-aligned text that fits ends exactly at area.right, which is outside the clip; the
    // caret is then moved one pixel in, so that it shows.
    if (cx >= area.right) cx = area.right - 1;
    RECT cr{cx, y, cx + 1, y + tm.tmHeight};
    InvertRect(dc, &cr);
  }
  SelectClipRgn(dc, 0);
  DeleteObject(clip);
}

void KeyDown(HWND hwnd, EditState& s, UINT vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  int n = static_cast<int>(s.text.size());
  // With Shift the anchor stays and the selection grows or shrinks; without it both ends go to the
  // new position. OfferSelection ignores an empty selection.
  auto move = [&](int to) {
    if (shift) {
      SetSelection(hwnd, s, s.anchor, to);
      OfferSelection(hwnd, s);
    } else {
      SetSelection(hwnd, s, to, to);
    }
  };
  switch (vk) {
    case VK_LEFT:
      // Without Shift an arrow first drops the selection and puts the caret at its end on that
      // side, moving no further.
      if (!shift && SelMin(s) != SelMax(s)) move(SelMin(s));
      else move(ctrl ? WordLeft(s.text, s.caret) : std::max(0, s.caret - 1));
      break;
    case VK_RIGHT:
      if (!shift && SelMin(s) != SelMax(s)) move(SelMax(s));
      else move(ctrl ? WordRight(s.text, s.caret) : std::min(n, s.caret + 1));
      break;
    case VK_HOME:
      move(0);
      break;
    case VK_END:
      move(n);
      break;
    case VK_DELETE:
      if (ReadOnly(hwnd)) break;
      if (shift) {
        Cut(hwnd, s);
      } else if (SelMin(s) != SelMax(s)) {
        ReplaceSelection(hwnd, s, std::string(), true);
      } else if (s.caret < n) {
        // Selects the next character and deletes that. The anchor is moved and not the caret, so
        // that SaveUndo records where the caret stood.
        s.anchor = s.caret + 1;
        ReplaceSelection(hwnd, s, std::string(), true);
      }
      break;
    case VK_INSERT:
      if (ctrl) CopyToClipboard(hwnd, s);
      else if (shift) Paste(hwnd, s);
      break;
    default:
      break;
  }
}

void Char(HWND hwnd, EditState& s, unsigned char ch) {
  switch (ch) {
    // Copying comes before the read-only test further down, so it works in a read-only field too.
    case 0x03: CopyToClipboard(hwnd, s); return;   // Ctrl+C
    case 0x18: Cut(hwnd, s); return;               // Ctrl+X
    case 0x16: Paste(hwnd, s); return;             // Ctrl+V
    case 0x1A:                                     // Ctrl+Z
      // Sent as a message, so that it takes the same way as an EM_UNDO from a program.
      SendMessage(hwnd, EM_UNDO, 0, 0);
      return;
    case 0x08:                                     // Backspace
      if (ReadOnly(hwnd)) {
        MessageBeep(0);
        return;
      }
      if (SelMin(s) == SelMax(s)) {
        if (s.caret == 0) return;
        // As for Delete, the character is selected first: in "abc" with the caret at 3 the anchor
        // becomes 2 and the c goes.
        s.anchor = s.caret - 1;
      }
      ReplaceSelection(hwnd, s, std::string(), true);
      return;
    default:
      break;
  }
  if (ch < 0x20 || ch == 0x7F) return;   // Tab, Enter, Esc and the rest belong elsewhere
  if (ReadOnly(hwnd)) {
    MessageBeep(0);
    return;
  }
  ReplaceSelection(hwnd, s, std::string(1, static_cast<char>(ch)), true);
}

// ---- Message handlers ----
// A handler that calls out (SetFocus, a notification) looks the state up
// again afterwards: see StateMap.

LRESULT OnNcCreate(HWND hwnd, EditState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
  // The name can be a resource number in place of a pointer, which must not be read as a string.
  if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
    s.text = FirstLine(cs->lpszName);
    ApplyCase(hwnd, s.text);
  }
  DefWindowProc(hwnd, msg, wParam, lParam);
  // DefWindowProc was given the name as the program wrote it; this puts the cut and case-converted
  // text in its place.
  SyncWindowText(hwnd, s);
  return TRUE;
}

LRESULT OnPaint(HWND hwnd, EditState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) PaintEdit(hwnd, dc, s);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnSetFont(HWND hwnd, EditState& s, WPARAM wParam, LPARAM lParam) {
  s.font = static_cast<HFONT>(wParam);
  ScrollToCaret(hwnd, s);
  if (lParam) Repaint(hwnd);
  return 0;
}

LRESULT OnSetText(HWND hwnd, EditState& s, LPCSTR text) {
  s.text = FirstLine(text);
  ApplyCase(hwnd, s.text);
  s.anchor = s.caret = 0;
  s.scrollX = 0;
  // The saved text belongs to what was there before, so setting a text leaves nothing to undo.
  s.undoCaret = -1;
  Changed(hwnd, s);
  // Changed has set the flag, but a text set by the program does not count as the user's edit. The
  // state is touched only if the window outlived the notifications.
  if (IsWindow(hwnd)) s.modified = false;
  return TRUE;
}

LRESULT OnGetText(const EditState& s, WPARAM wParam, LPARAM lParam) {
  auto* buf = reinterpret_cast<char*>(lParam);
  if (!buf || wParam == 0) return 0;
  // One byte is kept for the terminator: a buffer of 4 gets "hel" from "hello", and the answer is
  // 3.
  size_t n = std::min(s.text.size(), static_cast<size_t>(wParam) - 1);
  std::memcpy(buf, s.text.data(), n);
  buf[n] = 0;
  return static_cast<LRESULT>(n);
}

LRESULT OnSetFocus(HWND hwnd, EditState& s) {
  s.focused = true;
  RestartBlink(hwnd, s);
  Repaint(hwnd);
  // Comes last, since the parent's handler may destroy the window and `s` with it.
  Notify(hwnd, EN_SETFOCUS);
  return 0;
}

LRESULT OnKillFocus(HWND hwnd, EditState& s) {
  s.focused = false;
  s.caretOn = false;
  s.tracking = false;
  KillTimer(hwnd, kBlinkTimer);
  Repaint(hwnd);
  Notify(hwnd, EN_KILLFOCUS);
  return 0;
}

LRESULT OnTimer(HWND hwnd, EditState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam != kBlinkTimer) return DefWindowProc(hwnd, msg, wParam, lParam);
  // Toggles while focused; without the focus the result is false, so a late timer message cannot
  // bring the caret back.
  s.caretOn = !s.caretOn && s.focused;
  Repaint(hwnd);
  return 0;
}

LRESULT OnLeftDown(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  EditState* st = States().Find(hwnd);
  // The program may have destroyed the window or moved the focus elsewhere while SetFocus ran; a
  // drag must not start then.
  if (!st || GetFocus() != hwnd) return 0;
  int pos = CharFromX(hwnd, *st, GET_X_LPARAM(lParam));
  bool shift = (wParam & MK_SHIFT) != 0;
  SetSelection(hwnd, *st, shift ? st->anchor : pos, pos);
  st->tracking = true;
  SetCapture(hwnd);
  return 0;
}

// A double click selects the word under the pointer.
LRESULT OnLeftDoubleClick(HWND hwnd, EditState& s, LPARAM lParam) {
  int pos = CharFromX(hwnd, s, GET_X_LPARAM(lParam));
  // The position is a gap between characters, so both sides are searched: a click on the right
  // half of a word's last letter lands after it and still finds the word. Between two characters
  // of no word, the selection comes out empty.
  int from = pos, to = pos;
  while (from > 0 && IsWordChar(s.text[static_cast<size_t>(from - 1)])) --from;
  while (to < static_cast<int>(s.text.size()) && IsWordChar(s.text[static_cast<size_t>(to)])) ++to;
  SetSelection(hwnd, s, from, to);
  OfferSelection(hwnd, s);
  return 0;
}

// The middle button pastes the desktop's primary selection where it points.
LRESULT OnMiddleDown(HWND hwnd, LPARAM lParam) {
  if (GetFocus() != hwnd) SetFocus(hwnd);
  EditState* st = States().Find(hwnd);
  if (!st || ReadOnly(hwnd)) return 0;
  std::string t;
  // Fetched before the caret moves, so that with no primary selection to paste the field's own
  // selection stays.
  if (!PrimarySelection(&t)) return 0;
  t = FirstLine(t.c_str());
  int pos = CharFromX(hwnd, *st, GET_X_LPARAM(lParam));
  SetSelection(hwnd, *st, pos, pos);
  if (!t.empty()) ReplaceSelection(hwnd, *st, t, true);
  return 0;
}

LRESULT OnMouseMove(HWND hwnd, EditState& s, LPARAM lParam) {
  if (s.tracking && GetCapture() == hwnd) {
    int pos = CharFromX(hwnd, s, GET_X_LPARAM(lParam));
    if (pos != s.caret) SetSelection(hwnd, s, s.anchor, pos);
  }
  return 0;
}

LRESULT OnLeftUp(HWND hwnd, EditState& s) {
  if (s.tracking) {
    s.tracking = false;
    if (GetCapture() == hwnd) ReleaseCapture();
    // Offered once, when the drag ends, and not at each move.
    OfferSelection(hwnd, s);
  }
  return 0;
}

LRESULT OnCancelMode(HWND hwnd, EditState& s) {
  if (s.tracking && GetCapture() == hwnd) ReleaseCapture();
  s.tracking = false;
  return 0;
}

LRESULT OnClear(HWND hwnd, EditState& s) {
  if (!ReadOnly(hwnd) && SelMin(s) != SelMax(s)) ReplaceSelection(hwnd, s, std::string(), true);
  return 0;
}

LRESULT OnNcDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Stopped before the state goes: a timer message arriving later would make a new state through
  // Of().
  KillTimer(hwnd, kBlinkTimer);
  States().Erase(hwnd);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- EM_ handlers ----

LRESULT SetSel(HWND hwnd, EditState& s, bool scroll, LPARAM lParam) {
  // The low word is signed, so that -1 can ask for no selection; the high word is not, and its
  // 0xFFFF means the end. Thus 0 and 0xFFFF select everything, and 5 and 2 give anchor 5 and caret
  // 2.
  int start = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam)));
  int end = HIWORD(static_cast<uintptr_t>(lParam));
  int n = static_cast<int>(s.text.size());
  if (start < 0) {
    SetSelection(hwnd, s, s.caret, s.caret, scroll);   // no selection, caret stays
    return TRUE;
  }
  if (end == 0xFFFF || end > n) end = n;
  start = std::min(start, n);
  // The caret goes to the end given last, which may be the smaller.
  SetSelection(hwnd, s, start, end, scroll);
  return TRUE;
}

LRESULT LimitText(EditState& s, int limit) {
  // Zero or less asks for the largest limit. Text already longer than the new limit is not cut;
  // only later insertions are.
  s.limit = limit <= 0 ? kMaxLimit : std::min(limit, kMaxLimit);
  return 0;
}

LRESULT Undo(HWND hwnd, EditState& s) {
  if (s.undoCaret < 0 || ReadOnly(hwnd)) return FALSE;
  std::string before = s.text;
  int caret = s.caret;
  s.text = s.undoText;
  // The selection is not restored, only the caret.
  s.anchor = s.caret = std::min(s.undoCaret, static_cast<int>(s.text.size()));
  s.undoText = before;   // undo again redoes
  s.undoCaret = caret;
  Changed(hwnd, s);
  return TRUE;
}

LRESULT SetReadOnly(HWND hwnd, bool readOnly) {
  DWORD style = StyleOf(hwnd);
  SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(readOnly ? (style | ES_READONLY) : (style & ~ES_READONLY)));
  Repaint(hwnd);
  return TRUE;
}

LRESULT SetPasswordChar(HWND hwnd, EditState& s, char c) {
  s.passwordChar = c;
  Repaint(hwnd);
  return 0;
}

// The buffer's first word gives its size, as the classic message has it.
LRESULT GetLine(const EditState& s, char* buf) {
  if (!buf) return 0;
  WORD size;
  // Read first, because the text is copied over the same bytes. No terminator is written: the
  // caller goes by the count returned.
  std::memcpy(&size, buf, sizeof size);
  size_t n = std::min<size_t>(s.text.size(), size);
  std::memcpy(buf, s.text.data(), n);
  return static_cast<LRESULT>(n);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Made by the first message that arrives. Handlers that call SetFocus are not given `s` but look
  // the state up afterwards, and OnNcDestroy, which erases it, does not get it either.
  EditState& s = States().Of(hwnd);
  LRESULT nc = 0;
  if ((msg == WM_NCCALCSIZE || msg == WM_NCPAINT) && SunkenBorderMessage(hwnd, msg, wParam, lParam, &nc)) return nc;
  switch (msg) {
    case WM_NCCREATE: return OnNcCreate(hwnd, s, msg, wParam, lParam);
    // Keeps a dialog from taking characters and arrow keys for itself, and tells it that EM_SETSEL
    // works here.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return OnPaint(hwnd, s);
    case WM_SIZE: ScrollToCaret(hwnd, s); return 0;
    case WM_SETFONT: return OnSetFont(hwnd, s, wParam, lParam);
    case WM_GETFONT: return s.font;
    case WM_SETTEXT: return OnSetText(hwnd, s, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT: return OnGetText(s, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s.text.size());
    case WM_SETFOCUS: return OnSetFocus(hwnd, s);
    case WM_KILLFOCUS: return OnKillFocus(hwnd, s);
    case WM_TIMER: return OnTimer(hwnd, s, msg, wParam, lParam);
    case WM_ENABLE: Repaint(hwnd); return 0;
    case WM_LBUTTONDOWN: return OnLeftDown(hwnd, wParam, lParam);
    case WM_LBUTTONDBLCLK: return OnLeftDoubleClick(hwnd, s, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, s, lParam);
    case WM_LBUTTONUP: return OnLeftUp(hwnd, s);
    case WM_MBUTTONDOWN: return OnMiddleDown(hwnd, lParam);
    case WM_CANCELMODE: return OnCancelMode(hwnd, s);
    case WM_KEYDOWN: KeyDown(hwnd, s, static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: Char(hwnd, s, static_cast<unsigned char>(wParam)); return 0;
    case WM_CUT: Cut(hwnd, s); return 0;
    case WM_COPY: CopyToClipboard(hwnd, s); return 0;
    case WM_PASTE: Paste(hwnd, s); return 0;
    case WM_CLEAR: return OnClear(hwnd, s);

    case EM_GETSEL: return MAKELONG(static_cast<WORD>(SelMin(s)), static_cast<WORD>(SelMax(s)));
    case EM_SETSEL: return SetSel(hwnd, s, wParam == 0, lParam);
    // FirstLine makes an empty string of a null pointer, so that one just deletes the selection.
    case EM_REPLACESEL: ReplaceSelection(hwnd, s, FirstLine(reinterpret_cast<LPCSTR>(lParam)), false); return 0;
    case EM_LIMITTEXT: return LimitText(s, static_cast<int>(wParam));
    case EM_GETMODIFY: return s.modified;
    case EM_SETMODIFY: s.modified = wParam != 0; return 0;
    case EM_CANUNDO: return s.undoCaret >= 0;
    case EM_UNDO: return Undo(hwnd, s);
    case EM_EMPTYUNDOBUFFER: s.undoCaret = -1; return 0;
    case EM_SETREADONLY: return SetReadOnly(hwnd, wParam != 0);
    case EM_SETPASSWORDCHAR: return SetPasswordChar(hwnd, s, static_cast<char>(wParam));
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(s.passwordChar);
    case EM_GETLINECOUNT: return 1;
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
    case EM_GETFIRSTVISIBLELINE: return 0;
    case EM_LINELENGTH: return static_cast<LRESULT>(s.text.size());
    case EM_GETLINE: return GetLine(s, reinterpret_cast<char*>(lParam));
    case EM_GETRECT:
      if (auto* r = reinterpret_cast<RECT*>(lParam)) *r = TextArea(hwnd);
      return 0;
    case WM_NCDESTROY: return OnNcDestroy(hwnd, msg, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// Without CS_DBLCLKS the window would get a second plain press in place of WM_LBUTTONDBLCLK, and
// words could not be selected that way.
void RegisterEditClass() { RegisterGlobalClass("Edit", EditProc, CS_DBLCLKS, IDC_IBEAM); }

}  // namespace rt::ctl

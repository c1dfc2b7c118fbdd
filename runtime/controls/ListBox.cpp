// The "ListBox" control: a list of texts (kept sorted with LBS_SORT), one
// chosen, with tab stops in dialog units, a vertical scroll bar, keyboard
// and mouse selection, and the LB_ messages. The same procedure serves the
// drop-down list of combo boxes (class "ComboLBox"), which reports to its
// combo box instead of notifying a parent.
//
// The scroll bar lives in the non-client area on the right, as the classic
// one does, so that the client area is the list itself. It is always there
// for WS_VSCROLL (shown disabled while every item fits), so the client area
// does not change width as items come and go.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <string>
#include <vector>

#include "controls/ComboList.h"
#include "controls/ControlLook.h"
#include "controls/ControlState.h"
#include "controls/StandardControls.h"
#include "dialogs/DialogManager.h"
#include "runtime/controls.h"
#include "runtime/filename.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace rt::ctl {
namespace {

// Messages enter through ListBoxProc, which looks up the ListState of the window and passes it to
// a handler. SetTop moves the first shown row and Choose moves the choice; both mark the window
// for repainting, and PaintList later draws the rows while PaintFrame draws the border and scroll
// bar. No scroll bar rectangle is stored: Geometry works them out from the window size and the top
// row, for painting, hit testing and dragging alike. A choice made by the user goes on to
// NotifySelChange. RegisterListBoxClass has to run before a window of either class can be created.
constexpr UINT kRepeatTimer = 0x7E02;
// A press steps at once, again after 400 ms, and then every 50 ms, so a short click moves a single
// step.
constexpr UINT kFirstRepeatMs = 400;
constexpr UINT kRepeatMs = 50;

struct Item {
  std::string text;
  // The caller's value for the item; in a list without strings it is the whole content of the
  // item.
  DWORD data = 0;
  bool selected = false;   // multiple-selection styles
};

// None also stands for the bare track while the list fits, where a press has nothing to do.
enum class ScrollPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };

// One per window, held in States() from its first message until WM_NCDESTROY.
struct ListState {
  std::vector<Item> items;
  // Stays between -1 and Count - 1. InsertItem and DeleteString shift it so that it keeps naming
  // the same item. With multiple selection the selected flags tell what is chosen.
  int cur = -1;             // the chosen item (single selection), or the caret item
  int top = 0;
  int itemHeight = 0;       // 0: from the font
  HFONT font = 0;
  bool focused = false;
  // While false, Invalidate does nothing, so a long run of additions costs no repainting.
  bool redraw = true;
  bool tracking = false;    // the mouse chooses items while held
  // Measured from the start of the text and kept in ascending order, which NextTab relies on.
  std::vector<int> tabStops;   // pixels
  // The part first pressed. It stays the same while the button is held, so OnTimer can tell
  // whether the pointer has left it.
  ScrollPart sbPart = ScrollPart::None;
  bool sbPressed = false;
  int thumbGrab = 0;        // pointer offset inside the thumb while dragging
  bool comboList = false;   // the drop-down list of a combo box
  int askedHeight = 0;      // the height it was made with, before whole items
  int wheelRest = 0;        // the part of a wheel notch not yet scrolled, in line units x WHEEL_DELTA
};

// Built on first use and shared by both window classes. Find answers null for a window whose state
// is gone, which is how handlers notice that a call out destroyed it.
StateMap<ListState>& States() {
  static StateMap<ListState> m;
  return m;
}

DWORD StyleOf(HWND hwnd) { return GetWindowStyle(hwnd); }
bool Notifies(HWND hwnd) { return (StyleOf(hwnd) & LBS_NOTIFY) != 0; }
bool MultiSel(HWND hwnd) { return (StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS holds bare values: InsertItem then stores lParam
// itself instead of reading it as text.
bool HasStrings(HWND hwnd) {
  DWORD st = StyleOf(hwnd);
  return !(st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) || (st & LBS_HASSTRINGS);
}
int Count(const ListState& s) { return static_cast<int>(s.items.size()); }

// A height set by LB_SETITEMHEIGHT wins over the font. The result is at least 1, because PageSize
// and ItemAt divide by it.
int ItemHeight(HWND hwnd, ListState& s) {
  if (s.itemHeight > 0) return s.itemHeight;
  WindowDC dc(hwnd);
  // Declared after dc, so it is destroyed before dc is.
  Selection selectedFont(dc, ControlFont(s.font));
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  return std::max(1, static_cast<int>(tm.tmHeight));
}

// Counts whole rows: a client area of 100 pixels with rows of 16 gives 6, though part of a seventh
// shows. A window lower than one row still counts as 1, so paging and ShowItem keep working.
int PageSize(HWND hwnd, ListState& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  return std::max(1, static_cast<int>(rc.bottom - rc.top) / ItemHeight(hwnd, s));
}

// The largest first row that still fills the page: 10 items on a page of 4 give 6. It is 0 when
// the list fits.
int MaxTop(HWND hwnd, ListState& s) { return std::max(0, Count(s) - PageSize(hwnd, s)); }

// ---- The scroll bar, in window coordinates ----
struct ScrollGeometry {
  // Stays false without WS_VSCROLL, and the rectangles stay empty.
  bool present = false;
  RECT bar{};
  RECT up{};
  RECT down{};
  RECT thumb{};        // empty when the list fits
};

ScrollGeometry Geometry(HWND hwnd, ListState& s) {
  ScrollGeometry g;
  if (!(StyleOf(hwnd) & WS_VSCROLL)) return g;
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int W = wr.right - wr.left, H = wr.bottom - wr.top;
  // With WS_BORDER, two pixels on each side belong to the border, and the bar is laid inside them.
  int b = (StyleOf(hwnd) & WS_BORDER) ? 2 : 0;
  int sb = GetSystemMetrics(SM_CXVSCROLL);
  g.present = true;
  g.bar = RECT{W - b - sb, b, W - b, H - b};
  int h = g.bar.bottom - g.bar.top;
  // In a very low window the arrows shrink to half the bar each, so that they do not overlap.
  int arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), h / 2);
  g.up = RECT{g.bar.left, g.bar.top, g.bar.right, g.bar.top + arrow};
  g.down = RECT{g.bar.left, g.bar.bottom - arrow, g.bar.right, g.bar.bottom};
  int track = g.down.top - g.up.bottom;
  int maxTop = MaxTop(hwnd, s);
  int thumbH = std::min(GetSystemMetrics(SM_CYVTHUMB), track);
  // Without rows to scroll or room to move there is no thumb. The empty rectangle is what
  // PaintScrollBar, PartAt and ThumbTo test for.
  if (maxTop > 0 && track > thumbH) {
    // The offset is to the free track as top is to maxTop: with a track of 100, a thumb of 16,
    // maxTop 42 and top 21 it is 84 * 21 / 42 = 42 pixels. At maxTop the thumb touches the lower
    // arrow. The min keeps it on the track when top is still beyond a maxTop that has just shrunk.
    int y = g.up.bottom + static_cast<int>(static_cast<long long>(track - thumbH) * std::min(s.top, maxTop) / maxTop);
    g.thumb = RECT{g.bar.left, y, g.bar.right, y + thumbH};
  }
  return g;
}

void PaintScrollBar(HWND hwnd, HDC dc, ListState& s) {
  ScrollGeometry g = Geometry(hwnd, s);
  if (!g.present) return;
  bool active = !IsRectEmpty(&g.thumb) && IsWindowEnabled(hwnd);
  RECT track{g.bar.left, g.up.bottom, g.bar.right, g.down.top};
  // Painted from the back forwards: track, dither, the pressed page stretch, then the arrows and
  // the thumb on top.
  StylePainter::FillSys(dc, track, COLOR_SCROLLBAR);
  // Light dither over the track, as the 3D look shows it.
  for (int y = track.top; y < track.bottom; ++y)
    for (int x = track.left + ((y - track.top) & 1); x < track.right; x += 2) SetPixel(dc, x, y, GetSysColor(COLOR_BTNHIGHLIGHT));
  // The stretch being paged, from an arrow to the thumb, is darkened while it is held. It needs a
  // thumb to end at, hence the test of active.
  if (s.sbPressed && (s.sbPart == ScrollPart::PageUp || s.sbPart == ScrollPart::PageDown) && active) {
    RECT pr = s.sbPart == ScrollPart::PageUp ? RECT{track.left, track.top, track.right, g.thumb.top}
                                             : RECT{track.left, g.thumb.bottom, track.right, track.bottom};
    StylePainter::FillSys(dc, pr, COLOR_WINDOWFRAME);
  }
  StylePainter::ScrollButton(dc, g.up, s.sbPressed && s.sbPart == ScrollPart::LineUp);
  StylePainter::ScrollButton(dc, g.down, s.sbPressed && s.sbPart == ScrollPart::LineDown);
  StylePainter::DrawArrow(dc, g.up, StylePainter::Arrow::Up, !active);
  StylePainter::DrawArrow(dc, g.down, StylePainter::Arrow::Down, !active);
  if (active) StylePainter::ScrollButton(dc, g.thumb, false);
}

// Besides answering WM_NCPAINT, this is called straight from the mouse and timer handlers, so that
// a pressed arrow or moving thumb shows at once.
void PaintFrame(HWND hwnd, ListState& s) {
  HDC dc = GetWindowDC(hwnd);
  if (!dc) return;
  if (StyleOf(hwnd) & WS_BORDER) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    if (s.comboList) StylePainter::FrameSys(dc, r, COLOR_WINDOWFRAME);
    else StylePainter::SunkenField(dc, r);
  }
  PaintScrollBar(hwnd, dc, s);
  ReleaseDC(hwnd, dc);
}

// Asks for no erasing, since PaintList fills the whole client area itself.
void Invalidate(HWND hwnd, ListState& s) {
  if (!s.redraw) return;
  InvalidateRect(hwnd, nullptr, FALSE);
  // InvalidateRect reaches the client area alone. The bar lies outside it, and its thumb depends
  // on the top row and the count, so the frame has to be asked for separately.
  if (StyleOf(hwnd) & WS_VSCROLL) RedrawWindow(hwnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// ---- Text with tab stops ----
int NextTab(const ListState& s, int x, int avgWidth) {
  // The stop must lie beyond x: text ending exactly on a stop goes on to the following one.
  for (int stop : s.tabStops)
    if (stop > x) return stop;
  // Past the last stop (or none given): every eight characters.
  int step = std::max(1, avgWidth * 8);
  // The stops continue from the last one: with an average width of 7 the step is 56, so a last
  // stop at 100 and x at 130 give 100 + (30 / 56 + 1) * 56 = 156.
  if (!s.tabStops.empty()) {
    int last = s.tabStops.back();
    return last + ((x - last) / step + 1) * step;
  }
  return (x / step + 1) * step;
}

// Draws the text piece by piece between tabs, moving a pen that counts from the start of the text
// and not from the window edge, so the columns of different rows line up. Without LBS_USETABSTOPS
// the text goes out in one call, tab characters included.
void DrawItemText(HDC dc, const ListState& s, const std::string& text, int x, int y, int avgWidth, bool tabs) {
  if (!tabs) {
    TextOut(dc, x, y, text.data(), static_cast<int>(text.size()));
    return;
  }
  size_t start = 0;
  int pen = 0;
  for (;;) {
    size_t tab = text.find('\t', start);
    size_t end = tab == std::string::npos ? text.size() : tab;
    // Two tabs in a row leave an empty piece; nothing is drawn, but the pen still moves on a stop
    // below.
    if (end > start) {
      TextOut(dc, x + pen, y, text.data() + start, static_cast<int>(end - start));
      SIZE sz{};
      GetTextExtentPoint(dc, text.data() + start, static_cast<int>(end - start), &sz);
      pen += sz.cx;
    }
    if (tab == std::string::npos) break;
    pen = NextTab(s, pen, avgWidth);
    start = tab + 1;
  }
}

// Fills the background, then draws rows from top until one would start below the client area, so a
// row cut off at the bottom is still drawn.
void PaintList(HWND hwnd, HDC dc, ListState& s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  Selection selectedFont(dc, ControlFont(s.font));
  HBRUSH brush = ControlBrush(hwnd, dc, CTLCOLOR_LISTBOX);
  FillRect(dc, &rc, brush);
  // Read after ControlBrush has had the DC, so that a text colour set there is the one used for
  // unchosen rows.
  COLORREF textColor = GetTextColor(dc);
  bool enabled = IsWindowEnabled(hwnd);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int h = ItemHeight(hwnd, s);
  bool tabs = (StyleOf(hwnd) & LBS_USETABSTOPS) != 0;
  bool multi = MultiSel(hwnd);
  // Otherwise the text would paint its own background over the highlight bar.
  SetBkMode(dc, TRANSPARENT);
  for (int i = s.top; i < Count(s); ++i) {
    int y = rc.top + (i - s.top) * h;
    if (y >= rc.bottom) break;
    RECT ir{rc.left, y, rc.right, y + h};
    // With multiple selection the flags decide, and the caret item can be unselected; its focus
    // rectangle is drawn below all the same.
    bool sel = multi ? s.items[static_cast<size_t>(i)].selected : i == s.cur;
    if (sel) {
      FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, enabled ? textColor : GetSysColor(COLOR_GRAYTEXT));
    }
    const std::string& text = s.items[static_cast<size_t>(i)].text;
    // The text is centred in its row: a row of 20 pixels and a font of 16 leave 2 above it.
    DrawItemText(dc, s, text, ir.left + 2, y + (h - tm.tmHeight) / 2, tm.tmAveCharWidth, tabs);
    if (i == s.cur && s.focused) StylePainter::FocusRect(dc, ir);
  }
  // An empty list still shows where the focus is.
  if (Count(s) == 0 && s.focused && !s.comboList) {
    RECT ir{rc.left, rc.top, rc.right, rc.top + h};
    StylePainter::FocusRect(dc, ir);
  }
}

// ---- Selection and scrolling ----
void SetTop(HWND hwnd, ListState& s, int top) {
  // Callers may pass a row out of range and leave the limits to this line: a line up from row 0
  // asks for -1 and gets 0.
  top = std::clamp(top, 0, MaxTop(hwnd, s));
  if (top == s.top) return;
  s.top = top;
  Invalidate(hwnd, s);
}

// A notch (WHEEL_DELTA) is three rows; a fine wheel's part-notches add up.
// The rows move, the choice stays, as with the scroll bar.
void Wheel(HWND hwnd, ListState& s, int delta) {
  constexpr int kWheelRows = 3;
  // A delta of 30 gives 90, which is no full row, and is kept. The next 30 makes 180: one row,
  // with 60 left over. The division rounds towards zero, so the rest keeps its sign and turning
  // back works the same way.
  s.wheelRest += delta * kWheelRows;
  int rows = s.wheelRest / WHEEL_DELTA;
  s.wheelRest -= rows * WHEEL_DELTA;
  // Turning the wheel forwards gives a positive delta and moves towards the start of the list.
  if (rows) SetTop(hwnd, s, s.top - rows);
}

// Scrolls no further than needed: with a page of 5 and top 0, item 7 makes the top 3 and becomes
// the last whole row.
void ShowItem(HWND hwnd, ListState& s, int index) {
  if (index < 0) return;
  int page = PageSize(hwnd, s);
  if (index < s.top) SetTop(hwnd, s, index);
  else if (index >= s.top + page) SetTop(hwnd, s, index - page + 1);
}

// Called after the state has changed, so that a receiver asking for LB_GETCURSEL gets the new
// choice. The receiver may also destroy the window, so callers leave the state alone afterwards.
// LB_SETCURSEL and LB_SELECTSTRING do not come through here.
void NotifySelChange(HWND hwnd, ListState& s) {
  if (s.comboList) {
    ComboListEvent(hwnd, ComboListNotice::SelChange);
    return;
  }
  if (Notifies(hwnd)) Notify(hwnd, LBN_SELCHANGE);
}

// Chooses `index` (-1: none); answers whether the choice changed.
bool Choose(HWND hwnd, ListState& s, int index, bool show = true) {
  // An index past the end means the last item; in an empty list that becomes -1.
  if (index >= Count(s)) index = Count(s) - 1;
  if (index < -1) index = -1;
  bool changed = index != s.cur;
  if (MultiSel(hwnd) && index >= 0) {
    // The keyboard and a plain click choose one item alone.
    for (auto& it : s.items) {
      if (it.selected) changed = true;
      it.selected = false;
    }
    s.items[static_cast<size_t>(index)].selected = true;
  }
  s.cur = index;
  if (show) ShowItem(hwnd, s, index);
  if (changed) Invalidate(hwnd, s);
  return changed;
}

// Answers the index the item ended up at, or LB_ERRSPACE. The arguments text and raw are the same
// lParam read in two ways, and HasStrings decides which is used.
int InsertItem(HWND hwnd, ListState& s, int index, const char* text, LPARAM raw, bool sorted) {
  Item it;
  if (HasStrings(hwnd)) {
    it.text = text ? text : "";
  } else {
    it.data = static_cast<DWORD>(raw);
  }
  // The binary search needs the items to be in lstrcmpi order already. Adding "Bee" to ant, bee,
  // cat gives index 2, since case is ignored and an equal text goes after the present one.
  if (sorted && HasStrings(hwnd)) {
    // After the last item that does not sort after it, so equal texts keep their order.
    auto at = std::upper_bound(s.items.begin(), s.items.end(), it.text, [](const std::string& t, const Item& x) {
      return lstrcmpi(t.c_str(), x.text.c_str()) < 0;
    });
    index = static_cast<int>(at - s.items.begin());
  } else if (index < 0 || index > Count(s)) {
    // An index of -1 appends; so does one past the end.
    index = Count(s);
  }
  // Keeps the largest index at 32766, which fits the 16-bit index that ListBoxProc reads from
  // wParam.
  if (Count(s) >= 0x7FFF) return LB_ERRSPACE;
  s.items.insert(s.items.begin() + index, std::move(it));
  // Inserting at or before the chosen item pushes it down: with cur 2, an insertion at 2 makes it
  // 3. When nothing is chosen, -1 is below any index and stays.
  if (s.cur >= index) ++s.cur;
  Invalidate(hwnd, s);
  return index;
}

// Searches in a circle, starting behind `after` and trying `after` itself last: with 5 items and
// after 3 the order is 4, 0, 1, 2, 3. An index of -1 starts at item 0. Case is ignored. An empty
// prefix matches the first item tried.
int FindPrefix(const ListState& s, int after, const char* text, bool exact) {
  int n = Count(s);
  if (n == 0 || !text) return static_cast<int>(LB_ERR);
  size_t len = std::strlen(text);
  int start = (after < 0 || after >= n) ? 0 : after + 1;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const std::string& t = s.items[static_cast<size_t>(i)].text;
    if (exact) {
      if (lstrcmpi(t.c_str(), text) == 0) return i;
    } else if (t.size() >= len) {
      // lstrcmpi compares whole strings, so the item is cut to the length of the prefix first.
      std::string head = t.substr(0, len);
      if (lstrcmpi(head.c_str(), text) == 0) return i;
    }
  }
  return static_cast<int>(LB_ERR);
}

// The answer may lie outside the list: top - 1 for a point above the client area, or past the last
// item for one in the empty space below. Callers check or clamp it.
int ItemAt(HWND hwnd, ListState& s, int y) {
  int h = ItemHeight(hwnd, s);
  int i = s.top + (y >= 0 ? y / h : -1);
  return i;
}

// The files of the current directory that match `pattern`, for LB_DIR.
int FillDir(HWND hwnd, ListState& s, UINT attrs, const char* pattern) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string pat = rt::DiskName(pattern && *pattern ? pattern : "*");
  fs::path base = fs::path(pat).parent_path();
  std::string mask = fs::path(pat).filename().string();
  if (mask.empty()) mask = "*";
  // By DOS custom "*.*" means every file, while fnmatch would insist on a dot in the name.
  if (mask == "*.*") mask = "*";
  // A pattern without a directory part looks in the current directory.
  fs::path dir = base.empty() ? fs::current_path(ec) : base;
  if (ec) return static_cast<int>(LB_ERR);
  std::vector<std::string> names;
  // An error while reading ends the loop, and the names found until then are still added.
  for (auto it = fs::directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    bool isDir = it->is_directory(ec);
    // Names beginning with a dot count as hidden files.
    if (name.empty() || (name[0] == '.' && !(attrs & DDL_HIDDEN))) continue;
    // A name the code page cannot write is left out: chosen, it would name another file.
    std::optional<std::string> inside = rt::InsideName(name);
    if (!inside) continue;
    // Directories are listed whatever the mask says, in square brackets that tell them from files.
    if (isDir) {
      if (attrs & DDL_DIRECTORY) names.push_back("[" + *inside + "]");
      continue;
    }
    // With DDL_EXCLUSIVE plain files are left out and only the bracketed entries remain.
    if (attrs & DDL_EXCLUSIVE) continue;
    if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) names.push_back(*inside);
  }
  // The way up is offered except at the root, which has no parent.
  if ((attrs & DDL_DIRECTORY) && dir.has_parent_path() && dir != dir.root_path()) names.push_back("[..]");
  // Stays LB_ERR when nothing matched; otherwise it ends as the index of the item inserted last.
  int last = static_cast<int>(LB_ERR);
  for (const std::string& n : names) last = InsertItem(hwnd, s, -1, n.c_str(), 0, true);
  return last;
}

// ---- Scroll bar mouse ----
ScrollPart PartAt(HWND hwnd, ListState& s, POINT windowPt) {
  ScrollGeometry g = Geometry(hwnd, s);
  if (!g.present || !PtInRect(&g.bar, windowPt)) return ScrollPart::None;
  if (PtInRect(&g.up, windowPt)) return ScrollPart::LineUp;
  if (PtInRect(&g.down, windowPt)) return ScrollPart::LineDown;
  // With every item in view just the arrows respond. Past this line the point is known to be on
  // the track or the thumb.
  if (IsRectEmpty(&g.thumb)) return ScrollPart::None;
  if (windowPt.y < g.thumb.top) return ScrollPart::PageUp;
  if (windowPt.y >= g.thumb.bottom) return ScrollPart::PageDown;
  return ScrollPart::Thumb;
}

// The codes of WM_VSCROLL; StepPart uses it too, so a press on the bar and a message scroll alike.
// The argument pos counts for the two thumb codes alone.
void Scroll(HWND hwnd, ListState& s, WORD code, int pos) {
  int page = PageSize(hwnd, s);
  switch (code) {
    case SB_LINEUP: SetTop(hwnd, s, s.top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, s, s.top + 1); break;
    // A page keeps one row of the old view for orientation: a page of 6 moves by 5. The max lets a
    // list one row high still move.
    case SB_PAGEUP: SetTop(hwnd, s, s.top - std::max(1, page - 1)); break;
    case SB_PAGEDOWN: SetTop(hwnd, s, s.top + std::max(1, page - 1)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTop(hwnd, s, pos); break;
    case SB_TOP: SetTop(hwnd, s, 0); break;
    case SB_BOTTOM: SetTop(hwnd, s, MaxTop(hwnd, s)); break;
    default: break;
  }
}

void StepPart(HWND hwnd, ListState& s) {
  switch (s.sbPart) {
    case ScrollPart::LineUp: Scroll(hwnd, s, SB_LINEUP, 0); break;
    case ScrollPart::LineDown: Scroll(hwnd, s, SB_LINEDOWN, 0); break;
    case ScrollPart::PageUp: Scroll(hwnd, s, SB_PAGEUP, 0); break;
    case ScrollPart::PageDown: Scroll(hwnd, s, SB_PAGEDOWN, 0); break;
    default: break;
  }
}

// Window and client origins differ by the border, so the point goes by way of the screen. The
// coordinates are read as signed, because a captured mouse can be left of or above the window.
POINT WindowPointFromClient(HWND hwnd, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(hwnd, &p);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  return POINT{p.x - wr.left, p.y - wr.top};
}

// The reverse of the sum in Geometry: turns a pointer position into a top row.
void ThumbTo(HWND hwnd, ListState& s, POINT windowPt) {
  ScrollGeometry g = Geometry(hwnd, s);
  if (IsRectEmpty(&g.thumb)) return;
  int thumbH = g.thumb.bottom - g.thumb.top;
  int track = g.down.top - g.up.bottom - thumbH;
  if (track <= 0) return;
  // Taking off the grab offset keeps the thumb under the same spot of the pointer instead of
  // jumping to its edge.
  int y = windowPt.y - s.thumbGrab - g.up.bottom;
  int maxTop = MaxTop(hwnd, s);
  // Half the track is added to round to the nearest row: with track 84, maxTop 10 and y 30 it is
  // (300 + 42) / 84 = 4, where plain division would give 3.
  int top = static_cast<int>((static_cast<long long>(std::clamp(y, 0, track)) * maxTop + track / 2) / track);
  SetTop(hwnd, s, top);
}

void KeyDown(HWND hwnd, ListState& s, UINT vk) {
  int n = Count(s);
  if (n == 0) return;
  int page = PageSize(hwnd, s);
  int target = s.cur;
  switch (vk) {
    // When nothing is chosen yet, a movement key begins at the first item.
    case VK_UP: case VK_LEFT: target = s.cur < 0 ? 0 : s.cur - 1; break;
    case VK_DOWN: case VK_RIGHT: target = s.cur < 0 ? 0 : s.cur + 1; break;
    case VK_PRIOR: target = s.cur < 0 ? 0 : s.cur - std::max(1, page - 1); break;
    case VK_NEXT: target = s.cur < 0 ? 0 : s.cur + std::max(1, page - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE:
      // Switches the caret item alone and returns before Choose, which would clear the other
      // selected items.
      if (MultiSel(hwnd) && s.cur >= 0) {
        s.items[static_cast<size_t>(s.cur)].selected = !s.items[static_cast<size_t>(s.cur)].selected;
        Invalidate(hwnd, s);
        NotifySelChange(hwnd, s);
      }
      return;
    default:
      return;
  }
  // In a single-selection list, a key pressed at either end chooses the same item again, so Choose
  // answers false and nothing is reported.
  target = std::clamp(target, 0, n - 1);
  if (Choose(hwnd, s, target)) NotifySelChange(hwnd, s);
}

// The character is taken as unsigned so that letters above 127 are not mistaken for control
// characters below the space.
void Char(HWND hwnd, ListState& s, unsigned char ch) {
  if (ch <= ' ' || !HasStrings(hwnd)) return;
  // A letter chooses the next item that begins with it.
  char prefix[2] = {static_cast<char>(ch), 0};
  // Searching from behind the present choice makes repeated presses of a letter walk through the
  // items that begin with it.
  int i = FindPrefix(s, s.cur, prefix, false);
  if (i >= 0 && Choose(hwnd, s, i)) NotifySelChange(hwnd, s);
}

// Shows whole items only: the window is cut down to a multiple of the item
// height, measured from the height it was made with, so a later font
// (WM_SETFONT from the dialog) does not shrink it twice.
void ApplyIntegralHeight(HWND hwnd, ListState& s) {
  if (StyleOf(hwnd) & LBS_NOINTEGRALHEIGHT) return;
  RECT rc, wr;
  GetClientRect(hwnd, &rc);
  GetWindowRect(hwnd, &wr);
  // What the border adds to the client height.
  int extra = (wr.bottom - wr.top) - (rc.bottom - rc.top);
  if (s.askedHeight <= 0) s.askedHeight = wr.bottom - wr.top;
  int h = ItemHeight(hwnd, s);
  int ch = s.askedHeight - extra;
  // A window lower than a single row is left as it is, for cutting it down would leave no row.
  if (ch < h) return;
  // With an asked height of 100, a border of 4 and rows of 15, the 96 pixels inside hold 6 rows,
  // so the window becomes 6 * 15 + 4 = 94 high.
  int want = (ch / h) * h + extra;
  if (want != wr.bottom - wr.top)
    SetWindowPos(hwnd, 0, 0, 0, wr.right - wr.left, want, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Message handlers ----
// A handler that calls out (SetFocus, SendMessage, a notification) looks the
// state up again afterwards: see StateMap.

LRESULT OnNcCreate(HWND hwnd, ListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  char cls[16];
  GetClassName(hwnd, cls, sizeof cls);
  // Settled in WM_NCCREATE so that later handlers can tell the two kinds of list apart.
  s.comboList = lstrcmpi(cls, kComboListClass) == 0;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT OnCreate(HWND hwnd, ListState& s, LPARAM lParam) {
  auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
  // The height asked for is noted before the window is cut down to whole rows, so that later fonts
  // are measured from it.
  if (cs) s.askedHeight = cs->cy;
  ApplyIntegralHeight(hwnd, s);
  return 0;
}

LRESULT OnNcCalcSize(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (!SunkenBorderMessage(hwnd, msg, wParam, lParam, &r)) r = DefWindowProc(hwnd, msg, wParam, lParam);
  // The border comes off first, then the strip for the bar. Both forms of the message have the
  // window rectangle at the start of what lParam points to, so wParam need not be looked at.
  if ((StyleOf(hwnd) & WS_VSCROLL) && lParam) {
    auto* rc = reinterpret_cast<RECT*>(lParam);
    // In a window narrower than the bar the client area becomes empty and not negative.
    rc->right = std::max(rc->left, rc->right - GetSystemMetrics(SM_CXVSCROLL));
  }
  return r;
}

// Answering HTVSCROLL makes Windows send a press there as WM_NCLBUTTONDOWN with that code, which
// leads to OnScrollBarDown.
LRESULT OnNcHitTest(HWND hwnd, ListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT wr;
  GetWindowRect(hwnd, &wr);
  ScrollGeometry g = Geometry(hwnd, s);
  POINT wp{p.x - wr.left, p.y - wr.top};
  if (g.present && PtInRect(&g.bar, wp)) return HTVSCROLL;
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A press on the scroll bar: steps (and repeats) or grabs the thumb.
LRESULT OnScrollBarDown(HWND hwnd, ListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam != static_cast<WPARAM>(HTVSCROLL)) return DefWindowProc(hwnd, msg, wParam, lParam);
  POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  RECT wr;
  GetWindowRect(hwnd, &wr);
  POINT wp{p.x - wr.left, p.y - wr.top};
  s.sbPart = PartAt(hwnd, s, wp);
  if (s.sbPart == ScrollPart::None) return 0;
  // A drop-down list does not take the focus for itself.
  if (!s.comboList && GetFocus() != hwnd && IsWindowEnabled(hwnd)) SetFocus(hwnd);
  // SetFocus sends messages that can destroy this window, so from here on st is used and not s.
  ListState* st = States().Find(hwnd);
  if (!st) return 0;
  st->sbPressed = true;
  // With the capture, moves and the release arrive even when the pointer has left the bar.
  SetCapture(hwnd);
  if (st->sbPart == ScrollPart::Thumb) {
    st->thumbGrab = wp.y - Geometry(hwnd, *st).thumb.top;
  } else {
    StepPart(hwnd, *st);
    SetTimer(hwnd, kRepeatTimer, kFirstRepeatMs, nullptr);
  }
  PaintFrame(hwnd, *st);
  return 0;
}

LRESULT OnTimer(HWND hwnd, ListState& s, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (wParam != kRepeatTimer) return DefWindowProc(hwnd, msg, wParam, lParam);
  // The button was released or the press cancelled in the meantime, so the timer stops itself.
  if (!s.sbPressed) {
    KillTimer(hwnd, kRepeatTimer);
    return 0;
  }
  // Keep stepping while the pointer stays on the part first pressed.
  POINT p;
  GetCursorPos(&p);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // Off the part nothing moves, but the timer runs on, so stepping resumes when the pointer comes
  // back. Paging also halts once the thumb arrives under the pointer, since the part there is then
  // Thumb.
  if (PartAt(hwnd, s, POINT{p.x - wr.left, p.y - wr.top}) == s.sbPart) StepPart(hwnd, s);
  // Setting the same timer again replaces it, which turns the long first wait into the short one.
  SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
  PaintFrame(hwnd, s);
  return 0;
}

LRESULT OnPaint(HWND hwnd, ListState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) PaintList(hwnd, dc, s);
  // Called even without a DC, to close what BeginPaint opened.
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT OnSize(HWND hwnd, ListState& s) {
  // Setting the present top again applies the new limits: when 10 items with top 6 go from a page
  // of 4 to one of 8, the top becomes 2.
  SetTop(hwnd, s, s.top);
  Invalidate(hwnd, s);
  return 0;
}

LRESULT OnSetFont(HWND hwnd, ListState& s, WPARAM wParam, LPARAM lParam) {
  // The font is borrowed: it is not deleted here. It must be stored before the heights are worked
  // out, since the row height comes from it.
  s.font = static_cast<HFONT>(wParam);
  ApplyIntegralHeight(hwnd, s);
  if (lParam) Invalidate(hwnd, s);
  return 0;
}

LRESULT OnSetRedraw(HWND hwnd, ListState& s, WPARAM wParam) {
  s.redraw = wParam != 0;
  // Changes made while redrawing was off asked for no painting, so the whole window is marked now.
  if (s.redraw) Invalidate(hwnd, s);
  return 0;
}

LRESULT OnFocusChange(HWND hwnd, ListState& s, bool focused) {
  // Set before the notification, which may reach code that destroys the window; s is not used
  // after it.
  s.focused = focused;
  Invalidate(hwnd, s);
  if (Notifies(hwnd) && !s.comboList) Notify(hwnd, focused ? LBN_SETFOCUS : LBN_KILLFOCUS);
  return 0;
}

LRESULT OnLeftDown(HWND hwnd, ListState& s, LPARAM lParam) {
  // A press on the scroll bar is still going on, and the list does not react until it ends.
  if (s.sbPressed) return 0;
  if (s.comboList) {
    // A click outside the dropped list closes it unchosen.
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    POINT wp = WindowPointFromClient(hwnd, lParam);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    RECT whole{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    if (!PtInRect(&whole, wp)) {
      ComboListEvent(hwnd, ComboListNotice::Cancel);
      return 0;
    }
    if (PartAt(hwnd, s, wp) != ScrollPart::None) {
      // A press on the bar can arrive here as a client message, since a captured mouse skips hit
      // testing. It is sent again in the form OnScrollBarDown expects, with screen coordinates.
      return SendMessage(hwnd, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(wr.left + wp.x, wr.top + wp.y));
    }
    // What remains is the border, which does nothing.
    if (!PtInRect(&rc, p)) return 0;
  } else if (GetFocus() != hwnd) {
    SetFocus(hwnd);
  }
  // Looked up again because SetFocus may have destroyed the window.
  ListState* st = States().Find(hwnd);
  if (!st) return 0;
  int i = ItemAt(hwnd, *st, GET_Y_LPARAM(lParam));
  st->tracking = true;
  if (!st->comboList) SetCapture(hwnd);
  if (i >= 0 && i < Count(*st)) {
    // With LBS_MULTIPLESEL a click switches one item and leaves the others. A list with
    // LBS_EXTENDEDSEL alone goes on to Choose, which selects the clicked item by itself.
    if (MultiSel(hwnd) && (StyleOf(hwnd) & LBS_MULTIPLESEL)) {
      st->items[static_cast<size_t>(i)].selected = !st->items[static_cast<size_t>(i)].selected;
      st->cur = i;
      Invalidate(hwnd, *st);
      NotifySelChange(hwnd, *st);
    } else if (Choose(hwnd, *st, i)) {
      NotifySelChange(hwnd, *st);
    }
  }
  return 0;
}

LRESULT OnLeftDoubleClick(HWND hwnd, ListState& s, LPARAM lParam) {
  int i = ItemAt(hwnd, s, GET_Y_LPARAM(lParam));
  // When the second click lands on another item, or on none, it counts as an ordinary press.
  if (i < 0 || i >= Count(s) || i != s.cur) return OnLeftDown(hwnd, s, lParam);
  if (s.comboList) ComboListEvent(hwnd, ComboListNotice::Chosen);
  else if (Notifies(hwnd)) Notify(hwnd, LBN_DBLCLK);
  return 0;
}

LRESULT OnMouseMove(HWND hwnd, ListState& s, LPARAM lParam) {
  if (s.sbPressed && s.sbPart == ScrollPart::Thumb) {
    ThumbTo(hwnd, s, WindowPointFromClient(hwnd, lParam));
    PaintFrame(hwnd, s);
    return 0;
  }
  // A single-selection list follows the pointer while the button is held; a drop-down list does so
  // on mere hovering too, unless its scroll bar is pressed.
  bool follow = s.tracking || (s.comboList && !s.sbPressed);
  if (!follow || MultiSel(hwnd)) return 0;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int y = GET_Y_LPARAM(lParam);
  // Hovering beside a drop-down list changes nothing, whereas a held drag may stray sideways.
  if (s.comboList && !s.tracking && (GET_X_LPARAM(lParam) < rc.left || GET_X_LPARAM(lParam) >= rc.right))
    return 0;
  int i;
  if (y < rc.top) {
    if (s.comboList && !s.tracking) return 0;
    i = s.top - 1;   // dragging above scrolls up
  } else if (y >= rc.bottom) {
    if (s.comboList && !s.tracking) return 0;
    // The row just below the page; Choose brings it into view, so each move below the window
    // scrolls on by one row.
    i = s.top + PageSize(hwnd, s);
  } else {
    i = ItemAt(hwnd, s, y);
  }
  i = std::clamp(i, 0, Count(s) - 1);
  if (Count(s) > 0 && Choose(hwnd, s, i)) NotifySelChange(hwnd, s);
  return 0;
}

LRESULT OnLeftUp(HWND hwnd, ListState& s, LPARAM lParam) {
  // The end of a scroll bar press is dealt with apart, so that releasing there does not choose an
  // item.
  if (s.sbPressed) {
    s.sbPressed = false;
    s.sbPart = ScrollPart::None;
    KillTimer(hwnd, kRepeatTimer);
    if (!s.comboList && GetCapture() == hwnd) ReleaseCapture();
    PaintFrame(hwnd, s);
    return 0;
  }
  bool was = s.tracking;
  s.tracking = false;
  if (!s.comboList && GetCapture() == hwnd) ReleaseCapture();
  // The release counts as a decision only if tracking was on, by a press in the list or through
  // ComboListTrack, and the pointer is still over the items. Otherwise the list stays open.
  if (s.comboList && was) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (PtInRect(&rc, p)) ComboListEvent(hwnd, ComboListNotice::Chosen);
  }
  return 0;
}

// Ends a drag or a scroll bar press without reporting a choice.
LRESULT OnCancelMode(HWND hwnd, ListState& s) {
  s.tracking = false;
  s.sbPressed = false;
  KillTimer(hwnd, kRepeatTimer);
  if (!s.comboList && GetCapture() == hwnd) ReleaseCapture();
  return 0;
}

LRESULT OnNcDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  KillTimer(hwnd, kRepeatTimer);
  // The state ends here, so this handler is not given it, and the call below uses the window
  // handle alone.
  States().Erase(hwnd);
  return DefWindowProc(hwnd, msg, wParam, lParam);
}

// ---- LB_ handlers ----

LRESULT DeleteString(HWND hwnd, ListState& s, int i) {
  if (i < 0 || i >= Count(s)) return LB_ERR;
  s.items.erase(s.items.begin() + i);
  // Deleting the chosen item leaves none chosen; deleting one before it moves the index down, so
  // cur 4 becomes 3.
  if (s.cur == i) s.cur = -1;
  else if (s.cur > i) --s.cur;
  // A shorter list may leave the old top beyond the last page.
  s.top = std::clamp(s.top, 0, MaxTop(hwnd, s));
  Invalidate(hwnd, s);
  return Count(s);
}

// Font, row height and tab stops stay as they were.
LRESULT ResetContent(HWND hwnd, ListState& s) {
  s.items.clear();
  s.cur = -1;
  s.top = 0;
  Invalidate(hwnd, s);
  return 0;
}

LRESULT GetCurSel(HWND hwnd, const ListState& s) {
  // With multiple selection this is the caret item, whether it is selected or not.
  if (MultiSel(hwnd)) return s.cur;
  return s.cur >= 0 ? s.cur : LB_ERR;
}

// An index of -1 clears the choice and still answers LB_ERR, so that answer alone does not mean
// nothing was done. The parent is not notified.
LRESULT SetCurSel(HWND hwnd, ListState& s, int i) {
  if (MultiSel(hwnd)) return LB_ERR;
  if (i < 0 || i >= Count(s)) {
    Choose(hwnd, s, -1, false);
    return LB_ERR;
  }
  Choose(hwnd, s, i);
  return i;
}

LRESULT GetText(HWND hwnd, const ListState& s, int i, LPARAM lParam) {
  if (i < 0 || i >= Count(s) || !lParam) return LB_ERR;
  if (!HasStrings(hwnd)) {
    DWORD d = s.items[static_cast<size_t>(i)].data;
    std::memcpy(reinterpret_cast<void*>(lParam), &d, sizeof d);
    return sizeof d;
  }
  const std::string& t = s.items[static_cast<size_t>(i)].text;
  // Copies the closing zero as well, so the caller's buffer must hold one byte more than
  // LB_GETTEXTLEN answers.
  std::memcpy(reinterpret_cast<char*>(lParam), t.c_str(), t.size() + 1);
  return static_cast<LRESULT>(t.size());
}

LRESULT GetTextLength(HWND hwnd, const ListState& s, int i) {
  if (i < 0 || i >= Count(s)) return LB_ERR;
  // Without strings the length is that of the DWORD which GetText copies.
  return HasStrings(hwnd) ? static_cast<LRESULT>(s.items[static_cast<size_t>(i)].text.size()) : 4;
}

// The search begins after `start`, and the parent is not notified of the new choice.
LRESULT SelectString(HWND hwnd, ListState& s, int start, const char* prefix) {
  int i = FindPrefix(s, start, prefix, false);
  if (i >= 0) Choose(hwnd, s, i);
  return i;
}

LRESULT SetTopIndex(HWND hwnd, ListState& s, int i) {
  // The max lets index 0 pass in an empty list. An index on the last page is accepted but limited
  // by SetTop: with 10 items and a page of 4, asking for 8 shows from 6.
  if (i < 0 || i >= std::max(1, Count(s))) return LB_ERR;
  SetTop(hwnd, s, i);
  return 0;
}

LRESULT GetItemData(const ListState& s, int i) {
  if (i < 0 || i >= Count(s)) return LB_ERR;
  return static_cast<LRESULT>(s.items[static_cast<size_t>(i)].data);
}

LRESULT SetItemData(ListState& s, int i, LPARAM data) {
  if (i < 0 || i >= Count(s)) return LB_ERR;
  // The value is not drawn, so no repaint is needed.
  s.items[static_cast<size_t>(i)].data = static_cast<DWORD>(data);
  return 0;
}

// The rectangle is counted from the top row even for items out of view: with top 3 and rows of 16,
// item 1 lies from -32 to -16.
LRESULT GetItemRect(HWND hwnd, ListState& s, int i, RECT* r) {
  if (i < 0 || i >= std::max(1, Count(s)) || !r) return LB_ERR;
  RECT rc;
  GetClientRect(hwnd, &rc);
  int h = ItemHeight(hwnd, s);
  *r = RECT{rc.left, (i - s.top) * h, rc.right, (i - s.top + 1) * h};
  return 0;
}

LRESULT SetItemHeight(HWND hwnd, ListState& s, LPARAM lParam) {
  // One height serves the whole list, and from then on it replaces the height of the font. It must
  // lie between 1 and 255.
  if (LOWORD(static_cast<uintptr_t>(lParam)) == 0 || LOWORD(static_cast<uintptr_t>(lParam)) > 255) return LB_ERR;
  s.itemHeight = LOWORD(static_cast<uintptr_t>(lParam));
  Invalidate(hwnd, s);
  return 0;
}

LRESULT SetTabStops(HWND hwnd, ListState& s, int n, const int* stops) {
  // Dialog units of the list box's font, as its dialog measures them.
  SIZE units = dlg::FontBaseUnits(s.font);
  s.tabStops.clear();
  if (n == 0 || !stops) {
    // Without stops from the caller there is one every 32 units, about eight characters, as a
    // horizontal unit is a quarter of the average width.
    for (int x = 32; x < 32 * 64; x += 32) s.tabStops.push_back(dlg::Scale(x, units.cx, 4));
  } else if (n == 1) {
    // A step of zero or less becomes 1, or the loop below would not advance.
    int step = std::max(1, stops[0]);
    for (int x = step; x < step * 64; x += step) s.tabStops.push_back(dlg::Scale(x, units.cx, 4));
  } else {
    for (int i = 0; i < n && i < 256; ++i) s.tabStops.push_back(dlg::Scale(stops[i], units.cx, 4));
    // The caller may give the stops in any order, but NextTab takes the first one beyond the pen.
    std::sort(s.tabStops.begin(), s.tabStops.end());
  }
  Invalidate(hwnd, s);
  return TRUE;
}

LRESULT SetSel(HWND hwnd, ListState& s, bool selected, int i) {
  if (!MultiSel(hwnd)) return LB_ERR;
  // An index of -1 sets the flag on the whole list. The caret item does not move.
  if (i == -1) {
    for (auto& it : s.items) it.selected = selected;
  } else if (i >= 0 && i < Count(s)) {
    s.items[static_cast<size_t>(i)].selected = selected;
  } else {
    return LB_ERR;
  }
  Invalidate(hwnd, s);
  return 0;
}

LRESULT GetSel(HWND hwnd, const ListState& s, int i) {
  if (i < 0 || i >= Count(s)) return LB_ERR;
  return MultiSel(hwnd) ? (s.items[static_cast<size_t>(i)].selected ? 1 : 0) : (i == s.cur ? 1 : 0);
}

LRESULT GetSelCount(HWND hwnd, const ListState& s) {
  if (!MultiSel(hwnd)) return LB_ERR;
  return std::count_if(s.items.begin(), s.items.end(), [](const Item& it) { return it.selected; });
}

// Writes the indices in ascending order, at most `room` of them, and answers how many were
// written.
LRESULT GetSelItems(HWND hwnd, const ListState& s, int room, int* out) {
  if (!MultiSel(hwnd) || !out) return LB_ERR;
  int n = 0;
  for (int i = 0; i < Count(s) && n < room; ++i)
    if (s.items[static_cast<size_t>(i)].selected) out[n++] = i;
  return n;
}

LRESULT SetCaretIndex(HWND hwnd, ListState& s, int i) {
  if (i < 0 || i >= Count(s)) return LB_ERR;
  // Moves the caret item without touching the selected flags.
  s.cur = i;
  ShowItem(hwnd, s, s.cur);
  Invalidate(hwnd, s);
  return 0;
}

// Both classes come here. The state is looked up anew for each message, as no pointer to it is
// stored with the window.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ListState& s = States().Of(hwnd);
  // The low 16 bits are read as signed, so 0xFFFF arrives as -1, which the messages use for "none"
  // or "from the start".
  const int index = static_cast<int16_t>(wParam);   // the item of most LB_ messages
  const char* text = reinterpret_cast<const char*>(lParam);
  switch (msg) {
    case WM_NCCREATE: return OnNcCreate(hwnd, s, msg, wParam, lParam);
    case WM_CREATE: return OnCreate(hwnd, s, lParam);
    case WM_NCCALCSIZE: return OnNcCalcSize(hwnd, msg, wParam, lParam);
    case WM_NCPAINT: PaintFrame(hwnd, s); return 0;
    case WM_NCHITTEST: return OnNcHitTest(hwnd, s, msg, wParam, lParam);
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: return OnScrollBarDown(hwnd, s, msg, wParam, lParam);
    case WM_TIMER: return OnTimer(hwnd, s, msg, wParam, lParam);
    case WM_MOUSEWHEEL: Wheel(hwnd, s, static_cast<int16_t>(HIWORD(wParam))); return 0;
    case WM_VSCROLL:
      Scroll(hwnd, s, LOWORD(wParam), static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))));
      return 0;
    // Without this a dialog would use the arrow keys to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Claims the background as erased; PaintList fills it in the same pass as the rows, which
    // avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: return OnPaint(hwnd, s);
    case WM_SIZE: return OnSize(hwnd, s);
    case WM_SETFONT: return OnSetFont(hwnd, s, wParam, lParam);
    case WM_GETFONT: return s.font;
    case WM_SETREDRAW: return OnSetRedraw(hwnd, s, wParam);
    case WM_ENABLE: Invalidate(hwnd, s); return 0;
    case WM_SETFOCUS: return OnFocusChange(hwnd, s, true);
    case WM_KILLFOCUS: return OnFocusChange(hwnd, s, false);
    case WM_LBUTTONDOWN: return OnLeftDown(hwnd, s, lParam);
    case WM_LBUTTONDBLCLK: return OnLeftDoubleClick(hwnd, s, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(hwnd, s, lParam);
    case WM_LBUTTONUP: return OnLeftUp(hwnd, s, lParam);
    case WM_CANCELMODE: return OnCancelMode(hwnd, s);
    case WM_KEYDOWN: KeyDown(hwnd, s, static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: Char(hwnd, s, static_cast<unsigned char>(wParam)); return 0;

    case LB_ADDSTRING: return InsertItem(hwnd, s, -1, text, lParam, (StyleOf(hwnd) & LBS_SORT) != 0);
    // Inserts at the given place even in a list with LBS_SORT.
    case LB_INSERTSTRING: return InsertItem(hwnd, s, index, text, lParam, false);
    case LB_DELETESTRING: return DeleteString(hwnd, s, index);
    case LB_RESETCONTENT: return ResetContent(hwnd, s);
    case LB_GETCOUNT: return Count(s);
    case LB_GETCURSEL: return GetCurSel(hwnd, s);
    case LB_SETCURSEL: return SetCurSel(hwnd, s, index);
    case LB_GETTEXT: return GetText(hwnd, s, index, lParam);
    case LB_GETTEXTLEN: return GetTextLength(hwnd, s, index);
    case LB_FINDSTRING: return FindPrefix(s, index, text, false);
    case LB_FINDSTRINGEXACT: return FindPrefix(s, index, text, true);
    case LB_SELECTSTRING: return SelectString(hwnd, s, index, text);
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX: return SetTopIndex(hwnd, s, index);
    case LB_GETITEMDATA: return GetItemData(s, index);
    case LB_SETITEMDATA: return SetItemData(s, index, lParam);
    case LB_GETITEMRECT: return GetItemRect(hwnd, s, index, reinterpret_cast<RECT*>(lParam));
    case LB_GETITEMHEIGHT: return ItemHeight(hwnd, s);
    case LB_SETITEMHEIGHT: return SetItemHeight(hwnd, s, lParam);
    case LB_SETTABSTOPS: return SetTabStops(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
    // Here the index comes in lParam, because wParam carries the new state.
    case LB_SETSEL: return SetSel(hwnd, s, wParam != 0, static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lParam))));
    case LB_GETSEL: return GetSel(hwnd, s, index);
    case LB_GETSELCOUNT: return GetSelCount(hwnd, s);
    case LB_GETSELITEMS: return GetSelItems(hwnd, s, static_cast<int>(wParam), reinterpret_cast<int*>(lParam));
    case LB_SETCARETINDEX: return SetCaretIndex(hwnd, s, index);
    case LB_GETCARETINDEX: return s.cur;
    case LB_DIR: return FillDir(hwnd, s, static_cast<UINT>(wParam), text);
    // Accepted without effect.
    case LB_GETHORIZONTALEXTENT:
    case LB_SETHORIZONTALEXTENT:
    case LB_SETCOLUMNWIDTH: return 0;
    case WM_NCDESTROY: return OnNcDestroy(hwnd, msg, wParam, lParam);
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

// With tracking on, the next release over the items counts as a choice, as if the press had begun
// in the list. A window without state is passed over.
void ComboListTrack(HWND list, bool tracking) {
  if (ListState* s = States().Find(list)) s->tracking = tracking;
}

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to be sent. CS_SAVEBITS lets Windows put back what the
// dropped list covered, instead of having it repainted.
void RegisterListBoxClass() {
  RegisterGlobalClass("ListBox", ListBoxProc, CS_DBLCLKS, IDC_ARROW);
  RegisterGlobalClass(kComboListClass, ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW);
}

}  // namespace rt::ctl

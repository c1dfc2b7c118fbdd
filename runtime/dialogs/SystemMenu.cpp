// The system menu of a WS_SYSMENU window: a small pop-up menu under the
// window's system-menu box with Restore, Move, Size, Minimize, Maximize and
// Close (a dialog frame has only Move and Close), each greyed when it does
// not apply. It opens on SC_MOUSEMENU (a click on the box) and SC_KEYMENU
// (Alt, or Alt+Space) through the window manager's seam, runs its own loop
// while open, and sends the chosen command to the window as WM_SYSCOMMAND.
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/DialogManager.h"
#include "controls/StandardControls.h"
#include "gdi/StylePainter.h"
#include "runtime/controls.h"
#include "runtime/gdi.h"
#include "runtime/gdiscope.h"
#include "runtime/text.h"
#include "runtime/window.h"

namespace rt::dlg {
namespace {

using gdi::StylePainter;

// Builds, shows and runs the pop-up from one OpenMenu record on the stack of RunSystemMenu. The
// handler checks the request, then the items are listed and measured, the window is placed, and a
// nested loop feeds input to MenuMessage until the record is marked done. Painting finds the
// record through g_open, which also keeps a second menu from opening. Row positions are computed
// by the same helpers for drawing and hit testing. The chosen command is stored during the loop
// and sent after the menu window is gone.
constexpr char kMenuClass[] = "#32768";

struct MenuItem {
  WPARAM command = 0;   // 0: a separator
  std::string text;     // the part after a tab ("Alt+F4") goes right
  bool enabled = true;
};

// chosen stays 0 when the menu is dismissed, and done ends the loop in either case. A hot of -1
// means no row is marked.
struct OpenMenu {
  HWND window = 0;      // the menu's own pop-up
  HWND target = 0;      // whose menu it is
  std::vector<MenuItem> items;
  int hot = -1;
  bool done = false;
  WPARAM chosen = 0;
  HFONT font = 0;
  int itemHeight = 0;
};

// Set just while a menu window is up. It points into a stack frame, so it must be cleared before
// RunSystemMenu returns.
OpenMenu* g_open = nullptr;

bool DialogFrame(HWND hwnd) {
  DWORD style = GetWindowStyle(hwnd);
  DWORD ex = static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE));
  return (ex & WS_EX_DLGMODALFRAME) || (style & DS_MODALFRAME);
}

// The enabled flags are worked out once, at opening, and are not refreshed while the menu is
// shown.
std::vector<MenuItem> ItemsFor(HWND hwnd) {
  DWORD style = GetWindowStyle(hwnd);
  bool minimized = (style & WS_MINIMIZE) != 0, maximized = (style & WS_MAXIMIZE) != 0;
  std::vector<MenuItem> items;
  // A dialog frame that can also be sized, minimized or maximized gets the full list.
  if (DialogFrame(hwnd) && !(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME))) {
    items.push_back({SC_MOVE, "&Verschieben", !maximized});
    // The literal is split because a hex escape takes in every hex digit after it, and the "e"
    // that follows would become part of \xDF.
    items.push_back({SC_CLOSE, "S&chlie\xDF" "en\tAlt+F4", true});
    return items;
  }
  items.push_back({SC_RESTORE, "&Wiederherstellen", minimized || maximized});
  items.push_back({SC_MOVE, "&Verschieben", !maximized});
  items.push_back({SC_SIZE, "&Gr\xF6\xDF" "e \xE4ndern", (style & WS_THICKFRAME) && !minimized && !maximized});
  items.push_back({SC_MINIMIZE, "Sy&mbol", (style & WS_MINIMIZEBOX) && !minimized});
  items.push_back({SC_MAXIMIZE, "Vollb&ild", (style & WS_MAXIMIZEBOX) && !maximized});
  items.push_back({0, "", false});
  items.push_back({SC_CLOSE, "S&chlie\xDF" "en\tAlt+F4", true});
  return items;
}

int SeparatorHeight() { return 8; }

// Starts at 1 for the top border. With rows of 18, Close in the full list lies below five commands
// and a separator: 1 + 90 + 8 = 99. Its bottom is 117, and one pixel of border makes the window
// height of 118.
int ItemTop(const OpenMenu& m, int index) {
  int y = 1;
  for (int i = 0; i < index; ++i) y += m.items[static_cast<size_t>(i)].command ? m.itemHeight : SeparatorHeight();
  return y;
}

// Gives -1 for the border, a separator or a point outside. A greyed row does give its index;
// Choose is what refuses it.
int ItemAt(const OpenMenu& m, POINT client) {
  RECT rc;
  GetClientRect(m.window, &rc);
  if (!PtInRect(&rc, client)) return -1;
  for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
    int top = ItemTop(m, i);
    int h = m.items[static_cast<size_t>(i)].command ? m.itemHeight : SeparatorHeight();
    if (client.y >= top && client.y < top + h) return m.items[static_cast<size_t>(i)].command ? i : -1;
  }
  return -1;
}

void PaintMenu(HWND hwnd, HDC dc) {
  OpenMenu* m = g_open;
  RECT rc;
  GetClientRect(hwnd, &rc);
  // The whole client area is filled here, which is why WM_ERASEBKGND can report the background as
  // done without drawing it.
  StylePainter::FillSys(dc, rc, COLOR_MENU);
  StylePainter::FrameSys(dc, rc, COLOR_WINDOWFRAME);
  if (!m) return;
  rt::Selection withFont(dc, m->font);
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  int margin = tm.tmAveCharWidth * 2;
  for (int i = 0; i < static_cast<int>(m->items.size()); ++i) {
    const MenuItem& it = m->items[static_cast<size_t>(i)];
    int top = ItemTop(*m, i);
    if (!it.command) {
      RECT line{rc.left + 1, top + SeparatorHeight() / 2 - 1, rc.right - 1, top + SeparatorHeight() / 2};
      FillRect(dc, &line, GetSysColorBrush(COLOR_MENUTEXT));
      continue;
    }
    RECT ir{rc.left + 1, top, rc.right - 1, top + m->itemHeight};
    bool hot = i == m->hot;
    if (hot) FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Grey wins over the highlight colour, so a greyed row under the bar still reads as
    // unavailable.
    COLORREF color = !it.enabled ? GetSysColor(COLOR_GRAYTEXT)
                                 : hot ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(dc, color);
    std::string left = it.text, right;
    size_t tab = left.find('\t');
    if (tab != std::string::npos) {
      right = left.substr(tab + 1);
      left.resize(tab);
    }
    RECT tr{ir.left + margin, ir.top, ir.right - margin, ir.bottom};
    // The left part keeps prefix handling so that its ampersand becomes the underline of the
    // mnemonic; the shortcut on the right is drawn literally.
    DrawText(dc, left.c_str(), -1, &tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (!right.empty()) DrawText(dc, right.c_str(), -1, &tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
}

LRESULT CALLBACK MenuProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEACTIVATE:
      // A click must not activate the pop-up, because the keys are expected at the window that was
      // active before.
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) PaintMenu(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProc(hwnd, msg, wParam, lParam);
  }
}

void EnsureMenuClass() {
  static bool done = false;
  // Keeps the result of the registration, so a failed one is tried again at the next opening.
  if (!done) done = ctl::RegisterGlobalClass(kMenuClass, MenuProc, CS_SAVEBITS, IDC_ARROW);
}

void SetHot(OpenMenu& m, int index) {
  if (index == m.hot) return;
  m.hot = index;
  InvalidateRect(m.window, nullptr, FALSE);
}

// Moves to the next command, wrapping at the ends and passing over separators: from index 4 down,
// 5 is the separator, so 6 is marked, and the next step gives 0. Greyed rows are not skipped.
// Counting to n ends the search even if no row qualifies.
void Step(OpenMenu& m, int dir) {
  int n = static_cast<int>(m.items.size());
  int i = m.hot;
  for (int k = 0; k < n; ++k) {
    i = (i + dir + n) % n;
    if (i < 0) i = dir > 0 ? 0 : n - 1;
    if (m.items[static_cast<size_t>(i)].command) {
      SetHot(m, i);
      return;
    }
  }
}

void Choose(OpenMenu& m, int index) {
  if (index < 0 || index >= static_cast<int>(m.items.size())) return;
  const MenuItem& it = m.items[static_cast<size_t>(index)];
  // A greyed row or separator leaves the menu open. A valid choice is just recorded here;
  // RunSystemMenu sends it.
  if (!it.command || !it.enabled) return;
  m.chosen = it.command;
  m.done = true;
}

// The upper-cased character after the first ampersand, or 0 if there is none: "S&chlie..." gives
// C.
char Mnemonic(const std::string& text) {
  size_t amp = text.find('&');
  return amp != std::string::npos && amp + 1 < text.size() ? AnsiToUpperChar(text[amp + 1]) : 0;
}

// Handles what the menu loop reads; answers whether the message was the menu's.
bool MenuMessage(OpenMenu& m, const MSG& msg) {
  // Answering true keeps the message from being dispatched, so the target window does not see keys
  // or mouse input meant for the menu. Other messages, such as WM_PAINT, go on to their windows.
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (msg.wParam) {
        case VK_UP: Step(m, -1); break;
        case VK_DOWN: Step(m, 1); break;
        case VK_HOME: m.hot = -1; Step(m, 1); break;
        // Stepping back from 0 wraps to the last row. hot is written directly because the SetHot
        // inside Step does the repainting.
        case VK_END: m.hot = 0; Step(m, -1); break;
        case VK_RETURN: Choose(m, m.hot); break;
        case VK_ESCAPE:
        case VK_LEFT:
        case VK_RIGHT:
          m.done = true;
          break;
        default:
          // A letter comes back as its character, which chooses by mnemonic.
          TranslateMessage(&msg);
          break;
      }
      return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Alt pressed again closes the menu.
      if (msg.wParam == VK_MENU || msg.wParam == VK_F10) m.done = true;
      return true;
    case WM_CHAR:
    case WM_SYSCHAR: {
      char ch = AnsiToUpperChar(static_cast<char>(msg.wParam));
      for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
        if (m.items[static_cast<size_t>(i)].command && Mnemonic(m.items[static_cast<size_t>(i)].text) == ch) {
          SetHot(m, i);
          // The first match ends the search. If it is greyed, it is marked but Choose refuses it,
          // and the menu stays open.
          Choose(m, i);
          return true;
        }
      }
      if (ch > ' ') MessageBeep(0);
      return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      // Client and non-client mouse messages carry different coordinates in lParam; msg.pt is in
      // screen coordinates for both.
      POINT screen = msg.pt;
      POINT client = screen;
      ScreenToClient(m.window, &client);
      RECT wr;
      GetWindowRect(m.window, &wr);
      bool inside = PtInRect(&wr, screen) != 0;
      int at = inside ? ItemAt(m, client) : -1;
      if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE) {
        // Leaving the menu keeps the last marked row, while moving onto a separator clears the
        // mark.
        if (inside) SetHot(m, at);
        return true;
      }
      bool down = msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN ||
                  msg.message == WM_NCLBUTTONDOWN || msg.message == WM_NCRBUTTONDOWN ||
                  msg.message == WM_LBUTTONDBLCLK || msg.message == WM_NCLBUTTONDBLCLK;
      if (!inside) {
        // A press elsewhere closes the menu; the release of the press that
        // opened it does not.
        if (down) m.done = true;
        return true;
      }
      // The release chooses, not the press, so the button can be held, slid to another row and let
      // go there.
      if (!down) Choose(m, at);
      else SetHot(m, at);
      return true;
    }
    default:
      return false;
  }
}

void RunSystemMenu(HWND hwnd, bool byKeyboard) {
  if (g_open || !IsWindow(hwnd)) return;
  EnsureMenuClass();
  OpenMenu m;
  m.target = hwnd;
  m.items = ItemsFor(hwnd);
  m.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  TEXTMETRIC tm{};
  int width = 0;
  {
    rt::WindowDC dc(0);
    rt::Selection withFont(dc, m.font);
    GetTextMetrics(dc, &tm);
    for (const MenuItem& it : m.items) {
      std::string t = it.text;
      size_t tab = t.find('\t');
      // Measured with a space in place of the tab, so the shortcut's width counts too.
      if (tab != std::string::npos) t[tab] = ' ';
      RECT r{0, 0, 0, 0};
      DrawText(dc, t.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE);
      width = std::max(width, static_cast<int>(r.right - r.left));
    }
  }
  m.itemHeight = tm.tmHeight + 2;
  int height = 2;
  for (const MenuItem& it : m.items) height += it.command ? m.itemHeight : SeparatorHeight();
  // PaintMenu uses four of the six character widths as side margins, two on each side; the other
  // two keep the shortcut away from the text. The last 2 pixels are the border. A 120 px text at 8
  // px per character gives 120 + 48 + 2 = 170.
  width += tm.tmAveCharWidth * 6 + 2;

  // Under the system-menu box: the window's top-left inside its frame, below the caption.
  RECT wr;
  GetWindowRect(hwnd, &wr);
  RECT probe{0, 0, 100, 100};
  RECT adjusted = probe;
  // How far the probe grows gives the frame and caption sizes. A result of left -4 and top -23
  // puts the menu 3 px right of the window's edge, overlapping the frame by one, and 23 px below
  // its top.
  AdjustWindowRectEx(&adjusted, GetWindowStyle(hwnd) & ~WS_MINIMIZE, FALSE,
                     static_cast<DWORD>(GetWindowLong(hwnd, GWL_EXSTYLE)));
  int frameX = probe.left - adjusted.left;
  int x = wr.left + ((GetWindowStyle(hwnd) & WS_MINIMIZE) ? 0 : std::max(0, frameX - 1));
  // A minimized window gets its menu above it; if that would leave the screen at the top, the menu
  // goes below the window instead.
  int y = (GetWindowStyle(hwnd) & WS_MINIMIZE) ? wr.top - height : wr.top + (probe.top - adjusted.top);
  if (y < 0) y = wr.bottom;
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The inner max keeps the upper bound from falling below 0 when the menu is larger than the
  // screen, since std::clamp is undefined for reversed bounds.
  x = std::clamp(x, 0, std::max(0, sw - width));
  y = std::clamp(y, 0, std::max(0, sh - height));

  m.window = CreateWindowEx(WS_EX_TOPMOST, kMenuClass, "", WS_POPUP, x, y, width, height, hwnd, 0, 0, nullptr);
  if (!m.window) return;
  // Set after the window exists, so a failed creation leaves no stale pointer, and before it is
  // shown, because the first paint reads the items.
  g_open = &m;
  ModalScope scope;
  // The keys come to the active window while the menu is open; a minimized
  // window that lost the activation takes it back for its menu.
  if (!GetActiveWindow() && !GetFocus()) {
    HWND top = hwnd;
    while (top && (GetWindowStyle(top) & WS_CHILD)) top = GetParent(top);
    if (top) SetActiveWindow(top);
  }
  // Opened by key, the menu starts with its first command marked; opened by mouse, nothing is
  // marked yet.
  if (byKeyboard) Step(m, 1);
  SendMessage(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  SetWindowPos(m.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(m.window);
  // With the capture, presses outside the menu also come to this loop, and one of them closes it.
  SetCapture(m.window);
  bool quit = false;
  int quitCode = 0;
  // Dispatched messages can destroy either window, so both are checked before waiting again.
  while (!m.done && IsWindow(hwnd) && IsWindow(m.window)) {
    MSG msg;
    // GetMessage gives 0 for WM_QUIT. It is taken from the queue here, so it is posted again below
    // for the outer loop to end as well.
    if (!GetMessage(&msg, 0, 0, 0)) {
      quit = true;
      quitCode = static_cast<int>(msg.wParam);
      break;
    }
    if (MenuMessage(m, msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    // Another window took the mouse or the activation went elsewhere: close.
    if (GetCapture() != m.window) m.done = true;
  }
  // If another window has taken the capture meanwhile, it keeps it.
  if (GetCapture() == m.window) ReleaseCapture();
  g_open = nullptr;
  if (IsWindow(m.window)) DestroyWindow(m.window);
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITMENULOOP, FALSE, 0);
  if (quit) {
    PostQuitMessage(quitCode);
    return;
  }
  // Sent last, with the menu gone and g_open clear, because the command may run a loop of its own
  // or destroy the window. The window is checked again since its WM_EXITMENULOOP handler could
  // have closed it.
  if (m.chosen && IsWindow(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, m.chosen, 0);
}

void OnSystemMenu(HWND hwnd, WPARAM cmd, LPARAM lParam) {
  if (!(GetWindowStyle(hwnd) & WS_SYSMENU)) return;
  // The low four bits of a WM_SYSCOMMAND value are used by the system and must be masked off
  // before comparing.
  if ((cmd & 0xFFF0) == SC_KEYMENU) {
    // Alt alone or Alt+Space opens it; another letter has no menu bar to find here.
    char ch = static_cast<char>(lParam);
    // Alt alone comes with a character of 0 and passes this test, as a space does.
    if (ch && ch != ' ') {
      MessageBeep(0);
      return;
    }
    RunSystemMenu(hwnd, true);
    return;
  }
  RunSystemMenu(hwnd, false);
}

}  // namespace
}  // namespace rt::dlg

namespace rt {

// Repeated calls have no effect; the first one registers the handler.
void InstallSystemMenu() {
  static bool done = false;
  if (done) return;
  done = true;
  SetSystemMenuHandler(dlg::OnSystemMenu);
}

// The handle is valid while the menu's loop runs, and 0 is given when no menu is open.
HWND OpenSystemMenuWindow() { return dlg::g_open ? dlg::g_open->window : 0; }

}  // namespace rt

// Mouse, keyboard, capture, focus, activation and the caption drag.
#include "window_test_support.h"

using namespace wmtest;
using rt::testing::ScreenPoint;

namespace {

class InputTest : public WindowTest {};

// Keeps one window's client and non-client mouse messages in log order. WM_NCHITTEST and
// WM_MOUSEACTIVATE lie outside both ranges, so a window that was merely asked about a point still
// counts as having had no mouse input.
std::vector<Logged> MouseEntries(HWND w) {
  std::vector<Logged> out;
  for (const Logged& l : Log())
    if (l.hwnd == w && ((l.msg >= WM_MOUSEFIRST && l.msg <= WM_MOUSELAST) ||
                        (l.msg >= WM_NCMOUSEMOVE && l.msg <= WM_NCMBUTTONDBLCLK)))
      out.push_back(l);
  return out;
}

TEST_F(InputTest, ClientMouseMessagesCarryClientPointAndButtonFlags) {
  HWND p = Popup(100, 100, 200, 150);
  HWND c = Child(p, 1, 20, 30, 50, 40);
  rt::testing::PumpUntilIdle();
  Log().clear();
  // The child's client origin on the screen is (100+20, 100+30) = (120, 130), so this press lands
  // at its point (5, 5).
  rt::testing::Press(POINT{125, 135}, 0);
  rt::testing::MoveTo(POINT{130, 140});
  // Shift goes down before the release and up after it, so it must show in the flags of the
  // button-up message, although the queue is pumped only at the end.
  rt::testing::QueueKey(VK_SHIFT, true);
  rt::testing::Release(POINT{130, 140}, 0);
  rt::testing::QueueKey(VK_SHIFT, false);
  rt::testing::PumpUntilIdle();
  auto ms = MouseEntries(c);
  ASSERT_EQ(ms.size(), 5u);   // move, down, move, move (the release's own), up
  EXPECT_EQ(ms[1].msg, WM_LBUTTONDOWN);
  EXPECT_EQ(ms[1].wParam, MK_LBUTTON);
  EXPECT_EQ(GET_X_LPARAM(ms[1].lParam), 5);
  EXPECT_EQ(GET_Y_LPARAM(ms[1].lParam), 5);
  EXPECT_EQ(ms[2].msg, WM_MOUSEMOVE);
  EXPECT_EQ(ms[2].wParam, MK_LBUTTON);
  EXPECT_EQ(ms[4].msg, WM_LBUTTONUP);
  // The flags give the state after the event: the left button is no longer among them, and Shift
  // is still held.
  EXPECT_EQ(ms[4].wParam, MK_SHIFT);
  EXPECT_EQ(GET_X_LPARAM(ms[4].lParam), 10);
  // The parent heard of the press on its child, at its own client point.
  auto notes = Entries(WM_PARENTNOTIFY);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].wParam, static_cast<WPARAM>(WM_LBUTTONDOWN));
  // The same press in the parent's coordinates: 125-100 = 25 and 135-100 = 35.
  EXPECT_EQ(GET_X_LPARAM(notes[0].lParam), 25);
  EXPECT_EQ(GET_Y_LPARAM(notes[0].lParam), 35);
  EXPECT_TRUE(MouseEntries(p).empty());
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem) {
  HWND plain = Popup(0, 0, 100, 100);
  HWND dbl = Popup(200, 0, 100, 100, WS_VISIBLE, "RecDbl");
  for (HWND w : {plain, dbl}) {
    Log().clear();
    RECT r;
    GetWindowRect(w, &r);
    // Taking the point from the window's own rectangle lets the same steps run for both windows,
    // 10 pixels in from the corner.
    POINT pt{r.left + 10, r.top + 10};
    rt::testing::DoubleClick(pt);
    rt::testing::Advance(1000);
    rt::testing::Click(pt);   // too late for a pair
    std::vector<UINT> downs = Messages(w, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    // Both windows get three presses. The class decides only how the second one is reported: as a
    // double click or as another plain button-down.
    if (w == dbl)
      EXPECT_EQ(downs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
    else
      EXPECT_EQ(downs, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDOWN}));
  }
}

TEST_F(InputTest, CaptureTakesTheMouseOutsideTheWindow) {
  HWND p = Popup(100, 100, 200, 150);
  HWND c = Child(p, 1, 10, 10, 30, 30);
  HWND other = Popup(400, 100, 100, 100);
  Handlers()[{c, WM_LBUTTONDOWN}] = [](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    SetCapture(h);
    return 0;
  };
  Handlers()[{c, WM_LBUTTONUP}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    ReleaseCapture();
    return 0;
  };
  // The press runs the handler above, which takes the capture; the assert makes sure of that
  // before the pointer leaves the window.
  rt::testing::Press(ScreenPoint(c, 5, 5));
  ASSERT_EQ(GetCapture(), c);
  Log().clear();
  rt::testing::MoveTo(POINT{450, 150});   // over the other window
  rt::testing::Release(POINT{450, 150});
  auto ms = MouseEntries(c);
  ASSERT_FALSE(ms.empty());
  EXPECT_EQ(ms.back().msg, WM_LBUTTONUP);
  // Coordinates stay relative to the capturing window, whose left edge is at 100+10 = 110. The
  // result, 340, lies far outside its width of 30.
  EXPECT_EQ(GET_X_LPARAM(ms.back().lParam), 450 - 110);
  EXPECT_TRUE(MouseEntries(other).empty());
  EXPECT_EQ(GetCapture(), 0);
  // The pointer is already at this place, but with the capture gone the move now reaches the
  // window under it.
  rt::testing::MoveTo(POINT{450, 150});
  EXPECT_FALSE(MouseEntries(other).empty());
}

TEST_F(InputTest, FocusMessagesNameTheOtherWindow) {
  HWND p = Popup(0, 0, 200, 100);
  HWND a = Child(p, 1, 0, 0, 50, 50);
  HWND b = Child(p, 2, 60, 0, 50, 50);
  SetFocus(a);
  Log().clear();
  // SetFocus returns the window that held the focus before.
  EXPECT_EQ(SetFocus(b), a);
  std::vector<Logged> seq;
  for (const Logged& l : Log())
    if (l.msg == WM_SETFOCUS || l.msg == WM_KILLFOCUS) seq.push_back(l);
  ASSERT_EQ(seq.size(), 2u);
  EXPECT_EQ(seq[0].hwnd, a);
  EXPECT_EQ(seq[0].msg, WM_KILLFOCUS);
  // The loser is told first and learns who gains the focus; the winner is then told who lost it.
  EXPECT_EQ(seq[0].wParam, b);
  EXPECT_EQ(seq[1].hwnd, b);
  EXPECT_EQ(seq[1].msg, WM_SETFOCUS);
  EXPECT_EQ(seq[1].wParam, a);

  // A control that hands the focus straight back (as the mode switch does).
  Handlers()[{a, WM_SETFOCUS}] = [](HWND, UINT, WPARAM from, LPARAM) -> LRESULT {
    SetFocus(static_cast<HWND>(from));
    return 0;
  };
  // The handler calls SetFocus while this call is still running. The inner change has to win, so
  // the outer call must not set the focus to `a` again afterwards.
  SetFocus(a);
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(InputTest, ActivationOrderAndApplicationSwitch) {
  HWND one = Popup(0, 0, 100, 100);
  HWND two = Popup(200, 0, 100, 100);
  ASSERT_EQ(GetActiveWindow(), two);
  Log().clear();
  rt::testing::Click(POINT{50, 50});   // on the inactive window
  EXPECT_EQ(GetActiveWindow(), one);
  std::vector<std::pair<HWND, UINT>> seq;
  for (const Logged& l : Log())
    if (l.msg == WM_MOUSEACTIVATE || l.msg == WM_NCACTIVATE || l.msg == WM_ACTIVATE || l.msg == WM_LBUTTONDOWN)
      seq.emplace_back(l.hwnd, l.msg);
  // The clicked window is asked first, then the old one is deactivated, then the new one
  // activated, in both cases with the frame message ahead of WM_ACTIVATE. The press itself is
  // delivered last.
  std::vector<std::pair<HWND, UINT>> expect{{one, WM_MOUSEACTIVATE}, {two, WM_NCACTIVATE}, {two, WM_ACTIVATE},
                                            {one, WM_NCACTIVATE},    {one, WM_ACTIVATE},   {one, WM_LBUTTONDOWN}};
  EXPECT_EQ(seq, expect);
  auto acts = Entries(WM_ACTIVATE);
  EXPECT_EQ(acts[0].wParam, WA_INACTIVE);
  // The low word of lParam names the other window in the exchange: the one gaining activation
  // here, the one losing it below.
  EXPECT_EQ(LOWORD(acts[0].lParam), one);
  EXPECT_EQ(acts[1].wParam, WA_CLICKACTIVE);
  EXPECT_EQ(LOWORD(acts[1].lParam), two);
  EXPECT_TRUE(Entries(WM_ACTIVATEAPP).empty());   // within the application

  Log().clear();
  rt::SetApplicationActive(false);   // the user went to another program
  EXPECT_EQ(GetActiveWindow(), 0);
  auto apps = Entries(WM_ACTIVATEAPP);
  // Both top-level windows are told about the switch, not just the active one.
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].wParam, 0u);
  Log().clear();
  rt::SetApplicationActive(true);
  // The window that was active before the switch becomes active again, without a click.
  EXPECT_EQ(GetActiveWindow(), one);
  apps = Entries(WM_ACTIVATEAPP);
  ASSERT_EQ(apps.size(), 2u);
  EXPECT_EQ(apps[0].wParam, 1u);
  EXPECT_EQ(Messages(one, {WM_NCACTIVATE, WM_ACTIVATE}), (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE}));
}

TEST_F(InputTest, PressOnCaptionHitTestDragsTheWindow) {
  HWND w = Popup(100, 100, 200, 120);
  HWND button = Child(w, 5, 150, 10, 30, 20);
  // The whole window answers as caption, so a press anywhere on it, except on the child, starts a
  // drag.
  Handlers()[{w, WM_NCHITTEST}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return HTCAPTION; };
  rt::testing::Press(POINT{120, 130});
  rt::testing::MoveTo(POINT{150, 140});
  RECT r;
  GetWindowRect(w, &r);
  // The pointer went from (120, 130) to (150, 140), so the window moves by (30, 10) from (100,
  // 100) to (130, 110).
  EXPECT_EQ(r.left, 130);   // follows the pointer while the button is held
  EXPECT_EQ(r.top, 110);
  rt::testing::MoveTo(POINT{170, 200});
  rt::testing::Release(POINT{170, 200});
  GetWindowRect(w, &r);
  // The total distance from the press counts: 170-120 = 50 gives left 150, and 200-130 = 70 gives
  // top 170.
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(r.top, 170);
  EXPECT_EQ(r.right - r.left, 200);
  // After the release the mouse is free again: moving does not move the window.
  rt::testing::MoveTo(POINT{300, 300});
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 150);
  EXPECT_EQ(GetCapture(), 0);
  // Children still get their clicks.
  Log().clear();
  // The button has moved along with its parent, so its screen point is worked out afresh. Its own
  // hit test is not overridden.
  rt::testing::Click(ScreenPoint(button, 3, 3));
  EXPECT_EQ(Messages(button, {WM_LBUTTONDOWN, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 150);
}

TEST_F(InputTest, SystemMoveByKeyboardAndEscapeRestores) {
  HWND w = Popup(100, 100, 200, 120);
  // The call returns with the move still in progress; the key presses that follow steer it.
  SendMessage(w, WM_SYSCOMMAND, SC_MOVE, 0);
  rt::testing::KeyPress(VK_RIGHT);
  rt::testing::KeyPress(VK_DOWN);
  RECT r;
  GetWindowRect(w, &r);
  // One arrow key press moves the window by 8 pixels, so right and down lead from (100, 100) to
  // (108, 108).
  EXPECT_EQ(r.left, 108);
  EXPECT_EQ(r.top, 108);
  rt::testing::KeyPress(VK_ESCAPE);
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  Log().clear();
  rt::testing::KeyPress(VK_RIGHT);   // the move is over: keys are keys again
  EXPECT_FALSE(Messages(0, {WM_KEYDOWN, WM_SYSKEYDOWN}).empty());
}

TEST_F(InputTest, DisabledWindowsGetNoClicks) {
  HWND owner = Popup(0, 0, 200, 200);
  // The dialog is owned by the first window but lies beside it, so a click at (50, 50) can hit
  // only the disabled owner.
  HWND dialog = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, owner, 0, 1, nullptr);
  EnableWindow(owner, FALSE);
  HWND child = Child(dialog, 1, 10, 10, 20, 20, WS_VISIBLE | WS_DISABLED);
  // The counter is compared with its value before the click, so earlier beeps do not matter.
  int beeps = rt::testing::BeepCount();
  Log().clear();
  rt::testing::Click(POINT{50, 50});
  EXPECT_TRUE(MouseEntries(owner).empty());
  EXPECT_EQ(rt::testing::BeepCount(), beeps + 1);
  EXPECT_EQ(GetActiveWindow(), dialog);
  // A disabled child's click goes to its parent.
  Log().clear();
  rt::testing::Click(ScreenPoint(child, 2, 2));
  EXPECT_TRUE(MouseEntries(child).empty());
  EXPECT_EQ(Messages(dialog, {WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(InputTest, TransparentHitTestPassesToTheWindowBelow) {
  HWND p = Popup(0, 0, 200, 200);
  HWND below = Child(p, 1, 10, 10, 100, 100);
  HWND glass = Child(p, 2, 10, 10, 100, 100);
  // Children created later lie below earlier ones; make `glass` the top one.
  SetWindowPos(glass, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  Handlers()[{glass, WM_NCHITTEST}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return HTTRANSPARENT; };
  Log().clear();
  rt::testing::Click(POINT{50, 50});
  // The hit test sent to `glass` is not among the mouse entries, so this checks that no real mouse
  // message followed it.
  EXPECT_TRUE(MouseEntries(glass).empty());
  EXPECT_EQ(Messages(below, {WM_LBUTTONDOWN}).size(), 1u);
}

TEST_F(InputTest, KeysGoToTheFocusAndTranslateIntoCharacters) {
  HWND p = Popup(0, 0, 200, 100);
  HWND edit = Child(p, 1, 0, 0, 50, 20);
  SetFocus(edit);
  Log().clear();
  rt::testing::Type("aB\xE4\xDF");   // a, B, ä, ß
  std::vector<WPARAM> chars;
  for (const Logged& l : Entries(WM_CHAR)) {
    EXPECT_EQ(l.hwnd, edit);
    chars.push_back(l.wParam);
  }
  // Characters above 0x7F must arrive as positive byte values; a sign-extended 0xE4 would fail
  // here.
  EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 'B', 0xE4, 0xDF}));

  // Auto-repeat: a second down without an up has the previous-state bit.
  Log().clear();
  short during = 0;
  Handlers()[{edit, WM_KEYDOWN}] = [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    during = GetKeyState(VK_RIGHT);
    return 0;
  };
  rt::testing::KeyDown(VK_RIGHT);
  rt::testing::KeyDown(VK_RIGHT);
  rt::testing::KeyUp(VK_RIGHT);
  auto downs = Entries(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].lParam & KF_REPEAT_BIT, 0);
  EXPECT_NE(downs[1].lParam & KF_REPEAT_BIT, 0);
  // GetKeyState puts "down" in the top bit of a short, so a held key reads as negative. The value
  // has to be caught inside the handler because the key is up again by the end.
  EXPECT_LT(during, 0);   // down while its message is handled
  EXPECT_GE(GetKeyState(VK_RIGHT), 0);
  auto ups = Entries(WM_KEYUP);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_NE(ups[0].lParam & KF_UP_BIT, 0);
}

TEST_F(InputTest, AltMakesSystemKeysAndAloneOpensTheMenu) {
  HWND p = Popup(0, 0, 200, 100);
  HWND btn = Child(p, 1, 0, 0, 50, 20);
  SetFocus(btn);
  std::vector<std::pair<HWND, WPARAM>> menus;
  rt::SetSystemMenuHandler([&](HWND h, WPARAM cmd, LPARAM) { menus.emplace_back(h, cmd); });
  Log().clear();
  rt::testing::KeyDown(VK_MENU);
  rt::testing::KeyUp(VK_MENU);
  ASSERT_EQ(menus.size(), 1u);   // the menu module is asked to open the system menu
  EXPECT_EQ(menus[0].first, p);
  EXPECT_EQ(menus[0].second, SC_KEYMENU);
  // The handler holds a reference to the local `menus`, so it must be removed before that goes out
  // of scope.
  rt::SetSystemMenuHandler(nullptr);
  EXPECT_EQ(Messages(btn, {WM_SYSKEYDOWN, WM_SYSKEYUP}), (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYUP}));
  auto sys = Entries(WM_SYSCOMMAND);
  ASSERT_EQ(sys.size(), 1u);
  EXPECT_EQ(sys[0].hwnd, p);   // the top-level window hears it
  // The low four bits of a system command are reserved for the system, so they are masked off
  // before comparing.
  EXPECT_EQ(sys[0].wParam & 0xFFF0, SC_KEYMENU);

  // Alt with another key in between is no menu key; Alt+F4 closes.
  Log().clear();
  rt::testing::KeyDown(VK_MENU);
  rt::testing::KeyPress('X');
  rt::testing::KeyUp(VK_MENU);
  // Alt itself and the X pressed with it each count as one system key.
  EXPECT_EQ(Entries(WM_SYSKEYDOWN).size(), 2u);
  // A bare Alt sends the command with lParam 0, while a mnemonic carries its character there. A
  // zero would mean that the Alt release had still opened the menu.
  for (const Logged& l : Entries(WM_SYSCOMMAND)) EXPECT_NE(l.lParam, 0);   // only the mnemonic 'x'
  rt::testing::KeyDown(VK_MENU);
  rt::testing::KeyPress(VK_F4);
  rt::testing::KeyUp(VK_MENU);
  EXPECT_FALSE(IsWindow(p));
}

TEST_F(InputTest, WithoutFocusKeysGoToTheActiveWindowAsSystemKeys) {
  HWND w = Popup(0, 0, 100, 100);
  // A minimized window stays active but holds no focus, which is the state this test needs.
  ShowWindow(w, SW_SHOWMINIMIZED);
  ASSERT_EQ(GetActiveWindow(), w);
  ASSERT_EQ(GetFocus(), 0);
  Log().clear();
  rt::testing::KeyPress(VK_SPACE);
  EXPECT_EQ(Messages(w, {WM_KEYDOWN, WM_SYSKEYDOWN}), (std::vector<UINT>{WM_SYSKEYDOWN}));
}

TEST_F(InputTest, CursorFollowsTheClassCursorAndSetCursorPosMovesThePointer) {
  HWND w = Popup(0, 0, 100, 100);
  rt::testing::MoveTo(POINT{10, 10});
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
  SetClassWord(w, GCW_HCURSOR, LoadCursor(0, IDC_WAIT));
  // The cursor is checked again after another move, because the pointer's movement over the window
  // is what picks up the class cursor.
  rt::testing::MoveTo(POINT{12, 12});
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_WAIT));
  Log().clear();
  SetCursorPos(40, 50);
  rt::testing::PumpUntilIdle();
  POINT pt;
  GetCursorPos(&pt);
  EXPECT_EQ(pt.x, 40);
  EXPECT_EQ(pt.y, 50);
  auto moves = Entries(WM_MOUSEMOVE);
  // Setting the position produces exactly one move message. The window sits at the screen origin,
  // so its client point equals the screen point.
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 40);
}

}  // namespace

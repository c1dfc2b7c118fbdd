// Classes, creation and destruction, window data, relations and show states.
#include <cstring>

#include "window_test_support.h"

using namespace wmtest;

namespace {

class LifetimeTest : public WindowTest {};

TEST_F(LifetimeTest, ClassRegistrationRules) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.hInstance = 7;
  wc.lpszClassName = "Twice";
  ATOM atom = RegisterClass(&wc);
  EXPECT_NE(atom, 0);
  // A second registration fails and leaves the first one in use, as the windows made below show.
  EXPECT_EQ(RegisterClass(&wc), 0);   // same instance, same name
  WNDCLASS bad = wc;
  bad.lpfnWndProc = nullptr;
  bad.lpszClassName = "NoProc";
  EXPECT_EQ(RegisterClass(&bad), 0);

  // Found by name without regard to case, and by atom.
  HWND w = CreateWindow("TWICE", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 7, nullptr);
  ASSERT_NE(w, 0);
  HWND byAtom = CreateWindow(MAKEINTATOM(atom), "", WS_POPUP, 0, 0, 10, 10, 0, 0, 7, nullptr);
  EXPECT_NE(byAtom, 0);
  char name[32];
  EXPECT_EQ(GetClassName(w, name, sizeof name), 5);
  EXPECT_STREQ(name, "Twice");
  // A buffer of 3 holds two characters and the closing zero; the zero is not counted in the
  // result.
  EXPECT_EQ(GetClassName(w, name, 3), 2);   // truncated, terminated
  EXPECT_STREQ(name, "Tw");

  // A class with windows cannot go; without them it can.
  EXPECT_FALSE(UnregisterClass("Twice", 7));
  // Both windows must go before the class can: the one found by name and the one found by atom
  // count alike.
  DestroyWindow(w);
  DestroyWindow(byAtom);
  EXPECT_TRUE(UnregisterClass("Twice", 7));
  EXPECT_EQ(CreateWindow("Twice", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 7, nullptr), 0);
  EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 7, nullptr), 0);
}

TEST_F(LifetimeTest, GlobalClassServesOtherInstances) {
  WNDCLASS wc{};
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = RecorderProc;
  wc.cbWndExtra = 6;
  wc.hInstance = 20;
  wc.lpszClassName = "GlobalBtn";
  ASSERT_NE(RegisterClass(&wc), 0);
  // The class belongs to instance 20 and the window is made for 99; CS_GLOBALCLASS is what lets
  // the lookup succeed.
  HWND w = CreateWindow("GlobalBtn", "1", WS_POPUP, 0, 0, 10, 10, 0, 0, 99, nullptr);
  ASSERT_NE(w, 0);
  // The style comes back whole: 0x4000 for global, 8 for double clicks, 2 and 1 for the two redraw
  // flags, together 0x400B.
  EXPECT_EQ(GetClassWord(w, GCW_STYLE), 0x400B);
  EXPECT_EQ(GetClassWord(w, GCW_CBWNDEXTRA), 6);
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClass("GlobalBtn", 20));
}

TEST_F(LifetimeTest, CreationSendsItsMessagesInOrderWithTheCreationData) {
  int data = 42;
  void* seenParam = nullptr;
  // The new window's handle is not known before it is created, so this handler is registered under
  // 0 instead of a window.
  Handlers()[{0, WM_CREATE}] = [&](HWND, UINT, WPARAM, LPARAM l) -> LRESULT {
    seenParam = reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams;
    return 0;
  };
  HWND parent = Popup(10, 10, 200, 100, 0);
  Log().clear();
  // For a child window the menu argument carries the control ID, here 201. The last argument must
  // reach WM_CREATE as the same pointer.
  HWND c = CreateWindow("Rec", "Knopf", WS_CHILD | WS_VISIBLE, 5, 6, 30, 20, parent, static_cast<HMENU>(201), 1, &data);
  ASSERT_NE(c, 0);
  EXPECT_EQ(seenParam, &data);
  std::vector<UINT> own = Messages(c, {WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
  EXPECT_EQ(own, (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
  auto notes = Entries(WM_PARENTNOTIFY);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].hwnd, parent);
  EXPECT_EQ(notes[0].wParam, static_cast<WPARAM>(WM_CREATE));
  // The notification packs the child's handle into the low word and its ID into the high word.
  EXPECT_EQ(LOWORD(notes[0].lParam), c);
  EXPECT_EQ(HIWORD(notes[0].lParam), 201);

  char text[16];
  EXPECT_EQ(GetWindowText(c, text, sizeof text), 5);
  EXPECT_STREQ(text, "Knopf");
  EXPECT_EQ(GetDlgCtrlID(c), 201);
  EXPECT_EQ(GetDlgItem(parent, 201), c);
  EXPECT_EQ(GetParent(c), parent);
}

TEST_F(LifetimeTest, CreateAnsweringMinusOneFails) {
  Handlers()[{0, WM_CREATE}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return -1; };
  HWND w = CreateWindow("Rec", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 1, nullptr);
  EXPECT_EQ(w, 0);
  auto destroyed = Entries(WM_NCDESTROY);
  // The window already existed when WM_CREATE refused, so it is taken down with a final
  // WM_NCDESTROY. CreateWindow returned 0, so the log is the one place to get its handle from.
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_FALSE(IsWindow(destroyed[0].hwnd));
  // A child without a parent is refused.
  EXPECT_EQ(CreateWindow("Rec", "", WS_CHILD, 0, 0, 10, 10, 0, 0, 1, nullptr), 0);
}

TEST_F(LifetimeTest, DestroyOrderParentsFirstThenChildrenFirst) {
  HWND p = Popup(0, 0, 100, 100);
  HWND a = Child(p, 1, 0, 0, 10, 10);
  HWND a1 = Child(a, 11, 0, 0, 5, 5);
  HWND b = Child(p, 2, 20, 0, 10, 10);
  HWND owned = CreateWindow("Rec", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, p, 0, 1, nullptr);
  EXPECT_EQ(GetParent(owned), p);   // a pop-up's parent is its owner
  bool validInDestroy = false;
  Handlers()[{p, WM_DESTROY}] = [&](HWND h, UINT, WPARAM, LPARAM) -> LRESULT {
    // While the parent handles WM_DESTROY, even its grandchild must still be a valid window, so
    // that a program can still read its controls.
    validInDestroy = IsWindow(h) && IsWindow(a1);
    return 0;
  };
  Log().clear();
  EXPECT_TRUE(DestroyWindow(p));
  std::vector<std::pair<HWND, UINT>> order;
  for (const Logged& l : Log())
    if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) order.emplace_back(l.hwnd, l.msg);
  // The owned pop-up is gone completely before its owner starts. WM_DESTROY then runs downwards
  // (p, a, a1, b) and WM_NCDESTROY upwards (a1, a, b, p), so a handle outlives those of its
  // children.
  std::vector<std::pair<HWND, UINT>> expect{
      {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {p, WM_DESTROY},   {a, WM_DESTROY},
      {a1, WM_DESTROY},    {b, WM_DESTROY},       {a1, WM_NCDESTROY}, {a, WM_NCDESTROY},
      {b, WM_NCDESTROY},   {p, WM_NCDESTROY}};
  EXPECT_EQ(order, expect);
  EXPECT_TRUE(validInDestroy);
  for (HWND h : {p, a, a1, b, owned}) EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(DestroyWindow(p));
}

TEST_F(LifetimeTest, ADestroyedWindowsHandleStaysDeadWhileOthersComeAndGo) {
  // A handle kept after DestroyWindow (in a window word, a pending timer's
  // owner) must not name the next window made.
  HWND stale = Popup(0, 0, 10, 10);
  HWND staleChild = Child(stale, 1, 0, 0, 5, 5);
  DestroyWindow(stale);
  // Each round uses two handles, 6000 in all, so a scheme that hands freed values out again after
  // a short delay is caught as well.
  for (int i = 0; i < 3000; ++i) {
    HWND w = Popup(0, 0, 10, 10, 0);
    HWND c = Child(w, 2, 0, 0, 5, 5, 0);
    ASSERT_NE(w, stale) << "after " << i << " windows";
    ASSERT_NE(c, stale);
    ASSERT_NE(w, staleChild);
    ASSERT_NE(c, staleChild);
    // Destroying the parent takes its child along, so nothing piles up over the rounds.
    DestroyWindow(w);
  }
  EXPECT_FALSE(IsWindow(stale));
  // Messages to a dead handle are refused when posted and answered with 0 when sent.
  EXPECT_FALSE(PostMessage(stale, WM_USER, 0, 0));
  EXPECT_EQ(SendMessage(staleChild, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(LifetimeTest, WindowWordsLongsAndPropertiesStayInBounds) {
  HWND w = Popup(0, 0, 10, 10, 0);   // 8 extra bytes
  EXPECT_EQ(SetWindowWord(w, 0, 0x1234), 0);
  EXPECT_EQ(SetWindowWord(w, 6, 0xBEEF), 0);
  EXPECT_EQ(GetWindowWord(w, 0), 0x1234);
  EXPECT_EQ(GetWindowWord(w, 6), 0xBEEF);
  // A long at offset 4 covers bytes 4 to 7. The word at 4 is still zero and the word at 6 forms
  // the upper half, hence 0xBEEF0000.
  EXPECT_EQ(GetWindowLong(w, 4), static_cast<LONG>(0xBEEF0000));
  // Past the end nothing is read or written.
  EXPECT_EQ(SetWindowWord(w, 7, 1), 0);
  EXPECT_EQ(GetWindowWord(w, 7), 0);
  EXPECT_EQ(GetWindowLong(w, 6), 0);
  EXPECT_EQ(GetWindowWord(w, -100), 0);

  EXPECT_EQ(static_cast<DWORD>(GetWindowLong(w, GWL_STYLE)) & WS_POPUP, WS_POPUP);
  // The window procedure is handed out as a number that stands for it, not as a pointer;
  // CallWindowProc accepts that number too.
  LONG procId = GetWindowLong(w, GWL_WNDPROC);
  EXPECT_EQ(rt::WndProcFromId(procId), &RecorderProc);
  EXPECT_EQ(CallWindowProc(procId, w, WM_USER, 0, 0), 0);

  // Class cursor and brush through SetClassWord.
  HCURSOR wait = LoadCursor(0, IDC_WAIT);
  HCURSOR old = static_cast<HCURSOR>(SetClassWord(w, GCW_HCURSOR, wait));
  EXPECT_EQ(old, LoadCursor(0, IDC_ARROW));
  EXPECT_EQ(GetClassWord(w, GCW_HCURSOR), wait);
  // The cursor belongs to the class, not to this window, so the old one is put back.
  SetClassWord(w, GCW_HCURSOR, old);

  EXPECT_TRUE(SetProp(w, "Owner", 77));
  // Property names are matched without regard to case, and an atom can serve as a name too.
  EXPECT_EQ(GetProp(w, "owner"), 77);
  EXPECT_TRUE(SetProp(w, MAKEINTATOM(0xC123), 5));
  EXPECT_EQ(GetProp(w, MAKEINTATOM(0xC123)), 5);
  EXPECT_EQ(RemoveProp(w, "OWNER"), 77);
  EXPECT_EQ(GetProp(w, "Owner"), 0);
}

TEST_F(LifetimeTest, FindWindowByClassAndTitle) {
  WNDCLASS wc{};
  wc.lpfnWndProc = RecorderProc;
  wc.hInstance = 3;
  wc.lpszClassName = "progman";
  RegisterClass(&wc);
  // A registered class alone is not enough; a window of it must exist.
  EXPECT_EQ(FindWindow("progman", nullptr), 0);
  HWND pm = CreateWindow("progman", "Programm-Manager", WS_POPUP, 0, 0, 10, 10, 0, 0, 3, nullptr);
  HWND other = Popup(0, 0, 10, 10, 0);
  SetWindowText(other, "Diskora");
  EXPECT_EQ(FindWindow("PROGMAN", nullptr), pm);
  EXPECT_EQ(FindWindow(nullptr, "Diskora"), other);
  // When both class and title are given, one window has to match both. Here each matches a
  // different window.
  EXPECT_EQ(FindWindow("progman", "Diskora"), 0);
  DestroyWindow(pm);
  UnregisterClass("progman", 3);
}

TEST_F(LifetimeTest, ShowStatesMinimizeAndRestore) {
  HWND w = Popup(100, 50, 200, 120, 0);
  HWND c = Child(w, 1, 10, 10, 20, 20);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(IsWindowVisible(c));   // its parent is hidden
  // ShowWindow returns whether the window was visible before the call, not whether it worked.
  EXPECT_FALSE(ShowWindow(w, SW_SHOWNORMAL));
  EXPECT_TRUE(IsWindowVisible(c));
  EXPECT_EQ(GetActiveWindow(), w);
  Log().clear();
  SendMessage(w, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(w));
  // Minimized is not hidden: the window still counts as visible.
  EXPECT_TRUE(IsWindowVisible(w));
  auto sizes = Entries(WM_SIZE);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 36);   // an icon
  Log().clear();
  SendMessage(w, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(w));
  GetWindowRect(w, &r);
  // The position and size from before minimizing are kept and come back unchanged.
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(Entries(WM_SIZE).back().wParam, static_cast<WPARAM>(SIZE_RESTORED));
  EXPECT_EQ(GetActiveWindow(), w);

  // A minimized child sits in its parent's client area as an icon.
  ShowWindow(c, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(c));
  ShowWindow(c, SW_RESTORE);
  GetWindowRect(c, &r);
  // The child returns to x = 10 in its parent, which is 100+10 = 110 on the screen.
  EXPECT_EQ(r.left, 110);
  EXPECT_EQ(r.right - r.left, 20);
}

TEST_F(LifetimeTest, MoveWindowReportsMoveAndSizeAndRectsAgree) {
  HWND p = Popup(100, 100, 300, 200);
  HWND c = Child(p, 1, 10, 20, 50, 40, WS_VISIBLE | WS_BORDER);
  Log().clear();
  MoveWindow(c, 30, 40, 60, 50, TRUE);
  auto moves = Entries(WM_MOVE);
  auto sizes = Entries(WM_SIZE);
  ASSERT_EQ(moves.size(), 1u);
  ASSERT_EQ(sizes.size(), 1u);
  // The border is one pixel wide: the client area starts at 30+1 and 40+1, and its size is 60-2 =
  // 58 by 50-2 = 48.
  EXPECT_EQ(LOWORD(moves[0].lParam), 31);   // the client area, inside the border
  EXPECT_EQ(HIWORD(moves[0].lParam), 41);
  EXPECT_EQ(LOWORD(sizes[0].lParam), 58);
  EXPECT_EQ(HIWORD(sizes[0].lParam), 48);
  RECT wr, cr;
  GetWindowRect(c, &wr);
  GetClientRect(c, &cr);
  EXPECT_EQ(wr.left, 130);
  EXPECT_EQ(wr.top, 140);
  EXPECT_EQ(cr.right, 58);
  POINT pt{0, 0};
  ClientToScreen(c, &pt);
  EXPECT_EQ(pt.x, 131);
  EXPECT_EQ(pt.y, 141);
  // The point is still the child's client origin on the screen, (131, 141). Taking off the
  // parent's origin of 100 leaves 31, the value WM_MOVE reported.
  ScreenToClient(p, &pt);
  EXPECT_EQ(pt.x, 31);
  RECT adj{0, 0, 100, 50};
  AdjustWindowRect(&adj, WS_CAPTION | WS_POPUP, FALSE);
  // The rectangle grows outwards from the client area, so the caption height and the one-pixel
  // border show up as negative edges.
  EXPECT_EQ(adj.top, -GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(adj.left, -1);
}

TEST_F(LifetimeTest, EnableWindowSendsEnableAndDropsFocus) {
  HWND p = Popup(0, 0, 100, 100);
  HWND c = Child(p, 1, 0, 0, 10, 10);
  SetFocus(c);
  ASSERT_EQ(GetFocus(), c);
  Log().clear();
  // EnableWindow returns whether the window was disabled before. The repeated call therefore
  // answers TRUE but sends no second WM_ENABLE.
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_TRUE(EnableWindow(c, FALSE));   // was disabled already
  EXPECT_EQ(Messages(c, {WM_ENABLE}).size(), 1u);
  EXPECT_NE(GetFocus(), c);
  EXPECT_EQ(SetFocus(c), 0);   // refused
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_TRUE(EnableWindow(c, TRUE));
  EXPECT_TRUE(IsWindowEnabled(c));
}

TEST_F(LifetimeTest, NativeWindowEventsBecomeSystemCommands) {
  HWND w = Popup(10, 10, 100, 80);
  rt::NativeWindowMinimized(w, true);
  EXPECT_TRUE(IsIconic(w));
  rt::NativeWindowMinimized(w, false);
  EXPECT_FALSE(IsIconic(w));
  rt::NativeWindowMoved(w, POINT{40, 30});
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 40);
  // The size stays as it was: top 30 plus height 80.
  EXPECT_EQ(r.bottom, 110);
  // Closing asks the program first: a window that refuses WM_CLOSE stays.
  Handlers()[{w, WM_CLOSE}] = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
  rt::NativeCloseRequested(w);
  // The outcome is checked once the queue has run dry, so a close request that is still waiting
  // cannot make the window look as if it had stayed.
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(w));
  // Without the refusing handler the same request goes through and destroys the window.
  Handlers().erase({w, WM_CLOSE});
  rt::NativeCloseRequested(w);
  rt::testing::PumpUntilIdle();
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(LifetimeTest, SystemMetricsAndColours) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSIZE), 18);
  EXPECT_EQ(GetSystemMetrics(SM_CYSIZE), 18);
  EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(-1), 0);
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  rt::SetSystemMetric(SM_CYSIZE, 26);
  EXPECT_EQ(GetSystemMetrics(SM_CYSIZE), 26);
  // The metric is set for the whole process, so the value the earlier checks expect is put back.
  rt::SetSystemMetric(SM_CYSIZE, 18);
}

}  // namespace

// The system menu: opened by a click on its box or by Alt, its items greyed
// by the window's state, chosen by mouse, arrows and letters, and its
// command sent to the window whose menu it is.
#include <string>
#include <vector>

#include "dlg_test_support.h"

using namespace dlgtest;

namespace {

std::vector<WPARAM>& Commands() {
  static std::vector<WPARAM> c;
  return c;
}

LRESULT CALLBACK Frame(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SYSCOMMAND) Commands().push_back(w & 0xFFF0);
  return DefWindowProc(h, m, w, l);
}

class SystemMenuTest : public DialogTest {
 protected:
  HWND Window(DWORD style) {
    WNDCLASS wc{};
    wc.lpfnWndProc = Frame;
    wc.hInstance = 1;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "SysMenuTestFrame";
    RegisterClass(&wc);
    Commands().clear();
    HWND h = CreateWindow("SysMenuTestFrame", "Fenster", style | WS_VISIBLE, 100, 100, 300, 200, 0, 0, 1, nullptr);
    rt::testing::PumpUntilIdle();
    return h;
  }
  static POINT BoxPoint(HWND h) {
    RECT wr;
    GetWindowRect(h, &wr);
    int f = GetSystemMetrics(SM_CXFRAME);
    return POINT{wr.left + f + 4, wr.top + f + 4};
  }
};

TEST_F(SystemMenuTest, AClickOnTheBoxOpensItAndChoosingCloseClosesTheWindow) {
  HWND w = Window(WS_OVERLAPPEDWINDOW);
  HWND menu = 0;
  bool captured = false;
  ModalScript script;
  script.Then([&] {
    menu = rt::OpenSystemMenuWindow();
    captured = menu && GetCapture() == menu;
    // The last item is Close.
    RECT r;
    GetClientRect(menu, &r);
    POINT p = rt::testing::ScreenPoint(menu, r.right / 2, r.bottom - 6);
    rt::testing::QueueMouse(0, p);
    rt::testing::QueueMouse(1, p);
    rt::testing::QueueMouse(2, p);
  });
  rt::testing::Click(BoxPoint(w));
  EXPECT_TRUE(menu);
  EXPECT_TRUE(captured);
  EXPECT_FALSE(IsWindow(menu));
  EXPECT_EQ(rt::OpenSystemMenuWindow(), 0);
  ASSERT_FALSE(Commands().empty());
  EXPECT_EQ(Commands().back(), SC_CLOSE);
  EXPECT_FALSE(IsWindow(w));   // the default handling closed it
}

TEST_F(SystemMenuTest, AltOpensItAndTheKeysChoose) {
  HWND w = Window(WS_OVERLAPPEDWINDOW);
  bool openAfterAlt = false;
  ModalScript script;
  script.Then([&] {
    openAfterAlt = rt::OpenSystemMenuWindow() != 0;
    // Restore is greyed (the window is not minimized): Down from Restore goes
    // to Move, on to Size and Minimize; Enter chooses Minimize.
    for (int i = 0; i < 3; ++i) QueueKeyPress(VK_DOWN);
    QueueKeyPress(VK_RETURN);
  });
  rt::testing::KeyPress(VK_MENU);
  EXPECT_TRUE(openAfterAlt);
  ASSERT_FALSE(Commands().empty());
  EXPECT_EQ(Commands().back(), SC_MINIMIZE);
  EXPECT_TRUE(IsIconic(w));
}

TEST_F(SystemMenuTest, LettersChooseGreyedItemsDoNotAndEscapeCloses) {
  HWND w = Window(WS_OVERLAPPEDWINDOW);
  ModalScript script;
  script.Then([] { QueueText("w"); })        // Wiederherstellen: greyed, nothing happens
      .Then([] { QueueKeyPress(VK_ESCAPE); });
  rt::testing::KeyPress(VK_MENU);
  EXPECT_EQ(rt::OpenSystemMenuWindow(), 0);
  for (WPARAM c : Commands()) EXPECT_NE(c, SC_RESTORE);
  size_t before = Commands().size();
  ModalScript again;
  again.Then([] { QueueText("i"); });   // Vollbild
  rt::testing::KeyPress(VK_MENU);
  ASSERT_EQ(Commands().size(), before + 2);   // SC_KEYMENU, then the choice
  EXPECT_EQ(Commands().back(), SC_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
}

TEST_F(SystemMenuTest, AClickOutsideClosesItUnchosen) {
  HWND w = Window(WS_OVERLAPPEDWINDOW);
  ModalScript script;
  script.Then([&] {
    POINT far = rt::testing::ScreenPoint(w, 250, 150);
    rt::testing::QueueMouse(0, far);
    rt::testing::QueueMouse(1, far);
    rt::testing::QueueMouse(2, far);
  });
  rt::testing::Click(BoxPoint(w));
  EXPECT_EQ(rt::OpenSystemMenuWindow(), 0);
  ASSERT_EQ(Commands().size(), 1u);   // only the opening SC_MOUSEMENU
  EXPECT_EQ(Commands()[0], SC_MOUSEMENU);
  EXPECT_TRUE(IsWindow(w));
}

TEST_F(SystemMenuTest, AMinimizedWindowRestoresFromItsMenu) {
  HWND w = Window(WS_OVERLAPPEDWINDOW);
  ShowWindow(w, SW_MINIMIZE);
  rt::testing::PumpUntilIdle();
  ModalScript script;
  script.Then([] { QueueText("w"); });
  SendMessage(w, WM_SYSCOMMAND, SC_KEYMENU, 0);
  EXPECT_EQ(Commands().back(), SC_RESTORE);
  EXPECT_FALSE(IsIconic(w));
}

TEST_F(SystemMenuTest, ADialogFramesMenuHasMoveAndClose) {
  HWND w = Window(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  ModalScript script;
  // No Minimize here; the item after Move is Close.
  script.Then([] { QueueText("n"); }).Then([] {
    QueueKeyPress(VK_DOWN);
    QueueKeyPress(VK_RETURN);
  });
  rt::testing::KeyPress(VK_MENU);
  EXPECT_EQ(Commands().back(), SC_CLOSE);
  EXPECT_FALSE(IsWindow(w));
}

TEST_F(SystemMenuTest, TheUnderlinedLetterTypedOnTheKeyboardChooses) {
  // As from a real keyboard: the letter comes as a key press that carries its
  // character, not as a character alone.
  for (DWORD style : {static_cast<DWORD>(WS_OVERLAPPEDWINDOW), static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)}) {
    HWND w = Window(style);
    ModalScript script;
    script.Then([] {
      rt::testing::QueueKey('C', true, 'c');   // S&chliessen
      rt::testing::QueueKey('C', false);
    });
    rt::testing::KeyPress(VK_MENU);
    ASSERT_FALSE(Commands().empty()) << std::hex << style;
    EXPECT_EQ(Commands().back(), SC_CLOSE) << std::hex << style;
    EXPECT_FALSE(IsWindow(w)) << std::hex << style;
  }
}

TEST_F(SystemMenuTest, QuittingWhileItIsOpenEndsItsLoop) {
  HWND w = Window(WS_OVERLAPPEDWINDOW);
  ModalScript script;
  script.Then([] { PostQuitMessage(9); });
  rt::testing::KeyPress(VK_MENU);
  EXPECT_EQ(rt::OpenSystemMenuWindow(), 0);
  rt::testing::PumpUntilIdle();
  int code = 0;
  EXPECT_TRUE(rt::testing::QuitSeen(&code));
  EXPECT_EQ(code, 9);
  EXPECT_TRUE(IsWindow(w));
}

}  // namespace

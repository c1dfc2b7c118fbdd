// The "Button" control: press and release, automatic checks and radio
// groups, the space bar, dialog codes, the default look, owner drawing and
// the picture-button pattern of painting in WM_ERASEBKGND.
#include "dlg_test_support.h"

using namespace dlgtest;

namespace {

// Drives button windows with simulated mouse and keyboard input and checks the results as state
// bits, check values, notices recorded for the parent, draw requests and pixels. SetUp gives each
// test a fresh parent; Button then creates the controls on it and Click presses and releases one
// at its centre. Notice counts add up within a test, so later checks expect running totals or use
// a new control id. Where a message changes the look, the queue is pumped until idle before pixels
// are read.
class ButtonTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    parent = MakeParent();
  }
  // The rectangle lies in the parent's client area. Tests that keep several buttons alive give
  // each its own id, since CountNotices tells them apart by id alone.
  HWND Button(DWORD style, const char* text = "Knopf", int id = 10, int x = 10, int y = 10, int w = 80, int h = 24) {
    return MakeControl(parent, "Button", text, style, x, y, w, h, id);
  }
  // Centre answers in client coordinates while the simulated mouse works on the screen, hence the
  // conversion.
  void Click(HWND b) {
    POINT c = Centre(b);
    rt::testing::Click(rt::testing::ScreenPoint(b, c.x, c.y));
  }
  HWND parent = 0;
};

TEST_F(ButtonTest, AClickHappensOnReleaseOverTheButton) {
  HWND b = Button(BS_PUSHBUTTON | WS_TABSTOP);
  POINT c = Centre(b);
  POINT inside = rt::testing::ScreenPoint(b, c.x, c.y);
  // The button is 24 pixels high, so 100 below its centre is well outside. It still has to notice
  // the move there, which works because the press captured the mouse.
  POINT outside = rt::testing::ScreenPoint(b, c.x, c.y + 100);
  rt::testing::Press(inside);
  EXPECT_EQ(GetCapture(), b);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(CountNotices(10, BN_CLICKED), 0);
  // Dragged off, the button comes up; back on, it goes down again.
  rt::testing::MoveTo(outside);
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  rt::testing::MoveTo(inside);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  rt::testing::Release(inside);
  EXPECT_EQ(CountNotices(10, BN_CLICKED), 1);
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  // Released elsewhere: no click.
  rt::testing::Press(inside);
  rt::testing::MoveTo(outside);
  rt::testing::Release(outside);
  EXPECT_EQ(CountNotices(10, BN_CLICKED), 1);
  EXPECT_EQ(GetCapture(), 0);
  ASSERT_FALSE(Notices().empty());
  EXPECT_EQ(Notices().back().from, b);
}

// The automatic styles step through their values on each click: a check box toggles, a three-state
// box goes 1, 2 and back to 0, and a radio button stays at 1. The other styles only send the
// notice and leave the check at 0.
TEST_F(ButtonTest, ChecksFollowTheirStyle) {
  struct Case {
    DWORD style;
    UINT after[3];   // check state after each of three clicks
  } cases[] = {
      {BS_AUTOCHECKBOX, {1, 0, 1}},
      {BS_AUTO3STATE, {1, 2, 0}},
      {BS_CHECKBOX, {0, 0, 0}},      // the program checks it
      {BS_3STATE, {0, 0, 0}},
      {BS_RADIOBUTTON, {0, 0, 0}},
      {BS_AUTORADIOBUTTON, {1, 1, 1}},
  };
  // Every style gets a new id, 20 to 25, so its count starts at zero and must be exactly 3 after
  // three clicks.
  int id = 20;
  for (const Case& c : cases) {
    // WS_GROUP makes each button a group of its own.
    HWND b = Button(c.style | WS_GROUP, "Wahl", id, 10, 40, 120, 16);
    for (int i = 0; i < 3; ++i) {
      Click(b);
      EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), c.after[i]) << "style " << c.style << " click " << i;
    }
    EXPECT_EQ(CountNotices(id, BN_CLICKED), 3) << "style " << c.style;
    DestroyWindow(b);
    ++id;
  }
  // BM_SETCHECK keeps to the values a style has.
  HWND two = Button(BS_CHECKBOX, "Zwei", 40);
  // The value 2 means undetermined. A two-state box turns it into 1, a three-state box keeps it,
  // and a push button reports 0 whatever happens.
  SendMessage(two, BM_SETCHECK, 2, 0);
  EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), 1);
  HWND three = Button(BS_3STATE, "Drei", 41, 10, 60);
  SendMessage(three, BM_SETCHECK, 2, 0);
  EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), 2);
  EXPECT_EQ(SendMessage(Button(BS_PUSHBUTTON, "P", 42, 10, 90), BM_GETCHECK, 0, 0), 0);
}

TEST_F(ButtonTest, AnAutomaticRadioButtonClearsOnlyItsOwnGroup) {
  // A group runs in creation order from one WS_GROUP button up to the next, so A, B and C belong
  // together and D starts another. Changing the order of these calls changes the groups.
  HWND a = Button(BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "A", 51, 10, 10, 80, 16);
  HWND b = Button(BS_AUTORADIOBUTTON, "B", 52, 10, 30, 80, 16);
  HWND c = Button(BS_AUTORADIOBUTTON, "C", 53, 10, 50, 80, 16);
  HWND other = Button(BS_AUTORADIOBUTTON | WS_GROUP, "D", 54, 10, 70, 80, 16);
  SendMessage(a, BM_SETCHECK, 1, 0);
  // Both groups start with a checked button, so the click on B has one check to clear and one it
  // must leave alone.
  SendMessage(other, BM_SETCHECK, 1, 0);
  Click(b);
  EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
  EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 0);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1);
  // The checked one carries the group's tab stop.
  EXPECT_FALSE(GetWindowStyle(a) & WS_TABSTOP);
  EXPECT_TRUE(GetWindowStyle(b) & WS_TABSTOP);
}

TEST_F(ButtonTest, TheSpaceBarPressesAndReleaseClicks) {
  HWND b = Button(BS_AUTOCHECKBOX | WS_TABSTOP, "Leertaste", 60, 10, 10, 120, 16);
  SetFocus(b);
  rt::testing::KeyDown(VK_SPACE);
  EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(CountNotices(60, BN_CLICKED), 0);
  rt::testing::KeyUp(VK_SPACE);
  EXPECT_EQ(CountNotices(60, BN_CLICKED), 1);
  EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
  // Losing the focus while the key is down takes the press back.
  HWND other = Button(BS_PUSHBUTTON, "Anderer", 61, 10, 40);
  rt::testing::KeyDown(VK_SPACE);
  // The focus moves before the key comes up, so the release no longer reaches the check box and
  // its click count stays at 1.
  SetFocus(other);
  rt::testing::PumpUntilIdle();
  EXPECT_FALSE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
  rt::testing::KeyUp(VK_SPACE);
  EXPECT_EQ(CountNotices(60, BN_CLICKED), 1);
}

// The codes are compared whole, so an extra bit fails too. A group box answers as a static, not as
// a button, and an owner-drawn button claims neither the default nor the plain push button bit.
TEST_F(ButtonTest, DialogCodesByType) {
  struct Case {
    DWORD style;
    LRESULT code;
  } cases[] = {{BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
               {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
               {BS_AUTOCHECKBOX, DLGC_BUTTON},
               {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
               {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
               {BS_GROUPBOX, DLGC_STATIC},
               {BS_OWNERDRAW, DLGC_BUTTON}};
  for (const Case& c : cases) {
    HWND b = Button(c.style);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.code) << c.style;
    DestroyWindow(b);
  }
}

TEST_F(ButtonTest, TheDefaultLookIsAHeavierOutlineAndMovesWithSetStyle) {
  HWND b = Button(BS_PUSHBUTTON, "OK", 70, 10, 10, 80, 24);
  // Inside the black outline a plain button shows its white highlight, the
  // default one a second black line.
  EXPECT_EQ(rt::testing::ClientPixel(b, 1, 12), RGB(255, 255, 255));
  EXPECT_EQ(rt::testing::ClientPixel(b, 0, 12), RGB(0, 0, 0));
  // The button stands at 10,10 in the parent, so its cut corner has to show the same colour as the
  // parent's pixel there.
  EXPECT_EQ(rt::testing::ClientPixel(b, 0, 0), rt::testing::ClientPixel(parent, 10, 10));   // cut corner
  // TRUE asks for a redraw along with the style change; pumping then lets the painting finish
  // before the pixels are read.
  SendMessage(b, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(GetWindowStyle(b) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(rt::testing::ClientPixel(b, 1, 12), RGB(0, 0, 0));
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
  // Pressed, the face sinks: the highlight is gone, the shadow on top.
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
  // The default button's second black line takes column 1, so the shadow of the sunken face is
  // looked for in column 2.
  EXPECT_EQ(rt::testing::ClientPixel(b, 2, 12), RGB(128, 128, 128));
}

TEST_F(ButtonTest, DisabledTextIsEtched) {
  HWND on = Button(BS_PUSHBUTTON, "Hilfe", 80, 10, 10, 80, 24);
  HWND off = Button(BS_PUSHBUTTON | WS_DISABLED, "Hilfe", 81, 10, 40, 80, 24);
  // Counts white pixels in columns 4 to 75 and rows 4 to 19, which leaves out the outline and the
  // highlight of an 80 by 24 button. Enabled text gives none, while etched text has a white copy
  // that shows.
  auto whiteInside = [](HWND b) {
    int n = 0;
    for (int y = 4; y < 20; ++y)
      for (int x = 4; x < 76; ++x)
        if (rt::testing::ClientPixel(b, x, y) == RGB(255, 255, 255)) ++n;
    return n;
  };
  EXPECT_EQ(whiteInside(on), 0);
  EXPECT_GT(whiteInside(off), 5);
  // A disabled button takes no clicks.
  Click(off);
  EXPECT_EQ(CountNotices(81, BN_CLICKED), 0);
}

TEST_F(ButtonTest, TheParentsBrushPaintsTheBackground) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The parent hands this brush out when the control asks for its colours. It has to stay alive
  // while the button paints, and it is taken back before DeleteObject so that no later paint uses
  // a deleted brush.
  CtlColorBrush() = red;
  HWND b = Button(BS_AUTOCHECKBOX, "Rot", 90, 10, 10, 200, 16);
  // Column 190 of 200 lies far to the right of the short label, so only background can be there.
  EXPECT_EQ(rt::testing::ClientPixel(b, 190, 8), RGB(255, 0, 0));
  CtlColorBrush() = 0;
  DeleteObject(red);
}

TEST_F(ButtonTest, OwnerDrawnButtonsAskTheirParent) {
  HWND b = Button(BS_OWNERDRAW | WS_TABSTOP, "Bild", 100, 10, 10, 40, 40);
  ASSERT_FALSE(Draws().empty());
  EXPECT_EQ(Draws().back().action, ODA_DRAWENTIRE);
  EXPECT_EQ(Draws().back().item, b);
  // The log is cleared between phases, so each check sees only the requests of its own step.
  Draws().clear();
  POINT c = Centre(b);
  rt::testing::Press(rt::testing::ScreenPoint(b, c.x, c.y));
  // A press causes both a selection and a focus request. The loop collects them in any order and
  // does not tie the test to a sequence.
  bool selected = false, focused = false;
  for (const DrawRequest& d : Draws()) {
    if (d.action == ODA_SELECT && (d.state & ODS_SELECTED)) selected = true;
    if (d.action == ODA_FOCUS && (d.state & ODS_FOCUS)) focused = true;
  }
  EXPECT_TRUE(selected);
  EXPECT_TRUE(focused);
  rt::testing::Release(rt::testing::ScreenPoint(b, c.x, c.y));
  EXPECT_EQ(CountNotices(100, BN_CLICKED), 1);
  ASSERT_FALSE(Draws().empty());
  // After the release the last request has to be a selection change without ODS_SELECTED, which is
  // how the parent learns to draw the button up again.
  EXPECT_EQ(Draws().back().action, ODA_SELECT);
  EXPECT_FALSE(Draws().back().state & ODS_SELECTED);
  Draws().clear();
  EnableWindow(b, FALSE);
  rt::testing::PumpUntilIdle();
  ASSERT_FALSE(Draws().empty());
  EXPECT_TRUE(Draws().back().state & ODS_DISABLED);
}

// The player's picture buttons: owner-drawn push buttons that paint in
// WM_ERASEBKGND and see the mouse before the standard handling.
WNDPROC g_standardButton = nullptr;
// A window procedure is a plain function without a pointer to the fixture, so the counter and the
// previous procedure are kept in globals.
int g_ownDowns = 0;
// Fills the client area itself and returns 1 to say that the background is done, so the standard
// procedure never sees that message. Everything else, including the counted mouse press, is passed
// on; without that the button would neither capture the mouse nor send its click.
LRESULT CALLBACK PictureButton(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) {
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
    FillRect(static_cast<HDC>(w), &r, b);
    DeleteObject(b);
    return 1;
  }
  if (m == WM_LBUTTONDOWN) ++g_ownDowns;
  return CallWindowProc(g_standardButton, h, m, w, l);
}

TEST_F(ButtonTest, APictureButtonPaintingItsBackgroundKeepsItsPixelsAndClicks) {
  HWND b = Button(BS_OWNERDRAW | WS_TABSTOP, "", 110, 10, 10, 40, 40);
  g_ownDowns = 0;
  // The returned procedure is what PictureButton forwards to, so it has to be stored before the
  // messages that follow are handled.
  g_standardButton = SetWindowProc(b, PictureButton);
  // TRUE requests erasing as well, which brings the WM_ERASEBKGND that paints the picture.
  InvalidateRect(b, nullptr, TRUE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(rt::testing::ClientPixel(b, 20, 20), RGB(0, 128, 0));
  // The corner is green too: an owner-drawn button gets no cut corners or frame of its own.
  EXPECT_EQ(rt::testing::ClientPixel(b, 0, 0), RGB(0, 128, 0));
  Click(b);
  EXPECT_EQ(g_ownDowns, 1);
  EXPECT_EQ(CountNotices(110, BN_CLICKED), 1);
  EXPECT_EQ(GetCapture(), 0);
  // Pressing it does not paint over the picture either.
  SendMessage(b, BM_SETSTATE, TRUE, 0);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(rt::testing::ClientPixel(b, 20, 20), RGB(0, 128, 0));
}

}  // namespace

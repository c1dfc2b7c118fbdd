// The "Static" control: alignment, shapes, the parent's brush, and the
// self-painting style whose procedure a program replaces.
#include "dlg_test_support.h"

using namespace dlgtest;

namespace {

// Creates static controls of several styles on a parent window and judges them by what reaches the
// screen and by their answers to messages. InkSpan measures where text landed, which lets the
// alignment and prefix tests compare controls without knowing the font's widths. The later tests
// look at single pixels, replace a control's window procedure with Display, and ask for hit-test
// results. The parent's brush and the saved procedure are globals shared with the window
// procedures, so a test must set them before the messages that use them arrive.
class StaticTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    parent = MakeParent();
  }
  HWND parent = 0;
};

// The leftmost and rightmost columns with dark ink.
std::pair<int, int> InkSpan(HWND s) {
  RECT r;
  GetClientRect(s, &r);
  int left = -1, right = -1;
  // Columns run from left to right, so the first dark one fixes the left end and each later one
  // moves the right end. A control without ink gives {-1, -1}.
  for (int x = 0; x < r.right; ++x)
    for (int y = 0; y < r.bottom; ++y) {
      COLORREF c = rt::testing::ClientPixel(s, x, y);
      if (GetRValue(c) < 96 && GetGValue(c) < 96 && GetBValue(c) < 96) {
        if (left < 0) left = x;
        right = x;
      }
    }
  return {left, right};
}

TEST_F(StaticTest, TextIsAlignedAsItsStyleSays) {
  HWND l = MakeControl(parent, "Static", "Titel", SS_LEFT, 10, 10, 200, 16, 1);
  HWND c = MakeControl(parent, "Static", "Titel", SS_CENTER, 10, 30, 200, 16, 2);
  HWND r = MakeControl(parent, "Static", "Titel", SS_RIGHT, 10, 50, 200, 16, 3);
  auto [ll, lr] = InkSpan(l);
  auto [cl, cr] = InkSpan(c);
  auto [rl, rr] = InkSpan(r);
  EXPECT_LE(ll, 2);
  EXPECT_GE(rr, 196);
  // The middle of the ink should be the middle of a 200-pixel control; 3 pixels allow for rounding
  // and the letters' side space.
  EXPECT_NEAR((cl + cr) / 2, 100, 3);
  // The same text has the same width under either alignment, which shows that neither end was
  // clipped.
  EXPECT_EQ(lr - ll, rr - rl);
  // A long text wraps onto the next line; SS_LEFTNOWORDWRAP does not.
  HWND wrap = MakeControl(parent, "Static", "eins zwei drei vier", SS_LEFT, 10, 80, 60, 40, 4);
  HWND nowrap = MakeControl(parent, "Static", "eins zwei drei vier", SS_LEFTNOWORDWRAP, 80, 80, 60, 40, 5);
  // Looks at rows from 18 down, below the first line of text, so ink found there belongs to a
  // wrapped line.
  auto inkBelow = [](HWND s) {
    for (int y = 18; y < 40; ++y)
      for (int x = 0; x < 60; ++x)
        if (GetRValue(rt::testing::ClientPixel(s, x, y)) < 96) return true;
    return false;
  };
  EXPECT_TRUE(inkBelow(wrap));
  EXPECT_FALSE(inkBelow(nowrap));
}

TEST_F(StaticTest, PrefixesUnderlineUnlessNoPrefix) {
  HWND with = MakeControl(parent, "Static", "&Titel", SS_LEFT, 10, 10, 100, 16, 1);
  HWND without = MakeControl(parent, "Static", "&Titel", SS_LEFT | SS_NOPREFIX, 10, 30, 100, 16, 2);
  // With the prefix the '&' is not drawn: the ink starts further left and is narrower.
  auto [wl, wr] = InkSpan(with);
  auto [nl, nr] = InkSpan(without);
  // A drawn '&' makes the text one character longer, so its right end lies further out.
  EXPECT_LT(wr, nr);
  // This answer tells the dialog manager that the control is a label, whose mnemonic belongs to a
  // control after it.
  EXPECT_EQ(SendMessage(with, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
}

TEST_F(StaticTest, ShapesAndTheParentsBrush) {
  struct Case {
    DWORD style;
    COLORREF inside;   // at the centre
    COLORREF edge;     // at the top-left corner
  } cases[] = {{SS_BLACKRECT, RGB(0, 0, 0), RGB(0, 0, 0)},
               {SS_WHITERECT, RGB(255, 255, 255), RGB(255, 255, 255)},
               {SS_GRAYRECT, RGB(128, 128, 128), RGB(128, 128, 128)},
               {SS_BLACKFRAME, RGB(192, 192, 192), RGB(0, 0, 0)},
               {SS_WHITEFRAME, RGB(192, 192, 192), RGB(255, 255, 255)}};
  // The filled shapes have one colour at both points, while the frames leave the parent's grey in
  // the centre. Each control is destroyed and the queue pumped before the next takes the same
  // place.
  for (const Case& c : cases) {
    HWND s = MakeControl(parent, "Static", "", c.style, 10, 10, 40, 20, 1);
    EXPECT_EQ(rt::testing::ClientPixel(s, 20, 10), c.inside) << c.style;
    EXPECT_EQ(rt::testing::ClientPixel(s, 0, 0), c.edge) << c.style;
    DestroyWindow(s);
    rt::testing::PumpUntilIdle();
  }
  // A one-pixel line, as the dialogs' separators are.
  HWND line = MakeControl(parent, "Static", "", SS_BLACKRECT, 0, 60, 300, 1, 2);
  // Read from the parent's picture, so the pixel below the line shows that the control covers one
  // row and no more.
  EXPECT_EQ(rt::testing::ClientPixel(parent, 150, 60), RGB(0, 0, 0));
  EXPECT_EQ(rt::testing::ClientPixel(parent, 150, 61), RGB(192, 192, 192));
  DestroyWindow(line);
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  CtlColorBrush() = yellow;
  HWND t = MakeControl(parent, "Static", "x", SS_LEFT, 10, 100, 100, 16, 3);
  // Far right of the "x", so this pixel is background and shows the brush.
  EXPECT_EQ(rt::testing::ClientPixel(t, 90, 8), RGB(255, 255, 0));
  // The shared brush is cleared before the object is deleted, so no later painting can pick up a
  // dead handle.
  CtlColorBrush() = 0;
  DeleteObject(yellow);
}

// A display that paints itself: the program replaces the procedure and
// passes only WM_SETTEXT on.
WNDPROC g_staticProc = nullptr;
// Fills the whole client area itself. Apart from WM_SETTEXT, messages it does not answer go to
// DefWindowProc and not to the control's former procedure, so none of the control's own painting
// remains.
LRESULT CALLBACK Display(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    HBRUSH b = CreateSolidBrush(RGB(0, 64, 0));
    FillRect(dc, &r, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  // Claims the background as erased, so nothing else is painted under the fill.
  if (m == WM_ERASEBKGND) return 1;
  // The former procedure still stores the text, which is how the test can read "12:34" back
  // although it is not drawn.
  if (m == WM_SETTEXT) return CallWindowProc(g_staticProc, h, m, w, l);
  return DefWindowProc(h, m, w, l);
}

TEST_F(StaticTest, ASelfPaintingDisplayOwnsEveryPixel) {
  HWND d = MakeControl(parent, "Static", "", SS_SIMPLE, 10, 10, 80, 30, 7);
  // The call returns the procedure it replaces. It has to be saved before SetWindowText below,
  // because Display forwards that message to it.
  g_staticProc = SetWindowProc(d, Display);
  InvalidateRect(d, nullptr, TRUE);
  rt::testing::PumpUntilIdle();
  SetWindowText(d, "12:34");
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(Text(d), "12:34");
  // Two opposite corners and the centre of the 80 by 30 control.
  for (POINT p : {POINT{0, 0}, POINT{40, 15}, POINT{79, 29}})
    EXPECT_EQ(rt::testing::ClientPixel(d, p.x, p.y), RGB(0, 64, 0));
  // Lets time pass to show that nothing later paints over the fill.
  rt::testing::Advance(2000);
  EXPECT_EQ(rt::testing::ClientPixel(d, 40, 15), RGB(0, 64, 0));
}

TEST_F(StaticTest, ClicksGoThroughLabelsButReachADisplay) {
  struct Case {
    DWORD style;
    bool parentGetsIt;
  } cases[] = {{SS_LEFT, true}, {SS_CENTER, true}, {SS_BLACKFRAME, true}, {SS_ICON, true}, {SS_SIMPLE, false}};
  for (const Case& c : cases) {
    HWND s = MakeControl(parent, "Static", c.style == SS_ICON ? "#32516" : "Text", c.style, 10, 10, 60, 20, 9);
    POINT p = rt::testing::ScreenPoint(s, 5, 5);
    // The message takes screen coordinates, hence the ScreenPoint above. HTTRANSPARENT passes the
    // mouse on to the window beneath, while HTCLIENT keeps it on the control.
    EXPECT_EQ(SendMessage(s, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), c.parentGetsIt ? HTTRANSPARENT : HTCLIENT)
        << c.style;
    DestroyWindow(s);
  }
}

TEST_F(StaticTest, AnIconControlShowsAStandardIconByNumber) {
  // Created with no size, so the 32 pixels checked below come from the icon.
  HWND i = MakeControl(parent, "Static", "#32513", SS_ICON, 10, 10, 0, 0, 8);
  ASSERT_TRUE(SendMessage(i, STM_GETICON, 0, 0));
  RECT r;
  GetClientRect(i, &r);
  EXPECT_EQ(r.right, 32);
  // The stop sign is red in the middle of its left half.
  EXPECT_EQ(rt::testing::ClientPixel(i, 4, 8), RGB(255, 0, 0));
  // The caption was used up as the icon's number and does not remain as window text.
  EXPECT_EQ(Text(i), "");
}

}  // namespace

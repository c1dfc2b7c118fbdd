// The library's bitmap button "BitCtrlBtn" through real windows: sizing,
// mouse and keyboard presses, focus, the button messages, the greyed look and
// the bitmap lookup.
#include "ControlsTestSupport.h"
#include "controls/BitmapButtonFlags.h"

using namespace controls_test;
using controls::BTNF_DEFAULT;
using controls::BTNF_DISABLED;
using controls::BTNF_FOCUS;
using controls::BTNF_KEYDOWN;
using controls::BTNF_OUTSIDE;
using controls::BTNF_PICTURE;
using controls::BTNF_TRACKING;

namespace {

// Gives each test a fresh parent window, while the library stays loaded between tests. Bitmap 1 is
// 63 x 78 and holds two faces of 39 rows, the released one above the pressed one. The button draws
// one face at (1, 1) inside a one-pixel frame, which is why the image checks start there.
class BitmapButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    library = KoraCtls();
    // LoadLibrary reports failure as a value below 32. The assertion ends the set-up, as the
    // resource lookup below needs a real module.
    ASSERT_GE(library, 32) << "KORACTLS.DLL did not load";
    parent = std::make_unique<ParentWindow>();
    okImage = ResourcePixels(library, 1);
    ASSERT_EQ(okImage.width, 63);
    ASSERT_EQ(okImage.height, 78);
  }
  // Destroying the parent takes its child buttons with it, so a test may leave its last button
  // alive.
  void TearDown() override { parent.reset(); }

  // Buttons share one position, so a test that makes several destroys each before it creates the
  // next; otherwise they would overlap and spoil the pixel checks.
  HWND Button(int id, const char* text = "Button", DWORD style = WS_TABSTOP) {
    return MakeControl(parent->hwnd(), "BitCtrlBtn", text, id, 20, 30, style);
  }
  bool ShowsReleased(HWND b) { return ShowsImage(b, 1, 1, okImage, 0, 0, 63, 39); }
  bool ShowsPressed(HWND b) { return ShowsImage(b, 1, 1, okImage, 0, 39, 63, 39); }
  // Counts every WM_COMMAND whatever its code, so an unexpected notification also breaks a test's
  // count.
  size_t Clicks() const { return parent->commands().size(); }

  HINSTANCE library = 0;
  std::unique_ptr<ParentWindow> parent;
  rt::Surface okImage;
};

TEST_F(BitmapButtonTest, LibraryRegistersItsClassesWithTheStylesOfTheInterface) {
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(library, "BitCtrlBtn", &wc));
  // 0x400B is CS_GLOBALCLASS, CS_DBLCLKS, CS_HREDRAW and CS_VREDRAW together. The meter's 0x4003
  // below lacks CS_DBLCLKS, so only the button class receives double-click messages.
  EXPECT_EQ(wc.style, 0x400Bu);
  EXPECT_EQ(wc.cbWndExtra, 6);
  EXPECT_EQ(wc.cbClsExtra, 0);
  EXPECT_EQ(wc.hbrBackground, 0);
  EXPECT_EQ(reinterpret_cast<void*>(wc.lpfnWndProc),
            reinterpret_cast<void*>(GetProcAddress(library, "BITMAPBUTTONWINFN")));
  ASSERT_TRUE(GetClassInfo(library, "ProgMeter", &wc));
  EXPECT_EQ(wc.style, 0x4003u);
  EXPECT_EQ(wc.cbWndExtra, 0);
  EXPECT_EQ(reinterpret_cast<void*>(wc.lpfnWndProc),
            reinterpret_cast<void*>(GetProcAddress(library, "PROGMETERWINFN")));
}

TEST_F(BitmapButtonTest, SizesItselfToItsBitmapAndKeepsItsCorner) {
  // A normal button is the bitmap's width plus 2 by half its height plus 2: 63 x 78 gives 65 x 41.
  // The caption "Bitmap", in either case but as the whole text, selects picture mode, where the
  // full height counts: 48 x 64 gives 50 x 66. "Bitmaps" does not match, so 903 is sized by half
  // its height.
  struct Case {
    int id;
    const char* text;
    SIZE size;
    bool picture;
  } cases[] = {
      {1, "Button", {65, 41}, false},   {2, "&Abbruch", {65, 41}, false},
      {901, "Bitmap", {50, 66}, true},  {904, "BITMAP", {50, 66}, true},
      {902, "bItMaP", {50, 66}, true},  {903, "Bitmaps", {50, 34}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND b = Button(c.id, c.text);
    SIZE s = WindowSize(b);
    EXPECT_EQ(s.cx, c.size.cx);
    EXPECT_EQ(s.cy, c.size.cy);
    POINT p = PositionInParent(b);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 30);
    EXPECT_EQ((ButtonFlags(b) & BTNF_PICTURE) != 0, c.picture);
    DestroyWindow(b);
  }
}

TEST_F(BitmapButtonTest, ReleasedImageInsideALightGreyFrame) {
  HWND b = Button(1);
  EXPECT_TRUE(ShowsReleased(b));
  EXPECT_TRUE(FramedIn(b, kFaceGrey));
}

TEST_F(BitmapButtonTest, ClickInsideSendsOneCommandOnRelease) {
  HWND b = Button(1);
  PressAt(b, 30, 20);
  EXPECT_EQ(ButtonFlags(b) & BTNF_TRACKING, BTNF_TRACKING);
  // The capture keeps mouse messages coming to the button when the pointer leaves it; the dragging
  // tests depend on this.
  EXPECT_EQ(GetCapture(), b);
  EXPECT_EQ(GetFocus(), b);
  EXPECT_TRUE(ShowsPressed(b));
  // The press alone must not send anything, since the user can still drag out and cancel.
  EXPECT_EQ(Clicks(), 0u);
  ReleaseAt(b, 30, 20);
  ASSERT_EQ(Clicks(), 1u);
  EXPECT_EQ(parent->commands()[0].id, 1);
  EXPECT_EQ(parent->commands()[0].control, b);
  EXPECT_EQ(parent->commands()[0].code, 0);   // BN_CLICKED
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_TRUE(ShowsReleased(b));
  EXPECT_EQ(ButtonFlags(b) & (BTNF_TRACKING | BTNF_OUTSIDE | BTNF_KEYDOWN), 0);
}

TEST_F(BitmapButtonTest, DraggingOutShowsReleasedAndReleasingOutsideSendsNothing) {
  HWND b = Button(1);
  PressAt(b, 30, 20);
  // The button is 65 wide, so x = 100 is well outside and the move arrives only through the
  // capture.
  MoveAt(b, 100, 20);
  EXPECT_EQ(ButtonFlags(b) & BTNF_OUTSIDE, BTNF_OUTSIDE);
  EXPECT_TRUE(ShowsReleased(b));
  MoveAt(b, 64, 20);   // on the frame: outside the inner rectangle
  EXPECT_EQ(ButtonFlags(b) & BTNF_OUTSIDE, BTNF_OUTSIDE);
  ReleaseAt(b, 100, 20);
  EXPECT_EQ(Clicks(), 0u);
  EXPECT_EQ(GetCapture(), 0);
  EXPECT_EQ(ButtonFlags(b) & (BTNF_TRACKING | BTNF_OUTSIDE), 0);
  EXPECT_TRUE(ShowsReleased(b));
}

TEST_F(BitmapButtonTest, DraggingBackInBeforeReleaseSendsTheCommand) {
  HWND b = Button(1);
  PressAt(b, 30, 20);
  // Leaving by the top-left corner gives negative client coordinates. It changes the look but must
  // not end the press, or the return below could not restore it.
  MoveAt(b, -5, -5);
  EXPECT_TRUE(ShowsReleased(b));
  MoveAt(b, 40, 30);
  EXPECT_EQ(ButtonFlags(b) & BTNF_OUTSIDE, 0);
  EXPECT_TRUE(ShowsPressed(b));
  ReleaseAt(b, 40, 30);
  EXPECT_EQ(Clicks(), 1u);
}

TEST_F(BitmapButtonTest, PressOnTheFramePixelsDoesNothing) {
  HWND b = Button(1);
  // One corner, the right column, the bottom row and the left column of a 65 x 41 window. The
  // inner rectangle runs from (1, 1) to (63, 39).
  POINT framePoints[] = {{0, 0}, {64, 20}, {30, 40}, {0, 20}};
  for (POINT p : framePoints) {
    PressAt(b, p.x, p.y);
    EXPECT_EQ(ButtonFlags(b) & BTNF_TRACKING, 0) << p.x << "," << p.y;
    ReleaseAt(b, p.x, p.y);
  }
  EXPECT_EQ(Clicks(), 0u);
  PressAt(b, 1, 1);   // the first inner pixel
  EXPECT_EQ(ButtonFlags(b) & BTNF_TRACKING, BTNF_TRACKING);
  ReleaseAt(b, 1, 1);
  EXPECT_EQ(Clicks(), 1u);
}

TEST_F(BitmapButtonTest, DoubleClickPressesLikeASingleOne) {
  HWND b = Button(1);
  rt::testing::DoubleClick(rt::testing::ScreenPoint(b, 30, 20));
  // The second press arrives as a double-click message because of the class style. If the button
  // did not treat it as a press, only one command would be sent.
  EXPECT_EQ(Clicks(), 2u);
}

TEST_F(BitmapButtonTest, SpaceBarClicksOnceOnReleaseDespiteAutoRepeat) {
  HWND b = Button(1);
  SetFocus(b);
  rt::testing::KeyDown(VK_SPACE);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 1);
  EXPECT_TRUE(ShowsPressed(b));
  // A held key repeats its key-down message. The repeats must neither send a command nor turn the
  // pressed state off.
  rt::testing::KeyDown(VK_SPACE);   // auto-repeat
  rt::testing::KeyDown(VK_SPACE);
  EXPECT_EQ(Clicks(), 0u);
  // A mouse press while the space bar is down is ignored.
  PressAt(b, 30, 20);
  EXPECT_EQ(ButtonFlags(b) & BTNF_TRACKING, 0);
  EXPECT_NE(GetCapture(), b);
  ReleaseAt(b, 30, 20);
  EXPECT_EQ(Clicks(), 0u);
  // Three key-downs and one key-up make one click. The mouse press and release in between must
  // have left the key flag alone, or no command would come here.
  rt::testing::KeyUp(VK_SPACE);
  ASSERT_EQ(Clicks(), 1u);
  EXPECT_EQ(parent->commands()[0].id, 1);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 0);
  EXPECT_TRUE(ShowsReleased(b));
}

TEST_F(BitmapButtonTest, SpaceWhileTrackingAndOtherKeysAreIgnored) {
  HWND b = Button(1);
  PressAt(b, 30, 20);
  rt::testing::KeyDown(VK_SPACE);
  // Mouse and space bar exclude each other, and the one that started first owns the press. If the
  // key were accepted here, its release would send a command in the middle of the mouse press.
  EXPECT_EQ(ButtonFlags(b) & BTNF_KEYDOWN, 0);
  rt::testing::KeyUp(VK_SPACE);
  EXPECT_EQ(Clicks(), 0u);
  ReleaseAt(b, 30, 20);
  EXPECT_EQ(Clicks(), 1u);
  // The mouse press gave the button the focus, so Return does reach it and is ignored there.
  rt::testing::KeyDown(VK_RETURN);
  rt::testing::KeyUp(VK_RETURN);
  EXPECT_EQ(ButtonFlags(b) & BTNF_KEYDOWN, 0);
  EXPECT_EQ(Clicks(), 1u);
}

TEST_F(BitmapButtonTest, LosingTheFocusCancelsAPressWithoutACommand) {
  HWND b = Button(1);
  HWND other = parent->MakeFocusTarget();
  // A mouse press: flags cleared and the mouse given back.
  PressAt(b, 30, 20);
  ASSERT_EQ(GetCapture(), b);
  SetFocus(other);
  EXPECT_EQ(ButtonFlags(b) & (BTNF_FOCUS | BTNF_TRACKING | BTNF_OUTSIDE | BTNF_KEYDOWN), 0);
  EXPECT_NE(GetCapture(), b);
  EXPECT_TRUE(ShowsReleased(b));
  // The pointer is still over the button, but the tracking flag is gone, so this release belongs
  // to no press.
  ReleaseAt(b, 30, 20);
  EXPECT_EQ(Clicks(), 0u);
  // A space-bar press.
  SetFocus(b);
  EXPECT_EQ(ButtonFlags(b) & BTNF_FOCUS, BTNF_FOCUS);
  rt::testing::KeyDown(VK_SPACE);
  SetFocus(other);
  EXPECT_EQ(ButtonFlags(b) & BTNF_KEYDOWN, 0);
  // The key-up now goes to the other window, so the button must have dropped its key flag when it
  // lost the focus; it would otherwise stay pressed.
  rt::testing::KeyUp(VK_SPACE);
  EXPECT_EQ(Clicks(), 0u);
}

TEST_F(BitmapButtonTest, SetStateAndGetStateWorkOnTheKeyFlagOnly) {
  // A default button has a flag set from the start, so the 0 expected next shows that BM_GETSTATE
  // does not return the raw flag word.
  HWND b = Button(1, "Button", WS_TABSTOP | 1 /* BS_DEFPUSHBUTTON */);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 0);
  // Any non-zero value means pressed; 5 has to come back as 1.
  SendMessage(b, BM_SETSTATE, 5, 0);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 1);   // 0 or 1, never a mask
  EXPECT_TRUE(ShowsPressed(b));                       // drawn at once
  SendMessage(b, BM_SETSTATE, 0, 0);
  EXPECT_EQ(SendMessage(b, BM_GETSTATE, 0, 0), 0);
  EXPECT_TRUE(ShowsReleased(b));
  EXPECT_EQ(Clicks(), 0u);
}

TEST_F(BitmapButtonTest, SetStyleMovesTheDefaultLookAndTheDialogCode) {
  HWND b = Button(1);
  // 0x2020 is DLGC_BUTTON with DLGC_UNDEFPUSHBUTTON, and 0x2010 has DLGC_DEFPUSHBUTTON instead. A
  // dialog uses these codes to find which button carries the default look, so code and frame must
  // change together.
  EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), 0x2020);
  // Style 1 comes before each other value, so every reset starts from a default button. Only the
  // low five bits count: 0x11 keeps its value under that mask and is therefore not 1.
  struct Case {
    WPARAM style;
    bool isDefault;
  } cases[] = {{1, true}, {0, false}, {1, true}, {2, false}, {1, true}, {0x11, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    SendMessage(b, BM_SETSTYLE, c.style, 0);
    EXPECT_EQ(SendMessage(b, WM_GETDLGCODE, 0, 0), c.isDefault ? 0x2010 : 0x2020);
    EXPECT_TRUE(FramedIn(b, c.isDefault ? RGB(0, 0, 0) : kFaceGrey));
    EXPECT_TRUE(ShowsReleased(b));
  }
}

TEST_F(BitmapButtonTest, CreationStyleGivesDefaultAndDisabled) {
  HWND def = Button(1, "Button", WS_TABSTOP | 1);
  EXPECT_EQ(ButtonFlags(def) & (BTNF_DEFAULT | BTNF_DISABLED), BTNF_DEFAULT);
  EXPECT_TRUE(FramedIn(def, RGB(0, 0, 0)));
  DestroyWindow(def);
  // The low five bits must be 1: 0x11 is no default push button, 0x21 is one.
  HWND other = Button(1, "Button", 0x11);
  EXPECT_EQ(ButtonFlags(other) & BTNF_DEFAULT, 0);
  DestroyWindow(other);
  HWND high = Button(1, "Button", 0x21);
  EXPECT_EQ(ButtonFlags(high) & BTNF_DEFAULT, BTNF_DEFAULT);
  DestroyWindow(high);
  // No EnableWindow call follows, so the flag has to come from the creation style.
  HWND off = Button(2, "Button", WS_DISABLED);
  EXPECT_EQ(ButtonFlags(off) & BTNF_DISABLED, BTNF_DISABLED);
}

// Every other pixel shows the image darkened by the grey, the rest is plain
// grey: destination AND (pattern OR source) over a grey fill, with the
// checkerboard white in the client area's top-left corner.
::testing::AssertionResult GreyedLike(HWND b, const rt::Surface& image, int sourceY) {
  for (int y = 0; y < 39; ++y)
    for (int x = 0; x < 63; ++x) {
      int cx = x + 1, cy = y + 1;
      // The parity is taken in client coordinates. Image pixel (0, 0) lies at client (1, 1), whose
      // sum 2 is even, so it is plain grey.
      bool whitePattern = (cx + cy) % 2 == 0;
      COLORREF src = rt::ColorFromPixel(image.At(x, sourceY + y));
      // The AND works on each colour channel: white becomes 0xC0C0C0, pure red 0x0000FF becomes
      // 0x0000C0, and black stays black.
      COLORREF want = whitePattern ? kFaceGrey : (src & kFaceGrey);
      COLORREF got = rt::testing::ClientPixel(b, cx, cy);
      if (got != want)
        return ::testing::AssertionFailure() << "pixel (" << cx << ", " << cy << ") is 0x"
                                             << std::hex << got << ", not 0x" << want;
    }
  return ::testing::AssertionSuccess();
}

TEST_F(BitmapButtonTest, DisabledButtonIsGreyedThroughTheCheckerboard) {
  HWND b = Button(1);
  EnableWindow(b, FALSE);
  // Lets any pending repaint finish before the pixels are read.
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ButtonFlags(b) & BTNF_DISABLED, BTNF_DISABLED);
  EXPECT_TRUE(GreyedLike(b, okImage, 0));
  EXPECT_TRUE(FramedIn(b, kFaceGrey));
  // The pressed image greys the same way.
  SendMessage(b, BM_SETSTATE, 1, 0);
  // Row 39 is where the pressed face starts in the bitmap.
  EXPECT_TRUE(GreyedLike(b, okImage, 39));
  SendMessage(b, BM_SETSTATE, 0, 0);
  // And a repaint draws the same.
  InvalidateRect(b, nullptr, TRUE);
  UpdateWindow(b);
  EXPECT_TRUE(GreyedLike(b, okImage, 0));
  EnableWindow(b, TRUE);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(ButtonFlags(b) & BTNF_DISABLED, 0);
  EXPECT_TRUE(ShowsReleased(b));
}

TEST_F(BitmapButtonTest, ChecksTheCheckerboardResourceItself) {
  rt::Surface board = ResourcePixels(library, 100);
  // GreyedLike relies on this pattern: white where the coordinate sum is even. As 8 is even, the
  // tiles repeat without breaking the alternation.
  ASSERT_EQ(board.width, 8);
  ASSERT_EQ(board.height, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(board.At(x, y), (x + y) % 2 == 0 ? 0xFFFFFFu : 0u) << x << "," << y;
}

TEST_F(BitmapButtonTest, PictureModeShowsTheWholeBitmapAndNeverGreysOrPresses) {
  rt::Surface hand = ResourcePixels(library, 901);
  ASSERT_EQ(hand.width, 48);
  ASSERT_EQ(hand.height, 64);
  for (const char* text : {"Bitmap", "BITMAP"}) {
    SCOPED_TRACE(text);
    // Created disabled and then set to pressed below, yet the full 48 x 64 bitmap must show
    // unchanged both times.
    HWND p = Button(901, text, WS_DISABLED);
    EXPECT_TRUE(ShowsImage(p, 1, 1, hand, 0, 0, 48, 64));
    // The margin keeps the parent's paint: no frame.
    EXPECT_EQ(rt::testing::ClientPixel(p, 0, 0), kParentGround);
    // The window is 50 x 66, so this is its last pixel, diagonally opposite the one above.
    EXPECT_EQ(rt::testing::ClientPixel(p, 49, 65), kParentGround);
    SendMessage(p, BM_SETSTATE, 1, 0);
    EXPECT_TRUE(ShowsImage(p, 1, 1, hand, 0, 0, 48, 64));
    DestroyWindow(p);
  }
  // A picture still clicks.
  HWND p = Button(904, "Bitmap");
  PressAt(p, 10, 10);
  ReleaseAt(p, 10, 10);
  ASSERT_EQ(Clicks(), 1u);
  EXPECT_EQ(parent->commands()[0].id, 904);
}

TEST_F(BitmapButtonTest, AnIdWithoutABitmapShowsTheEmptyFaceTen) {
  // Bitmap 10 stands in when the lookup finds nothing for an id. Its face is 63 x 39, so these
  // buttons have the same 65 x 41 size as the OK button.
  rt::Surface empty = ResourcePixels(library, 10);
  for (int id : {3, 5, 1234}) {
    SCOPED_TRACE(id);
    HWND b = Button(id);
    SIZE s = WindowSize(b);
    EXPECT_EQ(s.cx, 65);
    EXPECT_EQ(s.cy, 41);
    EXPECT_TRUE(ShowsImage(b, 1, 1, empty, 0, 0, 63, 39));
    DestroyWindow(b);
  }
}

TEST_F(BitmapButtonTest, TheProgramsOwnBitmapComesAfterTheLibrarys) {
  // The test program's resources hold 1 (another picture) and 77.
  rt::Surface own = ResourcePixels(rt::ProgramInstance(), 77);
  ASSERT_GT(own.width, 0);
  HWND b = Button(77);
  SIZE s = WindowSize(b);
  EXPECT_EQ(s.cx, own.width + 2);
  // The caption is not "Bitmap", so the program's picture is also split into two faces and only
  // half its height is used.
  EXPECT_EQ(s.cy, own.height / 2 + 2);
  EXPECT_TRUE(ShowsImage(b, 1, 1, own, 0, 0, own.width, own.height / 2));
  DestroyWindow(b);
  HWND ok = Button(1);
  // Both modules hold a bitmap 1, so matching the library's image proves that the library is
  // searched before the program.
  EXPECT_TRUE(ShowsReleased(ok));
}

TEST_F(BitmapButtonTest, TheCreatingModulesBitmapComesThird) {
  HINSTANCE creator = LoadLibrary(CREATOR_MODULE_PATH);
  ASSERT_GE(creator, 32);
  rt::Surface own = ResourcePixels(creator, 88);
  ASSERT_EQ(own.width, 17);
  // The module is passed as the window's instance, which is how the button learns who created it.
  HWND b = MakeControl(parent->hwnd(), "BitCtrlBtn", "Button", 88, 20, 30, 0, creator);
  // 17 + 2 is 19 wide, and a face of 15 rows plus 2 is 17 high.
  EXPECT_EQ(WindowSize(b).cx, 19);
  EXPECT_EQ(WindowSize(b).cy, 17);
  EXPECT_TRUE(ShowsImage(b, 1, 1, own, 0, 0, 17, 15));
  DestroyWindow(b);
  // The creator of one button is not remembered for the next.
  HWND next = Button(88);
  // The creator module is still loaded here, so falling back to the 65-wide empty face shows that
  // the lookup used this button's own instance.
  EXPECT_EQ(WindowSize(next).cx, 65);
  DestroyWindow(next);
  // Freed only after the button created with this instance is gone.
  FreeLibrary(creator);
}

TEST_F(BitmapButtonTest, PaintingDrawsTheStateAndDestroyingFreesTheBitmap) {
  // Taken once the fixture is complete, so the difference at the end is due to this button alone.
  int before = rt::GdiObjectCount();
  HWND b = Button(1);
  SendMessage(b, BM_SETSTATE, 1, 0);
  HDC dc = GetDC(b);
  RECT rc;
  GetClientRect(b, &rc);
  // Wipes what BM_SETSTATE drew. The pressed face and frame checked below can then only come from
  // the paint message.
  FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(b, dc);
  InvalidateRect(b, nullptr, TRUE);
  UpdateWindow(b);
  EXPECT_TRUE(ShowsPressed(b));
  EXPECT_TRUE(FramedIn(b, kFaceGrey));
  DestroyWindow(b);
  // Destruction is allowed to finish before the objects are counted; a bitmap still held by the
  // button would leave the count higher than before.
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(rt::GdiObjectCount(), before);
}

}  // namespace

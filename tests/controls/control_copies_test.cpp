// The player's "CDButton" and the setup's "BitmapBtnI" and "PercentMeter"
// beside the library's classes: the same procedure, apart from size, image
// origin, frame and bitmap lookup. This program's resources stand in for the
// player's and the setup's: bitmaps 1, 10, 221, 77 and 902.
#include "ControlsTestSupport.h"
#include "controls/BitmapBtnI.h"
#include "controls/CDButton.h"
#include "controls/PercentMeter.h"

using namespace controls_test;

namespace {

// Creates the copied controls as real child windows and checks their class data, sizes, pixels and
// commands against bitmaps read straight from the resources. The classes are registered once for
// the whole suite, while each test gets its own parent window and its own reference images. Tests
// share the registrations, so one that removes a class has to put it back. Where the focus
// changes, the messages are pumped before pixels are read, since the frame is repainted by
// message.
constexpr COLORREF kBlack = RGB(0, 0, 0);

class ControlCopiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitTestProgram();
    ASSERT_NE(controls::RegisterCDButton(rt::ProgramInstance()), 0);
    ASSERT_NE(controls::RegisterBitmapBtnI(rt::ProgramInstance()), 0);
    ASSERT_NE(controls::RegisterPercentMeter(rt::ProgramInstance()), 0);
  }
  void SetUp() override {
    // LoadLibrary reports errors as values below 32, so a smaller handle means that the library
    // did not load.
    ASSERT_GE(KoraCtls(), 32);
    parent = std::make_unique<ParentWindow>(400, 300);
    ok = ResourcePixels(rt::ProgramInstance(), 1);
    track = ResourcePixels(rt::ProgramInstance(), 221);
    // The sizes written out in the tests rest on these dimensions. Bitmap 221 holds two faces of
    // 15 rows each: rows 0 to 14 are the normal face, rows 15 to 29 the pressed one.
    ASSERT_EQ(ok.width, 63);
    ASSERT_EQ(track.width, 17);
    ASSERT_EQ(track.height, 30);
  }
  void TearDown() override { parent.reset(); }

  // The control id doubles as the number of the bitmap the button looks up. Each control lands on
  // the same spot, so a test that needs two at once places the second elsewhere or does not
  // compare their pixels.
  HWND Make(const char* cls, int id, const char* text = "1", DWORD style = 0) {
    return MakeControl(parent->hwnd(), cls, text, id, 30, 40, style);
  }

  std::unique_ptr<ParentWindow> parent;
  rt::Surface ok, track;
};

TEST_F(ControlCopiesTest, AllThreeRegisterTheSameClassStyles) {
  for (const char* cls : {"CDButton", "BitmapBtnI"}) {
    SCOPED_TRACE(cls);
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(rt::ProgramInstance(), cls, &wc));
    // 0x400B is CS_GLOBALCLASS, CS_DBLCLKS, CS_HREDRAW and CS_VREDRAW together. The meter's 0x4003
    // further down lacks only CS_DBLCLKS.
    EXPECT_EQ(wc.style, 0x400Bu);
    EXPECT_EQ(wc.cbWndExtra, 6);
    EXPECT_EQ(wc.hbrBackground, 0);
    EXPECT_EQ(wc.hInstance, rt::ProgramInstance());
  }
  WNDCLASS wc{};
  ASSERT_TRUE(GetClassInfo(rt::ProgramInstance(), "PercentMeter", &wc));
  EXPECT_EQ(wc.style, 0x4003u);
  EXPECT_EQ(wc.cbWndExtra, 0);
}

TEST_F(ControlCopiesTest, SizeFollowsTheCopy) {
  // The player's button is exactly as large as its face: 221 gives 17 x 30 / 2 = 15. The other two
  // classes add a pixel on each side, so the 63 x 39 face of bitmap 1 becomes 65 x 41, and the 48
  // x 64 picture becomes 50 x 66.
  struct Case {
    const char* cls;
    int id;
    const char* text;
    SIZE size;
  } cases[] = {
      {"CDButton", 221, "1", {17, 15}},       {"CDButton", 1, "Button", {63, 39}},
      {"CDButton", 902, "Bitmap", {48, 64}},  {"BitmapBtnI", 1, "Button", {65, 41}},
      {"BitmapBtnI", 902, "Bitmap", {50, 66}}, {"BitCtrlBtn", 1, "Button", {65, 41}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.id));
    HWND b = Make(c.cls, c.id, c.text);
    SIZE s = WindowSize(b);
    EXPECT_EQ(s.cx, c.size.cx);
    EXPECT_EQ(s.cy, c.size.cy);
    DestroyWindow(b);
  }
}

TEST_F(ControlCopiesTest, ThePlayersImageStartsAtTheCornerAndHasNoFrameWithoutFocus) {
  HWND b = Make("CDButton", 221);
  EXPECT_TRUE(ShowsImage(b, 0, 0, track, 0, 0, 17, 15));
  PressAt(b, 8, 7);
  // The source row is 15 for the start of the pressed face plus 1 for the frame. The frame takes a
  // pixel from each side, which leaves 17 - 2 = 15 columns and 15 - 2 = 13 rows.
  EXPECT_TRUE(ShowsImage(b, 1, 1, track, 1, 16, 15, 13));   // pressed, inside the focus frame
  ReleaseAt(b, 8, 7);
  ASSERT_EQ(parent->commands().size(), 1u);
  EXPECT_EQ(parent->commands()[0].id, 221);
}

TEST_F(ControlCopiesTest, ThePlayersFrameMarksTheFocusOverTheImagesOuterPixels) {
  HWND b = Make("CDButton", 221);
  HWND other = parent->MakeFocusTarget();
  SetFocus(b);
  rt::testing::PumpUntilIdle();   // the focus also invalidates and repaints
  EXPECT_TRUE(FramedIn(b, kBlack));
  // Source and target both start at (1, 1): the frame covers the outer pixels and does not shift
  // the image. Losing the focus must therefore bring back the full 17 x 15.
  EXPECT_TRUE(ShowsImage(b, 1, 1, track, 1, 1, 15, 13));
  SetFocus(other);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(ShowsImage(b, 0, 0, track, 0, 0, 17, 15));
  // Pictures get the focus frame too.
  rt::Surface question = ResourcePixels(rt::ProgramInstance(), 902);
  HWND p = MakeControl(parent->hwnd(), "CDButton", "Bitmap", 902, 200, 40);
  EXPECT_TRUE(ShowsImage(p, 0, 0, question, 0, 0, 48, 64));
  SetFocus(p);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(FramedIn(p, kBlack));
  EXPECT_TRUE(ShowsImage(p, 1, 1, question, 1, 1, 46, 62));
}

TEST_F(ControlCopiesTest, TheSetupsAndTheLibrarysImagesSitInsideTheFrame) {
  for (const char* cls : {"BitmapBtnI", "BitCtrlBtn"}) {
    SCOPED_TRACE(cls);
    // The default style alone gives the black frame, which is why it is checked before the button
    // gets the focus.
    HWND b = Make(cls, 1, "Button", 1 /* BS_DEFPUSHBUTTON */);
    EXPECT_TRUE(FramedIn(b, kBlack));
    SetFocus(b);
    rt::testing::PumpUntilIdle();
    EXPECT_TRUE(ShowsImage(b, 1, 1, ok, 0, 0, 63, 39));
    // Style 0 takes the default look away while the button still has the focus, so a grey frame
    // here shows that these two classes frame by style and not by focus.
    SendMessage(b, BM_SETSTYLE, 0, 0);
    EXPECT_TRUE(FramedIn(b, kFaceGrey));
    DestroyWindow(b);
  }
}

TEST_F(ControlCopiesTest, ThePlayerLooksUpItsOwnBitmapOnlyAndTheSetupFallsBackToItsTen) {
  // This program has bitmap 10 but none with id 5.
  HWND player = Make("CDButton", 5);
  SIZE s = WindowSize(player);
  EXPECT_EQ(s.cx, 0);
  EXPECT_EQ(s.cy, 0);
  // A failed lookup leaves 0 in the window's bitmap word, and the window shrinks to nothing.
  EXPECT_EQ(GetWindowWord(player, controls::kButtonBitmapWord), 0);
  PressAt(player, 0, 0);   // a button without a face takes no clicks
  ReleaseAt(player, 0, 0);
  EXPECT_TRUE(parent->commands().empty());

  rt::Surface ten = ResourcePixels(rt::ProgramInstance(), 10);
  HWND setup = Make("BitmapBtnI", 5);
  s = WindowSize(setup);
  // Bitmap 10 also holds two faces, one above the other, so half its height counts, plus the two
  // frame rows.
  EXPECT_EQ(s.cx, ten.width + 2);
  EXPECT_EQ(s.cy, ten.height / 2 + 2);
  EXPECT_TRUE(ShowsImage(setup, 1, 1, ten, 0, 0, ten.width, ten.height / 2));

  // The player's copy does not look at the library, the library does look
  // at the program: 77 is only in this program.
  HWND lib = Make("BitCtrlBtn", 77);
  // 32 is a face 30 pixels wide plus the frame. Had the lookup failed, the library's own face 10
  // would have given 65.
  EXPECT_EQ(WindowSize(lib).cx, 32);
}

TEST_F(ControlCopiesTest, DisabledCopiesGreyWithTheCheckerboardAtTheirOrigin) {
  HWND b = Make("CDButton", 221, "1", WS_DISABLED);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 17; ++x) {
      COLORREF src = rt::ColorFromPixel(track.At(x, y));
      // Pixels with an even x + y turn face grey, the others keep the image's colour masked with
      // that grey. So (0, 0) is plain grey and (1, 0) is masked, counted from the client corner
      // because this button has no frame offset.
      COLORREF want = (x + y) % 2 == 0 ? kFaceGrey : (src & kFaceGrey);
      ASSERT_EQ(rt::testing::ClientPixel(b, x, y), want) << x << "," << y;
    }
}

TEST_F(ControlCopiesTest, TheSetupsMeterKeepsItsOwnValues) {
  HWND setupMeter = CreateWindow("PercentMeter", "0", WS_CHILD | WS_VISIBLE | 0x0B, 10, 20, 160,
                                 32, parent->hwnd(), static_cast<HMENU>(103),
                                 rt::ProgramInstance(), nullptr);
  HWND libraryMeter = CreateWindow("ProgMeter", "0", WS_CHILD | WS_VISIBLE | 0x0B, 10, 80, 160,
                                   32, parent->hwnd(), static_cast<HMENU>(104),
                                   rt::ProgramInstance(), nullptr);
  rt::testing::PumpUntilIdle();
  SetWindowText(setupMeter, "50");
  // The bar's end line stands at 160 x 50 x 0.01 = 80.
  EXPECT_EQ(rt::testing::ClientPixel(setupMeter, 80, 2), kBlack);
  // The library's meter has not seen 50.
  InvalidateRect(libraryMeter, nullptr, TRUE);
  UpdateWindow(libraryMeter);
  // A full repaint at 50 would put the bar's shadow edge at x = 79, so face grey there means that
  // the library's value is still 0.
  EXPECT_EQ(rt::testing::ClientPixel(libraryMeter, 79, 3), kFaceGrey);
  DestroyWindow(setupMeter);
  DestroyWindow(libraryMeter);
}

TEST_F(ControlCopiesTest, TheSetupUnregistersItsMeterWhenItEnds) {
  EXPECT_TRUE(controls::UnregisterPercentMeter(rt::ProgramInstance()));
  WNDCLASS wc{};
  EXPECT_FALSE(GetClassInfo(rt::ProgramInstance(), "PercentMeter", &wc));
  // The suite registers the classes only once, so without this a test that runs later would find
  // no PercentMeter class.
  ASSERT_NE(controls::RegisterPercentMeter(rt::ProgramInstance()), 0);
}

}  // namespace

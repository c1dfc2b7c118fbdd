// The setup's "BitmapBtnI" with the setup's real pictures: its buttons and
// pictures take their sizes from them, and an id without a bitmap of its own
// gets no face, since the setup has no bitmap 10.
#include "ControlsTestSupport.h"
#include "controls/BitmapBtnI.h"

using namespace controls_test;

namespace {

class SetupCopyTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitTestProgram();
    ASSERT_NE(controls::RegisterBitmapBtnI(rt::ProgramInstance()), 0);
  }
  void SetUp() override { parent = std::make_unique<ParentWindow>(400, 300); }
  void TearDown() override { parent.reset(); }
  std::unique_ptr<ParentWindow> parent;
};

TEST_F(SetupCopyTest, ButtonsAndPicturesTakeTheSizesOfTheSetupsBitmaps) {
  struct Case {
    int id;
    const char* text;
    SIZE size;
  } cases[] = {{1, "Button", {65, 41}}, {2, "Button", {65, 41}},  {6, "&Ja", {65, 41}},
               {7, "&Nein", {65, 41}},  {902, "Bitmap", {50, 66}}, {903, "Bitmap", {50, 66}},
               {904, "Bitmap", {50, 66}}, {1970, "Bitmap", {250, 93}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HWND b = MakeControl(parent->hwnd(), "BitmapBtnI", c.text, c.id, 10, 10);
    SIZE s = WindowSize(b);
    EXPECT_EQ(s.cx, c.size.cx);
    EXPECT_EQ(s.cy, c.size.cy);
    rt::Surface image = ResourcePixels(rt::ProgramInstance(), c.id);
    int h = c.size.cy - 2;
    EXPECT_TRUE(ShowsImage(b, 1, 1, image, 0, 0, image.width, h));
    DestroyWindow(b);
  }
}

TEST_F(SetupCopyTest, AnIdWithoutABitmapLeavesTheButtonWithoutAFace) {
  HWND b = MakeControl(parent->hwnd(), "BitmapBtnI", "Button", 4, 10, 10, WS_TABSTOP | 1);
  SIZE s = WindowSize(b);
  EXPECT_EQ(s.cx, 2);
  EXPECT_EQ(s.cy, 2);
  EXPECT_TRUE(FramedIn(b, RGB(0, 0, 0)));
  EXPECT_EQ(GetWindowWord(b, controls::kButtonBitmapWord), 0);
}

}  // namespace

// The library's progress meter "ProgMeter" through real windows: where the
// bar ends, the label, the full repaint, and the two values all meters share.
#include <cstdio>

#include "ControlsTestSupport.h"

using namespace controls_test;

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kLabel = RGB(0, 0, 255);
constexpr int kHeight = 32;   // tall enough that the label keeps off the bar's edges

class ProgressMeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(KoraCtls(), 32);
    parent = std::make_unique<ParentWindow>(420, 300);
  }
  void TearDown() override { parent.reset(); }

  HWND Meter(int width, const char* text = "0", int y = 20) {
    HWND m = CreateWindow("ProgMeter", text, WS_CHILD | WS_VISIBLE | 0x0B, 10, y, width, kHeight,
                          parent->hwnd(), static_cast<HMENU>(103), rt::ProgramInstance(),
                          nullptr);
    rt::testing::PumpUntilIdle();
    return m;
  }
  COLORREF Px(HWND m, int x, int y) { return rt::testing::ClientPixel(m, x, y); }

  // The black line that ends an extended bar: black above and below the label.
  bool EndLineAt(HWND m, int x) {
    for (int y : {1, 2, 3, 4, 5, kHeight - 6, kHeight - 4, kHeight - 2})
      if (Px(m, x, y) != kBlack) return false;
    return true;
  }
  int EndLine(HWND m) {
    RECT rc;
    GetClientRect(m, &rc);
    for (int x = 1; x < rc.right - 1; ++x)
      if (EndLineAt(m, x)) return x;
    return -1;
  }
  // The cell the label of `text` takes, as the meter computes it.
  RECT LabelCell(HWND m, const char* text) {
    RECT rc;
    GetClientRect(m, &rc);
    HDC dc = GetDC(m);
    DWORD e = GetTextExtent(dc, text, static_cast<int>(strlen(text)));
    ReleaseDC(m, dc);
    int cx = LOWORD(e), cy = HIWORD(e);
    RECT cell{(rc.right - cx) / 2, (rc.bottom - cy) / 2, 0, 0};
    cell.right = cell.left + cx;
    cell.bottom = cell.top + cy;
    return cell;
  }
  // All label-blue pixels lie in the cell of `text`, and there are some.
  ::testing::AssertionResult LabelIs(HWND m, const char* text) {
    RECT cell = LabelCell(m, text), rc;
    GetClientRect(m, &rc);
    int inside = 0;
    for (int y = 0; y < rc.bottom; ++y)
      for (int x = 0; x < rc.right; ++x) {
        if (Px(m, x, y) != kLabel) continue;
        if (x < cell.left || x >= cell.right || y < cell.top || y >= cell.bottom)
          return ::testing::AssertionFailure() << "label pixel at (" << x << ", " << y
                                               << ") outside the cell of \"" << text << "\"";
        ++inside;
      }
    // The cell's ink should be about as wide as the cell.
    if (inside == 0) return ::testing::AssertionFailure() << "no label";
    int left = rc.right, right = -1;
    for (int y = cell.top; y < cell.bottom; ++y)
      for (int x = cell.left; x < cell.right; ++x)
        if (Px(m, x, y) == kLabel) left = std::min(left, x), right = std::max(right, x);
    if (right - left + 1 < (cell.right - cell.left) * 2 / 3)
      return ::testing::AssertionFailure() << "the label is narrower than \"" << text << "\"";
    return ::testing::AssertionSuccess();
  }
  // The empty groove of a full repaint.
  ::testing::AssertionResult EmptyGroove(HWND m, int width) {
    const int b = kHeight;
    struct Probe {
      int x, y;
      COLORREF c;
    } probes[] = {{0, 0, kBlack},       {width - 1, b - 1, kBlack},  {2, 2, kFaceGrey},
                  {5, 10, kShadow},     {40, 4, kShadow},           {width - 5, 10, kWhite},
                  {40, b - 5, kWhite},  {20, 2, kFaceGrey},         {20, b - 3, kFaceGrey}};
    for (const Probe& p : probes)
      if (Px(m, p.x, p.y) != p.c)
        return ::testing::AssertionFailure() << "pixel (" << p.x << ", " << p.y << ") is 0x"
                                             << std::hex << Px(m, p.x, p.y);
    if (EndLine(m) != -1) return ::testing::AssertionFailure() << "a bar end at " << EndLine(m);
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<ParentWindow> parent;
};

TEST_F(ProgressMeterTest, TheBarOf50OnA160PixelMeterEndsAt80WithTheLabelCentred) {
  HWND m = Meter(160);
  SetWindowText(m, "50");
  EXPECT_TRUE(EndLineAt(m, 80));
  EXPECT_EQ(EndLine(m), 80);
  // Raised bar: white top and left edges, shadow bottom and right edges.
  EXPECT_EQ(Px(m, 1, 10), kWhite);
  EXPECT_EQ(Px(m, 40, 1), kWhite);
  EXPECT_EQ(Px(m, 40, kHeight - 2), kShadow);
  EXPECT_EQ(Px(m, 79, 3), kShadow);
  EXPECT_EQ(Px(m, 40, 4), kFaceGrey);
  // The groove beyond the bar is still there.
  EXPECT_EQ(Px(m, 120, 4), kShadow);
  EXPECT_EQ(Px(m, 120, kHeight - 5), kWhite);
  EXPECT_TRUE(LabelIs(m, "50%"));
  char text[16];
  GetWindowText(m, text, sizeof text);
  EXPECT_STREQ(text, "50");
}

TEST_F(ProgressMeterTest, BarEndIsTheRoundedShareOfTheWidth) {
  // BarEnd(v) = right x v x 0.01, halves away from zero.
  struct Case {
    int width;
    const char* value;
    int end;
  } cases[] = {{160, "50", 80},  {150, "33", 50},  {99, "50", 50},   {50, "5", 3},
               {250, "1", 3},    {120, "75", 90},  {101, "1", 1},    {200, "99", 198},
               {160, " 25", 40}, {64, "25", 16},   {160, "66", 106}, {160, "16", 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " at " + c.value);
    HWND m = Meter(c.width);
    SetWindowText(m, c.value);
    EXPECT_EQ(EndLine(m), c.end);
    DestroyWindow(m);
  }
}

TEST_F(ProgressMeterTest, TheInitialTextIsNotReadAndTheMeterStartsEmpty) {
  HWND m = Meter(160, "40");
  EXPECT_TRUE(EmptyGroove(m, 160));
  EXPECT_TRUE(LabelIs(m, "0%"));
}

TEST_F(ProgressMeterTest, TextsThatAreNoNumberCountAsZero) {
  for (const char* text : {"50%", "abc", "", "5 0", "-5", "50 "}) {
    SCOPED_TRACE(text);
    HWND m = Meter(160);
    SetWindowText(m, "50");
    ASSERT_EQ(EndLine(m), 80);
    SetWindowText(m, text);
    EXPECT_TRUE(EmptyGroove(m, 160));
    EXPECT_TRUE(LabelIs(m, "0%"));
    DestroyWindow(m);
  }
}

TEST_F(ProgressMeterTest, SettingZeroAfterOtherValuesRepaintsTheEmptyMeter) {
  HWND m = Meter(160);
  for (const char* v : {"16", "33", "50", "66", "83"}) SetWindowText(m, v);
  EXPECT_EQ(EndLine(m), 133);
  EXPECT_TRUE(LabelIs(m, "83%"));
  SetWindowText(m, "0");
  EXPECT_TRUE(EmptyGroove(m, 160));
  EXPECT_TRUE(LabelIs(m, "0%"));
}

TEST_F(ProgressMeterTest, StepsReplaceTheLabelAndOnlyTheLastEndLineRemains) {
  HWND m = Meter(160);
  const struct {
    const char* value;
    const char* label;
    int end;
  } steps[] = {{"16", "16%", 26}, {"33", "33%", 53}, {"50", "50%", 80},
               {"66", "66%", 106}, {"83", "83%", 133}, {"100", "100%", 159}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.value);
    SetWindowText(m, s.value);
    EXPECT_TRUE(LabelIs(m, s.label));
    if (s.end < 159) {
      EXPECT_EQ(EndLine(m), s.end);
    }
  }
  // At 100 the end line falls on the outline; the shadow edge stands before it.
  EXPECT_EQ(Px(m, 158, 3), kShadow);
}

TEST_F(ProgressMeterTest, MoreThanAHundredStopsOnePixelShortOfTheRightEdge) {
  HWND m = Meter(160);
  SetWindowText(m, "150");
  EXPECT_TRUE(EndLineAt(m, 159));
  EXPECT_EQ(Px(m, 158, 3), kShadow);
  EXPECT_EQ(Px(m, 158, kHeight - 2), kShadow);
  EXPECT_TRUE(LabelIs(m, "150%"));
}

TEST_F(ProgressMeterTest, TheSameValueAgainDrawsNothing) {
  HWND m = Meter(160);
  SetWindowText(m, "50");
  // Marks where a redraw would paint: in the bar, on the end line, in the label.
  RECT cell = LabelCell(m, "50%");
  POINT marks[] = {{40, 10}, {80, 2}, {cell.left + 1, cell.top + 1}, {120, 4}};
  HDC dc = GetDC(m);
  for (POINT p : marks) SetPixel(dc, p.x, p.y, RGB(255, 0, 255));
  ReleaseDC(m, dc);
  SetWindowText(m, "50");
  for (POINT p : marks) EXPECT_EQ(Px(m, p.x, p.y), RGB(255, 0, 255)) << p.x << "," << p.y;
  // A new value does draw.
  SetWindowText(m, "60");
  EXPECT_EQ(Px(m, 80, 2), kFaceGrey);
  EXPECT_EQ(EndLine(m), 96);
}

TEST_F(ProgressMeterTest, ASmallerValueDoesNotShrinkTheBar) {
  HWND m = Meter(160);
  SetWindowText(m, "60");
  SetWindowText(m, "30");
  EXPECT_EQ(EndLine(m), 96);
  EXPECT_TRUE(LabelIs(m, "30%"));
  SetWindowText(m, "70");
  EXPECT_EQ(EndLine(m), 112);
  EXPECT_TRUE(LabelIs(m, "70%"));
}

TEST_F(ProgressMeterTest, AFullRepaintShowsTheBarAndTheNextStepErasesItsLabel) {
  HWND m = Meter(160);
  SetWindowText(m, "50");
  InvalidateRect(m, nullptr, TRUE);
  UpdateWindow(m);
  // A repainted bar has no end line: its shadow edge stands at 79.
  EXPECT_EQ(EndLine(m), -1);
  EXPECT_EQ(Px(m, 79, 3), kShadow);
  EXPECT_EQ(Px(m, 1, 10), kWhite);
  EXPECT_EQ(Px(m, 120, 4), kShadow);
  EXPECT_TRUE(LabelIs(m, "50%"));
  SetWindowText(m, "66");
  EXPECT_EQ(EndLine(m), 106);
  EXPECT_TRUE(LabelIs(m, "66%"));
}

TEST_F(ProgressMeterTest, TwoMetersShareOneValue) {
  HWND a = Meter(160, "0", 20);
  HWND b = Meter(100, "0", 80);
  SetWindowText(a, "50");
  EXPECT_EQ(EndLine(a), 80);
  EXPECT_TRUE(EmptyGroove(b, 100));
  // The other meter draws the shared value at its next update.
  InvalidateRect(b, nullptr, TRUE);
  UpdateWindow(b);
  EXPECT_EQ(Px(b, 49, 3), kShadow);
  EXPECT_TRUE(LabelIs(b, "50%"));
  // Creating a meter starts both values at 0 again.
  HWND c = Meter(100, "0", 140);
  InvalidateRect(a, nullptr, TRUE);
  UpdateWindow(a);
  EXPECT_TRUE(EmptyGroove(a, 160));
  DestroyWindow(c);
}

}  // namespace

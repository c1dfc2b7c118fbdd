// The self-drawn caption: dragging by any point of the panel, clicks that
// still reach the controls, the caption bar's colours and text, the
// system-menu box, and the big caption pictures.
#include <gtest/gtest.h>

#include "PlayerRun.h"
#include "player/controls/CaptionFrame.h"
#include "player/controls/PlayerButton.h"
#include "player/controls/SystemMenuBox.h"

namespace {

using player_test::At;
using player_test::ClientPixels;
using player_test::ShowsPicture;

class CaptionFrameTest : public player_test::PlayerRun {
 protected:
  // A point of the bar left of any text, and the bar's rectangle.
  POINT BarPoint() const { return POINT{GetSystemMetrics(SM_CXSIZE) + 9, 9}; }
  RECT Bar() const {
    int cx = GetSystemMetrics(SM_CXSIZE);
    return RECT{cx + 6, 6, 425 - 2 * cx - 5, CY() + 5};
  }
};

TEST_F(CaptionFrameTest, ThePanelDragsTheWindowWhileClicksReachTheControls) {
  Start();
  RECT before = WindowRect();
  // On the panel's ground, between the text lines and the keys.
  POINT from = At(H(), 150, CY() + 142);
  rt::testing::Press(from);
  rt::testing::MoveTo(POINT{from.x + 20, from.y + 10});
  rt::testing::MoveTo(POINT{from.x + 40, from.y + 30});
  rt::testing::Release(POINT{from.x + 40, from.y + 30});
  RECT after = WindowRect();
  EXPECT_EQ(after.left - before.left, 40);
  EXPECT_EQ(after.top - before.top, 30);
  EXPECT_EQ(after.right - after.left, 425);

  // The caption bar drags too.
  POINT bar = At(H(), 200, 12);
  rt::testing::Press(bar);
  rt::testing::MoveTo(POINT{bar.x - 10, bar.y + 5});
  rt::testing::Release(POINT{bar.x - 10, bar.y + 5});
  EXPECT_EQ(WindowRect().left - after.left, -10);

  // A key takes its click: it gets the focus, the window stays.
  before = WindowRect();
  HWND pause = W().pauseButton->Handle();
  rt::testing::Press(At(pause, 10, 10));
  rt::testing::MoveTo(At(pause, 30, 25));
  rt::testing::Release(At(pause, 30, 25));
  EXPECT_EQ(GetFocus(), pause);
  after = WindowRect();
  EXPECT_TRUE(EqualRect(&before, &after));
  // So does the caption's layout button.
  rt::testing::Click(At(GetDlgItem(H(), 32030), 8, 8));
  after = WindowRect();
  EXPECT_EQ(after.right - after.left, 185);
  EXPECT_EQ(after.left, before.left);
}

TEST_F(CaptionFrameTest, TheBarTakesTheInactiveColoursWhenTheApplicationIsLeft) {
  Start();
  POINT p = BarPoint();
  EXPECT_EQ(rt::testing::ClientPixel(H(), p.x, p.y), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_TRUE(W().Active());
  rt::SetApplicationActive(false);
  rt::testing::PumpUntilIdle();
  EXPECT_FALSE(W().Active());
  EXPECT_EQ(rt::testing::ClientPixel(H(), p.x, p.y), GetSysColor(COLOR_INACTIVECAPTION));
  RECT bar = Bar();
  EXPECT_GT(player_test::CountPixels(H(), bar, GetSysColor(COLOR_INACTIVECAPTIONTEXT)), 20);   // "Diskora"
  rt::SetApplicationActive(true);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(rt::testing::ClientPixel(H(), p.x, p.y), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_GT(player_test::CountPixels(H(), bar, GetSysColor(COLOR_CAPTIONTEXT)), 20);
}

TEST_F(CaptionFrameTest, AWindowTextLongerThanFiftyCharactersShowsItsFirstFifty) {
  Start();
  const std::string fifty(50, 'i');
  SetWindowText(H(), (fifty + "WWWWWWWWWW").c_str());
  auto cut = ClientPixels(H(), Bar());
  SetWindowText(H(), fifty.c_str());
  auto exact = ClientPixels(H(), Bar());
  SetWindowText(H(), (std::string(49, 'i') + "W").c_str());
  auto other = ClientPixels(H(), Bar());
  EXPECT_EQ(cut, exact);
  EXPECT_NE(other, exact);
  // The window keeps its whole text; only the bar is cut.
  EXPECT_EQ(GetWindowTextLength(H()), 50);
}

TEST_F(CaptionFrameTest, TheCaptionIsDrawnFromItsPictures) {
  Start();
  int cx = GetSystemMetrics(SM_CXSIZE), cy = CY();
  EXPECT_TRUE(ShowsPicture(H(), 6, 6, "#32000", 0, 0, cx - 1, cy - 1));
  EXPECT_TRUE(ShowsPicture(H(), 425 - 2 * cx - 5, 6, "#32010", 0, 0, cx, cy - 1));
  EXPECT_TRUE(ShowsPicture(H(), 425 - cx - 5, 6, "#32030", 0, 0, cx, cy - 1));
  // The raised frame: light grey face, black right edge.
  EXPECT_EQ(rt::testing::ClientPixel(H(), 3, 10), RGB(192, 192, 192));
  EXPECT_EQ(rt::testing::ClientPixel(H(), 424, 10), RGB(0, 0, 0));
  // The bar's sunken border: black below, white under that.
  EXPECT_EQ(rt::testing::ClientPixel(H(), 100, cy + 5), RGB(0, 0, 0));
  EXPECT_EQ(rt::testing::ClientPixel(H(), 100, cy + 6), RGB(255, 255, 255));
}

TEST_F(CaptionFrameTest, TheSystemMenuBoxOpensTheMenuAndItsCloseEndsThePlayer) {
  Start();
  HWND box = W().SystemMenu()->Handle();
  RECT r = ChildRect(box);
  RECT want{5, 5, 5 + GetSystemMetrics(SM_CXSIZE), 5 + CY()};
  EXPECT_TRUE(EqualRect(&r, &want));
  // Alt opens the system menu; Escape closes it again.
  int opened = 0;
  {
    player_test::IdleScript script([&] {
      if (!rt::OpenSystemMenuWindow()) return false;
      ++opened;
      rt::testing::QueueKey(VK_ESCAPE, true);
      rt::testing::QueueKey(VK_ESCAPE, false);
      return true;
    });
    rt::testing::KeyPress(VK_MENU);
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(rt::OpenSystemMenuWindow(), 0);
  EXPECT_EQ(H() != 0, true);

  // A click on the system-menu picture opens it too; its Close goes on to
  // the main window, whose close query writes the settings.
  {
    player_test::IdleScript script([&] {
      if (!rt::OpenSystemMenuWindow()) return false;
      ++opened;
      for (UINT key : {VK_END, VK_RETURN}) {   // the last item is Close
        rt::testing::QueueKey(key, true);
        rt::testing::QueueKey(key, false);
      }
      return true;
    });
    rt::testing::Click(At(H(), 10, 10));
  }
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(H(), 0);
  EXPECT_FALSE(player_test::ReadSetting("Window").empty());
}

TEST_F(CaptionFrameTest, BigCaptionButtonsTakeTheBigPicturesAndMoveThePanelDown) {
  // As a display with large caption buttons has them: the caption grows with them.
  int oldCx = GetSystemMetrics(SM_CXSIZE), oldCy = GetSystemMetrics(SM_CYSIZE);
  int oldCaption = GetSystemMetrics(SM_CYCAPTION);
  rt::SetSystemMetric(SM_CXSIZE, 26);
  rt::SetSystemMetric(SM_CYSIZE, 26);
  rt::SetSystemMetric(SM_CYCAPTION, 28);
  diskorax::CaptionFrame::NoteCaptionButtonSize();
  Start();
  EXPECT_TRUE(diskorax::CaptionFrame::bigButtons);
  EXPECT_EQ(W().CY, 26);
  RECT r = WindowRect();
  EXPECT_EQ(r.bottom - r.top, 26 + 180);
  EXPECT_NE(GetDlgItem(H(), 32011), 0);
  EXPECT_NE(GetDlgItem(H(), 32031), 0);
  EXPECT_TRUE(ShowsPicture(H(), 6, 6, "#32001", 0, 0, 25, 25));
  EXPECT_TRUE(ShowsPicture(H(), 425 - 26 - 5, 6, "#32031", 0, 0, 26, 25));
  RECT stop = ChildRect(W().stopButton->Handle());
  EXPECT_EQ(stop.top, 26 + 150);
  Close();
  rt::SetSystemMetric(SM_CXSIZE, oldCx);
  rt::SetSystemMetric(SM_CYSIZE, oldCy);
  rt::SetSystemMetric(SM_CYCAPTION, oldCaption);
  diskorax::CaptionFrame::NoteCaptionButtonSize();
}

}  // namespace

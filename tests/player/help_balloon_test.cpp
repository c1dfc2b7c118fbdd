// The help balloon: the shape of its text block, the side it opens to near
// each edge, the text a right click on a key shows, and the repaint of what
// lay under it.
#include <gtest/gtest.h>

#include "PanelTest.h"
#include "player/controls/PlayerButton.h"
#include "player/controls/ShowHelpBalloon.h"
#include "player/controls/TrackButton.h"

namespace {

using diskorax::balloonLineHeight;
using player_test::At;

constexpr COLORREF kYellow = RGB(255, 255, 0);

class HelpBalloonTest : public player_test::PanelTest {
 protected:
  HelpBalloonTest() : PanelTest(425, 198) {}
  void MakeControls() override {
    play = new diskorax::PlayerButton(panel, 200, "Play", 54, 168, 35, 19);
    database = new diskorax::PlayerButton(panel, 211, "DataBase", 382, 149, 31, 19);
    track = new diskorax::TrackButton(panel, 221, 315, 33);
  }

  // Yellow pixels in each quarter around (x, y) while the balloon is up.
  struct Sides {
    int left = 0, right = 0, above = 0, below = 0;
  };
  Sides Around(int x, int y) const {
    Sides s;
    HWND h = panel->Handle();
    RECT r;
    GetClientRect(h, &r);
    s.left = player_test::CountPixels(h, RECT{0, 0, x - 25, r.bottom}, kYellow);
    s.right = player_test::CountPixels(h, RECT{x + 25, 0, r.right, r.bottom}, kYellow);
    s.above = player_test::CountPixels(h, RECT{0, 0, r.right, y - 25}, kYellow);
    s.below = player_test::CountPixels(h, RECT{0, y + 25, r.right, r.bottom}, kYellow);
    return s;
  }

  // Right-clicks at a client point of the panel; `whileShown` looks at the
  // balloon before the button is let go.
  void RightClick(HWND on, int x, int y, const std::function<void()>& whileShown) {
    bool shown = false;
    player_test::IdleScript script([&] {
      if (shown) return false;
      shown = true;
      whileShown();
      rt::testing::QueueMouse(2, At(on, x, y), 1);
      return true;
    });
    rt::testing::Press(At(on, x, y), 1);
    rt::testing::Release(At(on, x, y), 1);
    EXPECT_TRUE(shown);
  }

  // What the panel shows while a balloon is up: by a key, or drawn directly.
  std::vector<COLORREF> Balloon(HWND on, int x, int y) {
    std::vector<COLORREF> seen;
    RightClick(on, x, y, [&] { seen = player_test::ClientPixels(panel->Handle(), RECT{0, 0, 425, 198}); });
    return seen;
  }
  std::vector<COLORREF> DirectBalloon(int x, int y, const std::string& text) {
    std::vector<COLORREF> seen;
    bool shown = false;
    player_test::IdleScript script([&] {
      if (shown) return false;
      shown = true;
      seen = player_test::ClientPixels(panel->Handle(), RECT{0, 0, 425, 198});
      rt::testing::QueueMouse(2, At(panel->Handle(), x, y), 1);
      return true;
    });
    diskorax::ShowHelpBalloon(panel->Handle(), x, y, text.c_str(), false);
    rt::testing::PumpUntilIdle();
    return seen;
  }

  diskorax::PlayerButton* play = nullptr;
  diskorax::PlayerButton* database = nullptr;
  diskorax::TrackButton* track = nullptr;
};

TEST_F(HelpBalloonTest, TheLineHeightIsThatOfTheScreenFont) {
  HDC dc = CreateDC("Display", nullptr, nullptr, nullptr);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  DeleteDC(dc);
  EXPECT_EQ(balloonLineHeight, tm.tmHeight);
}

TEST_F(HelpBalloonTest, ALongTextIsShapedAboutFourTimesAsWideAsHigh) {
  HDC dc = CreateDC("Display", nullptr, nullptr, nullptr);
  HFONT font = CreateFont(balloonLineHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  const std::string text = player_test::Text(211) + " " + player_test::Text(207) + " " + player_test::Text(218);
  SIZE block = diskorax::BalloonTextBlock(dc, text.c_str());
  RECT oneLine{0, 0, 0, 0};
  DrawText(dc, text.c_str(), -1, &oneLine, DT_CALCRECT | DT_SINGLELINE);
  SIZE shortBlock = diskorax::BalloonTextBlock(dc, "Stop");
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);

  EXPECT_GT(block.cy, oneLine.bottom);   // broken into lines
  double ratio = static_cast<double>(block.cx) / block.cy;
  EXPECT_GT(ratio, 4 * 0.6);
  EXPECT_LT(ratio, 4 * 1.4);
  EXPECT_EQ(shortBlock.cy, oneLine.bottom);   // a word stays on its line
}

TEST_F(HelpBalloonTest, EveryHelpTextOfThePanelGetsAFourToOneBlockThatHoldsIt) {
  HDC dc = CreateDC("Display", nullptr, nullptr, nullptr);
  HFONT font = CreateFont(balloonLineHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  int shaped = 0;
  for (UINT id = 200; id <= 221; ++id) {
    const std::string text = player_test::Text(id);
    if (text.empty()) continue;   // no key with this number
    SCOPED_TRACE(text);
    ++shaped;
    SIZE block = diskorax::BalloonTextBlock(dc, text.c_str());
    double ratio = static_cast<double>(block.cx) / block.cy;
    EXPECT_GT(ratio, 4 * 0.95);
    EXPECT_LT(ratio, 4 * 1.05);
    // The text, broken at the block's width, fits in it.
    RECT drawn{0, 0, block.cx, 0};
    DrawText(dc, text.c_str(), -1, &drawn, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
    EXPECT_LE(drawn.right, block.cx);
    EXPECT_LE(drawn.bottom, block.cy);
    // No wider than the text on one line, or a one-line four-to-one box.
    RECT oneLine{0, 0, 0, 0};
    DrawText(dc, text.c_str(), -1, &oneLine, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_LE(block.cx, std::max<int>(oneLine.right, 4 * oneLine.bottom));
  }
  EXPECT_EQ(shaped, 21);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
}

TEST_F(HelpBalloonTest, PlacementOpensAwayFromTheNearestEdges) {
  struct Case {
    int x, y;
    RECT expected;
  };
  const SIZE size{120, 50};
  const Case cases[] = {
      {30, 20, {30, 20, 150, 70}},      // top left: right of and below the point
      {400, 20, {280, 20, 400, 70}},    // top right: to the left
      {30, 180, {30, 130, 150, 180}},   // bottom left: above
      {400, 180, {280, 130, 400, 180}}, // bottom right: left and above
      {200, 20, {200, 20, 320, 70}},    // just left of the middle
      {213, 20, {93, 20, 213, 70}},     // the middle itself counts as right
  };
  for (const Case& c : cases) {
    RECT r = diskorax::PlaceBalloon(c.x, c.y, size, 425, 198);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << c.x << "," << c.y << " -> " << r.left << "," << r.top;
  }
  // Kept inside: too wide for the room beside the point.
  RECT r = diskorax::PlaceBalloon(60, 20, SIZE{150, 40}, 200, 100);
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right, 200);
  r = diskorax::PlaceBalloon(120, 20, SIZE{150, 40}, 200, 100);
  EXPECT_EQ(r.left, 0);
}

TEST_F(HelpBalloonTest, ARightClickShowsTheKeysTextOnTheFarSideUntilReleased) {
  // The play key lies low on the left: the balloon opens to the right and above.
  POINT p{54 + 10, 168 + 8};
  Sides s;
  RightClick(play->Handle(), 10, 8, [&] { s = Around(p.x, p.y); });
  EXPECT_GT(s.right, 0);
  EXPECT_GT(s.above, 0);
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.below, 0);
  // Gone after the release: the panel's black ground is back.
  EXPECT_EQ(player_test::CountPixels(panel->Handle(), RECT{0, 0, 425, 198}, kYellow), 0);

  // The database key on the right: to the left and above.
  RightClick(database->Handle(), 5, 5, [&] { s = Around(387, 154); });
  EXPECT_GT(s.left, 0);
  EXPECT_GT(s.above, 0);
  EXPECT_EQ(s.right, 0);
  EXPECT_EQ(s.below, 0);

  // A track key high on the right: to the left and below.
  RightClick(track->Handle(), 8, 7, [&] { s = Around(323, 40); });
  EXPECT_GT(s.left, 0);
  EXPECT_GT(s.below, 0);
  EXPECT_EQ(s.right, 0);
  EXPECT_EQ(s.above, 0);
}

TEST_F(HelpBalloonTest, TheBalloonSaysTheKeysHelpText) {
  auto byKey = Balloon(play->Handle(), 10, 8);
  EXPECT_EQ(byKey, DirectBalloon(64, 176, "Wiedergabe"));
  EXPECT_NE(byKey, DirectBalloon(64, 176, "Stop"));
  // In database mode the key carries another picture and text.
  play->SetPicture(217);
  EXPECT_EQ(Balloon(play->Handle(), 10, 8), DirectBalloon(64, 176, "Alle CD's der Datenbank auflisten"));
  play->SetPicture(200);
  EXPECT_EQ(Balloon(play->Handle(), 10, 8), byKey);
  // Every track key has the same text.
  EXPECT_EQ(Balloon(track->Handle(), 8, 7), DirectBalloon(323, 40, "Entsprechenden Titel anw\xE4hlen"));
}

}  // namespace

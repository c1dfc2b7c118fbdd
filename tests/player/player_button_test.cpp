// Picture keys and track keys: the repeat of a held key, the released look
// when the pointer leaves it, the focus they report or give back, the keys
// they pass on, Tab, and a change of picture.
#include <gtest/gtest.h>

#include "PanelTest.h"
#include "player/controls/PlayerButton.h"
#include "player/controls/TrackButton.h"

namespace {

using diskorax::PlayerButton;
using diskorax::TrackButton;
using player_test::At;
using player_test::ShowsPicture;

// The fixture for both kinds of key. The tests drive it with simulated mouse, keyboard and clock,
// then look at two things: the messages the panel has recorded and the pixels a key shows.
class PlayerButtonTest : public player_test::PanelTest {
 protected:
  void MakeControls() override {
    forward = new PlayerButton(panel, 205, "Forward", 20, 20, 35, 19);
    stop = new PlayerButton(panel, 201, "Stop", 60, 20, 35, 19);
    track = new TrackButton(panel, 223, 20, 80);
  }
  // The record is emptied after the base has set up, so messages from creating the controls don't
  // enter the counts.
  void SetUp() override {
    PanelTest::SetUp();
    if (panel) panel->Clear();
  }
  // The button is let go over the panel before the base tears it down; a test that stops halfway
  // through a press would otherwise end with the button still held.
  void TearDown() override {
    if (panel && panel->Handle()) rt::testing::Release(At(panel->Handle(), 0, 0));
    PanelTest::TearDown();
  }

  // Gives the repeat times relative to since. It also expects id 205 and the handle of forward in
  // the messages, so it fits tests of that key alone.
  std::vector<DWORD> RepeatTimes(DWORD since) const {
    std::vector<DWORD> t;
    for (const auto& l : panel->Of(PlayerButton::kRepeat)) {
      EXPECT_EQ(l.wParam, 205u);
      EXPECT_EQ(static_cast<HWND>(l.lParam), forward->Handle());
      t.push_back(l.time - since);
    }
    return t;
  }
  int Clicks(int id) const {
    int n = 0;
    for (const auto& l : panel->Of(WM_COMMAND))
      if (static_cast<int>(l.wParam) == id) ++n;
    return n;
  }
  // Skips the outermost pixel on each side, so the focus frame can't spoil the comparison. The
  // pressed image lies under the released one in the same picture: source row 20 is the key's
  // height of 19 plus that one pixel.
  bool LooksPressed(PlayerButton* b) const {
    return ShowsPicture(b->Handle(), 1, 1, std::to_string(b->PictureNumber()).insert(0, "#").c_str(), 1, 20, 33, 17);
  }
  bool LooksReleased(PlayerButton* b) const {
    return ShowsPicture(b->Handle(), 1, 1, std::to_string(b->PictureNumber()).insert(0, "#").c_str(), 1, 1, 33, 17);
  }

  PlayerButton* forward = nullptr;
  PlayerButton* stop = nullptr;
  TrackButton* track = nullptr;
};

TEST_F(PlayerButtonTest, AHeldKeyRepeatsAfter250msThenEvery80ms) {
  DWORD start = rt::Now();
  rt::testing::Press(At(forward->Handle(), 10, 10));
  EXPECT_TRUE(forward->Pressed());
  EXPECT_TRUE(LooksPressed(forward));
  rt::testing::Advance(249);
  EXPECT_TRUE(RepeatTimes(start).empty());
  rt::testing::Advance(1);
  EXPECT_EQ(RepeatTimes(start), (std::vector<DWORD>{250}));
  // The clock now stands at 500 ms. After the first repeat at 250 come 330, 410 and 490; the next
  // would be due at 570.
  rt::testing::Advance(250);
  EXPECT_EQ(RepeatTimes(start), (std::vector<DWORD>{250, 330, 410, 490}));
  rt::testing::Release(At(forward->Handle(), 10, 10));
  EXPECT_EQ(Clicks(205), 1);   // the release still clicks: the end of a fast search
  // A timer still running would fit six more repeats into this half second, from 570 to 970.
  rt::testing::Advance(500);
  EXPECT_EQ(RepeatTimes(start).size(), 4u);
  EXPECT_TRUE(LooksReleased(forward));
}

TEST_F(PlayerButtonTest, AShortClickDoesNotRepeat) {
  rt::testing::Press(At(forward->Handle(), 10, 10));
  rt::testing::Advance(240);
  rt::testing::Release(At(forward->Handle(), 10, 10));
  // The long wait shows that the release cancelled the first repeat, not just that it came before
  // it.
  rt::testing::Advance(1000);
  EXPECT_TRUE(panel->Of(PlayerButton::kRepeat).empty());
  EXPECT_EQ(Clicks(205), 1);
}

TEST_F(PlayerButtonTest, LeavingAHeldKeyShowsItReleasedAndSendsNoCommand) {
  rt::testing::Press(At(forward->Handle(), 10, 10));
  // Row 40 is below the 19-pixel key. Coming back inside must show it pressed again without a new
  // press, and column 60 then leaves it on the right.
  rt::testing::MoveTo(At(forward->Handle(), 10, 40));
  EXPECT_TRUE(LooksReleased(forward));
  rt::testing::MoveTo(At(forward->Handle(), 12, 9));
  EXPECT_TRUE(LooksPressed(forward));
  rt::testing::MoveTo(At(forward->Handle(), 60, 9));
  EXPECT_TRUE(LooksReleased(forward));
  rt::testing::Release(At(forward->Handle(), 60, 9));
  EXPECT_EQ(Clicks(205), 0);
  EXPECT_FALSE(forward->Pressed());
  EXPECT_TRUE(LooksReleased(forward));
}

TEST_F(PlayerButtonTest, FocusIsReportedAndFramed) {
  rt::testing::Click(At(stop->Handle(), 5, 5));
  EXPECT_EQ(GetFocus(), stop->Handle());
  // The size is asserted before the first report is read, because indexing an empty list would be
  // undefined.
  auto reports = panel->Of(PlayerButton::kFocused);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(static_cast<HWND>(reports[0].wParam), stop->Handle());
  // The black frame lies over the image's outer pixels while it has the focus.
  RECT edge{0, 0, 35, 1};
  EXPECT_EQ(player_test::CountPixels(stop->Handle(), edge, RGB(0, 0, 0)), 35);
  SetFocus(forward->Handle());
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(ShowsPicture(stop->Handle(), 0, 0, "#201", 0, 0, 35, 19));
}

TEST_F(PlayerButtonTest, KeysGoToTheParentAndTabMovesTheFocus) {
  SetFocus(forward->Handle());
  rt::testing::PumpUntilIdle();
  // Drops what the focus change itself sent, leaving only the keystroke to be counted.
  panel->Clear();
  rt::testing::KeyPress('N');
  auto downs = panel->Of(WM_KEYDOWN), ups = panel->Of(WM_KEYUP);
  ASSERT_EQ(downs.size(), 1u);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>('N'));
  EXPECT_EQ(Clicks(205), 0);

  // The order follows creation: forward was made before stop, so Tab goes to stop and Shift+Tab
  // comes back.
  rt::testing::KeyPress(VK_TAB);
  EXPECT_EQ(GetFocus(), stop->Handle());
  rt::testing::KeyDown(VK_SHIFT);
  rt::testing::KeyPress(VK_TAB);
  rt::testing::KeyUp(VK_SHIFT);
  EXPECT_EQ(GetFocus(), forward->Handle());
}

TEST_F(PlayerButtonTest, SetPictureShowsTheNewPictureAtOnce) {
  // No messages are pumped before the pixels are read, so the key has to repaint within the call.
  stop->SetPicture(213);
  EXPECT_EQ(stop->PictureNumber(), 213);
  EXPECT_TRUE(ShowsPicture(stop->Handle(), 0, 0, "#213", 0, 0, 35, 19));
  stop->SetPicture(201);
  EXPECT_TRUE(ShowsPicture(stop->Handle(), 0, 0, "#201", 0, 0, 35, 19));
}

TEST_F(PlayerButtonTest, ATrackKeyClicksAndGivesTheFocusBack) {
  RECT r;
  GetClientRect(track->Handle(), &r);
  EXPECT_EQ(r.right, 17);
  EXPECT_EQ(r.bottom, 15);
  EXPECT_TRUE(ShowsPicture(track->Handle(), 0, 0, "#223", 0, 0, 17, 15));
  // Another key needs the focus first, or there would be nothing for the track key to give back.
  SetFocus(stop->Handle());
  rt::testing::PumpUntilIdle();
  rt::testing::Press(At(track->Handle(), 8, 7));
  EXPECT_EQ(GetFocus(), track->Handle());
  EXPECT_TRUE(ShowsPicture(track->Handle(), 1, 1, "#223", 1, 16, 15, 13));   // pressed, inside the focus frame
  rt::testing::Release(At(track->Handle(), 8, 7));
  EXPECT_EQ(Clicks(223), 1);
  EXPECT_EQ(GetFocus(), stop->Handle());
  EXPECT_EQ(track->PreviousFocus(), stop->Handle());
}

}  // namespace

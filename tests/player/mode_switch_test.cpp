// The mode switch: the mouse moves the knob, each change of position tells
// the parent once, SetPosition keeps to the three positions, and a locked
// switch hands its clicks to the parent.
#include <gtest/gtest.h>

#include "PanelTest.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"

namespace {

using diskorax::ModeSwitch;
using player_test::At;

class ModeSwitchTest : public player_test::PanelTest {
 protected:
  void MakeControls() override {
    modeSwitch = new ModeSwitch(panel, 212, 100, 50, 3, 1, "SWITCH");
    key = new diskorax::PlayerButton(panel, 201, "Stop", 10, 10, 35, 19);
  }
  void SetUp() override {
    PanelTest::SetUp();
    if (HasFatalFailure()) return;
    SetFocus(key->Handle());
    rt::testing::PumpUntilIdle();
    panel->Clear();
  }

  int Notifications() const {
    int n = 0;
    for (const auto& l : panel->Of(WM_COMMAND))
      if (l.wParam == 212 && LOWORD(static_cast<uintptr_t>(l.lParam)) == modeSwitch->Handle() &&
          HIWORD(static_cast<uintptr_t>(l.lParam)) == 0)
        ++n;
    return static_cast<int>(panel->Of(WM_COMMAND).size()) == n ? n : -1;   // nothing else may come
  }
  POINT InSwitch(int y) const { return At(modeSwitch->Handle(), 7, y); }
  // The knob at position p, the empty slot at the others.
  bool KnobAt(int p) const {
    for (int i = 1; i <= 3; ++i)
      if (!player_test::ShowsPicture(modeSwitch->Handle(), 0, (i - 1) * 11, "SWITCH", 0, i == p ? 0 : 11, 15, 11))
        return false;
    return true;
  }

  ModeSwitch* modeSwitch = nullptr;
  diskorax::PlayerButton* key = nullptr;
};

TEST_F(ModeSwitchTest, IsThePictureWideAndThreeKnobsHigh) {
  RECT r;
  GetClientRect(modeSwitch->Handle(), &r);
  EXPECT_EQ(r.right, 15);
  EXPECT_EQ(r.bottom, 33);
  EXPECT_EQ(modeSwitch->Position(), 1);
  EXPECT_TRUE(KnobAt(1));
}

TEST_F(ModeSwitchTest, AClickOnTheLowestThirdSelectsPositionThreeOnce) {
  rt::testing::Click(InSwitch(28));
  EXPECT_EQ(modeSwitch->Position(), 3);
  EXPECT_EQ(Notifications(), 1);
  EXPECT_TRUE(KnobAt(3));
  // The switch never keeps the focus.
  EXPECT_EQ(GetFocus(), key->Handle());
}

TEST_F(ModeSwitchTest, DraggingFromThreeToTheTopPassesTwo) {
  modeSwitch->SetPosition(3);
  panel->Clear();
  rt::testing::Press(InSwitch(30));
  EXPECT_EQ(Notifications(), 0);
  rt::testing::MoveTo(InSwitch(15));
  EXPECT_EQ(modeSwitch->Position(), 2);
  EXPECT_TRUE(KnobAt(2));
  rt::testing::MoveTo(InSwitch(-20));   // above the switch: the top position
  EXPECT_EQ(modeSwitch->Position(), 1);
  rt::testing::MoveTo(InSwitch(-60));
  rt::testing::Release(InSwitch(-60));
  EXPECT_EQ(modeSwitch->Position(), 1);
  EXPECT_EQ(Notifications(), 2);
  // Released, the pointer moves nothing.
  rt::testing::MoveTo(InSwitch(30));
  EXPECT_EQ(modeSwitch->Position(), 1);
}

TEST_F(ModeSwitchTest, SetPositionKeepsToThePositionsAndNotifiesChangesOnly) {
  struct Case {
    int asked, position, notifications;
  };
  const Case cases[] = {{2, 2, 1}, {0, 1, 1}, {7, 3, 1}, {3, 3, 0}, {-5, 1, 1}, {1, 1, 0}};
  for (const Case& c : cases) {
    panel->Clear();
    modeSwitch->SetPosition(c.asked);
    EXPECT_EQ(modeSwitch->Position(), c.position) << c.asked;
    EXPECT_EQ(Notifications(), c.notifications) << c.asked;
    EXPECT_TRUE(KnobAt(c.position)) << c.asked;
  }
}

TEST_F(ModeSwitchTest, ALockedSwitchPassesItsClicksToTheParent) {
  modeSwitch->Lock();
  rt::testing::Click(InSwitch(28));
  EXPECT_EQ(modeSwitch->Position(), 1);
  EXPECT_EQ(Notifications(), 0);
  auto downs = panel->Of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 28);   // unchanged: the switch's own coordinates
  modeSwitch->Unlock();
  rt::testing::Click(InSwitch(28));
  EXPECT_EQ(modeSwitch->Position(), 3);
  EXPECT_EQ(Notifications(), 1);
}

TEST_F(ModeSwitchTest, TheFocusGoesStraightBack) {
  SetFocus(modeSwitch->Handle());
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(GetFocus(), key->Handle());
}

}  // namespace

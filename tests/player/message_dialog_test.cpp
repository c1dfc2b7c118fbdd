// The message dialogs: their text and caption from the string table, the
// three ways of placing them, the pointer parked on OK and put back, and the
// right click that ends them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "PlayerTestSupport.h"
#include "dialogs3d/PlayerDialog.h"
#include "dialogs3d/ShowMessage.h"

namespace {

using diskorax::PlayerDialog;

// What the idle script read from the dialog while it was up. `shown` stays false if no dialog
// appeared, so the tests assert it before trusting the other fields.
struct Seen {
  bool shown = false;
  std::string text, caption;
  RECT rect{}, ok{};
  POINT pointer{};
};

// Each test gets two panels placed far apart, so a dialog centred on the wrong one cannot pass.
// Run() does the work: it arms an idle script, calls the blocking show function and returns what
// the script saw.
class MessageDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player_test::InitPlayerProgram();
    // A failure here skips the test body, but TearDown still runs; the panels are then null, which
    // delete accepts.
    ASSERT_NE(player_test::ControlLibrary(), 0) << "KORACTLS.DLL beside the test";
    rt::testing::Reset();
    app = std::make_unique<fw::Application>("Test", rt::ProgramInstance(), SW_SHOWNORMAL);
    main = new player_test::TestPanel(425, 198);
    ASSERT_TRUE(main->Create());
    MoveWindow(main->Handle(), 500, 400, 425, 198, TRUE);
    other = new player_test::TestPanel(200, 150);
    ASSERT_TRUE(other->Create());
    MoveWindow(other->Handle(), 20, 20, 200, 150, TRUE);
    // This is the window that position mode 2 centres on, whatever parent the call names.
    PlayerDialog::SetMainWindow(main->Handle());
    // A known resting place, away from both panels; the pointer test expects to find it here
    // again.
    SetCursorPos(7, 9);
    rt::testing::PumpUntilIdle();
  }
  void TearDown() override {
    // Cleared first, so the handle is not left registered once its window is deleted.
    PlayerDialog::SetMainWindow(0);
    delete other;
    delete main;
    app.reset();
  }

  // Runs `show`; while the dialog is up records what it shows, then ends it
  // with a left click where the pointer is, or a right click on its face.
  Seen Run(const std::function<int()>& show, bool rightClick, int* result) {
    Seen seen;
    // Armed before show() because that call returns only when the dialog has ended; the script
    // runs from inside its message loop.
    player_test::IdleScript script([&] {
      HWND d = FindWindow(WC_DIALOG, nullptr);
      // The `shown` check keeps a second pass from recording again or queuing more clicks.
      if (!d || seen.shown) return false;
      seen.shown = true;
      char buf[512] = {};
      GetDlgItemText(d, 101, buf, sizeof buf);
      seen.text = buf;
      GetWindowText(d, buf, sizeof buf);
      seen.caption = buf;
      GetWindowRect(d, &seen.rect);
      GetWindowRect(GetDlgItem(d, IDOK), &seen.ok);
      GetCursorPos(&seen.pointer);
      if (rightClick) {
        RECT c;
        GetClientRect(d, &c);
        // Three pixels in from the bottom left corner, so the click lands on the dialog's own face
        // and not on OK.
        POINT p = rt::testing::ScreenPoint(d, 3, c.bottom - 3);
        rt::testing::QueueMouse(1, p, 1);
        rt::testing::QueueMouse(2, p, 1);
      } else {
        // Clicks where the pointer already is, not at the OK rectangle, so the dialog ends only if
        // the pointer was parked there.
        rt::testing::QueueMouse(1, seen.pointer);
        rt::testing::QueueMouse(2, seen.pointer);
      }
      return true;
    });
    *result = show();
    rt::testing::PumpUntilIdle();
    return seen;
  }

  static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // One pixel of slack for halves lost in integer division: a panel from 500 to 925 has its centre
  // at 712.5, which Centre gives as 712.
  static bool Near(POINT a, POINT b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

  std::unique_ptr<fw::Application> app;
  player_test::TestPanel* main = nullptr;
  player_test::TestPanel* other = nullptr;
};

TEST_F(MessageDialogTest, ShowsItsTextUnderTheTemplatesCaptionAndEndsWithOk) {
  int result = 0;
  // The arguments after the template are the caption number, where -1 keeps the template's own,
  // the text number and the position mode.
  Seen s = Run([&] { return diskorax::ShowMessage(main, "dlg_MessageL", -1, 7, 3); }, false, &result);
  ASSERT_TRUE(s.shown);
  EXPECT_EQ(s.text, "Es befindet sich keine Audio-CD im CD-Player.");
  EXPECT_EQ(s.caption, "Diskora");
  EXPECT_EQ(result, IDOK);
}

TEST_F(MessageDialogTest, ThePositionModesCentreOnScreenMainWindowOrParent) {
  struct Case {
    int mode;
    fw::Window* parent;
    POINT centre;
  };
  RECT mainRect, otherRect;
  GetWindowRect(main->Handle(), &mainRect);
  GetWindowRect(other->Handle(), &otherRect);
  POINT screen{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
  // With the places set in SetUp, the main window's centre is (712, 499) and the other's (120,
  // 95).
  const Case cases[] = {{1, other, screen},
                        {2, other, Centre(mainRect)},   // over the main window even from another
                        {3, other, Centre(otherRect)},
                        {3, main, Centre(mainRect)}};
  for (const Case& c : cases) {
    int result = 0;
    Seen s = Run([&] { return diskorax::ShowMessage(c.parent, "dlg_MessageL", -1, 1, c.mode); }, false, &result);
    ASSERT_TRUE(s.shown) << c.mode;
    EXPECT_TRUE(Near(Centre(s.rect), c.centre)) << "mode " << c.mode << ": " << Centre(s.rect).x << ","
                                                << Centre(s.rect).y;
  }
}

TEST_F(MessageDialogTest, ThePointerWaitsOnOkAndGoesBackAfterwards) {
  int result = 0;
  Seen s = Run([&] { return diskorax::ShowMessage(main, "dlg_MessageL", -1, 2, 2); }, false, &result);
  ASSERT_TRUE(s.shown);
  EXPECT_TRUE(Near(s.pointer, Centre(s.ok)));
  POINT now;
  // Read after Run has clicked on OK, so (7, 9) can only come from the pointer being put back.
  GetCursorPos(&now);
  EXPECT_EQ(now.x, 7);
  EXPECT_EQ(now.y, 9);
}

TEST_F(MessageDialogTest, ARightClickOnTheDialogEndsItAsOk) {
  int result = 0;
  Seen s = Run([&] { return diskorax::ShowMessage(main, "dlg_MessageL", -1, 3, 3); }, true, &result);
  ASSERT_TRUE(s.shown);
  EXPECT_EQ(result, IDOK);
}

TEST_F(MessageDialogTest, TheArgumentTakesThePlaceOfPercentS) {
  int result = 0;
  // The argument holds a %d of its own, which must come out unchanged: it is inserted as text, not
  // read as a format.
  Seen s = Run([&] { return diskorax::ShowMessageWithText(main, "dlg_MessageB", -1, 6, 3, "/opt/mix %d/mixer"); },
               false, &result);
  ASSERT_TRUE(s.shown);
  // The literal is split after the escapes because a following b or f would be read as another hex
  // digit.
  EXPECT_EQ(s.text,
            "Die Datei /opt/mix %d/mixer\nkann nicht gefunden werden.\n\n\xDC" "berpr\xFC" "fen Sie, ob Pfad- und "
            "Dateiname richtig und alle Bibliotheken verf\xFC" "gbar sind.");
  EXPECT_EQ(result, IDOK);
  // The B template has room for it.
  Seen l = Run([&] { return diskorax::ShowMessage(main, "dlg_MessageL", -1, 6, 3); }, false, &result);
  // Both dialogs use text 6, so the difference in height comes from the templates.
  EXPECT_GT(s.rect.bottom - s.rect.top, l.rect.bottom - l.rect.top);
}

TEST_F(MessageDialogTest, ACaptionNumberReplacesTheTemplatesCaption) {
  int result = 0;
  // The template name is in capitals here, since resource names ignore case.
  Seen s = Run([&] { return diskorax::ShowMessage(main, "DLG_MESSAGEL", 11, 8, 3); }, false, &result);
  EXPECT_EQ(s.caption, "Diskora - Datenbank");
  EXPECT_EQ(s.text, "Der Titel mu\xDF eingetragen sein.");
}

}  // namespace

// Timers under the test clock.
#include "window_test_support.h"

using namespace wmtest;

namespace {

// Checks when WM_TIMER arrives and who gets it, on the test clock. The tests create popups, pump
// until idle, set timers and step the time with Advance. Ticks are then read from the log
// RecorderProc fills, from a handler, or from the counters of CountingProc.
class TimerTest : public WindowTest {};

// A held button: timer 400 first after 250 ms, then it resets itself to 80 ms.
TEST_F(TimerTest, FirstAfter250ThenEvery80) {
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  std::vector<DWORD> fired;
  DWORD start = GetTickCount();
  Handlers()[{w, WM_TIMER}] = [&](HWND hwnd, UINT, WPARAM id, LPARAM) -> LRESULT {
    EXPECT_EQ(id, 400u);
    fired.push_back(GetTickCount() - start);
    // Set again from inside the handler, the timer counts its 80 ms from this tick: 250 + 80 =
    // 330.
    KillTimer(hwnd, 400);
    SetTimer(hwnd, 400, 80, nullptr);
    return 0;
  };
  SetTimer(w, 400, 250, nullptr);
  rt::testing::Advance(249);
  EXPECT_TRUE(fired.empty());
  rt::testing::Advance(1);
  rt::testing::Advance(500);   // to 750
  // 250 + 6 * 80 = 730 is the last tick within 750; the next would be due at 810.
  EXPECT_EQ(fired, (std::vector<DWORD>{250, 330, 410, 490, 570, 650, 730}));
  KillTimer(w, 400);
  rt::testing::Advance(1000);
  EXPECT_EQ(fired.size(), 7u);
}

TEST_F(TimerTest, PeriodicTimerKeepsItsPeriodAndCoalescesWhenLate) {
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  SetTimer(w, 1, 100, nullptr);
  rt::testing::Advance(450);
  EXPECT_EQ(Messages(w, {WM_TIMER}).size(), 4u);
  // A loop that was busy for five periods gets one WM_TIMER, not five.
  Log().clear();
  // The clock jumps from 450 to 950, past the ticks due at 500, 600, 700, 800 and 900, before
  // messages are pumped.
  rt::AdvanceClock(500);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(Messages(w, {WM_TIMER}).size(), 1u);
}

TEST_F(TimerTest, SetTimerAgainRestartsAndTimersAreKeyedByWindowAndId) {
  HWND a = Popup(0, 0, 50, 50);
  HWND b = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  SetTimer(a, 5, 100, nullptr);
  SetTimer(b, 5, 100, nullptr);
  rt::testing::Advance(60);
  SetTimer(a, 5, 100, nullptr);   // restarts a's timer only
  rt::testing::Advance(60);       // t = 120
  // a is now due at 60 + 100 = 160, while b kept its 100.
  EXPECT_TRUE(Messages(a, {WM_TIMER}).empty());
  EXPECT_EQ(Messages(b, {WM_TIMER}).size(), 1u);
  rt::testing::Advance(40);       // t = 160
  EXPECT_EQ(Messages(a, {WM_TIMER}).size(), 1u);
  EXPECT_TRUE(KillTimer(a, 5));
  EXPECT_FALSE(KillTimer(a, 5));
  EXPECT_FALSE(KillTimer(a, 6));
}

TEST_F(TimerTest, DestroyedWindowLosesItsTimersAndDeadWindowsGetNone) {
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  SetTimer(w, 1, 10, nullptr);
  DestroyWindow(w);
  EXPECT_FALSE(KillTimer(w, 1));
  EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
}

// A timer procedure is handed no test state, so it reports through globals; zero the count before
// using it.
int g_procCalls = 0;
UINT g_procId = 0;
void CALLBACK CountingProc(HWND, UINT msg, UINT id, DWORD) {
  if (msg == WM_TIMER) {
    ++g_procCalls;
    g_procId = id;
  }
}

TEST_F(TimerTest, TimerProcedureIsCalledByDispatchMessage) {
  g_procCalls = 0;
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  SetTimer(w, 9, 50, CountingProc);
  UINT free = SetTimer(0, 0, 70, CountingProc);   // without a window: a new id
  EXPECT_NE(free, 0u);
  rt::testing::Advance(60);
  EXPECT_EQ(g_procCalls, 1);
  EXPECT_EQ(g_procId, 9u);
  EXPECT_TRUE(Messages(w, {WM_TIMER}).empty());   // the procedure took it
  // At 60 only the 50 ms timer has fired; at 80 the 70 ms one adds the second call, and the first
  // is not due again before 100.
  rt::testing::Advance(20);
  EXPECT_EQ(g_procCalls, 2);
  EXPECT_EQ(g_procId, free);
  KillTimer(0, free);
}

}  // namespace

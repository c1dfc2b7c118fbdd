// The message queue: order of work, filters, quit, broadcast, other threads.
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "window_test_support.h"

using namespace wmtest;

namespace {

constexpr UINT kDeviceNotify = 0x3B9;   // MM_MCINOTIFY, posted by a device

class QueueTest : public WindowTest {};

// What a message loop sees, in the order it reads it.
std::vector<UINT> DrainOrder(HWND w) {
  std::vector<UINT> seen;
  MSG m;
  while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
    if (m.hwnd == w || m.hwnd == 0) seen.push_back(m.message);
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  return seen;
}

TEST_F(QueueTest, PostedThenInputThenPaintThenTimer) {
  HWND w = Popup(10, 10, 100, 80);
  PaintColor()[w] = RGB(0, 0, 255);
  rt::testing::PumpUntilIdle();

  SetTimer(w, 7, 100, nullptr);
  rt::AdvanceClock(150);                       // the timer is due
  InvalidateRect(w, nullptr, TRUE);            // a paint is due
  rt::testing::QueueMouse(0, POINT{20, 20});   // input waits
  PostMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, kDeviceNotify, 1, 0);
  PostMessage(w, WM_USER + 2, 0, 0);

  std::vector<UINT> seen = DrainOrder(w);
  std::vector<UINT> expect{WM_USER + 1, kDeviceNotify, WM_USER + 2, WM_MOUSEMOVE, WM_PAINT, WM_TIMER};
  EXPECT_EQ(seen, expect);
}

TEST_F(QueueTest, SentMessagesRunAtOnceInsideTheCall) {
  HWND w = Popup(0, 0, 50, 50);
  int calls = 0;
  Handlers()[{w, WM_USER + 5}] = [&](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    ++calls;
    return static_cast<LRESULT>(wParam + lParam);
  };
  EXPECT_EQ(SendMessage(w, WM_USER + 5, 40, 2), 42);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(SendMessage(0x3FF0, WM_USER + 5, 1, 1), 0);   // no such window
}

TEST_F(QueueTest, DeviceNotificationBeatsTheNextTimer) {
  // A poll timer and a completion notice posted by the device while the timer
  // is already due: the notice is handled first.
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  SetTimer(w, 1111, 500, nullptr);
  std::vector<UINT> order;
  Handlers()[{w, WM_TIMER}] = [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    order.push_back(WM_TIMER);
    return 0;
  };
  Handlers()[{w, kDeviceNotify}] = [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT {
    order.push_back(kDeviceNotify);
    return 0;
  };
  rt::AdvanceClock(500);
  PostMessage(w, kDeviceNotify, 1, 0);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(order, (std::vector<UINT>{kDeviceNotify, WM_TIMER}));
}

TEST_F(QueueTest, PeekFiltersAndNoRemove) {
  HWND a = Popup(0, 0, 50, 50);
  HWND b = Popup(60, 0, 50, 50);
  HWND bc = Child(b, 3, 0, 0, 10, 10);
  rt::testing::PumpUntilIdle();
  PostMessage(a, WM_USER + 1, 0, 0);
  PostMessage(bc, WM_USER + 2, 0, 0);
  PostMessage(a, WM_USER + 3, 0, 0);

  MSG m;
  // Without removal the same message stays at the front.
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  // A window filter takes the window's children too.
  ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, bc);
  EXPECT_EQ(m.message, WM_USER + 2u);
  // A range filter skips what lies outside it.
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 3, WM_USER + 3, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 3u);
  EXPECT_FALSE(PeekMessage(&m, 0, WM_USER + 2, WM_USER + 3, PM_REMOVE));
  ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_FALSE(PeekMessage(&m, 0, WM_USER, WM_USER + 10, PM_REMOVE));
}

TEST_F(QueueTest, QuitEndsGetMessageAfterPostedWork) {
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  PostMessage(w, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 1u);
  EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(QueueTest, PostToDeadWindowFailsAndQueuedOnesAreDropped) {
  HWND w = Popup(0, 0, 50, 50);
  HWND other = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  EXPECT_TRUE(PostMessage(w, WM_USER + 1, 0, 0));
  PostMessage(other, WM_USER + 2, 0, 0);
  DestroyWindow(w);
  EXPECT_FALSE(PostMessage(w, WM_USER + 1, 0, 0));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, 0, WM_USER, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(m.hwnd, other);
  EXPECT_FALSE(PeekMessage(&m, 0, WM_USER, WM_USER + 10, PM_REMOVE));
}

TEST_F(QueueTest, BroadcastReachesEveryTopLevelWindowOnly) {
  HWND a = Popup(0, 0, 50, 50);
  HWND b = Popup(0, 0, 50, 50, 0);   // hidden ones too
  HWND c = Child(a, 1, 0, 0, 10, 10);
  rt::testing::PumpUntilIdle();
  Log().clear();
  PostMessage(HWND_BROADCAST, WM_USER + 9, 1, 2);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(Messages(a, {WM_USER + 9}).size(), 1u);
  EXPECT_EQ(Messages(b, {WM_USER + 9}).size(), 1u);
  EXPECT_TRUE(Messages(c, {WM_USER + 9}).empty());
  Log().clear();
  SendMessage(HWND_BROADCAST, WM_USER + 8, 0, 0);
  EXPECT_EQ(Messages(0, {WM_USER + 8}).size(), 2u);
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

TEST_F(QueueTest, PostFromAnotherThreadWakesASleepingGetMessage) {
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  std::atomic<bool> posted{false};
  std::thread device([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    posted = true;
    PostMessage(w, kDeviceNotify, 1, 0x1234);
  });
  MSG m;
  // Nothing is pending and no timer runs: GetMessage sleeps until the post,
  // without spinning (the 300 ms wait costs this thread next to no CPU).
  double cpu = ThreadCpuMs();
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  cpu = ThreadCpuMs() - cpu;
  device.join();
  EXPECT_TRUE(posted);
  EXPECT_LT(cpu, 100.0);
  EXPECT_EQ(m.message, kDeviceNotify);
  EXPECT_EQ(m.lParam, 0x1234);
}

TEST_F(QueueTest, SendFromAnotherThreadRunsOnTheWindowThread) {
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  std::thread::id ranOn;
  Handlers()[{w, WM_USER + 4}] = [&](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
    ranOn = std::this_thread::get_id();
    return static_cast<LRESULT>(wParam * 2);
  };
  std::atomic<LRESULT> answer{0};
  std::thread other([&] { answer = SendMessage(w, WM_USER + 4, 21, 0); });
  // The loop handles the send while it looks for work.
  for (int i = 0; i < 2000 && answer == 0; ++i) {
    rt::testing::PumpUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  other.join();
  EXPECT_EQ(answer, 42);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(QueueTest, ManyThreadsPostAndSendWhileWindowsComeAndGo) {
  // Device threads post and send while the window thread creates and destroys
  // other windows: every post arrives once and in its thread's order, every
  // send is answered on the window thread, nothing reaches a dead window.
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  constexpr int kThreads = 4, kPosts = 1500, kSends = 50;
  std::vector<std::vector<int>> seen(kThreads);
  Handlers()[{w, WM_USER + 7}] = [&](HWND, UINT, WPARAM wParam, LPARAM lParam) -> LRESULT {
    seen[wParam].push_back(static_cast<int>(lParam));
    return 0;
  };
  const std::thread::id windowThread = std::this_thread::get_id();
  std::atomic<int> sendsOffThread{0};
  Handlers()[{w, WM_USER + 8}] = [&](HWND, UINT, WPARAM wParam, LPARAM) -> LRESULT {
    if (std::this_thread::get_id() != windowThread) ++sendsOffThread;
    return static_cast<LRESULT>(wParam + 1);
  };
  std::atomic<int> running{kThreads}, badAnswers{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i) {
        PostMessage(w, WM_USER + 7, static_cast<WPARAM>(t), i);
        if (i % (kPosts / kSends) == 0 && SendMessage(w, WM_USER + 8, static_cast<WPARAM>(i), 0) != i + 1)
          ++badAnswers;
      }
      --running;
    });
  }
  int cycles = 0;
  while (running > 0 && cycles < 200000) {
    HWND passing = Popup(60, 0, 20, 20);
    PostMessage(passing, WM_USER + 9, 0, 0);
    DestroyWindow(passing);
    rt::testing::PumpUntilIdle();
    ++cycles;
  }
  for (std::thread& th : threads) th.join();
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(badAnswers, 0);
  EXPECT_EQ(sendsOffThread, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts)) << "thread " << t;
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
  EXPECT_TRUE(Messages(0, {WM_USER + 9}).empty()) << "a post reached a destroyed window";
}

TEST_F(QueueTest, NestedLoopsShareOneQueue) {
  // A handler that runs its own loop (as a modal dialog does) sees the messages
  // posted after it started, and the outer loop carries on afterwards.
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  std::vector<UINT> inner;
  Handlers()[{w, WM_USER + 1}] = [&](HWND hwnd, UINT, WPARAM, LPARAM) -> LRESULT {
    PostMessage(hwnd, WM_USER + 2, 0, 0);
    PostMessage(hwnd, WM_USER + 3, 0, 0);
    MSG m;
    while (GetMessage(&m, 0, 0, 0)) {
      inner.push_back(m.message);
      if (m.message == WM_USER + 3) break;
      DispatchMessage(&m);
    }
    return 0;
  };
  PostMessage(w, WM_USER + 1, 0, 0);
  PostMessage(w, WM_USER + 4, 0, 0);
  rt::testing::PumpUntilIdle();
  EXPECT_EQ(inner, (std::vector<UINT>{WM_USER + 4, WM_USER + 2, WM_USER + 3}));
}

TEST_F(QueueTest, GetMessageUnderTheTestClockJumpsToTheNextTimer) {
  HWND w = Popup(0, 0, 50, 50);
  rt::testing::PumpUntilIdle();
  DWORD start = GetTickCount();
  SetTimer(w, 1, 300, nullptr);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  EXPECT_EQ(GetTickCount() - start, 300u);
}

}  // namespace

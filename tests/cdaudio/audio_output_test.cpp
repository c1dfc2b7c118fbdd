// The audio output the CD device plays into: the null sink's pacing, and the
// SDL sink (on SDL's dummy driver, which plays in real time without sound)
// with its fall-back to the null sink.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "runtime/audio.h"
#include "runtime/clock.h"

namespace {

// Checks that an audio sink counts played, queued and received frames correctly, whatever drives
// it. The null sink is driven by the virtual clock, by hand or instantly; the SDL sink by real
// time. The clock mode and the environment variables are process-wide, so the SDL test switches
// the clock back to real time and unsets the variables it set. Sizes passed to Queue are stereo
// frames, hence two samples a frame in this buffer.
const std::vector<int16_t> kQuarterSecond(rt::kAudioRate / 4 * 2, 1000);
constexpr size_t kQuarter = rt::kAudioRate / 4;

TEST(NullAudioSink, ClockedPlaysInStepWithTheClock) {
  rt::UseVirtualClock(true);
  rt::NullAudioSink sink(rt::NullAudioSink::Pace::kClock);
  sink.Queue(kQuarterSecond.data(), kQuarter);
  sink.Queue(kQuarterSecond.data(), kQuarter);
  rt::AdvanceClock(100);
  // 100 ms at 44100 frames a second is 4410 frames.
  EXPECT_EQ(sink.Played(), 4410u);
  sink.Pause(true);
  rt::AdvanceClock(1000);
  EXPECT_EQ(sink.Played(), 4410u) << "paused";
  sink.Pause(false);
  rt::AdvanceClock(10000);
  // Both blocks make 22050 frames; the ten seconds would cover 441000, so the count stops at what
  // was queued.
  EXPECT_EQ(sink.Played(), 2 * kQuarter) << "never more than was queued";
  EXPECT_EQ(sink.Queued(), 0u);
  // Time with nothing queued is lost, as on a device.
  sink.Queue(kQuarterSecond.data(), kQuarter);
  rt::AdvanceClock(50);
  EXPECT_EQ(sink.Played(), 2 * kQuarter + 2205);
  sink.Clear();
  EXPECT_EQ(sink.Queued(), 0u);
  rt::AdvanceClock(1000);
  EXPECT_EQ(sink.Played(), 2 * kQuarter + 2205) << "cleared audio is not played";
  // Received counts the cleared block too, so it ends above Played: 33075 against 24255.
  EXPECT_EQ(sink.Received(), 3 * kQuarter);
}

TEST(NullAudioSink, ManualAndInstant) {
  rt::NullAudioSink manual(rt::NullAudioSink::Pace::kManual);
  manual.Queue(kQuarterSecond.data(), kQuarter);
  EXPECT_TRUE(manual.WaitQueued(kQuarter, 0));
  EXPECT_FALSE(manual.WaitQueued(kQuarter + 1, 10));
  manual.Consume(1000);
  EXPECT_EQ(manual.Played(), 1000u);
  // Only 10025 frames are left, so asking for 11025 more is capped.
  manual.Consume(kQuarter);
  EXPECT_EQ(manual.Played(), kQuarter);

  rt::NullAudioSink instant(rt::NullAudioSink::Pace::kInstant);
  instant.Queue(kQuarterSecond.data(), kQuarter);
  EXPECT_EQ(instant.Played(), kQuarter);
  EXPECT_EQ(instant.Queued(), 0u);
}

// Real time from here on: the SDL sink is paced by SDL's own thread.
TEST(SdlAudioSink, PlaysOnADeviceOrFallsBackToTheNullSink) {
  rt::UseVirtualClock(false);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  auto fallback = rt::OpenAudioSink();
  ASSERT_TRUE(fallback);
  EXPECT_TRUE(fallback->IsNull()) << "no device: a null sink that keeps time";
  fallback.reset();

  setenv("DISKORA_AUDIO", "null", 1);
  // This driver would open, so a null sink here can only come from DISKORA_AUDIO.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(rt::OpenAudioSink()->IsNull()) << "DISKORA_AUDIO=null";
  unsetenv("DISKORA_AUDIO");

  auto sink = rt::OpenAudioSink();
  ASSERT_TRUE(sink);
  ASSERT_FALSE(sink->IsNull()) << "SDL's dummy driver opens";
  sink->Queue(kQuarterSecond.data(), kQuarter);
  // SDL's thread may already have taken some frames, so the exact number is not known.
  EXPECT_LE(sink->Queued(), kQuarter);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (sink->Played() < kQuarter && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(sink->Played(), kQuarter);
  EXPECT_EQ(sink->Queued(), 0u);

  sink->Pause(true);
  sink->Queue(kQuarterSecond.data(), kQuarter);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(sink->Played(), kQuarter) << "paused";
  sink->Clear();
  EXPECT_EQ(sink->Queued(), 0u);
  EXPECT_EQ(sink->Played(), kQuarter) << "cleared audio does not count as played";
  sink->Pause(false);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

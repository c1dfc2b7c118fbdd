// Gapless play, heard through the real audio path: SDL's disk audio driver
// writes what the output is given into a file, and the file must be the
// disc's samples in the order played, with nothing lost, repeated or put
// between two entries.
//
// The disc is noise (no sample is zero), with tracks that are not whole
// seconds long, so that a gap, a cut tail or a repeated sector cannot hide in
// the music's own silence. Real time, not the test clock; the driver writes
// twice as fast as it would play, except where the player's once-a-second
// poll is what must be in time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "../support/TempDir.h"
#include "PlayerRun.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "player/controls/TrackButton.h"
#include "runtime/audio.h"
#include "runtime/clock.h"
#include "runtime/profile.h"

namespace {

using player_test::At;
namespace fs = std::filesystem;

constexpr size_t kSectorFrames = 588;
// 3 s + 37, 3 s + 11 and 3 s + 53 sectors.
constexpr int kSectors[] = {3 * 75 + 37, 3 * 75 + 11, 3 * 75 + 53};
constexpr int kTracks = 3;

struct Frame {
  int16_t left, right;
  bool operator==(const Frame& o) const { return left == o.left && right == o.right; }
  bool Silent() const { return left == 0 && right == 0; }
};
using Frames = std::vector<Frame>;

// Noise without a zero sample, from a fixed seed.
Frames Noise(size_t count, uint32_t seed) {
  Frames f(count);
  for (Frame& x : f) {
    seed = seed * 1664525u + 1013904223u;
    auto sample = [&](int shift) {
      int16_t v = static_cast<int16_t>((seed >> shift) & 0x3FFF);
      return static_cast<int16_t>(v == 0 ? 1 : v - 0x2000 + (v >= 0x2000 ? 1 : 0));
    };
    x = {sample(2), sample(16)};
    if (x.left == 0) x.left = 7;
    if (x.right == 0) x.right = -7;
  }
  return f;
}

Frames ReadFrames(const fs::path& file) {
  Frames frames(fs::exists(file) ? fs::file_size(file) / sizeof(Frame) : 0);
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(Frame)));
  return frames;
}

// The capture with its leading and trailing silence taken off; what lies
// between must be sound from end to end.
Frames Sound(const Frames& out, size_t* lead = nullptr) {
  size_t a = 0, b = out.size();
  while (a < b && out[a].Silent()) ++a;
  while (b > a && out[b - 1].Silent()) --b;
  if (lead) *lead = a;
  return Frames(out.begin() + static_cast<std::ptrdiff_t>(a), out.begin() + static_cast<std::ptrdiff_t>(b));
}

// Where `sound` first differs from `want`, or the shorter length.
size_t Agreement(const Frames& sound, const Frames& want) {
  size_t n = std::min(sound.size(), want.size());
  for (size_t i = 0; i < n; ++i)
    if (!(sound[i] == want[i])) return i;
  return n;
}

class GaplessTest : public player_test::PlayerRun {
 protected:
  void SetUp() override {
    PlayerRun::SetUp();
    ASSERT_TRUE(dir.ok());
    // The disc: one bin, its sheet.
    Frames all;
    for (int t = 0; t < kTracks; ++t) {
      tracks.push_back(Noise(static_cast<size_t>(kSectors[t]) * kSectorFrames, 1234u + static_cast<uint32_t>(t)));
      all.insert(all.end(), tracks.back().begin(), tracks.back().end());
    }
    std::ofstream(dir / "NOISE.BIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size() * sizeof(Frame)));
    std::ofstream cue(dir / "NOISE.CUE");
    cue << "FILE \"NOISE.BIN\" BINARY\n";
    int at = 0;
    for (int t = 0; t < kTracks; ++t) {
      char line[64];
      std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n", t + 1, at / 4500,
                    at / 75 % 60, at % 75);
      cue << line;
      at += kSectors[t];
    }
    cue.close();

    rt::UseVirtualClock(false);
    output = dir / "capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    Speed(2);
    unsetenv("DISKORA_AUDIO");
    setenv("DISKORA_CDAUDIO", (dir / "NOISE.CUE").c_str(), 1);
  }
  void TearDown() override {
    PlayerRun::TearDown();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    rt::UseVirtualClock(true);
  }
  // The driver writes a 2048-frame buffer (46 ms) every 46 / speed ms.
  void Speed(int speed) { setenv("SDL_DISKAUDIODELAY", std::to_string(46 / speed).c_str(), 1); }
  void StartPlayer(const char* options = nullptr) {
    if (options) WritePrivateProfileString("Settings", "Options", options, player_test::SettingsPath().c_str());
    Start();
    ASSERT_NE(H(), 0);
    ASSERT_EQ(W().trackCount, kTracks);
  }
  bool RunUntil(const std::function<bool()>& done, int ms) {
    return PumpUntil(done, std::chrono::milliseconds(ms), std::chrono::milliseconds(1));
  }
  void Wait(int ms) { RunUntil([] { return false; }, ms); }
  void Click(diskorax::PlayerButton* b) { rt::testing::Click(At(b->Handle(), 5, 5)); }
  void TrackButton(int t) { rt::testing::Click(At(W().trackButtons[t]->Handle(), 5, 5)); }
  void Program(std::initializer_list<int> order) {
    W().modeSwitch->SetPosition(3);
    rt::testing::PumpUntilIdle();
    for (int t : order) TrackButton(t);
    ASSERT_EQ(W().orderCount, static_cast<int>(order.size()));
  }
  // The drive's position in sectors from the disc's start, and its track.
  int Heard(int* track = nullptr) {
    BYTE t = 0, m = 0, s = 0, f = 0;
    W().device->GetPosition(t, m, s, f);
    if (track) *track = t;
    int start = 0;
    for (int i = 1; i < t; ++i) start += kSectors[i - 1];
    return start + (m * 60 + s) * 75 + f;
  }
  bool InTrack(int t, int fromSector) {
    int track = 0;
    int at = Heard(&track);
    int start = 0;
    for (int i = 1; i < t; ++i) start += kSectors[i - 1];
    return track == t && at - start >= fromSector;
  }
  Frames Tracks(std::initializer_list<int> order) const {
    Frames f;
    for (int t : order) f.insert(f.end(), tracks[t - 1].begin(), tracks[t - 1].end());
    return f;
  }
  // Until the driver writes silence: a play's end is told while its last
  // moments (up to two seconds at the end of the disc) are still to be heard.
  void WaitForSilence() {
    RunUntil(
        [&] {
          Frames out = ReadFrames(output);
          if (out.size() < 8192) return false;
          return std::all_of(out.end() - 8192, out.end(), [](const Frame& f) { return f.Silent(); });
        },
        4000);
  }
  // The player closed after the sound has ended; the capture's sound.
  Frames Capture(size_t* lead = nullptr) {
    WaitForSilence();
    Close();
    return Sound(ReadFrames(output), lead);
  }
  // The capture is exactly `want`.
  void ExpectExactly(const Frames& sound, const Frames& want) {
    size_t agree = Agreement(sound, want);
    EXPECT_EQ(agree, want.size()) << "differs at frame " << agree << " of " << want.size();
    EXPECT_EQ(sound.size(), want.size());
  }
  // The capture is `a` cut somewhere (not before `minimum`), then `b` whole:
  // the cut is a change made while playing, with nothing between.
  void ExpectCutThen(const Frames& sound, const Frames& a, size_t minimum, const Frames& b) {
    size_t cut = Agreement(sound, a);
    ASSERT_GE(cut, minimum) << "the first part differs early";
    ASSERT_LT(cut, a.size());
    ASSERT_GE(sound.size(), cut + b.size());
    size_t agree = Agreement(Frames(sound.begin() + static_cast<std::ptrdiff_t>(cut), sound.end()), b);
    EXPECT_EQ(agree, b.size()) << "after the cut at " << cut << ", differs at " << agree;
    EXPECT_EQ(sound.size(), cut + b.size());
  }

  testsupport::TempDir dir{"diskora-gapless"};
  fs::path output;
  std::vector<Frames> tracks;
};

TEST_F(GaplessTest, AProgramIsItsTracksBackToBackTailsIncluded) {
  StartPlayer();
  Program({2, 3, 1});
  Click(W().playButton);
  ASSERT_TRUE(RunUntil([&] { return W().deviceMode == MCI_MODE_STOP; }, 15000)) << "the program ends";
  ExpectExactly(Capture(), Tracks({2, 3, 1}));
}

TEST_F(GaplessTest, AShuffleIsItsOrderBackToBack) {
  StartPlayer();
  W().modeSwitch->SetPosition(2);
  rt::testing::PumpUntilIdle();
  ASSERT_EQ(W().orderCount, kTracks);
  std::vector<int> order(W().order.begin() + 1, W().order.begin() + 1 + kTracks);
  Click(W().playButton);
  ASSERT_TRUE(RunUntil([&] { return W().deviceMode == MCI_MODE_STOP; }, 15000)) << "the order ends";
  ExpectExactly(Capture(), Tracks({order[0], order[1], order[2]}));
}

TEST_F(GaplessTest, NextWhilePlayingGoesOverWithNothingBetween) {
  StartPlayer();
  Click(W().playButton);   // normal: on to the disc's end
  ASSERT_TRUE(RunUntil([&] { return InTrack(1, 75); }, 5000));
  Click(W().nextButton);
  ASSERT_TRUE(RunUntil([&] { return W().deviceMode == MCI_MODE_STOP; }, 15000));
  ExpectCutThen(Capture(), tracks[0], 75 * kSectorFrames, Tracks({2, 3}));
}

TEST_F(GaplessTest, RepeatAtTheEndOfAProgramStartsItAgainWithoutAGap) {
  StartPlayer("8");
  Program({3, 1});
  Click(W().playButton);
  // Into the second round's first entry, then Stop.
  ASSERT_TRUE(RunUntil([&] { return W().orderPosition == 2; }, 8000));
  ASSERT_TRUE(RunUntil([&] { return W().orderPosition == 1 && InTrack(3, 75); }, 10000));
  Click(W().stopButton);
  ExpectCutThen(Capture(), Tracks({3, 1, 3}), Tracks({3, 1}).size() + 75 * kSectorFrames, {});
}

TEST_F(GaplessTest, APauseInTheLastMomentsOfAnEntryLosesAndRepeatsNothing) {
  StartPlayer();
  Program({1, 2});
  Click(W().playButton);
  // The last 50 ms of track 1: its last four sectors.
  ASSERT_TRUE(RunUntil([&] { return InTrack(1, kSectors[0] - 4); }, 8000));
  Click(W().pauseButton);
  ASSERT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PAUSE));
  Wait(400);
  Click(W().pauseButton);
  ASSERT_TRUE(RunUntil([&] { return W().deviceMode == MCI_MODE_STOP; }, 10000));
  // The sound with the pause's silence taken out is the two tracks exactly,
  // and the silence lies in one stretch near their meeting.
  Frames sound = Capture();
  Frames want = Tracks({1, 2});
  Frames heard;
  size_t silentAt = 0, silent = 0, stretches = 0;
  for (size_t i = 0; i < sound.size(); ++i) {
    if (sound[i].Silent()) {
      if (i == 0 || !sound[i - 1].Silent()) ++stretches, silentAt = heard.size();
      ++silent;
      continue;
    }
    heard.push_back(sound[i]);
  }
  ExpectExactly(heard, want);
  EXPECT_EQ(stretches, 1u);
  EXPECT_GT(silent, size_t{rt::kAudioRate / 10}) << "the pause is heard";
  const size_t meeting = tracks[0].size();
  // Paused in the last moments of track 1: the output stops at its next buffer.
  EXPECT_LE(silentAt, meeting + 2048 + kSectorFrames);
  EXPECT_GE(silentAt + 5 * kSectorFrames, meeting);
}

TEST_F(GaplessTest, ThePositionIsTheSampleBeingHeard) {
  StartPlayer();
  Program({2, 1});
  Click(W().playButton);
  // Pairs of (sectors the drive says are heard, frames the driver has written).
  std::vector<std::pair<int, size_t>> seen;
  RunUntil(
      [&] {
        size_t written = fs::exists(output) ? fs::file_size(output) / sizeof(Frame) : 0;
        int track = 0;
        int at = Heard(&track);
        // Sectors into the program: track 2 first, then track 1.
        int into = track == 2 ? at - kSectors[0] : track == 1 ? kSectors[1] + at : -1;
        if (W().deviceMode == MCI_MODE_PLAY && into > 0) seen.emplace_back(into, written);
        return W().deviceMode == MCI_MODE_STOP;
      },
      12000);
  size_t lead = 0;
  Frames sound = Capture(&lead);
  ExpectExactly(sound, Tracks({2, 1}));
  ASSERT_GT(seen.size(), 50u);
  // Within 50 ms, a sector and the driver's one buffer (which it writes at once).
  const double kSlack = rt::kAudioRate * 0.050 + kSectorFrames + 2048;
  int beyond = 0;
  for (auto [into, written] : seen) {
    double heard = static_cast<double>(into) * kSectorFrames;
    double out = static_cast<double>(written) - static_cast<double>(lead);
    if (std::abs(heard - out) > kSlack) ++beyond;
  }
  EXPECT_EQ(beyond, 0) << "of " << seen.size() << " looks at the position";
}

TEST_F(GaplessTest, TheModeSwitchMovedWhilePlayingRepeatsNothing) {
  StartPlayer();
  Click(W().playButton);
  ASSERT_TRUE(RunUntil([&] { return InTrack(1, 50); }, 5000));
  W().modeSwitch->SetPosition(2);   // shuffle: track 1 plays on to its end
  rt::testing::PumpUntilIdle();
  ASSERT_TRUE(RunUntil([&] { return InTrack(1, 150); }, 5000));
  W().modeSwitch->SetPosition(1);   // normal again: on to the disc's end
  rt::testing::PumpUntilIdle();
  ASSERT_TRUE(RunUntil([&] { return W().deviceMode == MCI_MODE_STOP; }, 15000));
  ExpectExactly(Capture(), Tracks({1, 2, 3}));
}

TEST_F(GaplessTest, ATrackChosenByButtonOrTypedStartsAtItsFirstSample) {
  StartPlayer();
  TrackButton(3);
  ASSERT_TRUE(RunUntil([&] { return W().deviceMode == MCI_MODE_STOP; }, 8000));
  WaitForSilence();
  rt::testing::KeyPress('0');
  rt::testing::KeyPress('2');
  ASSERT_TRUE(RunUntil([&] { return W().deviceMode == MCI_MODE_PLAY; }, 2000));
  ASSERT_TRUE(RunUntil([&] { return W().deviceMode == MCI_MODE_STOP; }, 10000));
  // Two stretches of sound: track 3, then tracks 2 and 3.
  WaitForSilence();
  Close();
  Frames out = ReadFrames(output);
  Frames first = Sound(out);
  ASSERT_GE(first.size(), tracks[2].size());
  Frames one(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(tracks[2].size()));
  ExpectExactly(one, tracks[2]);
  Frames rest = Sound(Frames(first.begin() + static_cast<std::ptrdiff_t>(tracks[2].size()), first.end()));
  ExpectExactly(rest, Tracks({2, 3}));
}

TEST_F(GaplessTest, NormalPlayWithRepeatStartsTheDiscAgainWithoutAGap) {
  Speed(1);   // the poll looks once a second: the end must reach it in time
  StartPlayer("8");
  TrackButton(2);
  ASSERT_TRUE(RunUntil([&] { return InTrack(3, 75); }, 10000));
  ASSERT_TRUE(RunUntil([&] { return InTrack(1, 75); }, 10000)) << "the disc starts again";
  Click(W().stopButton);
  ExpectCutThen(Capture(), Tracks({2, 3, 1}), Tracks({2, 3}).size() + 75 * kSectorFrames, {});
}

}  // namespace

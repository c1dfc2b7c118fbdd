// The player on the demo disc image through the real audio path: SDL's disk
// audio driver writes everything it is given to a file. A program of tracks
// 3 and 1, paused for a moment inside track 3, must come out as exactly the
// image's samples of those tracks, whole and back to back, with silence only
// at the pause.
//
// Real time, not the test clock: the driver is told to write about
// twice as fast as it would play, so the run takes some forty seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "PlayerRun.h"
#include "demo_disc_layout.h"
#include "player/controls/ModeSwitch.h"
#include "player/controls/PlayerButton.h"
#include "player/controls/TrackButton.h"
#include "runtime/audio.h"
#include "runtime/clock.h"

namespace {

using player_test::At;
namespace fs = std::filesystem;

struct Frame {
  int16_t left, right;
  bool operator==(const Frame& o) const { return left == o.left && right == o.right; }
  bool Silent() const { return left == 0 && right == 0; }
};

std::vector<Frame> ReadFrames(const fs::path& file, size_t fromFrame, size_t count) {
  std::vector<Frame> frames(count);
  std::ifstream in(file, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(fromFrame * sizeof(Frame)));
  in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(count * sizeof(Frame)));
  frames.resize(static_cast<size_t>(in.gcount()) / sizeof(Frame));
  return frames;
}

// Where the output held silence that the expected samples do not have.
struct Gap {
  size_t at;       // index into the expected samples
  size_t frames;   // its length
};

// Walks the output along the expected samples; a frame that differs must be
// inserted silence. Answers false when a sample is wrong or missing.
bool Align(const std::vector<Frame>& out, const std::vector<Frame>& want, std::vector<Gap>* gaps, size_t* bad) {
  size_t i = 0, j = 0;
  while (i < out.size() && j < want.size()) {
    if (out[i] == want[j]) {
      ++i, ++j;
      continue;
    }
    if (!out[i].Silent()) {
      *bad = j;
      return false;
    }
    if (gaps->empty() || gaps->back().at != j) gaps->push_back(Gap{j, 0});
    ++gaps->back().frames;
    ++i;
  }
  for (; i < out.size(); ++i)
    if (!out[i].Silent()) {
      *bad = j;
      return false;
    }
  *bad = j;
  return j == want.size();
}

class AudioPathTest : public player_test::PlayerRun {
 protected:
  void SetUp() override {
    PlayerRun::SetUp();
    rt::UseVirtualClock(false);
    output = fs::temp_directory_path() / ("diskora_audio_" + std::to_string(::getpid()) + ".raw");
    fs::remove(output);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "23", 1);   // a 2048-frame buffer (46 ms) every 23 ms
    unsetenv("DISKORA_AUDIO");
    setenv("DISKORA_CDAUDIO", (fs::path(DEMODISC_DIR) / "DEMODISC.CUE").c_str(), 1);
  }
  void TearDown() override {
    PlayerRun::TearDown();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    rt::UseVirtualClock(true);
    fs::remove(output);
  }
  // Runs the program's loop until `done` or the time is up.
  bool RunUntil(const std::function<bool()>& done, int seconds) {
    return PumpUntil(done, std::chrono::seconds(seconds), std::chrono::milliseconds(2));
  }
  void Click(diskorax::PlayerButton* b) { rt::testing::Click(At(b->Handle(), 5, 5)); }

  fs::path output;
};

TEST_F(AudioPathTest, AProgramOfThreeAndOneWithAPauseComesOutAsExactlyThoseTracks) {
  Start();
  ASSERT_NE(H(), 0);
  ASSERT_EQ(W().trackCount, demodisc::kTrackCount);
  W().modeSwitch->SetPosition(3);
  rt::testing::Click(At(W().trackButtons[3]->Handle(), 5, 5));
  rt::testing::Click(At(W().trackButtons[1]->Handle(), 5, 5));
  ASSERT_EQ(W().orderCount, 2);
  Click(W().playButton);
  ASSERT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PLAY));
  auto at = [&](int track, int second) {
    BYTE t = 0, m = 0, s = 0, f = 0;
    W().device->GetPosition(t, m, s, f);
    return t == track && m * 60 + s >= second;
  };
  ASSERT_TRUE(RunUntil([&] { return at(3, 12); }, 60));
  Click(W().pauseButton);
  ASSERT_EQ(W().deviceMode, static_cast<DWORD>(MCI_MODE_PAUSE));
  RunUntil([] { return false; }, 1);
  Click(W().pauseButton);
  ASSERT_TRUE(RunUntil([&] { return W().deviceMode == MCI_MODE_STOP; }, 120)) << "the program ends";
  EXPECT_EQ(W().currentTrack, 1);
  // The end is told while the last moments still sound: let them out.
  RunUntil([] { return false; }, 1);
  Close();

  // A play of one track plays it whole, to its last frame.
  const size_t kSamplesPerFrame = demodisc::kSectorBytes / sizeof(Frame);
  auto played = [&](int index) { return static_cast<size_t>(demodisc::kTracks[index].frames) * kSamplesPerFrame; };
  fs::path bin = fs::path(DEMODISC_DIR) / "DEMODISC.BIN";
  std::vector<Frame> want = ReadFrames(bin, static_cast<size_t>(demodisc::TrackStart(2)) * kSamplesPerFrame, played(2));
  std::vector<Frame> one = ReadFrames(bin, 0, played(0));
  size_t boundary = want.size();
  want.insert(want.end(), one.begin(), one.end());
  std::vector<Frame> out = ReadFrames(output, 0, fs::file_size(output) / sizeof(Frame));
  ASSERT_GT(out.size(), want.size());

  std::vector<Gap> gaps;
  size_t bad = 0;
  ASSERT_TRUE(Align(out, want, &gaps, &bad)) << "the samples differ or stop at " << bad << " of " << want.size();
  // A gap is placed where the walk found it, which inside a silent stretch of
  // the music can be a few frames late: silence before the first sound is
  // leading silence, silence next to the change of track is that change.
  auto silentBetween = [&](size_t a, size_t b) {
    for (size_t k = std::min(a, b); k < std::max(a, b); ++k)
      if (!want[k].Silent()) return false;
    return true;
  };
  gaps.erase(std::remove_if(gaps.begin(), gaps.end(), [&](const Gap& g) { return silentBetween(0, g.at); }),
             gaps.end());
  bool pauseSeen = false;
  for (const Gap& g : gaps) {
    if (silentBetween(g.at, boundary)) {
      ADD_FAILURE() << g.frames << " frames of silence at the change of track";
    } else {
      EXPECT_FALSE(pauseSeen) << "one pause only, at " << g.at;
      EXPECT_GT(g.at, size_t{10 * rt::kAudioRate}) << "the pause lies inside track 3";
      EXPECT_LT(g.at, boundary);
      pauseSeen = true;
    }
  }
  EXPECT_TRUE(pauseSeen);
}

}  // namespace

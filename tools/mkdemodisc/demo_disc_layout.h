// The demo disc's table of contents, shared by the tool that makes it and the
// tests that check what libcdio reads back from it.
#pragma once

namespace demodisc {

constexpr int kFramesPerSecond = 75;   // CD frames (sectors) a second
constexpr int kSectorBytes = 2352;     // 588 stereo 16-bit samples

struct TrackLayout {
  const char* title;
  int frames;   // length in CD frames
};

constexpr const char* kDiscTitle = "Demo Disc";
constexpr const char* kPerformer = "Diskora";

// Distinct lengths, each with odd frames, so that a reader that rounds or drops
// frames shows up in the tests.
constexpr TrackLayout kTracks[] = {
    {"Morgenlicht", 31 * kFramesPerSecond + 20},
    {"Kleiner Walzer", 24 * kFramesPerSecond + 5},
    {"Weite Felder", 38 * kFramesPerSecond + 62},
    {"Regentanz", 19 * kFramesPerSecond + 33},
    {"Abendlied", 27 * kFramesPerSecond + 47},
};
constexpr int kTrackCount = sizeof(kTracks) / sizeof(kTracks[0]);

constexpr int TrackStart(int index) {   // 0-based index, frames from the start of the bin
  int start = 0;
  for (int i = 0; i < index; ++i) start += kTracks[i].frames;
  return start;
}
constexpr int DiscFrames() { return TrackStart(kTrackCount); }

}  // namespace demodisc

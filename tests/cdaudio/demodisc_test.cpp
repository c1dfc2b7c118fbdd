// The demo disc made at build time, read by tools nobody here wrote: libcdio's
// cd-info must see the table of contents the tool meant.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "demo_disc_layout.h"

namespace {

// DEMODISC_DIR comes from the build as a string literal and must name the directory holding both
// DEMODISC.CUE and DEMODISC.BIN.
const std::string kDir = DEMODISC_DIR;

// Gives back only the command's standard output, so a caller that wants error text adds 2>&1. The
// exit status is dropped and a failed popen yields an empty string; either way the caller notices
// by what is absent from the text.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(DemoDisc, CdInfoReadsTheTableOfContents) {
  std::string out = Capture("cd-info --no-device-info --no-cddb --no-header --cue-file '" +
                        kDir + "/DEMODISC.CUE' 2>&1");
  // "  3: 00:57:25  004150 audio  false  no    2        no"
  std::regex line(R"(^\s*(\d+): (\d\d):(\d\d):(\d\d)\s+(\d+) (\w+))");
  std::vector<std::smatch> rows;
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    // A last line without a newline still counts as a line.
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  int tracks = 0;
  bool leadout = false;
  for (const std::string& l : lines) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    int number = std::stoi(m[1]);
    // At 75 frames a second, 00:57:25 is 57 * 75 + 25 = 4300, which is 150 more than the sector
    // number 4150 in the same row.
    int msf = (std::stoi(m[2]) * 60 + std::stoi(m[3])) * 75 + std::stoi(m[4]);
    int lsn = std::stoi(m[5]);
    EXPECT_EQ(msf, lsn + 150) << l;
    // The lead-out row carries number 170 and starts where the last track ends, so its sector
    // equals the disc's length. It is handled before the check on consecutive numbers, which it
    // would fail.
    if (number == 170) {
      EXPECT_EQ(m[6], "leadout");
      EXPECT_EQ(lsn, demodisc::DiscFrames());
      leadout = true;
      continue;
    }
    // Rows must come as 1, 2, 3 without gaps, because the count so far is also the zero-based
    // index given to TrackStart.
    ASSERT_EQ(number, tracks + 1) << l;
    EXPECT_EQ(m[6], "audio") << l;
    EXPECT_EQ(lsn, demodisc::TrackStart(tracks)) << l;
    ++tracks;
  }
  // If no row matched, the loop above checked nothing; these two expectations catch that and print
  // the tool's whole output.
  EXPECT_EQ(tracks, demodisc::kTrackCount) << out;
  EXPECT_TRUE(leadout) << out;
  for (int t = 0; t < demodisc::kTrackCount; ++t) {
    char heading[40];
    std::snprintf(heading, sizeof heading, "CD-TEXT for Track %2d:", t + 1);
    size_t at = out.find(heading);
    ASSERT_NE(at, std::string::npos) << heading;
    // Both searches start at the track's heading, so they land on the same offset when the first
    // TITLE after it begins with the expected name.
    EXPECT_EQ(out.find(std::string("TITLE: ") + demodisc::kTracks[t].title, at), out.find("TITLE: ", at)) << heading;
  }
}

TEST(DemoDisc, TracksAreDistinctAndSoundLikeMusic) {
  std::ifstream bin(kDir + "/DEMODISC.BIN", std::ios::binary);
  ASSERT_TRUE(bin);
  std::vector<char> data((std::istreambuf_iterator<char>(bin)), std::istreambuf_iterator<char>());
  // The exact size keeps the sample pointers below inside the buffer.
  ASSERT_EQ(data.size(), static_cast<size_t>(demodisc::DiscFrames()) * demodisc::kSectorBytes);

  std::vector<int> lengths;
  std::vector<double> crossings;
  for (int t = 0; t < demodisc::kTrackCount; ++t) {
    lengths.push_back(demodisc::kTracks[t].frames);
    // Offsets count 16-bit samples of both channels, hence half the bytes.
    size_t first = static_cast<size_t>(demodisc::TrackStart(t)) * demodisc::kSectorBytes / 2;
    size_t count = static_cast<size_t>(demodisc::kTracks[t].frames) * demodisc::kSectorBytes / 2;
    const int16_t* s = reinterpret_cast<const int16_t*>(data.data()) + first;
    double energy = 0;
    int peak = 0, zc = 0;
    for (size_t i = 0; i < count; ++i) {
      energy += double(s[i]) * s[i];
      peak = std::max(peak, std::abs(int(s[i])));
      if (i >= 2 && (s[i] >= 0) != (s[i - 2] >= 0)) ++zc;   // left channel only (stride 2)
    }
    // The mean square takes a factor of 10, not 20: an RMS of a tenth of full scale gives -20 dB.
    // Pure silence gives minus infinity and fails the lower bound.
    double rmsDb = 10 * std::log10(energy / count / (32768.0 * 32768.0));
    EXPECT_GT(rmsDb, -30) << "track " << t + 1 << " is nearly silent";
    EXPECT_LT(rmsDb, -6) << "track " << t + 1 << " is too loud";
    EXPECT_LT(peak, 32000) << "track " << t + 1 << " clips";
    // The first and last stereo frames, four samples in all, must add up to little, as a jump
    // there would click.
    EXPECT_LT(std::abs(s[0]) + std::abs(s[1]) + std::abs(s[count - 1]) + std::abs(s[count - 2]), 200)
        << "track " << t + 1 << " should start and end quietly";
    // Dividing by the sample count lets tracks of different lengths be compared.
    crossings.push_back(double(zc) / count);
  }
  // Sorting brings equal lengths side by side, where adjacent_find can see them.
  std::sort(lengths.begin(), lengths.end());
  EXPECT_EQ(std::adjacent_find(lengths.begin(), lengths.end()), lengths.end()) << "lengths must differ";
  // Each pair must differ by more than 5% of the larger rate: 0.100 against 0.104 fails, since
  // 0.004 is below 0.0052.
  for (int a = 0; a < demodisc::kTrackCount; ++a)
    for (int b = a + 1; b < demodisc::kTrackCount; ++b)
      EXPECT_GT(std::fabs(crossings[a] - crossings[b]), 0.05 * std::max(crossings[a], crossings[b]))
          << "tracks " << a + 1 << " and " << b + 1 << " sound alike";
}

}  // namespace

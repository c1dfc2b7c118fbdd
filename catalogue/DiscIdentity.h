// A disc as the catalogue knows it without reading anything off the disc: its
// table of contents, and the texts built from it that the tables store.
//
//   identity      "%i:%i-%i-%i:%i": disc minutes, seconds, track count, track
//                 1's minutes and seconds, no leading zeros (52:7-12-4:3)
//   track key     running number n with zeros in front chosen by n mod 256
//                 (1..9: "00", 10..99: "0", else none), ":", track with a
//                 leading zero below 10 (001:01, 042:12, 00257:03, 256:01)
//   first track   the same zeros and n, then "-01"; the index drops the
//                 separators, so 001-01 finds 001:01
//   time          minutes, ":", seconds with a leading zero below 10 (52:07)
//   program       two digits a track, joined by "-" (03-12-01)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diskorax {

struct DiscToc {
  int minutes = 0, seconds = 0;   // the whole disc
  int trackCount = 0;
  struct Length {
    int minutes = 0, seconds = 0;
  };
  std::vector<Length> tracks;     // [0] is track 1
};

std::string DiscIdentity(const DiscToc& toc);
std::string TrackKeyPrefix(int32_t n);
std::string TrackKey(int32_t n, int track);
std::string FirstTrackKey(int32_t n);
std::string MinutesSeconds(int minutes, int seconds);
std::string ProgramText(const std::vector<int>& tracks);
// Two characters a track, a "-" after each pair skipped; at most `most` tracks.
std::vector<int> ReadProgram(std::string_view text, size_t most);
// A trimmed decimal text; blank or not a number gives 0.
int NumberOf(std::string_view text);

}  // namespace diskorax

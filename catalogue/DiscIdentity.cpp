/*
 * Builds the texts under which discs, tracks and programs are stored, and reads numbers and
 * programs back. TrackKey and FirstTrackKey share TrackKeyPrefix, so stored keys and search texts
 * agree; change them together. ReadProgram takes apart what ProgramText joins, with NumberOf
 * reading each pair.
 */
#include "catalogue/DiscIdentity.h"

#include <cstdio>

#include "tables/DbTable.h"

namespace diskorax {

// Numbers are not padded: 52:07 with 12 tracks, the first 4:03 long, gives "52:7-12-4:3".
std::string DiscIdentity(const DiscToc& toc) {
  int firstMinutes = toc.tracks.empty() ? 0 : toc.tracks[0].minutes;
  int firstSeconds = toc.tracks.empty() ? 0 : toc.tracks[0].seconds;
  char text[64];
  std::snprintf(text, sizeof text, "%i:%i-%i-%i:%i", toc.minutes, toc.seconds, toc.trackCount, firstMinutes,
                firstSeconds);
  return text;
}

std::string TrackKeyPrefix(int32_t n) {
  // The zeros follow the number's lowest byte: stored catalogues hold keys
  // made this way, so every search text has to be made the same way.
  int low = static_cast<int>(static_cast<uint32_t>(n) & 0xFF);
  // 5 gives "005", 27 "027" and 150 "150"; 261 has the low byte 5 and gives "00261".
  const char* zeros = low >= 1 && low <= 9 ? "00" : low >= 10 && low <= 99 ? "0" : "";
  return zeros + std::to_string(n);
}

std::string TrackKey(int32_t n, int track) {
  char t[16];
  std::snprintf(t, sizeof t, "%02d", track);
  return TrackKeyPrefix(n) + ":" + t;
}

// The dash in place of TrackKey's colon does not matter, as separators are not part of the index
// key.
std::string FirstTrackKey(int32_t n) { return TrackKeyPrefix(n) + "-01"; }

std::string MinutesSeconds(int minutes, int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, seconds < 10 ? "%i:0%i" : "%i:%i", minutes, seconds);
  return text;
}

std::string ProgramText(const std::vector<int>& tracks) {
  std::string text;
  for (int t : tracks) {
    char pair[16];
    std::snprintf(pair, sizeof pair, "%02d", t);
    if (!text.empty()) text += '-';
    text += pair;
  }
  return text;
}

// Dashes are optional: "03-12" and "0312" both give 3 and 12. An unreadable pair stays in the list
// as 0.
std::vector<int> ReadProgram(std::string_view text, size_t most) {
  std::vector<int> tracks;
  size_t i = 0;
  while (i < text.size() && tracks.size() < most) {
    size_t n = std::min<size_t>(2, text.size() - i);
    tracks.push_back(NumberOf(text.substr(i, n)));
    i += n;
    if (i < text.size() && text[i] == '-') ++i;
  }
  return tracks;
}

// Blank text, a lone sign or any other character among the digits gives 0, so callers cannot tell
// these from a stored 0.
int NumberOf(std::string_view text) {
  std::string t = TrimBlanks(text);
  if (t.empty()) return 0;
  size_t i = 0;
  bool negative = false;
  if (t[0] == '-' || t[0] == '+') {
    negative = t[0] == '-';
    ++i;
  }
  if (i >= t.size()) return 0;
  long v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return 0;
    v = v * 10 + (t[i] - '0');
    if (v > 1000000000L) return 0;
  }
  return static_cast<int>(negative ? -v : v);
}

}  // namespace diskorax

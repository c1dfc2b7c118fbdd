/*
 * Turns a disc's frame positions into lengths in minutes and seconds, the CDDB number and the
 * MusicBrainz id. The functions are independent of each other and keep nothing between calls. Only
 * the MusicBrainz path checks the whole table with Valid; the other two just guard against an
 * empty one.
 */
#include "catalogue/DiscIds.h"

#include <discid/discid.h>

#include <cstdio>
#include <memory>

namespace diskorax {

namespace {

DiscToc::Length LengthOf(int32_t frames) {
  // The device hands out a length as minutes, seconds and frames, one byte
  // each; the catalogue keeps minutes and seconds.
  if (frames < 0) frames = 0;
  // 18323 frames are 4 minutes (18000) and 323 frames over, so 4:04, with 23 frames dropped.
  return DiscToc::Length{static_cast<uint8_t>(frames / (60 * kFramesPerSecond)),
                         static_cast<int>(frames / kFramesPerSecond % 60)};
}

int DigitSum(int32_t n) {
  int sum = 0;
  for (; n > 0; n /= 10) sum += n % 10;
  return sum;
}

}  // namespace

bool FrameToc::Valid() const {
  if (starts.empty() || starts.size() > 99 || starts[0] < 0) return false;
  for (size_t i = 1; i < starts.size(); ++i)
    if (starts[i] <= starts[i - 1]) return false;
  return leadout > starts.back();
}

DiscToc DeviceToc(const FrameToc& toc) {
  DiscToc d;
  if (toc.starts.empty()) return d;
  DiscToc::Length disc = LengthOf(toc.leadout - toc.starts[0]);
  d.minutes = disc.minutes;
  d.seconds = disc.seconds;
  d.trackCount = static_cast<int>(toc.starts.size());
  for (size_t i = 0; i < toc.starts.size(); ++i) {
    int32_t end = i + 1 < toc.starts.size() ? toc.starts[i + 1] : toc.leadout;
    d.tracks.push_back(LengthOf(end - toc.starts[i]));
  }
  return d;
}

std::string CddbDiscId(const FrameToc& toc) {
  if (toc.starts.empty()) return {};
  int sum = 0;
  for (int32_t s : toc.starts) sum += DigitSum(s / kFramesPerSecond);
  // Each position is cut to whole seconds before subtracting: a start at 220 and a lead-out at
  // 1500 give 20 - 2 = 18, while their difference of 1280 frames would give 17.
  uint32_t seconds = static_cast<uint32_t>(toc.leadout / kFramesPerSecond - toc.starts[0] / kFramesPerSecond);
  uint32_t id = static_cast<uint32_t>(sum % 255) << 24 | (seconds & 0xFFFF) << 8 |
                static_cast<uint32_t>(toc.starts.size() & 0xFF);
  char text[16];
  std::snprintf(text, sizeof text, "%08x", id);
  return text;
}

MusicBrainzDisc MusicBrainzDiscId(const FrameToc& toc) {
  MusicBrainzDisc m;
  if (!toc.Valid()) return m;
  std::unique_ptr<DiscId, void (*)(DiscId*)> disc(discid_new(), discid_free);
  if (!disc) return m;
  // libdiscid's layout: [0] the lead-out, then tracks 1..last.
  int offsets[100] = {};
  // Valid has capped the tracks at 99, so with the lead-out they fit the 100 slots.
  offsets[0] = toc.leadout;
  for (size_t i = 0; i < toc.starts.size(); ++i) offsets[i + 1] = toc.starts[i];
  if (!discid_put(disc.get(), 1, static_cast<int>(toc.starts.size()), offsets)) return m;
  // The returned text belongs to the handle, so it is copied into m before disc frees it.
  m.id = discid_get_id(disc.get());
  m.lookupUrl = discid_get_submission_url(disc.get());
  return m;
}

}  // namespace diskorax

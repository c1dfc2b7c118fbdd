// The ids a disc is known by outside this catalogue, and the catalogue's own
// view of the same table of contents.
//
// A table of contents here is what a drive reads: the first frame of every
// track and of the lead-out, counted from the very start of the disc, so that
// track 1 of an ordinary disc starts at frame 150 (the two seconds before it
// belong to the disc). 75 frames are a second.
//
//   catalogue identity  DiscIdentity.h over the lengths the "cdaudio" device
//                       reports: the disc from track 1's start to the
//                       lead-out, each track to the next one's start (the
//                       last to the lead-out), minutes and seconds with the
//                       frames dropped
//   CDDB (freedb) id    8 hex digits: the sum of the decimal digits of every
//                       track start in whole seconds, mod 255, in the top byte;
//                       then the seconds from track 1 to the lead-out (both in
//                       whole seconds) in the middle 16 bits; the track count
//                       in the low byte
//   MusicBrainz id      computed by libdiscid from the same frames
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/DiscIdentity.h"

namespace diskorax {

struct FrameToc {
  std::vector<int32_t> starts;   // [0] is track 1
  int32_t leadout = 0;
  // Track starts rising, each below the lead-out; at most 99 tracks.
  bool Valid() const;
};

constexpr int32_t kFramesPerSecond = 75;
constexpr int32_t kLeadInFrames = 150;

// The minutes and seconds the device reports for this disc, as the player
// reads them (ReadDiscToc).
DiscToc DeviceToc(const FrameToc& toc);

std::string CddbDiscId(const FrameToc& toc);

struct MusicBrainzDisc {
  std::string id;          // 28 characters; empty when libdiscid refused the table
  std::string lookupUrl;   // where the id is looked up or attached to a release
};
MusicBrainzDisc MusicBrainzDiscId(const FrameToc& toc);

}  // namespace diskorax

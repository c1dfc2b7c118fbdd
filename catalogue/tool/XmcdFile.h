// XmcdFile: one disc of a local CDDB (xmcd) file, as rippers and players keep
// them, one file a disc:
//
//   # xmcd
//   #
//   # Track frame offsets:
//   #        150
//   #        21052
//   #
//   # Disc length: 3039 seconds
//   #
//   DISCID=a50bdd02
//   DTITLE=Artist / Title
//   TTITLE0=First track
//   TTITLE1=Artist of this track / Second track
//   EXTD=remark
//
// Comment lines start with "#"; the offsets are the lines of numbers after
// "Track frame offsets:" (frames from the start of the disc, 150 for an
// ordinary track 1). The disc length is in whole seconds from the start of
// the disc to the lead-out, so the lead-out's frames within its second are
// lost. A keyword may repeat: its values join, so long titles continue on
// the next line. Values escape "\n", "\t" and "\\". The file is UTF-8 when it
// reads as UTF-8, else Latin-1 (read as Windows-1252, its superset).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "catalogue/DiscIds.h"

namespace diskorax {

struct XmcdDisc {
  std::vector<int32_t> offsets;
  int discSeconds = 0;
  std::string discId;                  // DISCID= as written, if any
  // Texts in UTF-8.
  std::string performer, title;        // DTITLE, split at the first " / "
  std::vector<std::string> trackTitles;  // TTITLEn, n from 0
  std::string extended;                // EXTD
};

// The disc, or nothing with the reason in `why` (no offsets, no length,
// offsets not rising, TTITLE numbers beyond the offsets).
std::optional<XmcdDisc> ReadXmcd(const std::string& bytes, std::string* why);

// The table of contents of the disc. The file's lead-out is known to the
// second only; the frames within it are the likeliest for the disc's length
// (see the .cpp). `exact` tells whether the disc's length, and so its
// identity, follows from the file without that guess (always so when track 1
// starts on a whole second, as on nearly every disc).
FrameToc XmcdFrameToc(const XmcdDisc& disc, bool* exact);

}  // namespace diskorax

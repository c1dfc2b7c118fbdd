// What the player keeps of its catalogue between calls, beside the tables
// themselves: whether they could be opened, the disc the last lookup saw, and
// the catalogue disc database mode shows.
#pragma once

#include <cstdint>
#include <string>

namespace diskorax {

struct CatalogueState {
  bool open = false;
  // Identity of the disc in the drive at the last lookup ("" without a disc).
  std::string identity;
  // The disc database mode shows: its record, its texts and its track count
  // (kept apart from the drive's trackCount).
  int32_t shownRecord = 0;
  std::string shownTitle, shownPerformer;
  int16_t shownTrackCount = 0;
};

}  // namespace diskorax

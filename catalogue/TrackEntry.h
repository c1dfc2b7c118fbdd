// One track of the disc in the drive as the panel shows it: a title, and a
// performer when the catalogue has one for the track.
#pragma once

#include <optional>
#include <string>

namespace diskorax {

struct TrackEntry {
  std::string title;
  std::optional<std::string> performer;
};

}  // namespace diskorax

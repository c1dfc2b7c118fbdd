/*
 * Maps sectors to tracks and checks a disc's layout.
 */
#include "mm/Drive.h"

namespace rt::mm {

int Toc::TrackAt(int32_t lsn) const {
  for (int t = Count(); t > 1; --t)
    if (lsn >= Start(t)) return t;
  // Sectors before track 1 also count as track 1; 0 means no tracks.
  return Count() > 0 ? 1 : 0;
}

bool Toc::Valid() const {
  if (tracks.empty() || tracks.size() > 99 || tracks[0].start < 0) return false;
  for (int t = 1; t <= Count(); ++t)
    if (End(t) <= Start(t)) return false;
  return true;
}

}  // namespace rt::mm

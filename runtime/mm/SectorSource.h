// Where a drive's sound comes from, one 2352-byte sector at a time: a real
// disc through paranoia (CdioReader) or a disc image read straight
// (DiscImage). Used on one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "mm/Drive.h"

namespace rt::mm {

class SectorSource {
 public:
  enum class Result {
    kOk,
    kPatched,   // the drive kept failing on this sector; what came is a guess
    kFailed,
  };

  virtual ~SectorSource() = default;
  virtual const Toc& Disc() const = 0;
  virtual bool CanPlay() const = 0;   // false: no audio tracks
  virtual void Seek(int32_t lsn) = 0;
  // 1176 samples: 588 stereo frames, host byte order. A source that can take
  // long gives up (kFailed) once `*epoch` moves away from `expected`.
  virtual Result Read(int16_t* sector, const std::atomic<uint64_t>* epoch = nullptr, uint64_t expected = 0) = 0;
  // CD-Text in UTF-8; track 0 is the disc. False when there is none.
  virtual bool DiscText(int track, std::string* title, std::string* performer) const {
    (void)track, (void)title, (void)performer;
    return false;
  }
};

}  // namespace rt::mm

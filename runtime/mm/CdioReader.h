// Digital audio extraction from a disc or disc image: libcdio for the table of
// contents, libcdio-paranoia for the sectors (it re-reads and patches what a
// worn disc gets wrong). Used on one thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "mm/Drive.h"

typedef struct _CdIo CdIo_t;
typedef struct cdrom_drive_s cdrom_drive_t;
typedef struct cdrom_paranoia_s cdrom_paranoia_t;

namespace rt::mm {

class CdioReader {
 public:
  enum class Result {
    kOk,
    kPatched,   // the drive kept failing on this sector; paranoia gave up on it
    kFailed,
  };

  // nullptr when the source cannot be opened or its table of contents is not
  // a disc's. `image` selects the image drivers (chosen by file name).
  static std::unique_ptr<CdioReader> Open(const std::string& source, bool image);
  ~CdioReader();

  const Toc& Disc() const { return toc_; }
  bool CanPlay() const { return paranoia_ != nullptr; }   // false: no audio tracks
  CdIo_t* Handle() const { return cdio_; }

  void Seek(int32_t lsn);
  // 1176 samples: 588 stereo frames. Gives up (kFailed) once `*epoch` moves
  // away from `expected`, or when the drive keeps refusing: paranoia alone
  // would retry an unreadable stretch for ever.
  Result Read(int16_t* sector, const std::atomic<uint64_t>* epoch = nullptr, uint64_t expected = 0);

 private:
  CdioReader() = default;
  static long GuardedRead(cdrom_drive_t* d, void* buffer, int32_t begin, long sectors);

  long (*driveRead_)(cdrom_drive_t*, void*, int32_t, long) = nullptr;
  const std::atomic<uint64_t>* epoch_ = nullptr;
  uint64_t expected_ = 0;
  int failedReads_ = 0;
  bool gaveUp_ = false;

  CdIo_t* cdio_ = nullptr;
  cdrom_drive_t* cdda_ = nullptr;
  cdrom_paranoia_t* paranoia_ = nullptr;
  Toc toc_;
};

}  // namespace rt::mm
